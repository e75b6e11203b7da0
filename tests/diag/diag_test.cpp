/*   "diag_test" : the diagnostics routine and the reporting hooks   */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "driver/run.h"
#include "filename/filename.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamefile/writer.h"
#include "util/host.h"
#include "../support/run_end.h"

namespace {

// Every test starts with no file open, nothing counted, diagnostics on stdout.
struct Diag : testing::Test {
  void SetUp() override {
    pass = 1;
    for (auto &c : e_cnt) c = 0;
    srcname = litline = nullptr;
    lineno = 0;
    qgf_test::diags_to(stdout);
    opened_qgf = false;
  }
  void TearDown() override {
    // A capped line left open would print its note in the next test.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    flush_left_out();
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    srcname = srcpath = litline = nullptr;
    pass = 0;
    qgf_test::diags_to(stdout);
    qgf_test::diags_to(stdout);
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
  // A row gives the current pass, the pass the message is due in and its level. It prints only
  // when the two passes agree, as the last two rows show from both sides.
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
    // An empty expected text means that the message was filtered out, and then it must not be
    // counted either. For the row {2, 1, 2, ...} all four counters stay 0; for {1, 1, 2, ...} only
    // e_cnt[2] becomes 1.
    int16_t counted = *c.want ? 1 : 0;
    // Looks at all four levels, so a report counted under the wrong level fails as well as a
    // missing one.
    for (int lev = 0; lev < 4; lev++)
      EXPECT_EQ(e_cnt[lev], lev == c.elev ? counted : 0) << c.fmt;
  }
}

TEST_F(Diag, CountsAccumulateByLevel) {
  testing::internal::CaptureStdout();
  reporterror(PASS_1, E_WARNING, "w", nullptr);
  reporterror(PASS_1, E_WARNING, "w", nullptr);
  reporterror(PASS_1, E_ERROR, "e", nullptr);
  // Due in pass 2 while pass is 1, so it adds nothing and E_ERROR stays at 1.
  reporterror(PASS_2, E_ERROR, "not now", nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(e_cnt[E_NOTE], 0);
  EXPECT_EQ(e_cnt[E_WARNING], 2);
  EXPECT_EQ(e_cnt[E_ERROR], 1);
}

// 65536 errors must not count as none (the game file would be written).
TEST_F(Diag, CountStopsAtItsTop) {
  // 32767 is the top of int16_t, so one more plain increment could not be stored. The message must
  // still be printed while the counter stays where it is.
  e_cnt[E_ERROR] = INT16_MAX;
  testing::internal::CaptureStdout();
  reporterror(PASS_1, E_ERROR, "e", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: e\n");
  EXPECT_EQ(e_cnt[E_ERROR], INT16_MAX);
}

TEST_F(Diag, StandardErrorWhenAsked) {
  qgf_test::diags_to(stderr);
  srcname = "castle";
  litline = "room 2";
  lineno = 3;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  reporterror(PASS_1, E_ERROR, "Oops.", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in castle line 3: Oops.\n >> room 2\n");
}

TEST_F(Diag, UnknownConfigOptionIsAPass1Warning) {
  char word[] = "fancy";
  // Ends with a null pointer, as argv does. The word is a char array because the parameter takes
  // pointers to writable text.
  char *words[] = {word, nullptr};
  // The same call is silent and uncounted in pass 2, so an option handled in both passes is
  // reported once.
  for (int p : {1, 2}) {
    SetUp();
    pass = static_cast<int16_t>(p);
    testing::internal::CaptureStdout();
    pellam_option(0, words, true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              p == 1 ? "Warning: Unrecognized configuration option.\n" : "");
    EXPECT_EQ(e_cnt[E_WARNING], p == 1 ? 1 : 0);
  }
}

TEST_F(Diag, AgtwarnFollowsErrLevel) {
  // A message is shown when its level is not above ERR_LEVEL: 2 and 1 pass, 3 does not. agtnwarn
  // puts the number and a full stop after its text.
  ERR_LEVEL = 2;
  testing::internal::CaptureStdout();
  agtwarn("shown", 2);
  agtwarn("hidden", 3);
  agtnwarn("Count is ", 5, 1);
  agtnwarn("hidden ", 6, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: shown\nWarning: Count is 5.\n");
  // These hooks print without going through the counters that reporterror keeps.
  EXPECT_EQ(e_cnt[E_WARNING], 0);
}

// The GNU form: FILE:LINE: LEVEL: MESSAGE with the file as opened, the line
// indented by four blanks, everything on standard error.
TEST_F(Diag, GnuForm) {
  // A copy of the word (an array of its own, which no literal shares) is
  // no place in the line.
  static const char gnu_line[] = "  GoToRoom 99", copy[] = "99";
  struct {
    int elev;
    const char *src, *path, *lit;
    const char *fmt, *s;
    const char *want;
  } cases[] = {
      {2, "castle", "games/castle.agt", "  GoToRoom 99", "Bad value %s.", copy,
       "games/castle.agt:12: error: Bad value 99.\n      GoToRoom 99\n"},
      // An argument that is a place in the line is the word of the report.
      {2, "castle", "games/castle.agt", gnu_line, "Bad value %s.", gnu_line + 11,
       "games/castle.agt:12:12: error: Bad value 99.\n      GoToRoom 99\n               ^~\n"},
      {0, "rooms", "games/inc/rooms.agt", nullptr, "Note %s", "here",
       "games/inc/rooms.agt:12: note: Note here\n"},
      {1, nullptr, nullptr, nullptr, "Invalid value for STARTING_ROOM; set to first room.", nullptr,
       "qgfc: warning: Invalid value for STARTING_ROOM; set to first room. [-Winvalid-starting-room]\n"},
  };
  for (auto &c : cases) {
    SetUp();
    qgf_test::gnu_diags();
    srcname = c.src;
    srcpath = c.path;
    litline = c.lit;
    lineno = 12;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    reporterror(PASS_1, c.elev, c.fmt, c.s);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.fmt;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want) << c.fmt;
    EXPECT_EQ(e_cnt[c.elev], 1);
  }
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  agtwarn("shown", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qgfc: warning: shown\n");
}

// Echoed lines and arguments up to 200 characters are whole; longer ones are
// cut there, with a mark giving the length cut off.
TEST_F(Diag, LongTextsAreCut) {
  // One text exactly at the limit of 200 and one of 202, which must lose "yz" and carry a mark
  // saying 2.
  std::string at_cap(200, 'x'), over_cap = at_cap + "yz";
  struct {
    const std::string *lit, *arg;
    std::string want;
  } cases[] = {
      {&at_cap, &at_cap, "Error in castle line 12: [" + at_cap + "]\n >> " + at_cap + "\n"},
      {&over_cap, &over_cap,
       "Error in castle line 12: [" + at_cap + " [cut: 2 more characters]]\n >> " + at_cap +
           " [cut: 2 more characters]\n"},
  };
  for (auto &c : cases) {
    SetUp();
    srcname = "castle";
    litline = c.lit->c_str();
    lineno = 12;
    testing::internal::CaptureStdout();
    // The brackets around %s show that the argument is cut before it goes into the message: the
    // closing bracket still follows the mark. The echoed line is cut separately and has its own
    // mark.
    reporterror(PASS_1, E_ERROR, "[%s]", c.arg->c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want);
  }
}

// One line and pass prints 25 diagnostics; the rest are counted, and one note
// says how many when the next line reports or the line is flushed.
TEST_F(Diag, DiagnosticsPerLineAreCapped) {
  srcname = "castle";
  litline = "FLAG [a] [a]";
  lineno = 12;
  testing::internal::CaptureStdout();
  // 30 reports against a cap of 25: 25 are printed and 5 held back, but all 30 are counted, so the
  // cap does not change the error total.
  for (int i = 0; i < 30; i++) reporterror(PASS_1, E_ERROR, "Label [a] defined twice.", nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  std::string one = "Error in castle line 12: Label [a] defined twice.\n >> FLAG [a] [a]\n";
  std::string want;
  for (int i = 0; i < 25; i++) want += one;
  // An exact match, so no note about the other 5 may appear yet; the line could still report more.
  EXPECT_EQ(out, want);
  EXPECT_EQ(e_cnt[E_ERROR], 30);

  // The next line: the note first, then its own diagnostics.
  lineno = 13;
  litline = "FLAG [b]";
  testing::internal::CaptureStdout();
  reporterror(PASS_1, E_WARNING, "W.", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Note in castle line 12: 5 more diagnostics on this line were left out.\n"
            "Warning in castle line 13: W.\n >> FLAG [b]\n");
  // The note about the left-out diagnostics is itself counted as a note.
  EXPECT_EQ(e_cnt[E_NOTE], 1);

  // Diagnostics without a file are never capped; the same line in the
  // other pass starts a count of its own.
  srcname = litline = nullptr;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 40; i++) reporterror(PASS_1, E_WARNING, "W.", nullptr);
  // 40 reports, well over 25, must all come out: 40 times 12 characters is 480.
  EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 40 * strlen("Warning: W.\n"));
  srcname = "castle";
  lineno = 12;
  for (int p : {1, 2}) {
    // Moved together with the first argument of reporterror below, or the pass filter would drop
    // every message.
    pass = static_cast<int16_t>(p);
    testing::internal::CaptureStdout();
    // One more than the cap, so exactly one is left out in each pass. If the count carried over
    // from pass 1, pass 2 would print fewer than 25.
    for (int i = 0; i < 26; i++) reporterror(p, E_ERROR, "E.", nullptr);
    // No other line reports here, so the note has to be asked for.
    flush_left_out();
    std::string got = testing::internal::GetCapturedStdout();
    // litline is null, so each diagnostic is a single line: 25 of them and the note make 26.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 26) << got;
    EXPECT_TRUE(got.ends_with("Note in castle line 12: 1 more diagnostics on this line were "
                              "left out.\n"))
        << got;
  }
}

TEST_F(Diag, WarningsFailTheRunUnderWerror) {
  EXPECT_FALSE(run_failed());
  e_cnt[E_NOTE] = 3;
  e_cnt[E_WARNING] = 1;
  EXPECT_FALSE(run_failed());
  classic_sink sink;
  diag_begin(&sink, true);
  EXPECT_TRUE(run_failed());
  e_cnt[E_WARNING] = 0;
  EXPECT_FALSE(run_failed());
  e_cnt[E_FATAL] = 1;
  EXPECT_TRUE(run_failed());
}

using DiagDeathTest = Diag;

// A fatal diagnostic is printed beyond the cap, after the note of the rest.
TEST_F(DiagDeathTest, FatalIsPrintedBeyondTheCap) {
  qgf_test::diags_to(stderr);
  srcname = "castle";
  lineno = 7;
  EXPECT_RUN_EXIT(
      {
        for (int i = 0; i < 27; i++) reporterror(PASS_1, E_ERROR, "E.", nullptr);
        reporterror(PASS_1, E_FATAL, "Too many flags.", nullptr);
      },
      testing::ExitedWithCode(1),
      "Error in castle line 7: E\\.\n"
      "Note in castle line 7: 2 more diagnostics on this line were left out\\.\n"
      "Fatal Error in castle line 7: Too many flags\\.\n$");
}

// In the GNU form the fatal paths of the shared modules print on stderr too.
TEST_F(DiagDeathTest, GnuFormOfFatalPaths) {
  qgf_test::gnu_diags();
  srcname = "castle";
  srcpath = "castle.agt";
  // The argument is the line's own word (as the #INCLUDE reader passes
  // it): the GNU form gives its column and marks it.
  static const char include_line[] = "#include nowhere";
  litline = include_line;
  lineno = 7;
  EXPECT_RUN_EXIT(reporterror(PASS_1, E_FATAL, "Couldn't open include file %s.", include_line + 9),
              testing::ExitedWithCode(1),
              "^castle.agt:7:10: fatal error: Couldn't open include file nowhere\\.\n"
              "    #include nowhere\n"
              "             \\^~~~~~~\n$");
  EXPECT_RUN_EXIT(fatal("INTERNAL ERROR: boom"), testing::ExitedWithCode(1),
              "^qgfc: fatal error: INTERNAL ERROR: boom\n$");
  std::vector<std::string> tried = {"x.agt", "x"};
  EXPECT_RUN_EXIT(fatal_not_found("Could not open source file.", tried),
              testing::ExitedWithCode(1),
              "^qgfc: fatal error: Could not open source file\\.\n"
              "qgfc: note: tried x\\.agt\nqgfc: note: tried x\n$");
}

// A fatal diagnostic is reported in any pass and ends the run.
TEST_F(DiagDeathTest, FatalDiagnosticEndsTheRun) {
  qgf_test::diags_to(stderr);
  srcname = "castle";
  litline = "#include nowhere";
  lineno = 7;
  pass = 2;
  EXPECT_RUN_EXIT(reporterror(PASS_1, E_FATAL, "Couldn't open include file %s.", "nowhere"),
              testing::ExitedWithCode(1),
              "^Fatal Error in castle line 7: Couldn't open include file "
              "nowhere\\.\n >> #include nowhere\n$");
  EXPECT_RUN_EXIT({ dup2(2, 1); fatal("INTERNAL ERROR: boom"); },
              testing::ExitedWithCode(1), "^Fatal error: INTERNAL ERROR: boom\n$");
}

// Every fatal path removes a game file that is open: a fatal diagnostic,
// fatal(), and a broken invariant (gdict asked for a word below -1).
TEST_F(DiagDeathTest, FatalPathsRemoveOpenGameFile) {
  char dir[] = "/tmp/qgf_diag_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base = std::string(dir) + "/game";
  std::string file = base + ".qgf";
  qgf_test::diags_to(stderr);
  for (int via : {0, 1, 2}) {
    auto run = [&] {
      dup2(2, 1);
      // Kept where a leak check at the exit still finds it.
        static fc_type out = nullptr;
        out = init_file_context(base.c_str(), fQGF);
        qgf_create(out);
      opened_qgf = true;
      if (access(file.c_str(), F_OK) == 0) exit(2);  // not yet under its name
      if (via == 2) gdict(-2);
      if (via == 1) fatal("Out of luck.");
      reporterror(PASS_1, E_FATAL, "Out of luck.", nullptr);
    };
    if (via == 2)
      EXPECT_RUN_EXIT(run(), testing::ExitedWithCode(1),
                  "^Assertion failed: w>=-1 && w<dp, file GAMEDATA, line [0-9]+\n$");
    else
      EXPECT_RUN_EXIT(run(), testing::ExitedWithCode(1), "Out of luck\\.");
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "via=" << via;
  }
  unlink(file.c_str());
  EXPECT_EQ(rmdir(dir), 0) << "the temporary file was left behind";
}

}  // namespace
