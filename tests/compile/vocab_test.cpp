/*   "vocab_test" : verb lookup and the vocabulary tables of a compiled game   */

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/unit_state.h"
#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "qgfc_run.h"
#include "symbol/decl.h"
#include "symbol/verbcode.h"

namespace {

using qgfc_test::output_of;

struct VerbLookup : testing::Test {
  void SetUp() override {
    pass = 1;
    init();
    srcname = litline = nullptr;
    err_to_stdout = true;
  }
  void TearDown() override { pass = 0; }
};

TEST_F(VerbLookup, FindsAuthorListsBeforeBuiltInOnes) {
  // "take" is a built-in synonym of get (33); an author gives it to look.
  word take = add_dict("take");
  EXPECT_EQ(lookup_verb(take, false, false), 33);
  synlist[19] = synptr;
  addsyn(add_dict("peer"));
  addsyn(take);
  addsyn(-1);
  EXPECT_EQ(lookup_verb(take, false, false), 19);
  // A declaration asks only whether the word is built in.
  EXPECT_EQ(lookup_verb(take, true, false), 33);
  EXPECT_EQ(lookup_verb(add_dict("peer"), true, false), 0);
}

TEST_F(VerbLookup, CreatesVerbs) {
  word frob = add_dict("frob");
  EXPECT_EQ(lookup_verb(frob, false, false), 0);
  EXPECT_EQ(DVERB, 0);
  // A declaration gets the new slot negated, its list still open.
  EXPECT_EQ(lookup_verb(frob, true, true), -77);
  addsyn(-1);
  EXPECT_EQ(DVERB, 1);
  EXPECT_EQ(lookup_verb(frob, false, false), 77);
  // dummy_verb<k> brings every dummy verb up to k.
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb3"), true, true), 79);
  EXPECT_EQ(DVERB, 3);
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb2"), false, false), 78);
  // A number past the verb codes is an ordinary new word.
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb99999"), true, true), -80);
  addsyn(-1);
  EXPECT_EQ(DVERB, 4);
}

TEST_F(VerbLookup, NotesVerbsCreatedByCommandsInPassTwo) {
  pass = 2;
  word w = add_dict("zap");
  int16_t slot = 0;
  EXPECT_EQ(output_of([&] { slot = lookup_verb(w, false, true); }),
            "Note: Created new verb 'zap'.\n");
  EXPECT_EQ(slot, 77);
  EXPECT_EQ(syntbl[synlist[77]], w);
  EXPECT_EQ(syntbl[synlist[77] + 1], 0);
  EXPECT_EQ(lookup_verb(w, false, true), 77);
  pass = 1;
  EXPECT_EQ(output_of([&] { lookup_verb(add_dict("zip"), false, true); }), "");
}

/* ---------------------------------------------------------------------- */
/* Tables in the game file                                                */

using namespace qgfc_test;

enum { B_SYNLIST = 15, B_GLOBALNOUN = 17, B_FLAGNOUN = 18, B_SYNTBL = 19,
       B_VERBINFO = 27, B_PREP = 29, B_FLAGTABLE = 32, B_PROPTABLE = 33 };

struct game_view {
  run_result r;
  std::vector<std::string> dict;

