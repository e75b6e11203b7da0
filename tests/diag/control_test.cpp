/*   "control_test" : -W options by name and what they do to a diagnostic   */
#include <gtest/gtest.h>

#include <string>

#include "diag/control.h"

namespace {
// Each test fills a control of its own and runs with it.
struct Control : testing::Test {
  // A new fixture is built for each test, so options set in one do not reach the next.
  diag_control_rec c;
  bool werror = false;
  void SetUp() override { diag_use_control(&c); }
  // The control is a member of the fixture, so the pointer has to be withdrawn before the fixture
  // is destroyed.
  void TearDown() override { diag_use_control(nullptr); }
  // Takes the option without its leading -W and returns an empty string on success, otherwise the
  // usage message.
  std::string opt(const char *arg) { return diag_control_option(c, arg, &werror); }
};
}  // namespace

TEST_F(Control, OffAndOnAgain) {
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  EXPECT_EQ(opt("no-extra-text"), "");
  EXPECT_FALSE(diag_is_on("extra-text", E_WARNING));
  // Turning one name off leaves the others as they were.
  EXPECT_TRUE(diag_is_on("minus-ignored", E_WARNING));
  EXPECT_EQ(opt("extra-text"), "");
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  EXPECT_EQ(opt("no-label-unused"), "");
  EXPECT_FALSE(diag_is_on("label-unused", E_NOTE));
  // Diagnostics without a name, errors and fatal errors are always shown.
  EXPECT_TRUE(diag_is_on("", E_WARNING));
  // label-unused is still off from the step above, so it is the level that gets this one shown.
  EXPECT_TRUE(diag_is_on("label-unused", E_ERROR));
}

TEST_F(Control, Errors) {
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_WARNING);
  EXPECT_EQ(opt("error=minus-ignored"), "");
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_ERROR);
  EXPECT_EQ(diag_level_of("extra-text", E_WARNING), E_WARNING);
  EXPECT_EQ(opt("no-error=minus-ignored"), "");
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_WARNING);
  // no-error=NAME does more than undo error=NAME: it also exempts the name from a plain -Werror,
  // while extra-text, never mentioned so far, still fails the run.
  EXPECT_FALSE(diag_fails_under_werror("minus-ignored"));
  EXPECT_TRUE(diag_fails_under_werror("extra-text"));
  // -Werror=NAME brings a warning turned off back.
  EXPECT_EQ(opt("no-extra-text"), "");
  EXPECT_EQ(opt("error=extra-text"), "");
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  // The error=NAME forms leave the general flag alone; the bare "error" below sets it.
  EXPECT_FALSE(werror);
  EXPECT_EQ(opt("error"), "");
  EXPECT_TRUE(werror);
}

TEST_F(Control, UsageErrors) {
  // A near miss, here one letter short, gets a suggestion; "frobnicate" resembles no known name
  // and gets none.
  EXPECT_EQ(opt("no-extra-txt"),
            "Do not recognize diagnostic name 'extra-txt' in -Wno-extra-txt; did you mean "
            "'extra-text'?");
  EXPECT_EQ(opt("frobnicate"),
            "Do not recognize diagnostic name 'frobnicate' in -Wfrobnicate");
  EXPECT_EQ(opt("error=minus-ignore"),
            "Do not recognize diagnostic name 'minus-ignore' in -Werror=minus-ignore; did you "
            "mean 'minus-ignored'?");
  EXPECT_EQ(opt("no-undefined-label"),
            "-Wno-undefined-label: 'undefined-label' is an error and cannot be turned off");
  EXPECT_EQ(opt("no-section-past-eof"),
            "-Wno-section-past-eof: 'section-past-eof' is an error and cannot be turned off");
  // A note cannot be raised to an error, although the first test shows that it can be turned off.
  EXPECT_EQ(opt("error=label-unused"),
            "-Werror=label-unused: 'label-unused' is no warning");
  // An empty name after the prefix is reported as unknown, without a suggestion.
  EXPECT_EQ(opt("no-"), "Do not recognize diagnostic name '' in -Wno-");
}
