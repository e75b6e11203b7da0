/*   "forms_test" : JSON strings, caret lines, GNU heads and the JSON record   */
#include <gtest/gtest.h>

#include <string>

#include "diag/detail.h"
#include "diag/forms.h"

TEST(Forms, JsonString) {
  struct {
    std::string in, want;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a \"q\" \\ b", "\"a \\\"q\\\" \\\\ b\""},
      {"tab\there\nline\rend", "\"tab\\there\\nline\\rend\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      // UTF-8 stays; other bytes are Latin-1.
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"caf\xe9", "\"caf\\u00e9\""},
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\"\xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xc3", "\"\\u00c3\""},                  // cut short
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},       // overlong
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate
      {"\xff\xfe", "\"\\u00ff\\u00fe\""},
  };
  for (auto &c : cases) EXPECT_EQ(json_string(c.in), c.want) << c.in;
}

TEST(Forms, CaretLine) {
  EXPECT_EQ(caret_line("NORHT [r]", 1, 6, 200), "    ^~~~~");
  EXPECT_EQ(caret_line("NORTH [r] [r]", 11, 14, 200), "              ^~~");
  // An end unknown or not past the start: the caret alone.
  EXPECT_EQ(caret_line("abc def", 5, 0, 200), "        ^");
  EXPECT_EQ(caret_line("abc def", 5, 5, 200), "        ^");
  // Tabs before the word stay tabs.
  EXPECT_EQ(caret_line("\tab \tcd", 6, 8, 200), "    \t   \t^~");
  // A control byte is echoed as \xHH.
  EXPECT_EQ(caret_line("a\x1b b\x01" "c", 4, 7, 200), "          ^~~~~~");
  // The end is held to the text and to the echoed part of it.
  EXPECT_EQ(caret_line("abc", 2, 10, 200), "     ^~");
  EXPECT_EQ(caret_line("abcdef", 2, 6, 3), "     ^~");
  // No carets: no column, beyond the text or the cut, on a continued line.
  EXPECT_EQ(caret_line("abc", 0, 0, 200), "");
  EXPECT_EQ(caret_line("abc", 4, 5, 200), "");
  EXPECT_EQ(caret_line("abcdef", 5, 6, 3), "");
  EXPECT_EQ(caret_line("ab\\\ncd", 5, 6, 200), "");
}

TEST(Forms, GnuHeadAndTag) {
  EXPECT_EQ(gnu_head("g.agt", 7, 3, E_WARNING), "g.agt:7:3: warning: ");
  EXPECT_EQ(gnu_head("g.agt", 7, 0, E_FATAL), "g.agt:7: fatal error: ");
  EXPECT_EQ(gnu_head("", 0, 0, E_NOTE), "qgfc: note: ");
  diag_rec d;
  d.name = "extra-text";
  d.level = E_WARNING;
  EXPECT_EQ(gnu_option_tag(d, false), " [-Wextra-text]");
  d.level = E_ERROR;
  EXPECT_EQ(gnu_option_tag(d, true), " [-Werror=extra-text]");
  EXPECT_EQ(gnu_option_tag(d, false), "");
  d.level = E_NOTE;
  EXPECT_EQ(gnu_option_tag(d, false), " [-Wextra-text]");
  d.name.clear();
  EXPECT_EQ(gnu_option_tag(d, false), "");
}

TEST(Forms, NotesAndJson) {
  diag_rec d;
  d.pass = 2;
  d.level = E_ERROR;
  d.name = "undefined-label";
  d.file = "dir/g.agt";
  d.line = 14;
  d.column = 10;
  d.end_column = 20;
  d.has_source = true;
  d.source = "LOCATION [clositer]";
  d.message = "Undefined label [clositer].";
  d.notes.push_back({"did you mean '[cloister]'?", "", 0, 0, 0});
  d.notes.push_back({"first defined here", "other.agt", 3, 0, 0});
  EXPECT_EQ(gnu_notes(d),
            "dir/g.agt:14:10: note: did you mean '[cloister]'?\n"
            "other.agt:3: note: first defined here\n");
  EXPECT_EQ(json_diag(d),
            "{\"name\": \"undefined-label\", \"level\": \"error\", \"message\": \"Undefined label "
            "[clositer].\", \"file\": \"dir/g.agt\", \"line\": 14, \"column\": 10, \"end_column\": "
            "20, \"source\": \"LOCATION [clositer]\", \"pass\": 2, \"notes\": [{\"message\": \"did "
            "you mean '[cloister]'?\", \"file\": null, \"line\": null, \"column\": null, "
            "\"end_column\": null}, {\"message\": \"first defined here\", \"file\": \"other.agt\", "
            "\"line\": 3, \"column\": null, \"end_column\": null}]}");
  diag_rec bare;
  bare.level = E_FATAL;
  bare.message = "Could not open source file.";
  EXPECT_EQ(json_diag(bare),
            "{\"name\": null, \"level\": \"fatal error\", \"message\": \"Could not open source "
            "file.\", \"file\": null, \"line\": null, \"column\": null, \"end_column\": null, "
            "\"source\": null, \"pass\": 0, \"notes\": []}");
  EXPECT_EQ(json_summary(1, 2, 3, 0, "g.qgf", 1),
            "{\"summary\": {\"notes\": 1, \"warnings\": 2, \"errors\": 3, \"fatal_errors\": 0, "
            "\"game_file\": \"g.qgf\", \"status\": 1}}");
  EXPECT_EQ(json_summary(0, 0, 0, 1, nullptr, 1),
            "{\"summary\": {\"notes\": 0, \"warnings\": 0, \"errors\": 0, \"fatal_errors\": 1, "
            "\"game_file\": null, \"status\": 1}}");
}

