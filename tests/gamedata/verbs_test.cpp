/*   "verbs_test" : built-in vocabulary, synonym table and multi-word words   */
#include "gamedata/verbs.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/dict.h"
#include "util/memory.h"
#include "../support/game_tables.h"
#include "../support/parser_words.h"

namespace {

using qgfc_test::builtin_dictionary;
using qgfc_test::parser_words;

typedef std::vector<std::string> wordlist;

// The words of the 0-terminated list at tbl[i].
wordlist list_at(const word *tbl, int i) {
  wordlist out;
  // Word 0 is the end mark, so "any", which has number 0, cannot appear in a list; an index whose
  // entry is 0 gives an empty list.
  for (; tbl[i] != 0; i++) out.push_back(gdict(tbl[i]));
  return out;
}

class VerbsTest : public ::testing::Test {
 protected:
  void SetUp() override { builtin_dictionary(); }
  // The two counts go back to 0 first, so that a dictionary built by a later test gets no dummy
  // verbs or subroutines. What stays behind is the small dictionary holding just "any".
  void TearDown() override {
    gd.DVERB = 0;
    gd.MAX_SUB = 0;
    verbs_reset();
    dict_reset();
    init0_dict();
  }
};

TEST_F(VerbsTest, BuiltinWordNumbers) {
  EXPECT_EQ(dc.dp, 175);
  // add_dict returns the old number for a word it already knows, so these 73 words raise the count
  // by only 41, from 175 to 216. The first new ones take 175 and 176.
  for (const char *w : parser_words) add_dict(w);
  ASSERT_EQ(sizeof(parser_words) / sizeof(parser_words[0]), 73u);
  EXPECT_EQ(dc.dp, 216);
  struct {
    const char *w;
    word n;
  } cases[] = {{"any", 0},    {"north", 1}, {"n", 2},      {"south", 3},
               {"go in", 24}, {"go", 30},   {"get", 33},   {"exit", 34},
               {"drop", 109}, {"dir_addr", 174}, {"the", 175}, {"my", 176}};
  for (auto &c : cases) EXPECT_EQ(search0_dict(c.w), c.n) << c.w;
}

TEST_F(VerbsTest, SynonymAndPrepositionLists) {
  struct {
    int verb;
    wordlist syns, preps;  // preps empty: no preposition list
  } cases[] = {
      {0, {}, {}},
      {1, {"north", "n"}, {}},
      {11,
       {"enter", "in", "inside", "go in", "go into", "go in to", "get in",
        "get into", "get in to"},
       {}},
      {14, {"throw", "cast", "dump"}, {"at", "to", "in", "into", "across", "inside"}},
      {15, {"open"}, {"with"}},
      {29, {"put", "place"},
       {"in", "with", "inside", "into", "near", "behind", "over", "under", "on"}},
      {34, {"ask"}, {"about", "for"}},
      {66, {"zuzavovavav", "derevove"}, {}},
      {76, {"dir_addr"}, {}},
  };
  for (auto &c : cases) {
    EXPECT_EQ(list_at(vb.syntbl, vb.auxsyn[c.verb]), c.syns) << "verb " << c.verb;
    // An index of 0 means that the verb has no preposition list, so it is checked as a number and
    // not read as a list.
    if (!c.preps.empty())
      EXPECT_EQ(list_at(vb.syntbl, vb.preplist[c.verb]), c.preps) << "verb " << c.verb;
    else
      EXPECT_EQ(vb.preplist[c.verb], 0) << "verb " << c.verb;
  }
  // Verb 14's prepositions follow its synonyms directly.
  EXPECT_EQ(vb.preplist[14], vb.auxsyn[14] + 4);
  // Entry 0 is an end mark, which lets index 0 stand for an empty list, as for verb 0 above.
  EXPECT_EQ(vb.syntbl[0], 0);
  // "in" has one number in every entry that uses it.
  EXPECT_EQ(vb.syntbl[vb.auxsyn[11] + 1], vb.syntbl[vb.preplist[14] + 2]);
  EXPECT_EQ(vb.syntbl[vb.auxsyn[11] + 1], vb.syntbl[vb.preplist[29]]);
}

TEST_F(VerbsTest, MultiWordListsFollowTheirEntry) {
  // Verb 11: synonyms, end, then one list per multi-word synonym.
  int i = vb.auxsyn[11] + 10;
  // Each list starts with the whole synonym, followed by its parts in order.
  std::vector<wordlist> expect = {
      {"go in", "go", "in"},           {"go into", "go", "into"},
      {"go in to", "go", "in", "to"},  {"get in", "get", "in"},
      {"get into", "get", "into"},     {"get in to", "get", "in", "to"}};
  for (int k = 0; k < 6; k++) {
    // Verb 11 has the first multi-word synonyms of the table, so its lists take auxcomb 0 to 5.
    EXPECT_EQ(vb.auxcomb[k], i);
    wordlist got = list_at(vb.syntbl, i);
    EXPECT_EQ(got, expect[k]);
    // Steps over the words and their end mark. The six lists take 4+4+5+4+4+5 = 26 entries, so
    // verb 12 starts 36 entries after verb 11.
    i += (int)got.size() + 1;
  }
  EXPECT_EQ(vb.auxsyn[12], i);
  // Every multi-word built-in synonym has its list.
  EXPECT_EQ(vb.num_auxcomb, 32);
  EXPECT_EQ(list_at(vb.syntbl, vb.auxcomb[vb.num_auxcomb - 1]),
            (wordlist{"sound off", "sound", "off"}));
}

TEST_F(VerbsTest, VerbFlags) {
  struct {
    int verb;
    int flag;
  } cases[] = {{0, 0},  {1, 0},  {13, 0}, {14, 5}, {15, 1}, {25, 2}, {29, 5},
               {30, 2}, {33, 5}, {41, 5}, {51, 5}, {52, 5}, {53, 2}, {76, 0}};
  for (auto &c : cases) EXPECT_EQ(vb.verbflag[c.verb], c.flag) << "verb " << c.verb;
}

TEST_F(VerbsTest, DummyVerbsAndSubroutinesGetCodes) {
  // Both counts must be set before reinit_dict, which enters the extra names. They follow verb 76,
  // the last built-in one: dummy verbs take 77 to 79, subroutines 80 and 81.
  gd.DVERB = 3;
  gd.MAX_SUB = 2;
  verbs_reset();
  dict_reset();
  reinit_dict();
  EXPECT_EQ(list_at(vb.syntbl, vb.auxsyn[79]), wordlist{"dummy_verb3"});
  EXPECT_EQ(list_at(vb.syntbl, vb.auxsyn[81]), wordlist{"subroutine2"});
  EXPECT_EQ(list_at(vb.syntbl, vb.auxsyn[77]), wordlist{"dummy_verb1"});
  // sub_name counts from 0, while the names count from 1.
  EXPECT_STREQ(gdict(vb.sub_name[1]), "subroutine2");
  EXPECT_EQ(dc.dp, 180);
  // The built-in numbering is unchanged by them.
  EXPECT_EQ(search0_dict("dir_addr"), 174);
  EXPECT_EQ(search0_dict("dummy_verb1"), 175);
}

TEST_F(VerbsTest, SwitchedOffTableStaysEmpty) {
  gd.no_auxsyn = true;
  verbs_reset();
  dict_reset();
  reinit_dict();
  // TearDown does not touch this switch, so it is put back here; left on, it would empty the
  // synonym table of later tests.
  gd.no_auxsyn = false;
  EXPECT_EQ(vb.synptr, 0);
  EXPECT_EQ(vb.num_auxcomb, 0);
  EXPECT_EQ(vb.no_syn, 0);  // switched on again for the game
  // Words are still entered, but not the parts of multi-word words; five
  // parts occur nowhere else.
  EXPECT_EQ(search0_dict("go in"), 24);
  for (const char *part : {"go", "of", "exits", "step", "fast"})
    EXPECT_EQ(search0_dict(part), -1) << part;
  // 175 built-in words less the five parts.
  EXPECT_EQ(dc.dp, 170);
}

// Starts with an empty synonym table and only "any" in the dictionary, so the tests can state
// exact indices and sizes.
class SyntblTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verbs_reset();
    dict_reset();
    init0_dict();
    vb.no_syn = 0;
  }
  void TearDown() override {
    verbs_reset();
    dict_reset();
    init0_dict();
  }
};

