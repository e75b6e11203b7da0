/*   "run_test" : the compile call: sinks, check-only runs, labels, cancelling, changed sources   */
#include "driver/run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct CompileCall : testing::Test {
  std::string dir, cwd;
  void SetUp() override {
    char tmpl[] = "/tmp/qgf_run_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    cwd = buf;
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  static void put(const std::string &name, const std::string &text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static bool exists(const char *name) { return access(name, F_OK) == 0; }
};

const char *const GAME =
    "ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE rooms.agt\nSTARTING_ROOM [hall]\n";
const char *const ROOMS = "ROOM [cellar]\nCellar\nEND_ROOM\n";

compile_options options_for(const char *game) {
  compile_options opt;
  opt.game = game;
  opt.quiet = true;
  return opt;
}

// What the hook changes between the passes, and how.
struct change_rec {
  memory_provider *mem = nullptr;  // change a buffer
  bool same_size = false;          // rewrite with as many bytes, a later time
};

void change_rooms(void *context) {
  const change_rec &c = *static_cast<const change_rec *>(context);
  if (c.mem != nullptr) {
    c.mem->set("rooms.agt", std::string(ROOMS) + "NOUN [key]\nkey\nEND_NOUN\n");
    return;
  }
  std::string text = c.same_size ? "ROOM [cellar]\nCellaR\nEND_ROOM\n"
                                  : std::string(ROOMS) + "ROOM [attic]\nAttic\nEND_ROOM\n";
  std::ofstream("rooms.agt", std::ios::binary) << text;
  if (c.same_size) {
    struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    utimensat(AT_FDCWD, "rooms.agt", later, 0);
  }
}

// A source changed between the passes ends the run with a fatal error that
// names it; no game file stays. Unchanged, the same run compiles.
TEST_F(CompileCall, SourceChangedBetweenThePasses) {
  for (int how = 0; how < 4; how++) {
    SCOPED_TRACE(how);
    put("game.agt", GAME);
    put("rooms.agt", ROOMS);
    memory_provider mem;
    disk_provider disk;
    source_provider &src = how == 2 ? static_cast<source_provider &>(mem) : disk;
    if (how == 2) mem.set("rooms.agt", ROOMS);
    change_rec change{how == 2 ? &mem : nullptr, how == 1};
    compile_options opt = options_for("game");
    if (how < 3) {
      opt.between_passes = change_rooms;
      opt.between_context = &change;
    }
    collect_sink sink;
    compile_result r = compile_game(opt, src, sink);
    if (how == 3) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.game_file, "game.qgf");
      EXPECT_TRUE(exists("game.qgf"));
      EXPECT_TRUE(sink.diags.empty());
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.fatals, 1);
    EXPECT_EQ(r.game_file, "");
    EXPECT_FALSE(exists("game.qgf"));
    ASSERT_EQ(sink.diags.size(), 1u);
    EXPECT_EQ(sink.diags[0].level, E_FATAL);
    EXPECT_EQ(sink.diags[0].message, "Source file rooms.agt changed during compilation.");
    EXPECT_EQ(sink.diags[0].file, "game.agt");
    EXPECT_EQ(sink.diags[0].line, 4);
    EXPECT_EQ(sink.diags[0].pass, 2);
  }
}

// A check-only run writes nothing, reports what a full run reports, and the
// labels come with their kind, number and place.
TEST_F(CompileCall, CheckOnlyWithLabels) {
  put("game.agt", std::string(GAME) + "ROOM [hall]\nAgain\nEND_ROOM\n");
  put("rooms.agt", ROOMS);
  disk_provider disk;
  compile_options opt = options_for("game");
  collect_sink full;
  compile_result want = compile_game(opt, disk, full);
  opt.write_game = false;
  opt.collect_labels = true;
  collect_sink check;
  compile_result r = compile_game(opt, disk, check);
  EXPECT_EQ(r.status, want.status);
  EXPECT_EQ(r.errors, want.errors);
  EXPECT_GT(r.errors, 0);
  ASSERT_EQ(check.diags.size(), full.diags.size());
  for (size_t i = 0; i < check.diags.size(); i++) {
    EXPECT_EQ(check.diags[i].message, full.diags[i].message);
    EXPECT_EQ(check.diags[i].line, full.diags[i].line);
  }
  EXPECT_FALSE(exists("game.qgf"));

  put("game.agt", GAME);
  collect_sink clean;
  r = compile_game(opt, disk, clean);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.game_file, "");
  EXPECT_FALSE(exists("game.qgf"));
  bool hall = false, cellar = false;
  for (const label_info_rec &l : r.labels) {
    if (l.name == "hall") {
      hall = true;
      EXPECT_EQ(l.kind, "room");
      EXPECT_EQ(l.number, 2);
      EXPECT_EQ(l.file, "game.agt");
      EXPECT_EQ(l.line, 1);
    }
    if (l.name == "cellar") {
      cellar = true;
      EXPECT_EQ(l.number, 3);
      EXPECT_EQ(l.line, 1);
      EXPECT_EQ(l.file, "rooms.agt");
    }
  }
  EXPECT_TRUE(hall && cellar);
}

