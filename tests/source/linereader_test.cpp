/*   "linereader_test" : logical lines, comments, section ends and bad input   */
#include <cstring>

#include "descr/descr.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "../support/run_end.h"
#include "source_fixture.h"

using LineReader = SourceTest;
using strings = std::vector<std::string>;

// CR LF, a lone CR and a lone LF each end one line, and the last line needs no end. Ctrl-Z ends
// the file: of "ab", Ctrl-Z, "cd" only "ab" is delivered, and a file that starts with it has no
// lines.
TEST_F(LineReader, LineEndsCtrlZAndTabs) {
  struct {
    std::string src;
    strings lines;
    std::vector<long> numbers;
  } cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {1, 2, 3, 4}},
      {"a\n", {"a"}, {1}},
      {"a\r", {"a"}, {1}},
      {"\n\n", {"", ""}, {1, 2}},
      {"ab\x1a" "cd\nef\n", {"ab"}, {1}},
      {"\x1a" "ab\n", {}, {}},
      {"a\tb\n", {"a     b"}, {1}},
  };
  for (const auto &c : cases) {
    write("game.agt", c.src);
    open();
    std::vector<got_line> got = read_lines(1);
    EXPECT_EQ(texts(got), c.lines) << c.src;
    std::vector<long> numbers;
    for (const got_line &g : got) numbers.push_back(g.lineno);
    EXPECT_EQ(numbers, c.numbers) << c.src;
  }
}

// The width is fixed and does not depend on the column: the tab at column 0 and the one after "x"
// both give five blanks.
TEST_F(LineReader, TabIsFiveBlanksInBothTexts) {
  write("game.agt", "\tx\ty\n");
  open();
  std::vector<got_line> got = read_lines(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].line, "     x     y");
  EXPECT_EQ(got[0].lit, "     x     y");
}

TEST_F(LineReader, NulAndFFAreEscapedAndShownAsBlanks) {
  // The explicit length 7 is needed because a plain C string would end at the NUL.
  write("game.agt", std::string("\"x\0y\xff\"\n", 7));
  open();
  std::vector<got_line> got = read_lines(1);
  ASSERT_EQ(got.size(), 1u);
  // In the cooked text NUL becomes the pair CR 3 and 0xFF the pair CR 0xFF, while the literal text
  // shows one blank for each.
  EXPECT_EQ(got[0].line, "\"x\r\x03y\r\xff\"");
  EXPECT_EQ(got[0].lit, "\"x y \"");

  // Outside quotes the NUL is a misplaced format code; the 0xFF pair
  // becomes the lone bold marker.
  std::string out;
  EXPECT_EQ(cooked(std::string("a\0b\xff\n", 5), 0, &out),
            strings{"a b\xff"});
  EXPECT_EQ(out,
            "Error in game.agt line 1: Format code found outside of quote.\n"
            " >> a b \n");
}

TEST_F(LineReader, FormatCodesInQgfcDialect) {
  gd.verflag = v_qgf;
  EXPECT_EQ(cooked("\"\\bold\\hi\\\\there\\NoBf\\\"\n", 1),
            strings{"\"\r\x02hi\\there\r\x01\""});
  // Unknown names vanish, reported with the line they stand on.
  std::string out;
  EXPECT_EQ(cooked("\n\n\"\\foo\\bar\"\n", 1, &out),
            (strings{"", "", "\"bar\""}));
  EXPECT_EQ(out,
            "Warning in game.agt line 3: Unrecognized format code \\foo\\.\n"
            " >> \"\\foo\\bar\"\n");
  // Outside quotes a format code is an error and becomes a blank.
  EXPECT_EQ(cooked("\\bold\\ x\n", 0, &out), strings{"  x"});
  EXPECT_EQ(out,
            "Error in game.agt line 1: Format code found outside of quote.\n"
            " >> \\bold\\ x\n");
}

// Under v_default, set by SetUp, names between backslashes stay as written, and a backslash at the
// end of a line does not join the next one.
TEST_F(LineReader, BackslashIsPlainOutsideQgfc) {
  EXPECT_EQ(cooked("\"a\\bold\\b\"\nabc \\\ndef\n", 1),
            (strings{"\"a\\bold\\b\"", "abc \\", "def"}));
}