// Where the parser's text matches the line as written, and where it does not.
TEST(Forms, WordColumn) {
  const char *lit = "NORTH [r] [r]  ! to the yard";
  char cooked[] = "NORTH [r] [r]  ";
  bool whole = false;
  EXPECT_EQ(word_column(lit, cooked, cooked + 10, 3, &whole), 11);
  EXPECT_TRUE(whole);
  // A word of lit itself.
  EXPECT_EQ(word_column(lit, nullptr, lit + 16, 1), 17);
  // A text that changed before the word: found where it occurs once.
  const char *lit2 = "(* a *) SetVariableTo [v] -5";
  char cooked2[] = "  SetVariableTo [v] -5";
  EXPECT_EQ(word_column(lit2, cooked2, cooked2 + 20, 2), 27);
  // ... and not where it occurs twice.
  const char *lit3 = "(* [r] *) NORTH [r]";
  char cooked3[] = "  NORTH [r]";
  EXPECT_EQ(word_column(lit3, cooked3, cooked3 + 8, 3), 0);
  // A word changed within itself: its start only.
  const char *lit4 = "DoneWithTurn a\\\\b";
  char cooked4[] = "DoneWithTurn a\\b";
  EXPECT_EQ(word_column(lit4, cooked4, cooked4 + 13, 3, &whole), 14);
  EXPECT_FALSE(whole);
  // A copy of a word: its one whole-word occurrence, case aside.
  char ring[] = "ring", bell[] = "bell";
  EXPECT_EQ(word_column("COMMAND RING bell", nullptr, ring, 4), 9);
  EXPECT_EQ(word_column("COMMAND ring bells bell", nullptr, bell, 4), 20);
  EXPECT_EQ(word_column("COMMAND ring bell bell", nullptr, bell, 4), 0);
  EXPECT_EQ(word_column("COMMAND ringing", nullptr, ring, 4), 0);
  // Not in either text.
  char other[] = "[r]";
  EXPECT_EQ(word_column(lit, cooked, other, 3), 0);
  EXPECT_EQ(word_column(nullptr, cooked, cooked, 3), 0);
}

// What a parser marks belongs to the next report of the same line, pass
// and file, and to that report only.
TEST(Forms, DetailsStayWithTheirLine) {
  const char *saved_lit = litline, *saved_src = srcname;
  int32_t saved_line = lineno;
  int16_t saved_pass = pass;
  static const char text[] = "NORHT [yard]";
  litline = text;
  srcname = "game";
  lineno = 5;
  pass = PASS_2;
  diag_about(nullptr, text, 5);
  diag_did_you_mean("NORTH");
  diag_did_you_mean("");  // no hint
  diag_detail_rec d = diag_take_detail();
  EXPECT_EQ(d.column, 1);
  EXPECT_EQ(d.end_column, 6);
  ASSERT_EQ(d.hints.size(), 1u);
  EXPECT_EQ(d.hints[0].message, "did you mean 'NORTH'?");
  // Taken once.
  EXPECT_EQ(diag_take_detail().column, 0);
  // Marked on one line, asked for on the next: dropped.
  diag_about(nullptr, text + 6, 6);
  lineno = 6;
  EXPECT_EQ(diag_take_detail().column, 0);
  diag_about(nullptr, text + 6, 6);
  pass = PASS_1;
  EXPECT_TRUE(diag_take_detail().hints.empty());
  // Marks of a later word replace the earlier; hints add up.
  diag_about(nullptr, text, 5);
  diag_hint({"one", "", 0, 0, 0});
  diag_about(nullptr, text + 6, 6);
  diag_hint({"two", "", 0, 0, 0});
  d = diag_take_detail();
  EXPECT_EQ(d.column, 7);
  EXPECT_EQ(d.hints.size(), 2u);
  // Only a place in the line itself is taken when nothing was marked.
  static const char copy[] = "NORHT";
  diag_about_if_unset(nullptr, copy, 5);
  EXPECT_EQ(diag_take_detail().column, 0);
  diag_about_if_unset(nullptr, text + 6, 6);
  diag_about_if_unset(nullptr, text, 5);
  EXPECT_EQ(diag_take_detail().column, 7);
  litline = saved_lit;
  srcname = saved_src;
  lineno = saved_line;
  pass = saved_pass;
}
