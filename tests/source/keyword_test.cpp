/*   "keyword_test" : keyword hash, p_key and keymatch   */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "source/keyword.h"
#include "source/preproc.h"
#include "source/scanner.h"
#include "switches/options.h"
#include "switches/switches.h"

// Checks how words at the scanner's line pointer are turned into keyword codes. Each test starts
// with no options set and a built hash table, places the pointer on a text of its own, and then
// looks at both the code returned and how far the pointer has moved. The last test switches on the
// collision report, parses its rows and compares them with the tables themselves.
class Keyword : public ::testing::Test {
 protected:
  // Holds the bytes that sc.lineptr points into, so it has to stay unchanged between at() and
  // offset().
  std::string text;
  void SetUp() override {
    // Without options build_keyhash prints nothing, and no pointer to another test's options is
    // left.
    run_options = nullptr;
    preproc_begin_pass();
    build_keyhash();
  }
  // lineptr on a copy of s.
  void at(const std::string &s) {
    text = s;
    sc.lineptr = text.data();
  }
  size_t offset() const { return static_cast<size_t>(sc.lineptr - text.data()); }
};

TEST_F(Keyword, Hash) {
  // Case does not matter, and the hash ends at the first character that is not a letter; "room2"
  // and "room descr" therefore hash like "room". Without a leading letter the result is 0.
  EXPECT_EQ(keyfunc("room"), 7);
  EXPECT_EQ(keyfunc("ROOM"), 7);
  EXPECT_EQ(keyfunc("room2"), 7);
  EXPECT_EQ(keyfunc("room descr"), 7);
  EXPECT_EQ(keyfunc(""), 0);
  EXPECT_EQ(keyfunc("1room"), 0);
  EXPECT_EQ(keyfunc("_"), 0);
  // A single letter gives its place in the alphabet plus one: a is 1 + 1, z is 26 + 1.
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
  // IllKey follows the last keyword and also marks a free slot in keytable. A new keyword changes
  // this number and the count of free slots below.
  EXPECT_EQ(IllKey, 191);
  EXPECT_EQ(keytable[0], kEOL);
  int empty = 0;
  for (key_type k : keytable) empty += k == IllKey;
  EXPECT_EQ(empty, 65);
}

TEST_F(Keyword, EveryKeywordIsFoundInAnyCase) {
  // Starts at 1 because code 0, kEOL, has the empty text and cannot be found as a word.
  for (int k = 1; k < IllKey; k++) {
    std::string upper = keyword_list[k];
    for (char &c : upper) c = static_cast<char>(toupper(c));
    for (const std::string &w : {std::string(keyword_list[k]), upper}) {
      at(" " + w + " x");
      EXPECT_EQ(p_key(), k) << w;
      // The pointer must stop right behind the word: the blank before it counts, the one after it
      // does not.
      EXPECT_EQ(offset(), w.size() + 1) << w;
    }
  }
}

TEST_F(Keyword, PKey) {
  // stop is where the pointer ends up. A known word is passed, while an unknown one leaves the
  // pointer at its start. Digits and bytes above 127 end a word, but an underscore belongs to it.
  // If no word follows, the code is kEOL and only the skipped characters are passed.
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
      // Words at and past 24 letters, and a keyword cut by a byte above 127.
      {"resurrection_roomxxxxxxx", IllKey, 0}, {"resurrection_roomxxxxxxxx", IllKey, 0},
      {"RESURRECTION_ROOM.", kResurrectionRoom, 17}, {"room\xe9", kRoom, 4},
  };
  for (const auto &c : cases) {
    at(c.text);
    EXPECT_EQ(p_key(), c.key) << c.text;
    EXPECT_EQ(offset(), c.stop) << c.text;
  }
}

TEST_F(Keyword, KeymatchTakesAnyWord) {
  // Unlike p_key, keymatch skips no blanks, so " room" fails. The whole word must match:
  // "end_comments" is too long, while "labels2" passes since the digit ends the word. An empty key
  // matches only where no word starts. On failure the pointer stays.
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

// Gives the code of a keyword's exact spelling, or -1. Since codes follow the list, they also tell
// which word was entered first.
static int code_of(const char *word) {
  for (int k = 0; k < IllKey; k++)
    if (strcmp(keyword_list[k], word) == 0) return k;
  return -1;
}

static bool is_word(const std::string &s) {
  for (char c : s)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// A collision row "Collision(slot): word <--> holder"; false for any other
// form.
struct collision_row {
  int slot;
  std::string word, holder;
};
// Reads the row from left to right and gives up at the first part that does not fit. On false, *c
// may already hold the words.
static bool parse_collision(const std::string &row, collision_row *c) {
  const std::string head = "Collision(", close = "): ", arrow = " <--> ";
  if (row.compare(0, head.size(), head) != 0) return false;
  size_t end = row.find(close, head.size());
  if (end == std::string::npos || end == head.size()) return false;
  std::string slot = row.substr(head.size(), end - head.size());
  // Only digits get through, so std::stoi further down always has a number to read.
  if (slot.find_first_not_of("0123456789") != std::string::npos) return false;
  size_t from = end + close.size(), at = row.find(arrow, from);
  if (at == std::string::npos || at == from) return false;
  c->word = row.substr(from, at - from);
  c->holder = row.substr(at + arrow.size());
  if (!is_word(c->word) || !is_word(c->holder)) return false;
  c->slot = std::stoi(slot);
  return true;
}

TEST_F(Keyword, CollisionReport) {
  // First without options: the rebuild must stay silent.
  testing::internal::CaptureStdout();
  build_keyhash();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  compile_options opt;
  opt.report_collisions = true;
  run_options = &opt;
  testing::internal::CaptureStdout();
  build_keyhash();
  // Cleared before any check can leave the test, as opt is a local variable.
  run_options = nullptr;
  std::string out = testing::internal::GetCapturedStdout();

  std::istringstream in(out);
  std::string first, row;
  int rows = 0;
  while (std::getline(in, row)) {
    if (rows++ == 0) first = row;
    // Each row names the new word, its home slot and the word that holds
    // that slot, entered earlier.
    collision_row c;
    ASSERT_TRUE(parse_collision(row, &c)) << row;
    EXPECT_EQ(keyfunc(c.word.c_str()), c.slot) << row;
    // The slot in the row must be the word's home slot and still belong to the named holder; the
    // lower code shows that the holder came first.
    EXPECT_EQ(keyword_list[keytable[c.slot]], c.holder) << row;
    EXPECT_LT(code_of(c.holder.c_str()), code_of(c.word.c_str())) << row;
  }
  EXPECT_EQ(rows, 66);
  EXPECT_EQ(first, "Collision(241): prep <--> pictures");
  // The tables are built once; every later call reports the same rows.
  run_options = &opt;
  testing::internal::CaptureStdout();
  build_keyhash();
  run_options = nullptr;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), out);
}
