/*   "filename_test" : file types, extensions and file contexts   */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "util/memory.h"
#include "../support/run_end.h"

namespace {

// Maps null to a visible text, so a missing part and an empty one compare as different, and no
// std::string is built from null.
std::string str(const char *s) { return s ? s : "(null)"; }

TEST(FileName, SplitsNamesByBaseType) {
  // The base type decides which endings count as an extension; an ending it does not know stays in
  // shortname, with type fNONE. So .da is fAGT under fAGT but fDA1 under fQGF, and out.dat is not
  // split under fQGF. Letter case is ignored for the match but kept in the result. A lone final
  // dot is split off as ".", still with type fNONE. Parts that are absent are null, not empty.
  struct {
    const char *name;
    filetype base;
    const char *path, *shortname, *ext;
    filetype ft;
  } cases[] = {
      {"castle", fAGT, nullptr, "castle", nullptr, fNONE},
      {"/games/castle.agt", fAGT, "/games/", "castle", ".agt", fAGT},
      {"games/GAME.AGT", fAGT, "games/", "GAME", ".AGT", fAGT},
      {"castle.AG", fAGT, nullptr, "castle", ".AG", fAGT},
      {"castle.dA", fAGT, nullptr, "castle", ".dA", fAGT},
      {"castle.txt", fAGT, nullptr, "castle.txt", nullptr, fNONE},
      {"castle.", fAGT, nullptr, "castle", ".", fNONE},
      {"castle.dat", fAGT, nullptr, "castle", ".dat", fDAT},
      {"castle.ttl", fAGT, nullptr, "castle", ".ttl", fTTL},
      {"castle.da1", fAGT, nullptr, "castle.da1", nullptr, fNONE},
      {"games/", fAGT, "games/", nullptr, nullptr, fNONE},
      {".ag", fAGT, nullptr, nullptr, ".ag", fAGT},
      {"ag", fAGT, nullptr, "ag", nullptr, fNONE},  // too short for ".ag"
      {"a/da", fAGT, "a/", "da", nullptr, fNONE},
      {"out.qgf", fQGF, nullptr, "out", ".qgf", fQGF},
      {"out.dat", fQGF, nullptr, "out.dat", nullptr, fNONE},
      {"out.agt", fQGF, nullptr, "out.agt", nullptr, fNONE},
      {"out.ag", fQGF, nullptr, "out", ".ag", fQGF},
      {"out.da", fQGF, nullptr, "out", ".da", fDA1},
      {"out.d$$", fQGF, nullptr, "out", ".d$$", fDSS},
      {"out.hnt", fQGF, nullptr, "out.hnt", nullptr, fNONE},
      {"old.ag", fNONE, nullptr, "old.ag", nullptr, fNONE},
      {"old.da4", fNONE, nullptr, "old", ".da4", fDA4},
      {"save1.sav", fSAV, nullptr, "save1", ".sav", fSAV},
      {"save1.scr", fSAV, nullptr, "save1.scr", nullptr, fNONE},
      {"save1.ag", fSAV, nullptr, "save1.ag", nullptr, fNONE},
  };
  for (auto &c : cases) {
    fc_type fc = init_file_context(c.name, c.base);
    // gamename keeps the name as it was given, whatever was split from it.
    EXPECT_EQ(str(fc->gamename), c.name);
    EXPECT_EQ(str(fc->path), str(c.path)) << c.name;
    EXPECT_EQ(str(fc->shortname), str(c.shortname)) << c.name;
    EXPECT_EQ(str(fc->ext), str(c.ext)) << c.name;
    EXPECT_EQ(fc->ft, c.ft) << c.name;
    EXPECT_EQ(fc->special, 0);
    release_file_context(&fc);
    // The release takes the address of the pointer and sets it to null.
    EXPECT_EQ(fc, nullptr);
  }
}

TEST(FileName, DerivedContexts) {
  // With a null name the path and shortname come from the source, and its extension is dropped.
  // With a name, an fAGT context puts the source's path in front: /games/ and inc/rooms.agt give
  // /games/inc/. An absolute name replaces that path. For fSAV and fLOG the source's path is not
  // used at all.
  struct {
    const char *source;
    filetype ft;
    const char *name;
    const char *path, *shortname, *ext;
  } cases[] = {
      // The default game file sits next to the source.
      {"/games/castle.dat", fQGF, nullptr, "/games/", "castle", nullptr},
      {"castle.agt", fQGF, nullptr, nullptr, "castle", nullptr},
      // Include names are relative to the game's directory.
      {"/games/castle.agt", fAGT, "inc/rooms.agt", "/games/inc/", "rooms",
       ".agt"},
      {"/games/castle.agt", fAGT, "rooms.agt", "/games/", "rooms", ".agt"},
      {"/games/castle.agt", fAGT, "/lib/rooms.agt", "/lib/", "rooms",
       ".agt"},
      {"castle.agt", fAGT, "inc/rooms.agt", "inc/", "rooms", ".agt"},
      // Saves stay local.
      {"/games/castle.agt", fSAV, "slot.sav", nullptr, "slot", ".sav"},
      {"/games/castle.agt", fSAV, nullptr, nullptr, "castle", nullptr},
      {"/games/castle.agt", fLOG, "sub/x.log", "sub/", "x", ".log"},
  };
  for (auto &c : cases) {
    // The source is parsed under fAGT in each case, which is why castle.dat loses its ending and
    // yields the shortname castle.
    fc_type src = init_file_context(c.source, fAGT);
    fc_type fc = convert_file_context(src, c.ft, c.name);
    std::string what = std::string(c.source) + " + " + str(c.name);
    EXPECT_EQ(str(fc->path), str(c.path)) << what;
    EXPECT_EQ(str(fc->shortname), str(c.shortname)) << what;
    EXPECT_EQ(str(fc->ext), str(c.ext)) << what;
    // Without a name there is nothing to split, so neither a given name nor a type is recorded.
    if (c.name == nullptr) {
      EXPECT_EQ(fc->gamename, nullptr);
      EXPECT_EQ(fc->ft, fNONE);
    }
    release_file_context(&fc);
    release_file_context(&src);
  }
}

TEST(FileName, FormalNamesHaveNoDirectory) {
  fc_type game = init_file_context("/games/castle.agt", fAGT);
  fc_type inc = convert_file_context(game, fAGT, "inc/rooms.agt");
  fc_type dir = init_file_context("games/", fAGT);
  // The extension comes from the type asked for, not from the context: castle.agt asked for as
  // fNONE gives plain "castle". fAGT_STD is a fixed name, whereas fSTD is built from the
  // shortname. A context without a shortname gives an empty string, not null.
  struct {
    fc_type fc;
    filetype ft;
    const char *want;
  } cases[] = {
      {game, fAGT, "castle.agt"}, {game, fTTL, "castle.ttl"},
      {game, fNONE, "castle"},    {game, fAGT_STD, "agt.std"},
      {game, fSTD, "castle.std"}, {inc, fNONE, "rooms"},
      {dir, fNONE, ""},           {dir, fAGT, ".agt"},
  };
  for (auto &c : cases) {
    char *s = formal_name(c.fc, c.ft);
    EXPECT_STREQ(s, c.want);
    r_free(s);
  }
  release_file_context(&game);
  release_file_context(&inc);
  release_file_context(&dir);
}

TEST(FileName, AssembleAddsNoSeparator) {
  char *s = assemble_filename("dir/", "castle", ".agt");
  EXPECT_STREQ(s, "dir/castle.agt");
  r_free(s);
  s = assemble_filename(nullptr, "castle", nullptr);
  EXPECT_STREQ(s, "castle");
  r_free(s);
  // The path is joined exactly as passed, so the caller has to supply its final slash. Null parts
  // count as empty, and even three nulls give a string that must be freed.
  s = assemble_filename("dir", "castle", nullptr);
  EXPECT_STREQ(s, "dircastle");
  r_free(s);
  s = assemble_filename(nullptr, nullptr, nullptr);
  EXPECT_STREQ(s, "");
  r_free(s);
}

TEST(FileName, PiecesAndSeparators) {
  // The index is that of the last separator: "a/b/c" has them at 1 and 3.
  EXPECT_EQ(find_path_sep("a/b/c"), 3);
  EXPECT_EQ(find_path_sep("abc"), -1);
  EXPECT_EQ(find_path_sep(""), -1);
  // A plain strchr would find the terminating zero of "/" and report a match, so the zero
  // character needs its own answer.
  EXPECT_FALSE(smatch('\0', "/"));
  EXPECT_TRUE(smatch('/', "/"));
  EXPECT_TRUE(absolute_path("/lib/"));
  EXPECT_FALSE(absolute_path("lib/"));
  // The number is the length of the ending. True takes those last 4 characters, false takes what
  // comes before them, here the first 10 - 4 = 6.
  char *s = extract_piece("castle.agt", 4, true);
  EXPECT_STREQ(s, ".agt");
  r_free(s);
  s = extract_piece("castle.agt", 4, false);
  EXPECT_STREQ(s, "castle");
  r_free(s);
  // An empty piece is null and not "", at either end of the name.
  EXPECT_EQ(extract_piece("castle", 0, true), nullptr);
  EXPECT_EQ(extract_piece(".agt", 4, false), nullptr);
  // Starts as something other than fNONE, so the check below proves that the call wrote to it.
  filetype ft = fAGT;
  EXPECT_EQ(search_for_ext("", fAGT, &ft), 0);
  EXPECT_EQ(ft, fNONE);
}

TEST(FileName, OpenModes) {
  // Only fSAV, fSCR, fLOG and fQGF have a mode for writing; the other types listed give "rb" even
  // when asked for one. fSCR appends, while fLOG starts afresh.
  struct {
    filetype ft;
    const char *rd, *wr;
  } cases[] = {
      {fNONE, "rb", "rb"}, {fDA1, "rb", "rb"}, {fOPT, "rb", "rb"},
      {fTTL, "rb", "rb"},  {fSAV, "rb", "wb"}, {fSCR, "r", "a"},
      {fLOG, "r", "w"},    {fQGF, "rb", "wb"}, {fINS, "rb", "rb"},
      {fVOC, "rb", "rb"},  {fCFG, "rb", "rb"}, {fAGT, "rb", "rb"},
      {fAGT_STD, "rb", "rb"},
  };
  for (auto &c : cases) {
    EXPECT_STREQ(filetype_info(c.ft, false), c.rd) << c.ft;
    EXPECT_STREQ(filetype_info(c.ft, true), c.wr) << c.ft;
  }
}

TEST(FileNameDeathTest, InvalidTypesAreInternalErrors) {
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        filetype_info(static_cast<filetype>(-1), false);
      },
      testing::ExitedWithCode(1), "^Fatal error: INTERNAL ERROR: Invalid filetype\\.\n$");
  filetype ft;
  // fTTL is a valid type but not one that names can be split by, so it is refused as a base. The
  // call ends the run, so the unset ft is not read.
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        search_for_ext("x.agt", fTTL, &ft);
      },
      testing::ExitedWithCode(1),
      "^Fatal error: INTERNAL ERROR: Invalid file class\\.\n$");
}

}  // namespace