// A cancelled compile unwinds at the next line: no files, the earlier game
// file stays, and the next compile is whole.
TEST_F(CompileCall, CancelledCompile) {
  put("game.agt", GAME);
  put("rooms.agt", ROOMS);
  put("game.qgf", "earlier");
  std::atomic<bool> stop{true};
  disk_provider disk;
  compile_options opt = options_for("game");
  opt.cancel = &stop;
  collect_sink sink;
  compile_result r = compile_game(opt, disk, sink);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(sink.diags.empty());
  std::ifstream in("game.qgf");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "earlier");
  stop = false;
  r = compile_game(opt, disk, sink);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.status, 0);
}

// A fatal error unwinds to the call, which returns status 1 and removes the
// half-written game file; the classic sink prints it as qgfc does.
TEST_F(CompileCall, FatalErrorUnwindsToTheCall) {
  put("game.agt", "ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE nowhere.agt\n");
  disk_provider disk;
  compile_options opt = options_for("game");
  FILE *out = tmpfile(), *err = tmpfile();
  classic_sink sink(out, err, true);
  compile_result r = compile_game(opt, disk, sink);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.fatals, 1);
  EXPECT_FALSE(exists("game.qgf"));
  rewind(err);
  char buf[256] = {0};
  size_t n = fread(buf, 1, sizeof buf - 1, err);
  EXPECT_EQ(std::string(buf, n),
            "Fatal Error in game.agt line 4: Couldn't open include file nowhere.agt.\n"
            " >> #INCLUDE nowhere.agt\n");
  fclose(out);
  fclose(err);
}

// A compile that a fatal error ends in the middle of something leaves
// nothing of it to the next compile: that one reports and writes what it
// reports and writes as the first compile of a process.
TEST_F(CompileCall, FatalErrorLeavesNothingToTheNextCompile) {
  struct case_rec {
    const char *failing, *next;
  } cases[] = {
      // Ends inside a description-class section, whose end lines of other
      // kinds the next compile then took silently.
      {"MESSAGE 1\nHello\n", "ROOM [r]\nHall\nEND_MESSAGE\n"},
      {"ROOM_DESCR [r]\nA hall.\n", "ROOM [r]\nHall\nEND_DESCR\n"},
  };
  disk_provider disk;
  compile_options opt = options_for("game");
  for (const case_rec &c : cases) {
    SCOPED_TRACE(c.next);
    put("game.agt", c.next);
    collect_sink first;
    compile_result want = compile_game(opt, disk, first);
    std::ifstream in("game.qgf", std::ios::binary);
    std::string game((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_EQ(first.diags.size(), 1u);
    EXPECT_EQ(first.diags[0].level, E_WARNING);
    remove("game.qgf");

    put("game.agt", c.failing);
    collect_sink failed;
    EXPECT_EQ(compile_game(opt, disk, failed).fatals, 1);

    put("game.agt", c.next);
    collect_sink again;
    compile_result r = compile_game(opt, disk, again);
    EXPECT_EQ(r.status, want.status);
    ASSERT_EQ(again.diags.size(), first.diags.size());
    for (size_t i = 0; i < again.diags.size(); i++) {
      EXPECT_EQ(again.diags[i].message, first.diags[i].message);
      EXPECT_EQ(again.diags[i].line, first.diags[i].line);
    }
    std::ifstream in2("game.qgf", std::ios::binary);
    std::string game2((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(game2 == game);
  }
}

}  // namespace
