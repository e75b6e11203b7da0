/*   "dict_test" : dictionary lookup, normalisation, growth and limits   */
#include "gamedata/dict.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gamedata/verbs.h"
#include "util/memory.h"

namespace {

class DictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verbs_reset();
    dict_reset();
    init0_dict();
  }
  // Later suites find a small, valid dictionary.
  void TearDown() override {
    verbs_reset();
    dict_reset();
    init0_dict();
  }
};

TEST_F(DictTest, FreshDictionaryHoldsOnlyAny) {
  EXPECT_EQ(dc.dp, 1);
  EXPECT_EQ(dc.dictstrptr, 4);
  EXPECT_EQ(dc.dictstrsize, 1024);
  EXPECT_STREQ(dc.dict[0], "any");
  EXPECT_EQ(vb.syntbl, nullptr);
  EXPECT_EQ(vb.synptr, 0);
  EXPECT_EQ(vb.syntbl_size, 0);
  EXPECT_EQ(dc.dindex_count, 1u);
}

TEST_F(DictTest, CaseOfLookups) {
  EXPECT_EQ(search_dict("ANY"), 0);
  EXPECT_EQ(search_dict("Any"), 0);
  EXPECT_EQ(search0_dict("any"), 0);
  EXPECT_EQ(search0_dict("ANY"), -1);
  EXPECT_EQ(add_dict("ANY"), 0);
  EXPECT_EQ(search_dict("lamp"), -1);
  EXPECT_EQ(search_dict(" any"), -1);  // no trimming on lookup
  EXPECT_EQ(dc.dp, 1);
}

TEST_F(DictTest, AddDictNormalises) {
  const std::string q48(48, 'q'), r45(45, 'r');
  struct {
    std::string in;
    std::string stored;  // empty: word 0, nothing added
  } cases[] = {
      {"  None\t", ""},
      {"NONE", ""},
      {"", ""},
      {" \t  ", ""},
      {"  Lamp  ", "lamp"},
      {"\tBig Lamp\t", "big lamp"},
      {"nonesuch", "nonesuch"},
      {std::string(60, 'q'), q48},
      {"   " + std::string(50, 'r'), r45},  // the cut counts the blanks too
  };
  for (auto &c : cases) {
    int32_t before = dc.dp;
    word w = add_dict(c.in.c_str());
    if (c.stored.empty()) {
      EXPECT_EQ(w, 0) << "[" << c.in << "]";
      EXPECT_EQ(dc.dp, before) << "[" << c.in << "]";
    } else {
      EXPECT_EQ(w, before) << "[" << c.in << "]";
      EXPECT_EQ(gdict(w), c.stored);
    }
  }
}

TEST_F(DictTest, ReaddingKeepsNumberAndSpace) {
  word lamp = add_dict("lamp");
  add_dict("key");
  int32_t n = dc.dp, used = dc.dictstrptr;
  EXPECT_EQ(add_dict(" LAMP"), lamp);
  EXPECT_EQ(add_dict("Lamp \t "), lamp);  // cut blanks do not count
  EXPECT_EQ(add_dict_n("lampshade", 4), lamp);
  EXPECT_EQ(add_dict_n(" none of it", 5), 0);
  EXPECT_EQ(add0_dict("lamp"), lamp);
  EXPECT_EQ(dc.dp, n);
  EXPECT_EQ(dc.dictstrptr, used);
  EXPECT_EQ(dc.dict[lamp] - dc.dictstr, 4);  // packed after "any"
  EXPECT_EQ(dc.dict[lamp + 1] - dc.dictstr, 9);
}

// Anagrams and words of one length stay apart in the index.
TEST_F(DictTest, SimilarWordsStayApart) {
  word a = add0_dict("af"), b = add0_dict("ba");
  EXPECT_NE(a, b);
  EXPECT_EQ(search0_dict("af"), a);
  EXPECT_EQ(search0_dict("ba"), b);
}

TEST_F(DictTest, TextBlockGrowsByAQuarterWhenFull) {
  // A block that is exactly full is not grown.
  std::string filler(1024 - 4 - 1, 'f');
  word f = add0_dict(filler.c_str());
  EXPECT_EQ(dc.dictstrptr, 1024);
  EXPECT_EQ(dc.dictstrsize, 1024);
  word x = add0_dict("x");
  EXPECT_EQ(dc.dictstrsize, 1280);
  std::string big(3000, 'b');
  word b = add0_dict(big.c_str());
  EXPECT_EQ(dc.dictstrsize, 4882);  // 1026 + 3001 bytes needed: 1600, 2000, 2500, 3125, 3906, 4882
  std::string more(100, 'm');
  word m = add0_dict(more.c_str());
  EXPECT_EQ(dc.dictstrsize, 4882);  // 4027 + 101 bytes needed: room enough
  std::string last(800, 'l');
  word l = add0_dict(last.c_str());
  EXPECT_EQ(dc.dictstrsize, 6102);  // 4128 + 801 bytes needed
  // Entries follow the block when it moves.
  EXPECT_STREQ(gdict(0), "any");
  EXPECT_EQ(gdict(f), filler);
  EXPECT_STREQ(gdict(x), "x");
  EXPECT_EQ(gdict(b), big);
  EXPECT_EQ(gdict(m), more);
  EXPECT_EQ(gdict(l), last);
  EXPECT_EQ(search0_dict(filler.c_str()), f);
}

