/*   "auxfiles_test" : title, instruction and vocabulary companion files   */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "auxfiles/auxfiles.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"

namespace {

namespace fs = std::filesystem;

// Runs the title, instruction and vocabulary readers on small files written into a temporary
// directory and compares their results with expected lines and menus. The readers take their
// dialect and modes from the global gd, so the fixture saves the fields it changes, starts them
// from known values and puts them back. Menu entries hold dictionary indexes, which is why the
// fixture also loads a small dictionary and the results are turned back into words before
// comparing.
const std::string kLongVerb(77, 'a');

// A fresh directory per test holding "game.agt" and its companions.
class AuxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qgfc_aux_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Only the path of game.agt matters here: write_file creates nothing but companions beside it,
    // and the readers find those through fc.
    fc = init_file_context((dir + "/game.agt").c_str(), fAGT);
    ASSERT_NE(fc, nullptr);
    saved_aver = gd.aver;
    saved_status = gd.statusmode;
    saved_bold = gd.bold_mode;
    saved_freeze = gd.freeze_mode;
    gd.statusmode = 0;
    gd.bold_mode = 0;
    gd.freeze_mode = 0;
    init0_dict();
    for (const char *w : {"look", "take", "menu", "restart", "undo", "put",
                          "in", "move"})
      add_dict(w);
    // The 77-letter verb has to be known, or the menu entry made from the cut line would be
    // dropped like any unknown verb.
    add0_dict(kLongVerb.c_str());
  }
  void TearDown() override {
    gd.freeze_mode = 0;
    init_verbrec();  // releases the menu
    release_file_context(&fc);
    fs::remove_all(dir);
    gd.aver = saved_aver;
    gd.statusmode = saved_status;
    gd.bold_mode = saved_bold;
    gd.freeze_mode = saved_freeze;
  }

  void write_file(const char *ext, const std::string &text) {
    // Mode "wb" empties a file left by the previous case and keeps CR and LF bytes exactly as the
    // case spells them.
    FILE *f = fopen((dir + "/game" + ext).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }

  std::string dir;
  fc_type fc = nullptr;
  int16_t saved_aver = 0;
  uint8_t saved_status = 0;
  rbool saved_bold = 0, saved_freeze = 0;
};

std::vector<std::string> to_vector(descr_line *lines) {
  // The array ends with a null pointer, not a count, so lines itself must not be null; callers
  // assert that first.
  std::vector<std::string> v;
  for (descr_line *p = lines; *p != nullptr; p++) v.push_back(*p);
  return v;
}

// "verb prep objnum", word 0 shown as "0".
std::vector<std::string> menu_text() {
  std::vector<std::string> v;
  for (int i = 0; i < gd.vm_size; i++) {
    const verbentry_rec &e = gd.verbinfo[i];
    // Index 0 means no word, so it is shown as "0" and not looked up in the dictionary.
    std::string verb = e.verb == 0 ? "0" : gdict(e.verb);
    std::string prep = e.prep == 0 ? "0" : gdict(e.prep);
    v.push_back(verb + " " + prep + " " + std::to_string(e.objnum));
  }
  return v;
}

/* ---- title file -------------------------------------------------- */

struct title_case {
  const char *name;
  std::string text;
  // Dialect of the case: a line holding a single dollar sign is taken out for 6 and 7, but stays
  // ordinary text for 5 and 16.
  int16_t aver;
  rbool bold;
  std::vector<std::string> lines;
  // Value gd.statusmode must have after the read. It starts at 0, and a dollar line that was taken
  // out leaves 4.
  uint8_t statusmode;
};

