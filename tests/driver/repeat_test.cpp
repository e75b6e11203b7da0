/*   "repeat_test" : many compilations in one process, each as a run of its own   */
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "driver/run.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "source/srcfiles.h"
#include "symbol/symtab.h"
#include "filename/provider.h"
#include "../support/qgfc_run.h"

namespace {

namespace fs = std::filesystem;
using namespace qgfc_test;

// A game in a directory of its own, with what one separate qgfc run made
// of it: the console output under -q and the game file, if any.
struct game_case {
  std::string name;
  fs::path dir;
  std::string out;
  std::string qgf;
  bool has_qgf = false;
};

std::string qgf_of(const game_case &g) {
  fs::path p = g.dir / (g.name + ".qgf");
  return fs::exists(p) ? read_file(p) : std::string();
}

// Runs the built qgfc on the game, from within its directory.
void run_separately(game_case &g) {
  fs::remove(g.dir / (g.name + ".qgf"));
  std::string cmd = "cd '" + g.dir.string() + "' && '" + qgfc_path().string() + "' -q " +
                    g.name + " > stdout 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()) == -1, false);
  g.out = read_file(g.dir / "stdout");
  g.has_qgf = fs::exists(g.dir / (g.name + ".qgf"));
  g.qgf = qgf_of(g);
  fs::remove(g.dir / (g.name + ".qgf"));
}

// One compilation in this process, as main makes it under -q.
void compile_here(const game_case &g, std::string *out, std::string *qgf, bool *has_qgf) {
  fs::path cwd = fs::current_path();
  fs::current_path(g.dir);
  fs::remove(g.name + ".qgf");
  compile_options opt;
  opt.game = g.name;
  opt.quiet = true;
  disk_provider disk;
  console_sinks sinks(opt);
  testing::internal::CaptureStdout();
  compile_game(opt, disk, sinks.chosen(opt));
  fflush(stdout);
  *out = testing::internal::GetCapturedStdout();
  *has_qgf = fs::exists(g.name + ".qgf");
  *qgf = *has_qgf ? read_file(g.name + ".qgf") : std::string();
  fs::remove(g.name + ".qgf");
  fs::current_path(cwd);
}

class Repeat : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/qgfc_repeat_XXXXXX";
    root = mkdtemp(tmpl);
    fs::path examples = fs::path(QGF_SOURCE_DIR) / "examples";
    add_copy("castle", examples / "castle", {"castle.dat", "castle.cmd", "castle.msg",
                                             "castle.def", "castle.std", "castle.ttl",
                                             "castle.voc"});
    add_copy("adventure", examples, {"adventure.agt"});
    add_copy("lighthouse", examples, {"lighthouse.agt"});
    for (const char *scale : {"1", "4"}) add_generated(std::string("--scale ") + scale, scale);
    add_generated("--mix typical --scale 8", "typical8");
    add_generated("--preset max", "max");
    // Diagnostics, and a run that writes no game file.
    add_source("warned", "VERSION qgfc\nROOM 2\nlounge\nEND_ROOM\nROOM 3\nhall\nbad_word\nEND_ROOM\n");
    add_source("failed", "ROOM 2\nlounge\nEND_ROOM\nCOMMAND look lamp\nNoSuchToken\nEND_COMMAND\n");
    for (game_case &g : games) run_separately(g);
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  static void add_copy(const std::string &name, const fs::path &from,
                       const std::vector<std::string> &files) {
    game_case g;
    g.name = name;
    g.dir = root / name;
    fs::create_directories(g.dir);
    for (const std::string &f : files) fs::copy_file(from / f, g.dir / f);
    games.push_back(g);
  }
  static void add_generated(const std::string &args, const std::string &tag) {
    game_case g;
    g.name = "gen";
    g.dir = root / ("gen" + tag);
    std::string cmd = "python3 '" + (fs::path(QGF_SOURCE_DIR) / "bench" / "gen_game.py").string() +
                      "' " + args + " --out '" + g.dir.string() + "' --name gen > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    games.push_back(g);
  }
  static void add_source(const std::string &name, const std::string &text) {
    game_case g;
    g.name = name;
    g.dir = root / name;
    fs::create_directories(g.dir);
    std::ofstream(g.dir / (name + ".agt"), std::ios::binary) << text;
    games.push_back(g);
  }

  // Compiles the games in the order given; each must come out as its
  // separate run did.
  static void compile_in_order(const std::vector<size_t> &order, const char *what) {
    for (size_t i : order) {
      const game_case &g = games[i];
      std::string out, qgf;
      bool has_qgf = false;
      compile_here(g, &out, &qgf, &has_qgf);
      EXPECT_EQ(out, g.out) << what << ": " << g.dir;
      EXPECT_EQ(has_qgf, g.has_qgf) << what << ": " << g.dir;
      EXPECT_TRUE(qgf == g.qgf) << what << ": the game file of " << g.dir << " differs";
    }
  }