// add_dict_word reads a word to its blank in one pass: the same word as
// add_dict_n of its text, and the end where the blank is.
TEST_F(DictTest, AddDictWordIsAddDictNOfTheWord) {
  const std::string long_word(60, 'q');
  const std::string cases[] = {"lamp", "LaMp", "none", "None", "nonex", "x", "a,b.",
                               long_word, long_word + "R", std::string(48, 'z'),
                               "rope\tnext", "key\rnext", "end"};
  for (const std::string &c : cases) {
    size_t len = c.find_first_of(" \t\n\v\f\r");
    if (len == std::string::npos) len = c.size();
    word expect = add_dict_n(c.c_str(), (int32_t)len);
    int32_t dp = dc.dp;
    const char *end = nullptr;
    EXPECT_EQ(add_dict_word(c.c_str(), &end), expect) << c;
    EXPECT_EQ(end, c.c_str() + len) << c;
    EXPECT_EQ(dc.dp, dp) << c;  // the word was there already
  }
  // A new word is entered as add_dict_n would enter it.
  const char *end = nullptr;
  word w = add_dict_word("FreshWord rest", &end);
  EXPECT_STREQ(gdict(w), "freshword");
  EXPECT_STREQ(end, " rest");
  EXPECT_EQ(search_dict("freshword"), w);
}

TEST_F(DictTest, EmptyTextBlockStartsAt12288) {
  r_free(dc.dictstr);
  dc.dictstr = nullptr;
  dc.dictstrsize = 0;
  dc.dictstrptr = 0;
  dc.dp = 0;
  init_hash();
  word w = add0_dict("lamp");
  EXPECT_EQ(w, 0);
  EXPECT_EQ(dc.dictstrsize, 12288);
  EXPECT_STREQ(gdict(0), "lamp");
}

TEST_F(DictTest, RebuildHashFindsEveryWord) {
  char name[16];
  for (int i = 0; i < 500; i++) {
    snprintf(name, sizeof(name), "w%d", i);
    add0_dict(name);
  }
  init_hash();
  EXPECT_EQ(search0_dict("w7"), -1);
  rebuild_hash();
  for (int i = 0; i < 500; i++) {
    snprintf(name, sizeof(name), "w%d", i);
    EXPECT_EQ(search0_dict(name), i + 1);
  }
  EXPECT_EQ(search0_dict("any"), 0);
}

using DictDeathTest = DictTest;

TEST_F(DictDeathTest, GdictBounds) {
  EXPECT_STREQ(gdict(-1), "___");
  EXPECT_STREQ(gdict(0), "any");
  const char *msg = "Assertion failed: w>=-1 && w<dp, file GAMEDATA, line [0-9]+";
  EXPECT_RUN_DEATH(gdict(dc.dp), msg);
  EXPECT_RUN_DEATH(gdict(-2), msg);
}

TEST_F(DictDeathTest, WordLimitIs8191) {
  char name[16];
  for (int i = 1; i < 8191; i++) {
    snprintf(name, sizeof(name), "w%d", i);
    ASSERT_EQ(add0_dict(name), i);
  }
  EXPECT_EQ(dc.dp, 8191);
  EXPECT_EQ(search0_dict("absent"), -1);  // the empty slot ends the probe
  EXPECT_EQ(add0_dict("w4711"), 4711);    // known words still resolve
  EXPECT_EQ(add_dict("None"), 0);
  rebuild_hash();  // a full dictionary can still be re-entered
  EXPECT_EQ(search0_dict("w8190"), 8190);
  // fatal prints on the console; route it where the death test looks.
  EXPECT_RUN_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        add_dict("onemore");
      },
      ::testing::ExitedWithCode(1), "Fatal error: Hash table overflow");
  dc.dp = 8192;
  EXPECT_RUN_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        rebuild_hash();
      },
      ::testing::ExitedWithCode(1), "Fatal error: Hash table overflow");
  dc.dp = 8191;
}

}  // namespace
