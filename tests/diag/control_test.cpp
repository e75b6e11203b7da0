/*   "control_test" : -W options by name and what they do to a diagnostic   */
#include <gtest/gtest.h>

#include <string>

#include "diag/control.h"
#include "diag/diag.h"

namespace {
struct Control : testing::Test {
  void SetUp() override {
    diag_control_reset();
    werror_mode = false;
  }
  void TearDown() override { SetUp(); }
};
}  // namespace

TEST_F(Control, OffAndOnAgain) {
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  EXPECT_EQ(diag_control_option("no-extra-text"), "");
  EXPECT_FALSE(diag_is_on("extra-text", E_WARNING));
  EXPECT_TRUE(diag_is_on("minus-ignored", E_WARNING));
  EXPECT_EQ(diag_control_option("extra-text"), "");
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  EXPECT_EQ(diag_control_option("no-label-unused"), "");
  EXPECT_FALSE(diag_is_on("label-unused", E_NOTE));
  // Diagnostics without a name, errors and fatal errors are always shown.
  EXPECT_TRUE(diag_is_on("", E_WARNING));
  EXPECT_TRUE(diag_is_on("label-unused", E_ERROR));
}

TEST_F(Control, Errors) {
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_WARNING);
  EXPECT_EQ(diag_control_option("error=minus-ignored"), "");
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_ERROR);
  EXPECT_EQ(diag_level_of("extra-text", E_WARNING), E_WARNING);
  EXPECT_EQ(diag_control_option("no-error=minus-ignored"), "");
  EXPECT_EQ(diag_level_of("minus-ignored", E_WARNING), E_WARNING);
  EXPECT_FALSE(diag_fails_under_werror("minus-ignored"));
  EXPECT_TRUE(diag_fails_under_werror("extra-text"));
  // -Werror=NAME brings a warning turned off back.
  EXPECT_EQ(diag_control_option("no-extra-text"), "");
  EXPECT_EQ(diag_control_option("error=extra-text"), "");
  EXPECT_TRUE(diag_is_on("extra-text", E_WARNING));
  EXPECT_FALSE(werror_mode);
  EXPECT_EQ(diag_control_option("error"), "");
  EXPECT_TRUE(werror_mode);
}

TEST_F(Control, UsageErrors) {
  EXPECT_EQ(diag_control_option("no-extra-txt"),
            "Do not recognize diagnostic name 'extra-txt' in -Wno-extra-txt; did you mean "
            "'extra-text'?");
  EXPECT_EQ(diag_control_option("frobnicate"),
            "Do not recognize diagnostic name 'frobnicate' in -Wfrobnicate");
  EXPECT_EQ(diag_control_option("error=minus-ignore"),
            "Do not recognize diagnostic name 'minus-ignore' in -Werror=minus-ignore; did you "
            "mean 'minus-ignored'?");
  EXPECT_EQ(diag_control_option("no-undefined-label"),
            "-Wno-undefined-label: 'undefined-label' is an error and cannot be turned off");
  EXPECT_EQ(diag_control_option("no-section-past-eof"),
            "-Wno-section-past-eof: 'section-past-eof' is an error and cannot be turned off");
  EXPECT_EQ(diag_control_option("error=label-unused"),
            "-Werror=label-unused: 'label-unused' is no warning");
  EXPECT_EQ(diag_control_option("no-"), "Do not recognize diagnostic name '' in -Wno-");
}