TEST_F(SyntblTest, AddsynEndsAndSkips) {
  word lamp = add_dict("lamp");
  addsyn(lamp);
  // A 0 is skipped, because stored as it is it would end the list early; -1 is the request for an
  // end mark and is stored as 0.
  addsyn(0);
  EXPECT_EQ(vb.synptr, 1);
  addsyn(-1);
  EXPECT_EQ(vb.synptr, 2);
  EXPECT_EQ(vb.syntbl[0], lamp);
  EXPECT_EQ(vb.syntbl[1], 0);
  // While no_syn is set, addsyn leaves the table alone.
  vb.no_syn = 1;
  addsyn(lamp);
  vb.no_syn = 0;
  EXPECT_EQ(vb.synptr, 2);
}

TEST_F(SyntblTest, GrowsBy32UpTo32736Entries) {
  addsyn(-1);
  EXPECT_EQ(vb.syntbl_size, 32);
  // These 32 entries make 33 with the first, one more than the first block holds.
  for (int i = 1; i < 33; i++) addsyn(1);
  EXPECT_EQ(vb.syntbl_size, 64);
  while (vb.synptr < 32736) addsyn(-1);
  // 1023 steps of 32; another step would give 32768, beyond a signed 16-bit index.
  EXPECT_EQ(vb.syntbl_size, 32736);
  EXPECT_EQ(vb.syntbl[32735], 0);
  // The message goes to stdout but the exit check reads stderr, hence the dup2. Flushing first
  // sends text already buffered to the old stdout, out of the compared output.
  EXPECT_RUN_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        addsyn(-1);
      },
      ::testing::ExitedWithCode(1), "Fatal error: Too many synonyms\\.");
}

