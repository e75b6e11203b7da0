/*   "metatoken_test" : token names through the token hash   */
#include "command/metatoken.h"

#include <gtest/gtest.h>

#include <string>

#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "gamedata/optable.h"
#include "source/scanner.h"
#include "switches/options.h"
#include "switches/switches.h"

namespace {

// Keeps the globals that these tests set from leaking into other suites.
struct saved_globals {
  int16_t s_pass = pass;
  version_id s_verflag = gd.verflag;
  char s_label = sc.start_label;
  char *s_lineptr = sc.lineptr;
  ~saved_globals() {
    pass = s_pass;
    gd.verflag = s_verflag;
    sc.start_label = s_label;
    sc.lineptr = s_lineptr;
  }
};

// Reads one token from text in pass 1 (its diagnostics are due in pass 2)
// in dialect 1.83 (no dialect switch); returns the code and what is left.
std::pair<int, std::string> read_token(const std::string &text) {
  static char buf[256];
  snprintf(buf, sizeof buf, "%s", text.c_str());
  sc.lineptr = buf;
  pass = 1;
  gd.verflag = v_183;
  sc.start_label = '[';
  int t = p_metatoken();
  return {t, sc.lineptr};
}

TEST(MetatokenTest, EveryTokenNameIsFound) {
  saved_globals keep;
  build_ophash();
  auto check = [](const opdef &d, int code) {
    std::string lower = d.opcode;
    for (char &c : lower) c = (char)tolower((unsigned char)c);
    for (const std::string &name : {std::string(d.opcode), lower}) {
      auto [t, rest] = read_token(name + " [x]");
      EXPECT_EQ(t, code) << name;
      EXPECT_EQ(rest, " [x]") << name;
    }
  };
  for (int i = 0; i <= LAST_COND; i++) check(cond_def[i], i);
  for (int i = START_ACT; i <= LAST_ACT; i++) check(act_def[i - START_ACT], i);
  for (int i = START_END; i <= LAST_END; i++) check(end_def[i - START_END], i);
  for (int i = START_PSEUDO; i <= LAST_PSEUDO; i++) check(psuedo_def[i - START_PSEUDO], i);
}

TEST(MetatokenTest, SpecialReads) {
  saved_globals keep;
  build_ophash();
  struct read_case {
    const char *text;
    int code;
    const char *rest;
  } cases[] = {
      {"   ", -2, ""},
      {"[lit]", 66, "[lit]"},  // a lone flag label: FlagON, label not consumed
      {"  AtLocationGT 3", 1, " 3"},  // not AtLocation followed by "GT"
      {"AtLocation[r]", 0, "[r]"},
      {"Presently", -1, "Presently"},
      {"Present_x", -1, "Present_x"},
      {"settle [v]", -1, "settle [v]"},
      {"SetVariableToInputNumber", -1, "SetVariableToInputNumber"},  // 24 letters
      {"IsCarryingTreasureIsCarryingTreasure", -1, "IsCarryingTreasureIsCarryingTreasure"},
      {"isCARRYINGtreasure\xe9", 17, "\xe9"},
  };
  for (const read_case &c : cases) {
    auto [t, rest] = read_token(c.text);
    EXPECT_EQ(t, c.code) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(MetatokenTest, HashOfLettersAndUnderscore) {
  EXPECT_EQ(ophashfunc(""), 0);
  EXPECT_EQ(ophashfunc("a"), 2);
  EXPECT_EQ(ophashfunc("A_"), 4);
  EXPECT_EQ(ophashfunc("ab9zz"), ophashfunc("AB"));
  EXPECT_EQ(ophashfunc("ab"), 7);
}

// The probe steps of the whole table: only printed with -k.
TEST(MetatokenTest, CollisionReport) {
  for (bool on : {false, true}) {
    compile_options opt;
    opt.report_collisions = on;
    run_options = &opt;
    testing::internal::CaptureStdout();
    build_ophash();
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), on ? "Opcode collisions: 101\n" : "");
    run_options = nullptr;
  }
}

}  // namespace
