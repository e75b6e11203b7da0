/*   "suggest_test" : edit distance and the choice of a "did you mean" hint   */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "diag/suggest.h"

TEST(Suggest, EditDistance) {
  struct {
    const char *a, *b;
    int want;
  } cases[] = {
      {"", "", 0},           {"", "abc", 3},           {"abc", "", 3},
      {"north", "NORTH", 0}, {"norht", "north", 1},    {"ab", "ba", 1},
      {"abc", "ca", 3},      {"locaton", "location", 1}, {"clositer", "cloister", 1},
      {"kitten", "sitting", 3}, {"flaw", "lawn", 2},  {"abcd", "badc", 2},
  };
  for (auto &c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.want) << c.a << " " << c.b;
    EXPECT_EQ(edit_distance(c.b, c.a), c.want) << c.b << " " << c.a;
  }
}

TEST(Suggest, Limit) {
  EXPECT_EQ(suggest_limit(1), 1);
  EXPECT_EQ(suggest_limit(5), 1);
  EXPECT_EQ(suggest_limit(6), 2);
  EXPECT_EQ(suggest_limit(8), 2);
  EXPECT_EQ(suggest_limit(9), 3);
}

static std::string hint(const char *word, std::initializer_list<const char *> cands) {
  suggest_rec s(word);
  for (const char *c : cands) s.offer(c);
  return s.best();
}

TEST(Suggest, Best) {
  // The closest candidate, in its own spelling.
  EXPECT_EQ(hint("NORHT", {"south", "north", "east", "northeast"}), "north");
  EXPECT_EQ(hint("LOCATON", {"LOCATION", "LIGHT", "KEY"}), "LOCATION");
  EXPECT_EQ(hint("clositer", {"cellar", "cloister", "closet"}), "cloister");
  // Order does not matter; a closer candidate later replaces an earlier.
  EXPECT_EQ(hint("clositer", {"cloisters", "cloister"}), "cloister");
  EXPECT_EQ(hint("clositer", {"cloister", "cloisters"}), "cloister");
  // No hint: a tie, too far, the word itself, nothing offered.
  EXPECT_EQ(hint("cat", {"bat", "hat"}), "");
  EXPECT_EQ(hint("cat", {"bat", "hat", "ca"}), "");
  EXPECT_EQ(hint("abcdef", {"uvwxyz", "abxyzf"}), "");
  EXPECT_EQ(hint("north", {"NORTH"}), "");
  EXPECT_EQ(hint("north", {}), "");
  // The same word twice in another case is one candidate, not a tie.
  EXPECT_EQ(hint("nort", {"north", "NORTH"}), "north");
  // Distance exactly at the limit is taken, one over is not.
  EXPECT_EQ(hint("abcdef", {"abcdxy"}), "abcdxy");
  EXPECT_EQ(hint("abcdef", {"abcxyz"}), "");
}

TEST(Suggest, InCaseOf) {
  EXPECT_EQ(in_case_of("location", "LOCATON"), "LOCATION");
  EXPECT_EQ(in_case_of("location", "Locaton"), "location");
  EXPECT_EQ(in_case_of("time_thresh", "TIME_THRES_"), "TIME_THRESH");
  EXPECT_EQ(in_case_of("north", "123"), "north");
  EXPECT_EQ(in_case_of("", "NORHT"), "");
}