TEST_F(SyntblTest, MultiWordSplitsIntoParts) {
  word plain = add_dict("lamp");
  // A word without blanks gets no list: the result is 0 and the table does not grow.
  EXPECT_EQ(add_multi_word(plain), 0);
  EXPECT_EQ(vb.synptr, 0);
  // Fills entry 0, so that the list starts at 1 and its index differs from the 0 that means no
  // list.
  addsyn(-1);
  word w = add0_dict("red  big lamp");  // doubled blank: no empty part
  slist s = add_multi_word(w);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(list_at(vb.syntbl, s), (wordlist{"red  big lamp", "red", "big", "lamp"}));
  EXPECT_EQ(vb.syntbl[s + 3], plain);
  EXPECT_EQ(search0_dict(""), -1);
  // One end mark, four words and the closing end mark.
  EXPECT_EQ(vb.synptr, 6);
}

TEST_F(SyntblTest, MultiWordSurvivesMovingTextBlock) {
  word w = add0_dict("alpha beta gamma");
  // "any" and the phrase use 4 + 17 = 21 bytes, so the filler has 1002 letters and its terminator
  // fills byte 1024.
  std::string filler(1024 - dc.dictstrptr - 1, 'f');
  add0_dict(filler.c_str());
  ASSERT_EQ(dc.dictstrptr, dc.dictstrsize);  // the next part moves the block
  // Entering "alpha" already moves the block that holds the phrase being split, so a pointer into
  // the old text would be stale for the parts after it.
  slist s = add_multi_word(w);
  EXPECT_GT(dc.dictstrsize, 1024);
  EXPECT_EQ(list_at(vb.syntbl, s), (wordlist{"alpha beta gamma", "alpha", "beta", "gamma"}));
}

}  // namespace
