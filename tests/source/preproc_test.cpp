/*   "preproc_test" : #COMMENT, #OPTIONS, unknown directives and format codes   */
#include "source/scanner.h"
#include "source_fixture.h"
#include "switches/switches.h"

using Preproc = SourceTest;
using strings = std::vector<std::string>;

// Directive names match in either case, words after #COMMENT are dropped, and the indented
// #END_COMMENT still closes its block. Inside a block even end_room is swallowed. No out string is
// passed, so cooked also requires that nothing is printed.
TEST_F(Preproc, CommentBlocks) {
  EXPECT_EQ(cooked("#COMMENT one line only\nx\n#comment\ny\nend_room\n"
                   "  #END_COMMENT\nz\n",
                   0),
            (strings{"x", "z"}));
}

TEST_F(Preproc, CommentLeftOpenIsReportedAndEndsWithThePass) {
  std::string out;
  EXPECT_EQ(cooked("x\n#COMMENT\ny\n", 0, &out), strings{"x"});
  EXPECT_EQ(out, "Warning: #COMMENT block begun in game.agt line 2 not closed "
                 "by #END_COMMENT.\n");
  EXPECT_EQ(pp.comment_mode, 0);
  // The next pass starts outside any block even when one was left open.
  pp.comment_mode = 1;
  // open() starts a new pass over the same game.agt, and that must clear the mode set by hand
  // above, or x would be swallowed too.
  pass = 2;
  open();
  EXPECT_EQ(texts(read_lines(0)), strings{"x"});
}

TEST_F(Preproc, UnknownDirectiveIsReadAsText) {
  std::string out;
  // With no block open, #END_COMMENT counts as unknown like #FOO. Both lines draw a warning and
  // are still delivered as text.
  EXPECT_EQ(cooked("#FOO bar\n#END_COMMENT\n", 0, &out),
            (strings{"#FOO bar", "#END_COMMENT"}));
  EXPECT_EQ(out,
            "Warning in game.agt line 1: Unrecognized compiler directive.\n"
            " >> #FOO bar\n"
            "Warning in game.agt line 2: Unrecognized compiler directive.\n"
            " >> #END_COMMENT\n");
}

TEST_F(Preproc, OptionFlags) {
  // Prefixes act from left to right: + sets, - clears, / flips, : saves and = restores. In
  // "+whitespace :whitespace -whitespace =whitespace" the flag goes to 1, 1 is saved, the flag
  // drops to 0 and comes back as 1. The warn_extratext and assume_any options are stored inverted,
  // so +warn_extratext gives ignore_extra_text 0.
  struct {
    const char *options;
    rbool whitespace, extratext, nomatch;  // starting from 0, 1, 0
  } cases[] = {
      {"whitespace", 0, 1, 0},
      {"+whitespace", 1, 1, 0},
      {"+-whitespace", 0, 1, 0},
      {"/whitespace /whitespace", 0, 1, 0},
      {":+whitespace =whitespace", 0, 1, 0},
      {"+whitespace :whitespace -whitespace =whitespace", 1, 1, 0},
      {"=whitespace", 0, 1, 0},
      {"+warn_extratext", 0, 0, 0},
      {"+warn_extratext -warn_extratext", 0, 1, 0},
      {"=warn_extratext", 0, 1, 0},
      {"+assume_any", 0, 1, 0},
      {"-assume_any", 0, 1, 1},
      {"/assume_any", 0, 1, 1},
      {"=assume_any", 0, 1, 0},
      {"warnings warn_number +whitespace,/assume_any", 1, 1, 1},
  };
  for (const auto &c : cases) {
    // The rows share sw, so the starting values are set again before cooked begins each pass. The
    // row before "=whitespace" saved a 1, yet that row must yield 0: saved values do not carry
    // into the next pass.
    sw.label_whitespace = 0;
    sw.ignore_extra_text = 1;
    sw.nomatch_active = 0;
    EXPECT_EQ(cooked(std::string("#OPTIONS ") + c.options + "\n", 0), strings{});
    EXPECT_EQ(sw.label_whitespace, c.whitespace) << c.options;
    EXPECT_EQ(sw.ignore_extra_text, c.extratext) << c.options;
    EXPECT_EQ(sw.nomatch_active, c.nomatch) << c.options;
  }
}