TEST_F(LineReader, BoldModeTurnsEveryBackslashIntoTheMarker) {
  gd.bold_mode = 1;
  for (version_id v : {v_default, v_qgf}) {
    gd.verflag = v;
    write("game.agt", "\"a\\b\"\nx\\y\n");
    open();
    std::vector<got_line> got = read_lines(0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].line, "\"a\xff" "b\"");
    EXPECT_EQ(got[0].lit, "\"a\\b\"");
    EXPECT_EQ(got[1].line, "x\xffy");
  }
}

TEST_F(LineReader, ContinuationLines) {
  gd.verflag = v_qgf;
  write("game.agt", "abc \\  \ndef\nghi\na\\\r\n\r\n  b\nc\n");
  open();
  std::vector<got_line> got = read_lines(0);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].line, "abc def");
  EXPECT_EQ(got[0].lit, "abc \\  \ndef");
  EXPECT_EQ(got[0].lineno, 2);
  EXPECT_EQ(got[1].line, "ghi");
  EXPECT_EQ(got[1].lineno, 3);
  // Blank physical lines right after a continuation are joined too.
  EXPECT_EQ(got[2].line, "a  b");
  EXPECT_EQ(got[2].lit, "a\\\n\n  b");
  EXPECT_EQ(got[2].lineno, 6);
  EXPECT_EQ(got[3].line, "c");

  std::string out;
  EXPECT_EQ(cooked("x\ny \\\nz \\bold w\n", 0, &out),
            (strings{"x", "y z \\bold w"}));
  // The echo of a continued line keeps its line break, escaped.
  EXPECT_EQ(out,
            "Warning in game.agt line 3: Unmatched '\\'.\n"
            " >> y \\\\x0Az \\bold w\n");
}

// Mode 0 drops comment lines and empty lines and cuts inline comments. Mode 2 does the same but
// delivers the empty line. Mode 1 leaves all of it in place.
TEST_F(LineReader, CommentLinesByMode) {
  const std::string src = "x\n! c\n\n; c\n  * c\n> c\n[a] ! b\ny\n";
  EXPECT_EQ(cooked(src, 0), (strings{"x", "[a] ", "y"}));
  EXPECT_EQ(cooked(src, 2), (strings{"x", "", "[a] ", "y"}));
  EXPECT_EQ(cooked(src, 1),
            (strings{"x", "! c", "", "; c", "  * c", "> c", "[a] ! b", "y"}));
}

// A comment sign counts only outside quotes and labels. An unclosed quote protects the rest of the
// line, and a quote sign within a label opens no quote, so the "*" after [a"b] still starts a
// comment. A (* *) comment leaves one blank: "a (* c *) b" has three between "a" and "b".
TEST_F(LineReader, InlineCommentsRespectQuotesAndLabels) {
  struct {
    const char *src, *cooked;
  } cases[] = {
      {"a ! b", "a "},
      {"x>y", "x"},
      {"\"a ! b\" c", "\"a ! b\" c"},
      {"\"a\" ; b", "\"a\" "},
      {"\"a\" ! \"b\"", "\"a\" ! \"b\""},  // the quote runs to the last one
      {"\"open ! q", "\"open ! q"},
      {"[lab!el] x ; y", "[lab!el] x "},
      {"[a\"b] * c", "[a\"b] "},
      {"a (* c *) b", "a   b"},
      {"\"(* q *)\" (* c *)", "\"(* q *)\"  "},
  };
  std::string src;
  strings want;
  for (const auto &c : cases) {
    src += std::string(c.src) + "\n";
    want.push_back(c.cooked);
  }
  // All cases go through one file, so this also checks that no line affects the next. With no out
  // argument, cooked expects that nothing is printed.
  EXPECT_EQ(cooked(src, 0), want);

  std::string out;
  // Without its "*)" the comment runs to the end of the line and still leaves its blank, hence two
  // after "a".
  EXPECT_EQ(cooked("a (* c\n", 0, &out), strings{"a  "});
  EXPECT_EQ(out, "Warning in game.agt line 1: Unterminated comment.\n"
                 " >> a (* c\n");
  // A comment that leaves nothing skips the line.
  EXPECT_EQ(cooked("  (* c *)  ! d\nz\n", 0), strings{"z"});
}