  int16_t at(int blk, size_t i) const {
    return i16(r.qgf, block(r.qgf, blk).file_offset + 2 * i);
  }
  // The words of the synonym list that starts at syntbl index s.
  std::vector<std::string> list(int16_t s) const {
    std::vector<std::string> words;
    for (int16_t w; (w = at(B_SYNTBL, s)) != 0; s++) words.push_back(dict.at(w));
    return words;
  }
  std::vector<std::string> verb_syns(int code) const { return list(at(B_SYNLIST, code)); }
  std::string word_at(int blk, size_t i) const { return dict.at(at(blk, i)); }
};

game_view compile(const std::string &src) {
  game_view g;
  g.r = run_qgfc(src);
  if (g.r.has_qgf) g.dict = dictionary(g.r.qgf);
  return g;
}

using strs = std::vector<std::string>;

TEST(VocabGame, VerbSections) {
  game_view g = compile(
      "VERSION QGFC\n"
      "VERB\n"
      "get grab snatch\n"
      "xyzzy plugh\n"
      "dummy_verb3 frob\n"
      "xyzzy again\n"
      "look.at peer\n"
      "take seize\n"
      "END_VERB\n");
  ASSERT_TRUE(g.r.has_qgf) << g.r.out;
  EXPECT_EQ(block(g.r.qgf, B_SYNLIST).numrec, 77u + 4);
  EXPECT_EQ(g.verb_syns(33), (strs{"grab", "snatch"}));
  EXPECT_EQ(g.verb_syns(77), (strs{"xyzzy", "plugh"}));
  EXPECT_EQ(g.verb_syns(78), strs{});
  EXPECT_EQ(g.verb_syns(79), (strs{"frob"}));
  // The same new word again makes another verb.
  EXPECT_EQ(g.verb_syns(80), (strs{"xyzzy", "again"}));
  // look.at is the built-in "look at" of examine (20); take is get's, which
  // has its list already.
  EXPECT_EQ(g.verb_syns(20), (strs{"peer"}));
  EXPECT_EQ(std::find(g.dict.begin(), g.dict.end(), "seize"), g.dict.end());
  for (const char *w : {"dummy_verb1", "dummy_verb2", "dummy_verb3", "dummy_verb4"})
    EXPECT_NE(std::find(g.dict.begin(), g.dict.end(), w), g.dict.end()) << w;
}

TEST(VocabGame, NounListsAndPrepositions) {
  game_view g = compile(
      "VERSION QGFC\n"
      "GLOBAL_NOUNS\nsky\nbig tree\nEND_GLOBAL_NOUNS\n"
      "FLAG_NOUNS\n[wet] water\n[windy] gale\nEND_FLAG_NOUNS\n"
      "PREPOSITION under behind\n"
      "PREP in.front.of\n");
  ASSERT_TRUE(g.r.has_qgf) << g.r.out;
  ASSERT_EQ(block(g.r.qgf, B_GLOBALNOUN).numrec, 2u);
  EXPECT_EQ(g.word_at(B_GLOBALNOUN, 0), "sky");
  EXPECT_EQ(g.word_at(B_GLOBALNOUN, 1), "big tree");
  EXPECT_EQ(g.word_at(B_FLAGNOUN, 0), "water");
  EXPECT_EQ(g.word_at(B_FLAGNOUN, 1), "gale");
  EXPECT_EQ(g.at(B_FLAGNOUN, 2), 0);
  ASSERT_EQ(block(g.r.qgf, B_PREP).numrec, 3u);
  EXPECT_EQ(g.list(g.at(B_PREP, 0)), (strs{"under", "under"}));
  EXPECT_EQ(g.list(g.at(B_PREP, 1)), (strs{"behind", "behind"}));
  EXPECT_EQ(g.list(g.at(B_PREP, 2)), (strs{"in front of", "in", "front", "of"}));
}

TEST(VocabGame, SubroutinesAttributesAndMenu) {
  game_view g = compile(
      "SUBROUTINES\n[wake]\n[sleep]\nEND_SUBROUTINES\n"
      "OBJFLAG NOUN CREATURE\n[lit]\n[wet]\nEND_OBJFLAG\n"
      "PROP ROOM\n[depth]\nEND_PROP\n"
      "VOCABULARY\n1 Look\n2 Take\nEND_VOCABULARY\n");
  ASSERT_TRUE(g.r.has_qgf) << g.r.out;
  EXPECT_EQ(block(g.r.qgf, B_SYNLIST).numrec, 77u + 2);
  EXPECT_EQ(g.verb_syns(77), strs{});
  for (const char *w : {"subroutine1", "subroutine2"})
    EXPECT_NE(std::find(g.dict.begin(), g.dict.end(), w), g.dict.end()) << w;
  EXPECT_EQ(block(g.r.qgf, B_FLAGTABLE).numrec, 2u);
  EXPECT_EQ(block(g.r.qgf, B_PROPTABLE).numrec, 1u);
  EXPECT_EQ(i16(g.r.qgf, info(g.r.qgf, 85)), 1);  // min_ver
  // The menu: Look, Menu, Restart, Take, Undo.
  index_entry menu = block(g.r.qgf, B_VERBINFO);
  ASSERT_EQ(menu.numrec, 5u);
  strs verbs;
  for (uint32_t i = 0; i < menu.numrec; i++)
    verbs.push_back(g.dict.at(i16(g.r.qgf, menu.file_offset + menu.recsize * i)));
  EXPECT_EQ(verbs, (strs{"look", "menu", "restart", "take", "undo"}));
}

}  // namespace