// Trailing lines with at most one visible character are trimmed, but never the first line: "a",
// "", "b" shrinks to "a", while an empty line followed by "Bottom" stays. END OF FILE counts only
// at the start of a line. In the bold case the literal is split after \xFF because b is a hex
// digit and would otherwise be read as part of the escape.
const title_case kTitleCases[] = {
    {"trailing short lines go", "Welcome\nto the game\n\nx\n \n", 16, 0,
     {"Welcome", "to the game"}, 0},
    {"one blank line stays", "\n", 16, 0, {""}, 0},
    {"first line always stays", "a\n\nb\n", 16, 0, {"a"}, 0},
    {"short line inside stays", "Top\n\nBottom\n", 16, 0,
     {"Top", "", "Bottom"}, 0},
    {"END OF FILE ends it", "Top\nEND OF FILE\nhidden\n", 16, 0, {"Top"}, 0},
    {"END OF FILE prefix ends it", "Top\nEND OF FILE now\nhidden\n", 16, 0,
     {"Top"}, 0},
    {"END OF FILE later in a line", "Top\n  END OF FILE\nmiddle\nlast\n", 16,
     0, {"Top", "  END OF FILE", "middle", "last"}, 0},
    {"END OF FILE first", "END OF FILE\ntext\n", 16, 0, {}, 0},
    {"empty file", "", 16, 0, {}, 0},
    {"1.83 dollar line", "Title\n $ \nmore\n", 7, 0, {"Title", "more"}, 4},
    {"1.82 dollar line", "Title\n$\nmore\n", 6, 0, {"Title", "more"}, 4},
    {"dollar line in qgfc", "Title\n $ \nmore\n", 16, 0,
     {"Title", " $ ", "more"}, 0},
    {"dollar line in classic", "Title\n$\nmore\n", 5, 0,
     {"Title", "$", "more"}, 0},
    {"two dollars are text", "Title\n$$\nmore\n", 7, 0,
     {"Title", "$$", "more"}, 0},
    {"backslash plain", "a\\b\n", 16, 0, {"a\\b"}, 0},
    {"backslash bold", "a\\b\n", 16, 1, {"a\xFF" "b"}, 0},
    {"CR LF and CR ends", "one\r\ntwo\rthree", 16, 0,
     {"one", "two", "three"}, 0},
};

TEST_F(AuxFilesTest, TitleFileCases) {
  for (const title_case &c : kTitleCases) {
    SCOPED_TRACE(c.name);
    write_file(".ttl", c.text);
    gd.aver = c.aver;
    gd.bold_mode = c.bold;
    // A dollar-line case leaves 4 here, which would spoil the next case without this reset.
    gd.statusmode = 0;
    descr_line *lines = read_ttl(fc);
    // A file without any lines still gives an array, one holding just the end marker; null is kept
    // for a missing file.
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(to_vector(lines), c.lines);
    EXPECT_EQ(gd.statusmode, c.statusmode);
    // All lines share the block at [0], which free_descr releases.
    for (size_t i = 1; i < c.lines.size(); i++)
      EXPECT_EQ(lines[i], lines[i - 1] + strlen(lines[i - 1]) + 1);
    // Released in each round, after the last look at the lines, since their text goes with the
    // shared block.
    free_descr(lines);
  }
}

TEST_F(AuxFilesTest, MissingTitleFileGivesNull) {
  EXPECT_EQ(read_ttl(fc), nullptr);
}

// The table reflects gd.bold_mode at the moment it is built, so the mode change needs a second
// build to show. Both line-end characters become blanks, and byte 0 becomes 0xFF, the value a
// backslash also gets in bold mode.
TEST(FixcharTest, MapsLineEndsNulAndBoldBackslash) {
  rbool saved = gd.bold_mode;
  gd.bold_mode = 0;
  build_fixchar();
  EXPECT_EQ(ax.fixchar['\n'], ' ');
  EXPECT_EQ(ax.fixchar['\r'], ' ');
  EXPECT_EQ(ax.fixchar[0], 0xFF);
  EXPECT_EQ(ax.fixchar['\\'], '\\');
  EXPECT_EQ(ax.fixchar['A'], 'A');
  EXPECT_EQ(ax.fixchar[0xFF], 0xFF);
  EXPECT_EQ(ax.fixchar[0x80], 0x80);
  gd.bold_mode = 1;
  build_fixchar();
  EXPECT_EQ(ax.fixchar['\\'], 0xFF);
  gd.bold_mode = saved;
}