// Each byte that starts a comment or a quote is found wherever it stands in
// a line: in the first or a later sixteen bytes, or near the end of the
// source, where the bytes are looked at one by one. The lines without any
// such byte (labels and the "e" of end lines aside) come through unchanged.
TEST_F(LineReader, CommentMarksAtEveryOffset) {
  struct {
    const char *tail, *cooked;
  } marks[] = {
      {" ! c", " "},
      {" ! cccccccccccccccccccccccccccccccc", " "},
      {"; c", ""},
      {" * c", " "},
      {">c", ""},
      {" (* c *) z", "   z"},
      {" \"q ! r\" ! s", " \"q ! r\" "},
      {" [x!y] ! c", " [x!y] "},
      {" [x] z", " [x] z"},
      {" end_z", " end_z"},
      {" #$%&')+<=?", " #$%&')+<=?"},  // next to the marks, yet none
      {" caf\xe9 \x80\xfe ! c", " caf\xe9 \x80\xfe "},
  };
  std::string src;
  strings want;
  for (size_t k = 1; k <= 40; k++)
    for (const auto &m : marks) {
      src += std::string(k, 'a') + m.tail + "\n";
      want.push_back(std::string(k, 'a') + m.cooked);
    }
  src += "b ! c\n";
  want.push_back("b ");
  EXPECT_EQ(cooked(src, 0), want);
  EXPECT_EQ(cooked(src, 2), want);
}

TEST_F(LineReader, QuotedFormatCodesSurviveCommentRemoval) {
  gd.verflag = v_qgf;
  EXPECT_EQ(cooked("\"\\red\\x ! y\" ! z\n", 0),
            strings{"\"\r\x07x ! y\" "});
}

TEST_F(LineReader, SectionEndLines) {
  const std::string nonstd = "Nonstandard section end directive";
  struct {
    const char *end_line, *sect;
    bool descr_class, warns;
  } cases[] = {
      {"end_room", "room", false, false},
      {"  END_ROOMS ! x", "room", false, false},
      {"end_ro", "room", false, true},
      {"end_noun", "room", false, true},
      {"end_descr", "push_descr", true, false},
      {"end_DESCR", "push_descr", false, true},
      {"End_Messages", "standard", true, false},
  };
  for (const auto &c : cases) {
    write("game.agt", std::string("x\n") + c.end_line + "\nafter\n");
    testing::internal::CaptureStdout();
    open();
    if (c.descr_class) set_section_class(1);
    strings in_section = texts(read_lines(0, c.sect));
    EXPECT_EQ(lr.section_code, 0);
    strings rest = texts(read_lines(0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(in_section, strings{"x"}) << c.end_line;
    EXPECT_EQ(rest, strings{"after"}) << c.end_line;
    std::string want;
    if (c.warns)
      want = "Warning in game.agt line 2: " + nonstd + " '" + c.end_line +
             "'.\n >> " + c.end_line + "\n";
    EXPECT_EQ(out, want) << c.end_line;
  }
}

// The first end_room is hidden by the block; only the one after "x" ends the section.
TEST_F(LineReader, EndLineInsideCommentBlockDoesNotEndSection) {
  write("game.agt", "#COMMENT\nend_room\n#END_COMMENT\nx\nend_room\ny\n");
  open();
  EXPECT_EQ(texts(read_lines(0, "room")), strings{"x"});
  EXPECT_EQ(texts(read_lines(0)), strings{"y"});
}

TEST_F(LineReader, SectionPastEndOfFileIsFatal) {
  write("game.agt", "x\n");
  open();
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        read_lines(0, "room");
      },
      testing::ExitedWithCode(1),
      "^Fatal Error in game\\.agt line 1: Section room continues past end "
      "of file\\.\n$");
}

// A line of 10 MB must come through uncut and leave the next line intact. The texts are compared
// with == inside EXPECT_TRUE so that a failure does not print them.
TEST_F(LineReader, HugeLineIsReadWhole) {
  const std::string huge(10 * 1024 * 1024, 'a');
  write("game.agt", huge + "\nb\n");
  open();
  std::vector<got_line> got = read_lines(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].line == huge);
  EXPECT_TRUE(got[0].lit == huge);
  EXPECT_EQ(got[1].line, "b");
}

