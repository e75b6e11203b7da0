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
    init_dict();
    init0_dict();
  }
  // Later suites find a small, valid dictionary.
  void TearDown() override {
    init_dict();
    init0_dict();
  }
};

TEST_F(DictTest, HashValues) {
  struct {
    const char *s;
    int h;
  } cases[] = {
      {"abc", 3014}, {"any", 3096}, {"north", 4229}, {"n", 110}, {"", 0},
      {"\xff", 255},  // bytes count as unsigned
  };
  for (auto &c : cases) EXPECT_EQ(hashfunc(c.s), c.h) << c.s;
}

TEST_F(DictTest, FreshDictionaryHoldsOnlyAny) {
  EXPECT_EQ(dp, 1);
  EXPECT_EQ(dictstrptr, 4);
  EXPECT_EQ(dictstrsize, 1024);
  EXPECT_STREQ(dict[0], "any");
  EXPECT_EQ(hash[3096], 0);
  EXPECT_EQ(syntbl, nullptr);
  EXPECT_EQ(synptr, 0);
  EXPECT_EQ(syntbl_size, 0);
  int used = 0;
  for (int i = 0; i < 8192; i++) used += (hash[i] != -1);
  EXPECT_EQ(used, 1);
}

TEST_F(DictTest, CaseOfLookups) {
  EXPECT_EQ(search_dict("ANY"), 0);
  EXPECT_EQ(search_dict("Any"), 0);
  EXPECT_EQ(search0_dict("any"), 0);
  EXPECT_EQ(search0_dict("ANY"), -1);
  EXPECT_EQ(add_dict("ANY"), 0);
  EXPECT_EQ(search_dict("lamp"), -1);
  EXPECT_EQ(search_dict(" any"), -1);  // no trimming on lookup
  EXPECT_EQ(dp, 1);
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
    int32_t before = dp;
    word w = add_dict(c.in.c_str());
    if (c.stored.empty()) {
      EXPECT_EQ(w, 0) << "[" << c.in << "]";
      EXPECT_EQ(dp, before) << "[" << c.in << "]";
    } else {
      EXPECT_EQ(w, before) << "[" << c.in << "]";
      EXPECT_EQ(gdict(w), c.stored);
    }
  }
}

TEST_F(DictTest, ReaddingKeepsNumberAndSpace) {
  word lamp = add_dict("lamp");
  add_dict("key");
  int32_t n = dp, used = dictstrptr;
  EXPECT_EQ(add_dict(" LAMP"), lamp);
  EXPECT_EQ(add_dict("Lamp \t "), lamp);  // cut blanks do not count
  EXPECT_EQ(add_dict_n("lampshade", 4), lamp);
  EXPECT_EQ(add_dict_n(" none of it", 5), 0);
  EXPECT_EQ(add0_dict("lamp"), lamp);
  EXPECT_EQ(dp, n);
  EXPECT_EQ(dictstrptr, used);
  EXPECT_EQ(dict[lamp] - dictstr, 4);  // packed after "any"
  EXPECT_EQ(dict[lamp + 1] - dictstr, 9);
}

TEST_F(DictTest, CollidingWordsProbeToNextSlot) {
  ASSERT_EQ(hashfunc("af"), hashfunc("ba"));
  int h = hashfunc("af");
  word a = add0_dict("af"), b = add0_dict("ba");
  EXPECT_EQ(hash[h], a);
  EXPECT_EQ(hash[h + 1], b);
  EXPECT_EQ(search0_dict("af"), a);
  EXPECT_EQ(search0_dict("ba"), b);
}

// A long run of taken slots, across the end of the table: the word takes
// the first free slot after the run, wherever it lies.
TEST_F(DictTest, ProbeRunsOverTheEndOfTheTable) {
  std::string name;
  for (int n = 0; n < 26 * 26 * 26 * 26 * 26 && name.empty(); n++) {
    std::string t;
    for (int k = n; t.size() < 5; k /= 26) t += static_cast<char>('a' + k % 26);
    if (hashfunc(t.c_str()) == 8190) name = t;
  }
  ASSERT_FALSE(name.empty());
  for (int i : {8190, 8191, 0, 1, 2, 3, 4, 5, 6, 8, 9}) hash[i] = 0;
  word w = add0_dict(name.c_str());
  EXPECT_EQ(hash[7], w);
  EXPECT_EQ(hash[10], -1);
  EXPECT_EQ(search0_dict(name.c_str()), w);
}

TEST_F(DictTest, TextBlockGrowsIn1024ByteSteps) {
  // A block that is exactly full is not grown.
  std::string filler(1024 - 4 - 1, 'f');
  word f = add0_dict(filler.c_str());
  EXPECT_EQ(dictstrptr, 1024);
  EXPECT_EQ(dictstrsize, 1024);
  word x = add0_dict("x");
  EXPECT_EQ(dictstrsize, 2048);
  std::string big(3000, 'b');
  word b = add0_dict(big.c_str());
  EXPECT_EQ(dictstrsize, 4096);  // 1026 + 3001 bytes needed
  // Entries follow the block when it moves.
  EXPECT_STREQ(gdict(0), "any");
  EXPECT_EQ(gdict(f), filler);
  EXPECT_STREQ(gdict(x), "x");
  EXPECT_EQ(gdict(b), big);
  EXPECT_EQ(search0_dict(filler.c_str()), f);
}

TEST_F(DictTest, EmptyTextBlockStartsAt12288) {
  r_free(dictstr);
  dictstr = nullptr;
  dictstrsize = 0;
  dictstrptr = 0;
  dp = 0;
  init_hash();
  word w = add0_dict("lamp");
  EXPECT_EQ(w, 0);
  EXPECT_EQ(dictstrsize, 12288);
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
  EXPECT_RUN_DEATH(gdict(dp), msg);
  EXPECT_RUN_DEATH(gdict(-2), msg);
}

TEST_F(DictDeathTest, WordLimitIs8191) {
  char name[16];
  for (int i = 1; i < 8191; i++) {
    snprintf(name, sizeof(name), "w%d", i);
    ASSERT_EQ(add0_dict(name), i);
  }
  EXPECT_EQ(dp, 8191);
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
  dp = 8192;
  EXPECT_RUN_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        rebuild_hash();
      },
      ::testing::ExitedWithCode(1), "Fatal error: Hash table overflow");
  dp = 8191;
}

}  // namespace
