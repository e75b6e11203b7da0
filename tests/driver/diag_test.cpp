/*   "diag_test" : the diagnostics routine and the reporting hooks   */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "driver/diag.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "gamefile/writer.h"
#include "util/host.h"

namespace {

// Every test starts with no file open, nothing counted, diagnostics on stdout.
struct Diag : testing::Test {
  // Also called by hand at the start of each row in the table tests, so that every row begins with
  // zero counts and no source position.
  void SetUp() override {
    pass = 1;
    for (auto &c : e_cnt) c = 0;
    srcname = litline = nullptr;
    lineno = 0;
    err_to_stdout = true;
    opened_qgf = false;
  }
  // Puts the globals back, since they are shared by all tests in the program. pass goes to 0,
  // which is neither of the two passes used here.
  void TearDown() override {
    srcname = litline = nullptr;
    pass = 0;
    err_to_stdout = true;
  }
};

TEST_F(Diag, MessageFormsAndPassFiltering) {
  struct {
    int pass, epass, elev;
    const char *src, *lit;
    const char *fmt, *s;
    const char *want;
  } cases[] = {
      {1, 1, 2, "castle", "  GoToRoom 99", "Bad value %s.", "99",
       "Error in castle line 12: Bad value 99.\n >>   GoToRoom 99\n"},
      {2, 2, 1, nullptr, nullptr,
       "Invalid value for STARTING_ROOM; set to first room.", nullptr,
       "Warning: Invalid value for STARTING_ROOM; set to first room.\n"},
      {1, 1, 0, "rooms", nullptr, "Note %s", "here",
       "Note in rooms line 12: Note here\n"},
      {2, 1, 2, "castle", "x", "Due in pass 1.", nullptr, ""},
      {1, 2, 1, "castle", "x", "Due in pass 2.", nullptr, ""},
  };
  // In the first three rows pass and epass agree and the message is printed; in the last two they
  // differ, once each way, and nothing may come out.
  for (auto &c : cases) {
    SetUp();
    pass = static_cast<int16_t>(c.pass);
    srcname = c.src;
    litline = c.lit;
    lineno = 12;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    reporterror(c.epass, c.elev, c.fmt, c.s);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want) << c.fmt;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.fmt;
    // The expected count follows from the expected text: an empty text means filtered out, so
    // every counter must stay 0.
    int16_t counted = *c.want ? 1 : 0;
    for (int lev = 0; lev < 4; lev++)
      EXPECT_EQ(e_cnt[lev], lev == c.elev ? counted : 0) << c.fmt;
  }
}

TEST_F(Diag, CountsAccumulateByLevel) {
  testing::internal::CaptureStdout();
  reporterror(1, 1, "w", nullptr);
  reporterror(1, 1, "w", nullptr);
  reporterror(1, 2, "e", nullptr);
  // Waits for pass 2 while pass is 1, so the error counter stays at 1.
  reporterror(2, 2, "not now", nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(e_cnt[0], 0);
  EXPECT_EQ(e_cnt[1], 2);
  EXPECT_EQ(e_cnt[2], 1);
}

// 65536 errors must not count as none (the game file would be written).
TEST_F(Diag, CountStopsAtItsTop) {
  // Already at 32767, the top of int16_t. The next error is printed as usual but must leave the
  // counter as it is.
  e_cnt[2] = INT16_MAX;
  testing::internal::CaptureStdout();
  reporterror(1, 2, "e", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: e\n");
  EXPECT_EQ(e_cnt[2], INT16_MAX);
}

TEST_F(Diag, StandardErrorWhenAsked) {
  err_to_stdout = false;
  srcname = "castle";
  litline = "room 2";
  lineno = 3;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  reporterror(1, 2, "Oops.", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in castle line 3: Oops.\n >> room 2\n");
}

TEST_F(Diag, UnknownConfigOptionIsAPass1Warning) {
  char word[] = "fancy";
  char *words[] = {word, nullptr};
  // The option is looked at in both passes, but the warning belongs to pass 1, so the second round
  // expects no text and no count.
  for (int p : {1, 2}) {
    SetUp();
    pass = static_cast<int16_t>(p);
    testing::internal::CaptureStdout();
    pellam_option(0, words, true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              p == 1 ? "Warning: Unrecognized configuration option.\n" : "");
    EXPECT_EQ(e_cnt[1], p == 1 ? 1 : 0);
  }
}

TEST_F(Diag, AgtwarnFollowsErrLevel) {
  // Levels up to 2 are shown, so the calls with level 3 print nothing.
  ERR_LEVEL = 2;
  testing::internal::CaptureStdout();
  agtwarn("shown", 2);
  agtwarn("hidden", 3);
  agtnwarn("Count is ", 5, 1);
  agtnwarn("hidden ", 6, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: shown\nWarning: Count is 5.\n");
  // agtwarn and agtnwarn only print; the counters belong to reporterror.
  EXPECT_EQ(e_cnt[1], 0);
}

using DiagDeathTest = Diag;

// A fatal diagnostic is reported in any pass and ends the run.
TEST_F(DiagDeathTest, FatalDiagnosticEndsTheRun) {
  // The death tests compare the child's standard error, so the messages must not go to stdout.
  err_to_stdout = false;
  srcname = "castle";
  litline = "#include nowhere";
  lineno = 7;
  // Not the pass the message is due in: a fatal level ignores the filter.
  pass = 2;
  EXPECT_EXIT(reporterror(1, 3, "Couldn't open include file %s.", "nowhere"),
              testing::ExitedWithCode(1),
              "^Fatal Error in castle line 7: Couldn't open include file "
              "nowhere\\.\n >> #include nowhere\n$");
  // dup2 makes the child's stdout go to stderr, where the pattern can see what fatal() prints.
  EXPECT_EXIT({ dup2(2, 1); fatal("INTERNAL ERROR: boom"); },
              testing::ExitedWithCode(1), "^Fatal error: INTERNAL ERROR: boom\n$");
}

// Both fatal paths remove a game file that is open.
TEST_F(DiagDeathTest, FatalPathsRemoveOpenGameFile) {
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char dir[] = "/tmp/qgf_diag_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base = std::string(dir) + "/game";
  std::string file = base + ".qgf";
  err_to_stdout = false;
  // 0 ends the child through reporterror, 1 through fatal(); both must exit with code 1.
  for (int via_fatal : {0, 1}) {
    EXPECT_EXIT(
        {
          dup2(2, 1);
          qgf_create(init_file_context(base.c_str(), fQGF));
          opened_qgf = true;
          if (access(file.c_str(), F_OK) == 0) exit(2);  // not yet under its name
          if (via_fatal) fatal("Out of luck.");
          reporterror(1, 3, "Out of luck.", nullptr);
        },
        testing::ExitedWithCode(1), "Out of luck\\.");
    // The child shares the file system with the parent, so its clean-up can be checked here after
    // it has ended.
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "via_fatal=" << via_fatal;
  }
  unlink(file.c_str());
  // Works only on an empty directory, so it also proves that no temporary file under another name
  // remains.
  EXPECT_EQ(rmdir(dir), 0) << "the temporary file was left behind";
}

}  // namespace