// A define is expanded wherever its label start falls: inside a run of
// ordinary bytes, as the first byte of a block read, or after a tab. The
// label is placed at every offset around the read block sizes.
TEST_F(LineReader, DefineIsExpandedWhereverTheLineFallsInTheFile) {
  const std::string head = "#DEFINE [x] yes\n";
  for (size_t boundary : {2048u, 16384u, 65536u})
    for (size_t at = boundary - 3; at <= boundary + 2; at++)
      for (const std::string lead : {"", "\t"}) {
        std::string src = head;
        while (src.size() + 81 < at) src += std::string(79, 'f') + "\n";
        src += std::string(at - src.size() - 1, 'g') + "\n";
        src += lead + "[x] and more\n";
        ASSERT_EQ(src.find('[', head.size()), at + lead.size());
        decl_reset();
        symtab_reset();
        strings got = cooked(src, 0);
        ASSERT_FALSE(got.empty());
        std::string want = (lead.empty() ? "" : "     ") + std::string("yes and more");
        EXPECT_EQ(got.back(), want) << "label at " << at;
      }
}

TEST_F(LineReader, DefinedLabelsAtEveryOffsetOfACodeLine) {
  // The first label start decides where expansion begins: it must be found
  // in whichever sixteen bytes of the line it falls, before or after other
  // bytes the reader looks at.
  const std::string head = "#DEFINE [x] yes\n#DEFINE [y] no\n";
  for (const std::string tail : {"", " ; c", "\\", " ! [y]"}) {
    std::string src = head;
    strings want;
    for (size_t k = 0; k <= 40; k++)
      for (size_t gap : {0u, 1u, 20u}) {
        src += std::string(k, 'a') + " [x]" + std::string(gap, 'b') + "[y]" + tail + "\n";
        want.push_back(std::string(k, 'a') + " yes" + std::string(gap, 'b') + "no" +
                       (tail == " ; c" || tail == " ! [y]" ? " " : tail == "\\" ? "\\" : ""));
      }
    decl_reset();
    symtab_reset();
    EXPECT_EQ(cooked(src, 0), want) << "tail " << tail;
  }
}

// In mode 0 the line counts as blank and is dropped without a message. In mode 1 it is delivered,
// with two bytes for each NUL in the cooked text and one blank in the literal text.
TEST_F(LineReader, FileOfNuls) {
  const std::string nuls(100000, '\0');
  EXPECT_EQ(cooked(nuls, 0), strings{});
  write("game.agt", nuls);
  open();
  std::vector<got_line> got = read_lines(1);
  ASSERT_EQ(got.size(), 1u);
  std::string pairs;
  for (int i = 0; i < 100000; i++) pairs += "\r\x03";
  EXPECT_TRUE(got[0].line == pairs);
  EXPECT_TRUE(got[0].lit == std::string(100000, ' '));
}

// Deterministic bytes; without Ctrl-Z and "#" the literal lines are exactly
// the physical lines with tabs widened and NUL and 0xFF shown as blanks.
static std::string garbage(size_t n, const char *excluded) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    // The fixed seed and the wrap at 32 bits give the same bytes on each run. The byte is taken
    // from bits 16 to 23, since the low bits of such a generator repeat after a short period.
    x = x * 1103515245u + 12345u;
    char c = static_cast<char>(x >> 16);
    // strchr also finds the terminating NUL of the list, so without the first test NUL bytes would
    // be left out too.
    if (c != 0 && strchr(excluded, c)) continue;
    s += c;
  }
  return s;
}