  static fs::path root;
  static std::vector<game_case> games;
};

fs::path Repeat::root;
std::vector<game_case> Repeat::games;

TEST_F(Repeat, TheSeparateRunsAreWhatTheTestExpects) {
  std::map<std::string, bool> written;
  for (const game_case &g : games) written[g.dir.filename().string()] = g.has_qgf;
  EXPECT_TRUE(written["castle"]);
  EXPECT_TRUE(written["genmax"]);
  EXPECT_TRUE(written["warned"]);
  EXPECT_FALSE(written["failed"]);
  for (const game_case &g : games) {
    if (g.dir.filename() == "warned" || g.dir.filename() == "failed") {
      EXPECT_NE(g.out, "") << g.dir;
    }
  }
}

TEST_F(Repeat, InOrderInReverseAndShuffledEachAsItsOwnRun) {
  std::vector<size_t> order(games.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  compile_in_order(order, "in order");
  std::reverse(order.begin(), order.end());
  compile_in_order(order, "in reverse");
  std::mt19937 rng(25);
  for (int round = 0; round < 2; round++) {
    std::shuffle(order.begin(), order.end(), rng);
    compile_in_order(order, "shuffled");
  }
}

// The same game again and again: the castle once left intro_ptr, title_ptr
// and ins_ptr set, which put the next game's texts out of its file.
TEST_F(Repeat, OneGameManyTimes) {
  std::vector<size_t> order;
  for (size_t i = 0; i < games.size(); i++)
    if (games[i].dir.filename() == "castle" || games[i].dir.filename() == "gen1")
      for (int k = 0; k < 10; k++) order.push_back(i);
  compile_in_order(order, "repeated");
}

// A hundred compilations of one game: the heap the process holds stays as
// it was after the first (a run that kept even a few kilobytes would grow
// it), and each game file comes out alike. Valgrind over this test finds
// every block freed.
TEST_F(Repeat, AHundredRunsKeepNothing) {
  // The sanitizer's allocator keeps no glibc statistics; LeakSanitizer
  // checks that build at exit instead.
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool glibc_heap = false;
#else
  constexpr bool glibc_heap = true;
#endif
  size_t castle = 0;
  while (games[castle].dir.filename() != "castle") castle++;
  const game_case &g = games[castle];
  std::string out, qgf;
  bool has_qgf = false;
  compile_here(g, &out, &qgf, &has_qgf);
  struct mallinfo2 first = mallinfo2();
  for (int run = 2; run <= 100; run++) {
    compile_here(g, &out, &qgf, &has_qgf);
    if (glibc_heap) {
      struct mallinfo2 now = mallinfo2();
      ASSERT_EQ(now.arena, first.arena) << "after run " << run;
      ASSERT_EQ(now.hblkhd, first.hblkhd) << "after run " << run;
    }
    ASSERT_TRUE(qgf == g.qgf) << "run " << run;
  }
}

// After a run the records hold nothing of it: tables given back, counts and
// settings at their initialisers (the castle sets intro and title texts).
TEST_F(Repeat, ARunLeavesEveryRecordAsNew) {
  size_t castle = 0;
  while (games[castle].dir.filename() != "castle") castle++;
  std::string out, qgf;
  bool has_qgf = false;
  compile_here(games[castle], &out, &qgf, &has_qgf);
  ASSERT_TRUE(has_qgf);
  EXPECT_EQ(gd.room, nullptr);
  EXPECT_EQ(gd.noun, nullptr);
  EXPECT_EQ(gd.command, nullptr);
  EXPECT_EQ(gd.static_str, nullptr);
  EXPECT_EQ(gd.msg_ptr, nullptr);
  EXPECT_EQ(gd.last_cmd, 0);
  EXPECT_EQ(gd.first_room, NO_OBJ);
  EXPECT_EQ(gd.intro_ptr.size, 0);
  EXPECT_EQ(gd.title_ptr.size, 0);
  EXPECT_EQ(gd.verflag, v_default);
  EXPECT_EQ(dc.dict, nullptr);
  EXPECT_EQ(dc.dp, 0);
  EXPECT_EQ(vb.syntbl, nullptr);
  EXPECT_EQ(vb.csyntbl, nullptr);
  EXPECT_EQ(vb.synlist, nullptr);
  EXPECT_EQ(sf.fileptr, 0);
  EXPECT_EQ(lr.line, nullptr);
  EXPECT_EQ(pp.comment_where, nullptr);
  for (symbol_def *head : hashsym) ASSERT_EQ(head, nullptr);
}

}  // namespace