// Blanks and tabs may surround the dollar sign, but a second dollar sign or any other character
// makes the line plain text.
TEST(CheckDollarTest, OneDollarAmongBlanks) {
  EXPECT_TRUE(check_dollar("$"));
  EXPECT_TRUE(check_dollar(" \t$\t "));
  EXPECT_FALSE(check_dollar(""));
  EXPECT_FALSE(check_dollar("   "));
  EXPECT_FALSE(check_dollar("$$"));
  EXPECT_FALSE(check_dollar("$ $"));
  EXPECT_FALSE(check_dollar("$x"));
}

/* ---- instruction file -------------------------------------------- */

TEST_F(AuxFilesTest, InstructionLinesAsWritten) {
  // Covers three rules at once: an empty line is kept, a tab becomes five spaces, and a last line
  // without a newline is still returned.
  write_file(".ins", "First\n\n\tTabbed\nLast");
  for (int round = 0; round < 2; round++) {  // the file is closed after use
    SCOPED_TRACE(round);
    descr_line *lines = read_ins(fc);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(to_vector(lines),
              (std::vector<std::string>{"First", "", "     Tabbed", "Last"}));
    free_ins(lines);
  }
}

TEST_F(AuxFilesTest, EmptyOrMissingInstructionsGiveNull) {
  // The capture proves that read_ins stays silent in both situations. Unlike read_ttl, it gives
  // null for an empty file as well as for a missing one.
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_ins(fc), nullptr);
  write_file(".ins", "");
  EXPECT_EQ(read_ins(fc), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AuxFilesTest, InstructionReaderReportsMissingFileWhenAsked) {
  testing::internal::CaptureStdout();
  // The true argument asks for the message on the console; closing afterwards must be harmless
  // although nothing was opened.
  EXPECT_FALSE(open_ins_file(fc, true));
  close_ins_file();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Sorry, Instructions aren't available for this game\n");
}

TEST_F(AuxFilesTest, InstructionReaderRewindsAnOpenFile) {
  write_file(".ins", "one\ntwo\n");
  ASSERT_TRUE(open_ins_file(fc, false));
  EXPECT_STREQ(read_ins_line(), "one");
  // Opening again without a close goes back to the start, so "one" comes a second time instead of
  // "two".
  ASSERT_TRUE(open_ins_file(fc, false));
  EXPECT_STREQ(read_ins_line(), "one");
  EXPECT_STREQ(read_ins_line(), "two");
  EXPECT_EQ(read_ins_line(), nullptr);
  close_ins_file();
}

/* ---- vocabulary file --------------------------------------------- */

struct voc_case {
  const char *name;
  std::string text;
  rbool freeze;
  // Expected entries in menu order, which is alphabetical by verb with word 0 first. The last
  // number is the digit of the line less one, so "2 Take" becomes "take 0 1".
  std::vector<std::string> menu;
};

