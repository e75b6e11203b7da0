/*   "keyword_test" : keyword hash, p_key and keymatch   */
#include <gtest/gtest.h>

#include <regex>
#include <cstring>
#include <sstream>
#include <string>

#include "driver/diag.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "symbol/keyword.h"

// Checks how keywords are hashed, read from the current line and matched. The hash table is
// global, so it is built again before each test, with the collision report off. A test places its
// text with at(), lets a reader move the global lineptr and measures the distance with offset().
// The fixture owns the copy because lineptr points into it, so a second at() ends the use of the
// first text.
class Keyword : public ::testing::Test {
 protected:
  std::string text;
  void SetUp() override {
    REPORT_COLLISION = false;
    preproc_begin_pass();
    build_keyhash();
  }
  // lineptr on a copy of s.
  void at(const std::string &s) {
    text = s;
    lineptr = text.data();
  }
  size_t offset() const { return static_cast<size_t>(lineptr - text.data()); }
};

// The hash covers only the leading word, in any case: a digit or blank ends it, so "room2" gives
// the value of "room". A single letter gives its place in the alphabet plus one, and text without
// a leading letter gives 0 like the empty word.
TEST_F(Keyword, Hash) {
  EXPECT_EQ(keyfunc("room"), 7);
  EXPECT_EQ(keyfunc("ROOM"), 7);
  EXPECT_EQ(keyfunc("room2"), 7);
  EXPECT_EQ(keyfunc("room descr"), 7);
  EXPECT_EQ(keyfunc(""), 0);
  EXPECT_EQ(keyfunc("1room"), 0);
  EXPECT_EQ(keyfunc("_"), 0);
  EXPECT_EQ(keyfunc("a"), 2);
  EXPECT_EQ(keyfunc("z"), 27);
  EXPECT_EQ(keyfunc("\xe9t\xe9"), 0);
}

TEST_F(Keyword, Table) {
  EXPECT_STREQ(keyword_list[kEOL], "");
  EXPECT_STREQ(keyword_list[kRoom], "room");
  EXPECT_STREQ(keyword_list[kNotPlayerDead], "no_player_dead");
  EXPECT_STREQ(keyword_list[kFemale], "female");
  EXPECT_STREQ(keyword_list[kOptions], "options");
  EXPECT_STREQ(keyword_list[IllKey], "UNRECOGNIZED KEYWORD");
  EXPECT_EQ(IllKey, 191);
  EXPECT_EQ(keytable[0], kEOL);
  int empty = 0;
  // IllKey marks a free slot. With the 191 codes below it entered once each, 65 free slots make a
  // table of 256.
  for (key_type k : keytable) empty += k == IllKey;
  EXPECT_EQ(empty, 65);
}

TEST_F(Keyword, EveryKeywordIsFoundInAnyCase) {
  // Code 0 is the empty word, which p_key reports as kEOL, so the loop starts at 1.
  for (int k = 1; k < IllKey; k++) {
    std::string upper = keyword_list[k];
    for (char &c : upper) c = static_cast<char>(toupper(c));
    for (const std::string &w : {std::string(keyword_list[k]), upper}) {
      at(" " + w + " x");
      EXPECT_EQ(p_key(), k) << w;
      EXPECT_EQ(offset(), w.size() + 1) << w;
    }
  }
}

TEST_F(Keyword, PKey) {
  // IllKey stands for a word that is no keyword and leaves lineptr before it; kEOL means that no
  // word starts here. Blanks are consumed even then, so three blanks give a stop of 3.
  struct {
    const char *text;
    key_type key;
    size_t stop;
  } cases[] = {
      {"ROOM", kRoom, 4},        {"Room", kRoom, 4},
      {"room_descr", kRoomDescr, 10}, {"rooms", IllKey, 0},
      {"room2", kRoom, 4},       {"n.", kN, 1},
      {"  north  ", kNorth, 7},  {"", kEOL, 0},
      {"   ", kEOL, 3},          {"[room]", kEOL, 0},
      {"\"room\"", kEOL, 0},     {"5 room", kEOL, 0},
      {"-room", kEOL, 0},        {": room", kRoom, 6},
      {"_room", IllKey, 0},      {"UNRECOGNIZED KEYWORD", IllKey, 0},
      {"\xe9room", kRoom, 5},
  };
  for (const auto &c : cases) {
    at(c.text);
    EXPECT_EQ(p_key(), c.key) << c.text;
    EXPECT_EQ(offset(), c.stop) << c.text;
  }
}

TEST_F(Keyword, KeymatchTakesAnyWord) {
  // Unlike p_key, keymatch skips no blanks. An empty key matches only where no word starts, and
  // moves nothing.
  struct {
    const char *text, *key;
    bool match;
    size_t stop;
  } cases[] = {
      {"END_COMMENT", "end_comment", true, 11},
      {"end_comment rest", "end_comment", true, 11},
      {"end_comments", "end_comment", false, 0},
      {"end_comm", "end_comment", false, 0},
      {"labels2", "labels", true, 6},
      {" room", "room", false, 0},
      {"x", "", false, 0},
      {" x", "", true, 0},
      {"", "", true, 0},
  };
  for (const auto &c : cases) {
    at(c.text);
    EXPECT_EQ(keymatch(c.key), c.match) << c.text;
    EXPECT_EQ(offset(), c.stop) << c.text;
  }
}

static int code_of(const char *word) {
  for (int k = 0; k < IllKey; k++)
    if (strcmp(keyword_list[k], word) == 0) return k;
  return -1;
}

TEST_F(Keyword, CollisionReport) {
  testing::internal::CaptureStdout();
  build_keyhash();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  REPORT_COLLISION = true;
  testing::internal::CaptureStdout();
  build_keyhash();
  std::string out = testing::internal::GetCapturedStdout();
  REPORT_COLLISION = false;

  std::istringstream in(out);
  std::string first, row;
  int rows = 0;
  while (std::getline(in, row)) {
    if (rows++ == 0) first = row;
    // Each row names the new word, its home slot and the word that holds
    // that slot, entered earlier.
    static const std::regex form(R"(Collision\((\d+)\): (\w+) <--> (\w*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(row, m, form)) << row;
    int slot = std::stoi(m[1]);
    EXPECT_EQ(keyfunc(m.str(2).c_str()), slot) << row;
    EXPECT_EQ(keyword_list[keytable[slot]], m.str(3)) << row;
    // Words are entered in the order of their codes, so the holder of a slot must have the lower
    // code.
    EXPECT_LT(code_of(m.str(3).c_str()), code_of(m.str(2).c_str())) << row;
  }
  EXPECT_EQ(rows, 66);
  EXPECT_EQ(first, "Collision(241): prep <--> pictures");
}