TEST_F(LineReader, BinaryGarbageGivesThePhysicalLines) {
  const std::string g = garbage(300000, "\x1a#");
  // The expected lines are built here without the reader. The list starts with one empty line, and
  // each line end opens another.
  strings want(1);
  for (size_t i = 0; i < g.size(); i++) {
    char c = g[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < g.size() && g[i + 1] == '\n') i++;
      want.emplace_back();
    } else if (c == '\t') {
      want.back() += "     ";
    } else {
      want.back() += (c == '\0' || c == '\xff') ? ' ' : c;
    }
  }
  // If the bytes end with a line end, the line opened after it does not exist.
  if (want.back().empty()) want.pop_back();
  write("game.agt", g);
  // Random bytes bring diagnostics, which are caught and thrown away.
  testing::internal::CaptureStdout();
  open();
  std::vector<got_line> got = read_lines(1);
  testing::internal::GetCapturedStdout();
  strings lits;
  for (const got_line &l : got) lits.push_back(l.lit);
  EXPECT_TRUE(lits == want);
  // With v_default no lines are joined, so the last line number equals the number of lines.
  EXPECT_EQ(lineno, static_cast<long>(want.size()));
}

TEST_F(LineReader, BinaryGarbageInEveryModeEndsCleanly) {
  // Every byte value; a Ctrl-Z near the end hides what follows it.
  const std::string g = garbage(300000, "\x1a") + "\x1a" + garbage(1000, "");
  const size_t end = g.find('\x1a');
  long physical = 0;
  for (size_t i = 0; i < end; i++)
    if (g[i] == '\n' || (g[i] == '\r' && g[i + 1] != '\n')) physical++;
  if (g[end - 1] != '\n' && g[end - 1] != '\r') physical++;
  write("game.agt", g);
  for (int mode = 0; mode < 6; mode++) {
    gd.verflag = mode % 2 ? v_qgf : v_default;
    gd.bold_mode = mode >= 4;
    testing::internal::CaptureStdout();
    open();
    read_lines(mode % 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sf.fileptr, 0);
    EXPECT_EQ(lineno, physical) << mode;
  }
}

TEST_F(LineReader, SkipSpaceAndBlankLine) {
  struct {
    const char *text;
    size_t stop;
  } cases[] = {{"", 0},       {"  ,.x", 4},  {"\r\x02" "a", 2},
               {"\xe9_", 1},  {" -5", 1},    {"!\"q", 1},
               {": [l]", 2},  {"\t\n", 2}};
  for (const auto &c : cases)
    EXPECT_EQ(static_cast<size_t>(skip_space(c.text) - c.text), c.stop)
        << c.text;
  sc.start_label = '<';
  const char *angle = "[a <b";
  EXPECT_EQ(skip_space(angle), angle + 1);
  char text[] = "  ; word";
  sc.lineptr = text;
  p_space();
  EXPECT_EQ(sc.lineptr, text + 4);

  EXPECT_TRUE(blankline(""));
  EXPECT_TRUE(blankline(" \t\n\v\f\r"));
  EXPECT_FALSE(blankline("  x"));
  EXPECT_FALSE(blankline("\xff"));
}

TEST_F(LineReader, DescriptionLines) {
  struct {
    const char *text;
    bool no_quote, result;
    const char *out;
  } cases[] = {
      {"  \"A lamp.\" ", false, true, ""},
      {"\"\"", false, true, ""},
      {"A lamp.", false, false, ""},
      {"A lamp.", true, true, ""},
      {"\"A lamp.", false, true, "Error: No end-quote found.\n"},
  };
  pass = 2;
  e_cnt[E_ERROR] = 1;  // as after an error: no game file, nothing written
  for (const auto &c : cases) {
    std::string buf = c.text;
    sc.lineptr = buf.data();
    descr_ptr d{7, 7};
    testing::internal::CaptureStdout();
    EXPECT_EQ(p_descline(&d, c.no_quote), c.result) << c.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
    if (c.result) {
      EXPECT_EQ(d.size, 1) << c.text;
    }
  }
  // Pass 1 reads the line and stores nothing.
  pass = 1;
  std::string buf = "\"A lamp.";
  sc.lineptr = buf.data();
  descr_ptr d{7, 7};
  EXPECT_TRUE(p_descline(&d, false));
  EXPECT_EQ(d.start, 7);
}

// How a description reader takes its lines: all by nextline, the plain ones
// one at a time, or the plain ones in runs.
enum descr_mode { BY_NEXTLINE, PLAIN_LINES, PLAIN_RUNS };