// In the cut case "1 " and the 77-letter verb fill exactly 79 characters, so the ten extra letters
// fall away and the known verb is left. A digit with no word after it, as in "1" or "2x", still
// makes an entry with verb 0, whereas an unknown verb drops its entry and an unknown preposition
// merely becomes 0.
const voc_case kVocCases[] = {
    {"built-ins merge in order", "1 Look\n2 Take\n", 0,
     {"look 0 0", "menu 0 0", "restart 0 0", "take 0 1", "undo 0 0"}},
    {"FREEZE drops Menu", "1 Look\n2 Take\n", 1,
     {"look 0 0", "restart 0 0", "take 0 1", "undo 0 0"}},
    {"unknown verb dropped", "1 Frobnicate\n", 0,
     {"menu 0 0", "restart 0 0", "undo 0 0"}},
    {"empty file", "", 0, {"menu 0 0", "restart 0 0", "undo 0 0"}},
    {"prepositions, comments, blanks",
     "! menu list\n\n  \t2 look in\n3 put xyzzy\n", 0,
     {"look in 1", "menu 0 0", "put 0 2", "restart 0 0", "undo 0 0"}},
    {"merge ignores case", "1 MOVE\n", 0,
     {"menu 0 0", "move 0 0", "restart 0 0", "undo 0 0"}},
    {"any separator", "2:take\n", 0,
     {"menu 0 0", "restart 0 0", "take 0 1", "undo 0 0"}},
    {"digit alone", "1\n2x\n", 0,
     {"0 0 0", "0 0 1", "menu 0 0", "restart 0 0", "undo 0 0"}},
    {"long line cut at 79", "1 " + kLongVerb + "aaaaaaaaaa\n2 take\n", 0,
     {kLongVerb + " 0 0", "menu 0 0", "restart 0 0", "take 0 1",
      "undo 0 0"}},
};

TEST_F(AuxFilesTest, VocabularyFileCases) {
  // These words must be missing from the dictionary for the cases to mean anything. The 78-letter
  // one guards the cut: keeping one character more would produce that unknown verb and lose the
  // entry.
  ASSERT_EQ(search_dict("frobnicate"), -1);
  ASSERT_EQ(search_dict("xyzzy"), -1);
  ASSERT_EQ(search_dict((kLongVerb + "a").c_str()), -1);
  for (const voc_case &c : kVocCases) {
    SCOPED_TRACE(c.name);
    write_file(".voc", c.text);
    gd.freeze_mode = c.freeze;
    // No reset comes between cases, so each read has to replace the menu of the one before.
    read_voc(fc);
    ASSERT_NE(gd.verbinfo, nullptr);
    EXPECT_EQ(menu_text(), c.menu);
  }
}

TEST_F(AuxFilesTest, MissingVocabularyFileLeavesNoMenu) {
  // Without a file not even the built-in verbs appear, while an empty file yields menu, restart
  // and undo.
  read_voc(fc);
  EXPECT_EQ(gd.verbinfo, nullptr);
  EXPECT_EQ(gd.vm_size, 0);
}

// The VOCABULARY section path: the menu was reset before FREEZE was read.
TEST_F(AuxFilesTest, SectionLinesKeepMenuWhenFreezeComesLater) {
  init_verbrec();
  // Set only after init_verbrec, so menu survives; in the table's FREEZE case the flag is set
  // before read_voc and menu is dropped.
  gd.freeze_mode = 1;
  add_verbrec("1 look", false);
  add_verbrec("! note", false);
  add_verbrec("   ", false);
  // The built-in verbs show up in the finished menu beside the single entry added by hand; the
  // comment and the blank line added none.
  finish_verbrec();
  EXPECT_EQ(menu_text(), (std::vector<std::string>{"look 0 0", "menu 0 0",
                                                   "restart 0 0", "undo 0 0"}));
}

// Lines shorter than digit and separator: nothing past their end is read
// (heap copies of exact size, so the sanitizer sees any overrun).
TEST_F(AuxFilesTest, ShortSectionLinesStayInsideTheirText) {
  init_verbrec();
  // Both texts end right at the digit, the first after leading blanks, and give verb 0 with object
  // numbers 0 and 1.
  for (const char *text : {"  1", "2"}) {
    char *line = strdup(text);
    add_verbrec(line, false);
    free(line);
  }
  finish_verbrec();
  EXPECT_EQ(menu_text(), (std::vector<std::string>{
                             "0 0 0", "0 0 1", "menu 0 0", "restart 0 0",
                             "undo 0 0"}));
}

}  // namespace
