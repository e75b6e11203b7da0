/*   "vocab_test" : the vocabulary tables of a compiled game   */

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/qgfc_run.h"
#include "../support/unit_state.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "symbol/decl.h"

namespace {

/* ---------------------------------------------------------------------- */
/* Tables in the game file                                                */

using namespace qgfc_test;

// Block numbers passed to block(), which finds each table's offset, record size and record count
// in the game file.
enum { B_SYNLIST = 15, B_GLOBALNOUN = 17, B_FLAGNOUN = 18, B_SYNTBL = 19,
       B_VERBINFO = 27, B_PREP = 29, B_FLAGTABLE = 32, B_PROPTABLE = 33 };

// One compiled game with its dictionary. The accessors assume that a game file came out, so each
// test asserts has_qgf before using them.
struct game_view {
  run_result r;
  std::vector<std::string> dict;

  // Entries are 16-bit, hence two bytes per step: entry 3 lies at file_offset + 6. Nothing
  // compares i with numrec, so the caller must stay inside the block.
  int16_t at(int blk, size_t i) const {
    return i16(r.qgf, block(r.qgf, blk).file_offset + 2 * i);
  }
  // The words of the synonym list that starts at syntbl index s.
  std::vector<std::string> list(int16_t s) const {
    // A zero ends the list, so dictionary word 0 cannot be a member. A bad word number makes
    // dict.at throw, which fails the test.
    std::vector<std::string> words;
    for (int16_t w; (w = at(B_SYNTBL, s)) != 0; s++) words.push_back(dict.at(w));
    return words;
  }
  // Two lookups: the verb code picks a record of B_SYNLIST, and its value is the start index in
  // B_SYNTBL.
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
  // Four codes are added after the first 77: 77 for xyzzy, 78 left empty, 79 for dummy_verb3 and
  // 80 for the second xyzzy.
  EXPECT_EQ(block(g.r.qgf, B_SYNLIST).numrec, 77u + 4);
  // A built-in verb's list leaves out its own name, while a new verb's list starts with the word
  // that defined it.
  EXPECT_EQ(g.verb_syns(33), (strs{"grab", "snatch"}));
  EXPECT_EQ(g.verb_syns(77), (strs{"xyzzy", "plugh"}));
  EXPECT_EQ(g.verb_syns(78), strs{});
  EXPECT_EQ(g.verb_syns(79), (strs{"frob"}));
  // The same new word again makes another verb.
  EXPECT_EQ(g.verb_syns(80), (strs{"xyzzy", "again"}));
  // look.at is the built-in "look at" of examine (20); take is get's, which
  // has its list already.
  EXPECT_EQ(g.verb_syns(20), (strs{"peer"}));
  // The whole "take" line is dropped, so its synonym does not even reach the dictionary.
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
  // A zero word follows the last flag noun.
  EXPECT_EQ(g.at(B_FLAGNOUN, 2), 0);
  ASSERT_EQ(block(g.r.qgf, B_PREP).numrec, 3u);
  // A list starts with the whole phrase and goes on with its single words, so a one-word
  // preposition appears twice.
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
  // Each subroutine takes a verb code of its own after the first 77, with an empty synonym list.
  EXPECT_EQ(block(g.r.qgf, B_SYNLIST).numrec, 77u + 2);
  EXPECT_EQ(g.verb_syns(77), strs{});
  for (const char *w : {"subroutine1", "subroutine2"})
    EXPECT_NE(std::find(g.dict.begin(), g.dict.end(), w), g.dict.end()) << w;
  EXPECT_EQ(block(g.r.qgf, B_FLAGTABLE).numrec, 2u);
  EXPECT_EQ(block(g.r.qgf, B_PROPTABLE).numrec, 1u);
  EXPECT_EQ(i16(g.r.qgf, info(g.r.qgf, 85)), 1);  // min_ver
  // The menu: Look, Menu, Restart, Take, Undo.
  index_entry menu = block(g.r.qgf, B_VERBINFO);
  // An assertion, since the loop below trusts this count.
  ASSERT_EQ(menu.numrec, 5u);
  strs verbs;
  // Steps by recsize because only the first 16 bits of a record, the verb's word, are read here.
  for (uint32_t i = 0; i < menu.numrec; i++)
    verbs.push_back(g.dict.at(i16(g.r.qgf, menu.file_offset + menu.recsize * i)));
  // The source gives just Look and Take. The other three are added, and all come in lower case and
  // alphabetical order.
  EXPECT_EQ(verbs, (strs{"look", "menu", "restart", "take", "undo"}));
}

}  // namespace