// One reader call of mode m, the lines it took appended to got (srcname
// with file); false once nextline ends the section.
static bool take_descr(descr_mode m, std::vector<got_line> &got, bool with_file) {
  std::string file = with_file && srcname ? srcname : "";
  const char *text;
  int32_t len;
  size_t size;
  bool more = true;
  if (m == PLAIN_LINES && take_plain_descline(&text, &len)) {
    EXPECT_EQ(strlen(text), static_cast<size_t>(len));
    EXPECT_EQ(text, lr.line);
  } else if (m == PLAIN_RUNS && take_plain_desclines(&text, &size, &more)) {
    // Each line with its NUL; all but the last as written, the last the
    // current line.
    std::vector<std::string> run;
    for (size_t at = 0; at < size; at += run.back().size() + 1) {
      EXPECT_LT(at + strlen(text + at), size);
      run.push_back(text + at);
    }
    EXPECT_EQ(text[size - 1], 0);
    EXPECT_EQ(text + size - run.back().size() - 1, lr.line);
    for (size_t k = 0; k + 1 < run.size(); k++)
      got.push_back({run[k], run[k], file, static_cast<long>(lineno - (run.size() - 1 - k))});
    got.push_back({lr.line, litline ? litline : "", file, static_cast<long>(lineno)});
    // A next line said to be for nextline is one.
    if (!more) {
      EXPECT_FALSE(take_plain_desclines(&text, &size, &more)) << lineno;
    }
    return true;
  } else if (!nextline(LINE_TEXT, "message")) {
    return false;
  }
  got.push_back({lr.line, litline ? litline : "", file, static_cast<long>(lineno)});
  return true;
}

// p_descr takes plain description lines without nextline; what it gets must
// be what nextline(LINE_TEXT, ...) gives (text, shown text, line number and the
// diagnostics), wherever the lines fall around a block read.
TEST_F(LineReader, PlainDescriptionLinesAreTheLinesNextlineGives) {
  const std::string body =
      "A plain line.\n\tTab led\tand inside\n   End of the story\nendless\n"
      "[x] and a label\nformat \\n\\ code\nctl \x0b byte\n\n    \ncr lf\r\nlone cr\r"
      "last plain\n"
      "caf\xe9 and na\xefve words, long enough for two blocks of thirty-two bytes\n"
      "  END_MESSAGE\nafter\n";
  auto read_descr = [](descr_mode m) {
    std::vector<got_line> got;
    while (take_descr(m, got, false)) {
    }
    return got;
  };
  for (size_t at = 16384 - 170; at <= 16384 + 2; at++) {
    std::string src = "#DEFINE [x] yes\n";
    // At least five "g" mark the last line before the body.
    while (src.size() + 85 < at) src += std::string(79, 'f') + "\n";
    src += std::string(at - src.size() - 1, 'g') + "\n" + body;
    std::vector<got_line> got[3];
    std::string out[3];
    for (descr_mode m : {BY_NEXTLINE, PLAIN_LINES, PLAIN_RUNS}) {
      decl_reset();
      symtab_reset();
      write("game.agt", src);
      testing::internal::CaptureStdout();
      open();
      while (nextline(LINE_CODE, nullptr) && strncmp(lr.line, "ggg", 3) != 0) {
      }
      got[m] = read_descr(m);
      strings rest = texts(read_lines(0));
      out[m] = testing::internal::GetCapturedStdout();
      EXPECT_EQ(rest, strings{"after"}) << at;
    }
    const std::vector<got_line> &want = got[BY_NEXTLINE];
    ASSERT_EQ(want.size(), 13u);
    EXPECT_EQ(want[1].line, "     Tab led     and inside");
    EXPECT_EQ(want[4].line, "yes and a label");
    for (descr_mode m : {PLAIN_LINES, PLAIN_RUNS}) {
      ASSERT_EQ(got[m].size(), want.size()) << at << " mode " << m;
      for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[m][i].line, want[i].line) << at << " mode " << m << " line " << i;
        EXPECT_EQ(got[m][i].lit, want[i].lit) << at << " mode " << m << " line " << i;
        EXPECT_EQ(got[m][i].lineno, want[i].lineno) << at << " mode " << m << " line " << i;
      }
      EXPECT_EQ(out[m], out[BY_NEXTLINE]) << at << " mode " << m;
    }
  }
}

