/*   "config_test" : CONFIG option words and their switches   */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "auxfiles/config.h"
#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "../support/run_end.h"

namespace {

// Feeds single CONFIG lines to parse_config_line and checks which switch in the global gd changes.
// Switches are first filled with the marker 9, a value no option stores, so a switch set to 0 can
// be told from one left alone. The fixture fixes the pass number and the diagnostic output,
// because unknown words are reported through the shared diagnostics and only in pass 1.
constexpr uint8_t kUntouched = 9;

struct switch_ref {
  // Compared with the target of a case by strcmp, so both tables must spell a switch alike; a
  // mismatch shows up as a failed case.
  const char *name;
  // Points into gd itself, so resetting and checking work on the live switches.
  uint8_t *p;
};

// Every switch a CONFIG line may set (font_status is checked apart).
const switch_ref kSwitches[] = {
    {"bold_mode", &gd.bold_mode},          {"irun_mode", &gd.irun_mode},
    {"verboseflag", &gd.verboseflag},      {"debug_mode", &gd.debug_mode},
    {"mars_fix", &gd.mars_fix},            {"PURE_HOSTILE", &gd.PURE_HOSTILE},
    {"PURE_GETHOSTILE", &gd.PURE_GETHOSTILE}, {"PURE_ANSWER", &gd.PURE_ANSWER},
    {"PURE_TIME", &gd.PURE_TIME},          {"PURE_AND", &gd.PURE_AND},
    {"PURE_METAVERB", &gd.PURE_METAVERB},  {"PURE_ROOMTITLE", &gd.PURE_ROOMTITLE},
    {"PURE_SYN", &gd.PURE_SYN},            {"PURE_ADJ", &gd.PURE_ADJ},
    {"PURE_DUMMY", &gd.PURE_DUMMY},        {"PURE_SUBNAME", &gd.PURE_SUBNAME},
    {"PURE_PROSUB", &gd.PURE_PROSUB},      {"PURE_DISAMBIG", &gd.PURE_DISAMBIG},
    {"PURE_ALL", &gd.PURE_ALL},            {"PURE_OBJ_DESC", &gd.PURE_OBJ_DESC},
    {"PURE_ERROR", &gd.PURE_ERROR},        {"PURE_SIZE", &gd.PURE_SIZE},
    {"PURE_GRAMMAR", &gd.PURE_GRAMMAR},    {"PURE_SYSMSG", &gd.PURE_SYSMSG},
    {"PURE_AFTER", &gd.PURE_AFTER},        {"PURE_NOUN", &gd.PURE_NOUN},
};

void reset_switches() {
  for (const switch_ref &s : kSwitches) *s.p = kUntouched;
  // Reset separately because font_status is not in the table.
  gd.font_status = kUntouched;
}

struct config_case {
  const char *line;
  // Dialect stored in gd.aver before the line is parsed; in this table only the word "debug" gives
  // different results for different values.
  int16_t aver;
  const char *target;  // switch expected to change; null: none changes
  // Value the target must hold afterwards; unused when target is null.
  int expected;
};

const int16_t kQgfc = 16, k183 = 7, kClassic = 5, kMaster = 13;

// Most options come as a pair whose no_ form stores the opposite value. The plain word does not
// always store 1: fix_multinoun clears PURE_AND and no_fix_multinoun sets it. The font pair uses 1
// and 2, so 0 is never expected there. For debug the border lies between 11, where it works, and
// 12, where it is ignored, while no_debug works in each dialect tried. Upper case is accepted, and
// a blank line changes nothing.
const config_case kCases[] = {
    {"slash_bold", kQgfc, "bold_mode", 1},
    {"no_slash_bold", kQgfc, "bold_mode", 0},
    {"irun", kQgfc, "irun_mode", 1},
    {"no_irun", kQgfc, "irun_mode", 0},
    {"block_hostile", kQgfc, "PURE_HOSTILE", 1},
    {"no_block_hostile", kQgfc, "PURE_HOSTILE", 0},
    {"get_hostile", kQgfc, "PURE_GETHOSTILE", 1},
    {"no_get_hostile", kQgfc, "PURE_GETHOSTILE", 0},
    {"pure_answer", kQgfc, "PURE_ANSWER", 1},
    {"no_pure_answer", kQgfc, "PURE_ANSWER", 0},
    {"const_time", kQgfc, "PURE_TIME", 0},
    {"no_const_time", kQgfc, "PURE_TIME", 1},
    {"fix_multinoun", kQgfc, "PURE_AND", 0},
    {"no_fix_multinoun", kQgfc, "PURE_AND", 1},
    {"fix_metaverb", kQgfc, "PURE_METAVERB", 0},
    {"no_fix_metaverb", kQgfc, "PURE_METAVERB", 1},
    {"roomtitle", kQgfc, "PURE_ROOMTITLE", 0},
    {"no_roomtitle", kQgfc, "PURE_ROOMTITLE", 1},
    {"pure_synonym", kQgfc, "PURE_SYN", 1},
    {"no_pure_synonym", kQgfc, "PURE_SYN", 0},
    {"adj_noun", kQgfc, "PURE_ADJ", 0},
    {"no_adj_noun", kQgfc, "PURE_ADJ", 1},
    {"pure_dummy", kQgfc, "PURE_DUMMY", 1},
    {"no_pure_dummy", kQgfc, "PURE_DUMMY", 0},
    {"pure_subroutine", kQgfc, "PURE_SUBNAME", 1},
    {"no_pure_subroutine", kQgfc, "PURE_SUBNAME", 0},
    {"pronoun_subs", kQgfc, "PURE_PROSUB", 0},
    {"no_pronoun_subs", kQgfc, "PURE_PROSUB", 1},
    {"verbose", kQgfc, "verboseflag", 1},
    {"VERBOSE", kQgfc, "verboseflag", 1},
    {"no_verbose", kQgfc, "verboseflag", 0},
    {"NO_Verbose", kQgfc, "verboseflag", 0},
    {"fixed_font", kQgfc, "font_status", 1},
    {"no_fixed_font", kQgfc, "font_status", 2},
    {"alt_any", kQgfc, "mars_fix", 1},
    {"no_alt_any", kQgfc, "mars_fix", 0},
    {"smart_disambig", kQgfc, "PURE_DISAMBIG", 0},
    {"no_smart_disambig", kQgfc, "PURE_DISAMBIG", 1},
    {"expand_all", kQgfc, "PURE_ALL", 0},
    {"no_expand_all", kQgfc, "PURE_ALL", 1},
    {"object_notes", kQgfc, "PURE_OBJ_DESC", 1},
    {"no_object_notes", kQgfc, "PURE_OBJ_DESC", 0},
    {"error", kQgfc, "PURE_ERROR", 0},
    {"no_error", kQgfc, "PURE_ERROR", 1},
    {"ignore_size", kQgfc, "PURE_SIZE", 0},
    {"no_ignore_size", kQgfc, "PURE_SIZE", 1},
    {"check_grammar", kQgfc, "PURE_GRAMMAR", 0},
    {"no_check_grammar", kQgfc, "PURE_GRAMMAR", 1},
    {"default_errors", kQgfc, "PURE_SYSMSG", 0},
    {"no_default_errors", kQgfc, "PURE_SYSMSG", 1},
    {"pure_after", kQgfc, "PURE_AFTER", 0},
    {"no_pure_after", kQgfc, "PURE_AFTER", 1},
    // debug: only the early dialects let a game switch it on.
    {"debug", kClassic, "debug_mode", 1},
    {"debug", k183, "debug_mode", 1},
    {"debug", 11, "debug_mode", 1},
    {"debug", 12, nullptr, 0},
    {"debug", kMaster, nullptr, 0},
    {"debug", kQgfc, nullptr, 0},
    {"no_debug", kClassic, "debug_mode", 0},
    {"no_debug", kMaster, "debug_mode", 0},
    {"no_debug", kQgfc, "debug_mode", 0},
    // Only the first word counts; blanks around it are no part of it.
    {"verbose extra words", kQgfc, "verboseflag", 1},
    {"   irun   no_verbose  ", kQgfc, "irun_mode", 1},
    {"", kQgfc, nullptr, 0},
    {"     ", kQgfc, nullptr, 0},
};

class ConfigTest : public ::testing::Test {
 protected:
  // Dialect, pass and source position are globals shared with other tests, so they are saved here
  // and put back in TearDown.
  void SetUp() override {
    saved_aver = gd.aver;
    saved_pass = pass;
    pass = 2;  // keeps unknown-word warnings out of these cases
    // Diagnostics must go to standard output, or the capture in the unknown-word test would miss
    // them.
    qgf_test::diags_to(stdout);
    saved_src = srcname;
    saved_lit = litline;
    srcname = nullptr;  // no source open: the bare diagnostic form
    litline = nullptr;
  }
  void TearDown() override {
    gd.aver = saved_aver;
    pass = saved_pass;
    qgf_test::diags_to(stdout);
    srcname = saved_src;
    litline = saved_lit;
  }
  int16_t saved_aver = 0, saved_pass = 0;
  const char *saved_src = nullptr, *saved_lit = nullptr;
};

TEST_F(ConfigTest, EveryOptionWordSetsOnlyItsSwitch) {
  for (const config_case &c : kCases) {
    SCOPED_TRACE(std::string("line \"") + c.line + "\" aver " +
                 std::to_string(c.aver));
    reset_switches();
    gd.aver = c.aver;
    // The parser cuts the line into words inside the buffer, so it needs a writable copy and not
    // the literal from the table.
    std::string buf = c.line;
    ASSERT_TRUE(parse_config_line(buf.data(), true));
    // Goes through the whole table, not just the target, to catch an option that also disturbs
    // another switch. For a font case no name matches, so all of these must still hold 9.
    for (const switch_ref &s : kSwitches) {
      int want = (c.target != nullptr && strcmp(c.target, s.name) == 0)
                     ? c.expected
                     : kUntouched;
      EXPECT_EQ(*s.p, want) << s.name;
    }
    int want_font = (c.target != nullptr && strcmp(c.target, "font_status") == 0)
                        ? c.expected
                        : kUntouched;
    EXPECT_EQ(gd.font_status, want_font);
  }
}

TEST_F(ConfigTest, WordCountLimitIs49) {
  std::string line = "verbose";
  // Starts at 1 because "verbose" is already the first word; 48 more make 49.
  for (int i = 1; i < 49; i++) line += " w";
  reset_switches();
  // Parsing works on a copy, since line has to stay whole for the 50th word to be appended.
  std::string buf = line;
  EXPECT_TRUE(parse_config_line(buf.data(), true));
  EXPECT_EQ(gd.verboseflag, 1);

  line += " w";  // the 50th word
  reset_switches();
  buf = line;
  // The whole line is refused: although its first word is a valid option, verboseflag keeps the
  // marker.
  EXPECT_FALSE(parse_config_line(buf.data(), true));
  EXPECT_EQ(gd.verboseflag, kUntouched);
}

TEST_F(ConfigTest, SplitsWordsInPlace) {
  char buf[] = " no_irun  extra";
  ASSERT_TRUE(parse_config_line(buf, true));
  // The blank at index 8 has become a terminator, which ends the word there; the no_ prefix stays
  // in the text. The second blank, at 9, is skipped, so "extra" starts at 10.
  EXPECT_STREQ(buf + 1, "no_irun");
  EXPECT_STREQ(buf + 10, "extra");
  // Vertical tab and form feed separate words just as a space does.
  char ctl[] = "verbose\vextra\fmore";  // any blank ends a word
  reset_switches();
  ASSERT_TRUE(parse_config_line(ctl, true));
  EXPECT_STREQ(ctl, "verbose");
  EXPECT_EQ(gd.verboseflag, 1);
}

TEST_F(ConfigTest, SlashBoldAloneActsBeforeTheLastPass) {
  reset_switches();
  char bold[] = "slash_bold";
  // False means this is not yet the last pass. slash_bold must act already, while irun below is
  // left for the last pass and keeps the marker.
  parse_config_line(bold, false);
  EXPECT_EQ(gd.bold_mode, 1);
  char irun[] = "irun";
  parse_config_line(irun, false);
  EXPECT_EQ(gd.irun_mode, kUntouched);
}

// Unknown words go to the driver, which warns once, in pass 1.
TEST_F(ConfigTest, UnknownWordWarnsInPassOne) {
  // "no_" has no option behind its prefix, and "verbosely" merely begins with a known word, so
  // options must match as a whole.
  const char *unknown[] = {"frobnicate", "no_", "NO_frob", "verbosely"};
  for (const char *word : unknown) {
    SCOPED_TRACE(word);
    reset_switches();
    std::string buf = word;
    pass = 1;
    // The counter runs on across words and tests, so only its growth by one is checked.
    int16_t before = e_cnt[E_WARNING];
    testing::internal::CaptureStdout();
    // An unknown word is a warning, not a refusal: the result is still true, unlike for a line
    // with too many words.
    EXPECT_TRUE(parse_config_line(buf.data(), true));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(e_cnt[E_WARNING], before + 1);
    EXPECT_EQ(out, "Warning: Unrecognized configuration option.\n");

    // Filled again because the first call may have altered the buffer.
    buf = word;
    pass = 2;
    before = e_cnt[E_WARNING];
    testing::internal::CaptureStdout();
    parse_config_line(buf.data(), true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(e_cnt[E_WARNING], before);
    // There was no reset between the two calls, so this covers both passes: an unknown word must
    // not touch a listed switch in either.
    for (const switch_ref &s : kSwitches) EXPECT_EQ(*s.p, kUntouched) << s.name;
  }
}

}  // namespace