TEST_F(Preproc, SavedFlagIsRestoredLaterInTheSource) {
  write("game.agt", "#OPTIONS :+whitespace\nA\n#OPTIONS =whitespace\nB\n");
  open();
  // Lines are fetched one at a time because cooked would show only the final state. The directive
  // before A saves 0 and sets 1; the one before B is carried out only while B is being fetched.
  ASSERT_TRUE(nextline(LINE_CODE, nullptr));
  EXPECT_EQ(sw.label_whitespace, 1);
  ASSERT_TRUE(nextline(LINE_CODE, nullptr));
  EXPECT_EQ(sw.label_whitespace, 0);
}

TEST_F(Preproc, Delimiters) {
  // An exclamation mark starts a comment unless it stands inside a label or message. With <> as
  // label delimiters, "<a!b>" survives whole, while "[" no longer protects anything and the line
  // is cut to "[c " with its blank kept. A single character serves as both opening and closing
  // delimiter.
  struct {
    const char *options, *text, *cooked;
  } cases[] = {
      {"labeldelimiters <>", "<a!b> [c ! d", "<a!b> [c "},
      {"labels |", "|a!b| c ! d", "|a!b| c "},
      {"messagedelimiters {}", "{a ! b} \"c ! d", "{a ! b} \"c "},
      {"messages '", "'a ! b' c ! d", "'a ! b' c "},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cooked(std::string("#OPTIONS ") + c.options + "\n" + c.text + "\n", 0),
              strings{c.cooked})
        << c.options;
  // Every pass starts with the standard delimiters.
  open();
  EXPECT_EQ(sc.start_quote, '"');
  EXPECT_EQ(sc.end_quote, '"');
  EXPECT_EQ(sc.start_label, '[');
  EXPECT_EQ(sc.end_label, ']');

  EXPECT_EQ(cooked("#OPTIONS dictspace _\n", 0), strings{});
  EXPECT_EQ(sw.fake_space, '_');
  sw.fake_space = '.';  // the pass-start value, which later suites expect
}

TEST_F(Preproc, OptionMessages) {
  // Several bare prefixes in a row still give one warning, and a bad option does not stop the
  // pass. A delimiter option without its characters is reported as an error, but reading goes on.
  struct {
    const char *options, *out;
  } cases[] = {
      {"-", "Warning in game.agt line 1: Expected option.\n"},
      {"- + :", "Warning in game.agt line 1: Expected option.\n"},
      {"bogus +whitespace",
       "Warning in game.agt line 1: Invalid option 'bogus' in #OPTIONS.\n"},
      {"labels", "Error in game.agt line 1: Invalid delimiter in #OPTIONS.\n"},
  };
  for (const auto &c : cases) {
    sw.label_whitespace = 0;
    std::string out;
    std::string directive = std::string("#OPTIONS ") + c.options;
    EXPECT_EQ(cooked(directive + "\n", 0, &out), strings{});
    // Each message is followed by the offending source line after " >> ".
    EXPECT_EQ(out, c.out + std::string(" >> ") + directive + "\n");
  }
}

TEST_F(Preproc, FormatCodeNames) {
  const char *names[] = {"nobf",  "bf",     "black", "blue",   "green",
                         "cyan",  "red",    "magenta", "brown", "normal",
                         "blink", "white",  "fixed", "nofixed"};
  // The order of the names fixes the codes: "nobf" is 1 and "nofixed" is 14. Zero is left for
  // unknown names.
  for (int i = 0; i < 14; i++) EXPECT_EQ(format_code(names[i]), i + 1) << names[i];
  for (const char *n : {"BOLD", "Bold", "bf", "BF"}) EXPECT_EQ(format_code(n), 2) << n;
  for (const char *n : {"nobold", "NoBold", "NOBF"}) EXPECT_EQ(format_code(n), 1) << n;
  testing::internal::CaptureStdout();
  // A name must match as a whole, so neither a longer word nor a shortened one passes for "bold".
  EXPECT_EQ(format_code("bolder"), 0);
  EXPECT_EQ(format_code("bol"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: Unrecognized format code \\bolder\\.\n"
            "Warning: Unrecognized format code \\bol\\.\n");
}