// A label start that is itself a byte with a rule (a backslash chosen by
// #OPTIONS) keeps its rule: the line is not taken as plain text.
TEST_F(LineReader, LabelStartWithARuleKeepsTheRule) {
  gd.verflag = v_qgf;
  std::string out;
  EXPECT_EQ(cooked("#OPTIONS labels \\]\n\"a \\bold\\ b\"\n", 1, &out),
            strings{"\"a \r\x02 b\""});
  EXPECT_EQ(out, "Warning in game.agt line 1: Unmatched '\\'.\n >> #OPTIONS labels \\]\n");
  gd.verflag = v_default;
  gd.bold_mode = 1;
  EXPECT_EQ(cooked("#OPTIONS labels \\]\nx\\y\n", 0), strings{"x\xffy"});
}

// The lines a description reader of mode m gets, as p_descr reads them.
static std::vector<got_line> descr_lines(descr_mode m) {
  std::vector<got_line> got;
  while (take_descr(m, got, true)) {
  }
  return got;
}

// Lines that only look plain: a #COMMENT block, directives and end lines
// led by other blanks than spaces, and an included file that ends the
// section; the fast reader leaves them to nextline.
TEST_F(LineReader, DirectivesAndEndLinesInDescriptionsAreLeftToNextline) {
  struct {
    const char *src, *inc;
    strings lines, rest;
  } cases[] = {
      {"a\n#COMMENT\nhidden\n  end_message\n#END_COMMENT\nb\nend_message\nafter\n", "",
       {"a", "b"}, {"after"}},
      {"a\n\tend_message\nafter\n", "", {"a"}, {"after"}},
      {"\t#COMMENT\nhidden\n\x0b#END_COMMENT\nb\n\x0c END_MESSAGE\nafter\n", "", {"b"}, {"after"}},
      {"#DEFINE [z] q\n[z] b\nend_message\nafter\n", "", {"q b"}, {"after"}},
      {"#OPTIONS labels \xab\xbb\n#DEFINE \xabz\xbb q\ncaf\xe9\n\xabz\xbb b\n\xe9t\xe9 at length\n"
       "end_message\nafter\n",
       "", {"caf\xe9", "q b", "\xe9t\xe9 at length"}, {"after"}},
      {"a\n#INCLUDE inc.agt\nlast\n", "b\r\nend_message\r\nafter\r\n", {"a", "b"},
       {"after", "last"}},
  };
  for (const auto &c : cases) {
    std::vector<got_line> got[3];
    std::string out[3];
    for (descr_mode m : {BY_NEXTLINE, PLAIN_LINES, PLAIN_RUNS}) {
      decl_reset();
      symtab_reset();
      write("game.agt", std::string("MESSAGE 1\n") + c.src);
      write("inc.agt", c.inc);
      testing::internal::CaptureStdout();
      open();
      ASSERT_TRUE(nextline(LINE_CODE, nullptr));
      std::vector<got_line> lines = descr_lines(m);
      std::vector<got_line> rest = read_lines(0);
      out[m] = testing::internal::GetCapturedStdout();
      EXPECT_EQ(texts(lines), c.lines) << c.src << " mode " << m;
      EXPECT_EQ(texts(rest), c.rest) << c.src << " mode " << m;
      lines.insert(lines.end(), rest.begin(), rest.end());
      got[m] = lines;
    }
    const std::vector<got_line> &want = got[BY_NEXTLINE];
    for (descr_mode m : {PLAIN_LINES, PLAIN_RUNS}) {
      ASSERT_EQ(got[m].size(), want.size()) << c.src << " mode " << m;
      for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[m][i].lit, want[i].lit) << c.src << " mode " << m << " line " << i;
        EXPECT_EQ(got[m][i].file, want[i].file) << c.src << " mode " << m << " line " << i;
        EXPECT_EQ(got[m][i].lineno, want[i].lineno) << c.src << " mode " << m << " line " << i;
      }
      EXPECT_EQ(out[m], out[BY_NEXTLINE]) << c.src << " mode " << m;
    }
  }
}
