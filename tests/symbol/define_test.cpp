/*   "define_test" : #DEFINE, replacement codes, static strings and word lists   */
#include "descr/descr.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/define.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "source/linereader.h"
#include "symbol/decl.h"
#include "symbol/replace.h"
#include "symbol/symtab.h"
#include "symbol/words.h"
#include "util/memory.h"
#include "../support/unit_state.h"

namespace {

using namespace qgfc_test;

struct DefineText : testing::Test {
  void SetUp() override {
    reset_diag(2);
    default_label_syntax();
    sw.enable_fakespace = 0;
    sw.fake_space = '.';
    decl_reset();
    symtab_reset();
    verbs_reset();
    dict_reset();
    reinit_dict();
  }
  void TearDown() override {
    free_symbols();
    decl_reset();
    symtab_reset();
    pass = 0;
    qgf_test::diags_to(stdout);
  }

  // The symbol and its name are allocated on the heap and handed to the table, so callers must not
  // free the returned pointer. A symbol that the table refuses fails the test.
  symbol_def *add(const char *name, int dtype, int32_t value) {
    symbol_def *s = (symbol_def *)rmalloc(sizeof(symbol_def));
    *s = symbol_def{labeldup(name), nullptr, {}, (int16_t)dtype, 0};
    s->value.n = value;
    EXPECT_TRUE(add_symbol(s));
    return s;
  }
  // add() first stores the number 0, then the copied text takes its place. 256 is also the type
  // that p_define() gives, so both ways of making a define end in the same kind of symbol.
  symbol_def *add_define(const char *name, const char *text) {
    symbol_def *s = add(name, 256, 0);
    s->value.s = rstrdup(text);
    return s;
  }

  // Runs f on a writable copy, since it takes a plain char pointer, and checks afterwards that the
  // copy is unchanged. *out is replaced on each call, so a check made after several calls sees the
  // messages of the last one.
  std::string expand(char *(*f)(char *), const char *text, std::string *out) {
    std::vector<char> buf(text, text + strlen(text) + 1);
    testing::internal::CaptureStdout();
    char *r = f(buf.data());
    *out = testing::internal::GetCapturedStdout();
    // The result is copied before r_free() because the expander returns memory that the caller
    // must release.
    std::string res = r;
    r_free(r);
    EXPECT_STREQ(buf.data(), text) << "the source text must be left as it was";
    return res;
  }
  // Fixes the second argument at 0 so that expand_line fits the one-argument signature expand()
  // asks for.
  static char *line0(char *s) { return expand_line(s, 0); }
};

struct code_case {
  const char *text, *result, *messages;
};

TEST_F(DefineText, ReplacementCodes) {
  add("greeting", 132, 12);
  add("lit", 129, 3);
  add("lamp", 16, 300);
  add("score", 64, 0);
  add("clock", 133, 4);
  add("huge", 129, 40000);
  add("", 132, 32766);  // "[]": the shortest label
  add_define("def", "text");
  const code_case cases[] = {
      {"$str[greeting]$", "$str12$", ""},
      {"say $str[greeting]$$str[greeting]$.", "say $str12$$str12$.", ""},
      {"$open[lamp]$ $on[lamp]$ $locked[lamp]$", "$open300$ $on300$ $locked300$", ""},
      {"$flag[lit]$ #var[score]# #cnt[clock]#", "$flag3$ #var0# #cnt4#", ""},
      // Code names match over their own length, in any case; an upper-case
      // letter is not checked against the type.
      {"$String[greeting]$", "$String12$", ""},
      {"$FLAG[greeting]$", "$FLAG12$", ""},
      {"$str and then [greeting]$", "$str and then 12$", ""},
      {"$str[]$", "$str32766$", ""},
      // Each code of the shortest label grows the text: many of them on a line.
      {"$str[]$$str[]$$str[]$$str[]$$str[]$$str[]$$str[]$$str[]$$str[]$$str[]$ end",
       "$str32766$$str32766$$str32766$$str32766$$str32766$$str32766$$str32766$$str32766$"
       "$str32766$$str32766$ end",
       ""},
      // Not a code: left as written, without a lookup.
      {"[greeting] [nowhere]", "[greeting] [nowhere]", ""},
      {"$ [greeting]$", "$ [greeting]$", ""},
      {"$size[greeting]$", "$size[greeting]$", ""},
      {"#str[greeting]#", "#str[greeting]#", ""},
      // A code that fails a test stays as written.
      {"$flag[greeting]$", "$flag[greeting]$", "Warning: [greeting] is not a flag.\n"},
      {"$str[lit]$", "$str[lit]$", "Warning: [lit] is not a string.\n"},
      {"$open[lit]$", "$open[lit]$", "Warning: [lit] is not a noun.\n"},
      {"$locked[def]$", "$locked[def]$", "Warning: [def] is not a noun.\n"},
      {"#var[clock]#", "#var[clock]#", "Warning: [clock] is not a variable.\n"},
      {"#cnt[score]#", "#cnt[score]#", "Warning: [score] is not a counter.\n"},
      {"$str[greeting]#", "$str[greeting]#", "Warning: Ignoring mismatched '$'.\n"},
      {"#var[score]$", "#var[score]$", "Warning: Ignoring mismatched '#'.\n"},
      {"$str[nowhere]$", "$str[nowhere]$", "Error: Undefined label [nowhere].\n"},
      {"$str[greeting", "$str[greeting", "Error: Label [greeting] without end brace.\n"},
      {"$flag[huge]$", "$flag[huge]$", "Warning: Value out of range for flag.\n"},
      {"$STR[def]$", "$STR0$", ""},
  };
  for (const code_case &c : cases) {
    std::string out;
    EXPECT_EQ(expand(expand_descr, c.text, &out), c.result) << c.text;
    EXPECT_EQ(out, c.messages) << c.text;
  }
}

// Pass 1 knows a define from its line on; pass 2 from the moment it reads
// that line again, whatever lookups came before.
TEST_F(DefineText, DefineIsActiveFromItsLineInEachPass) {
  std::string out;
  // Not a define, so expand_line must leave [hall] as written. It serves to watch the use count:
  // still 0 after an expansion in pass 1, and 1 after one in pass 2.
  add("hall", 8, 2);
  pass = 1;
  EXPECT_EQ(expand(line0, "[greet] you", &out), "[greet] you");
  // The label inside the text is stored unexpanded, which is why [who] may be defined later and
  // still be replaced when [greet] is used.
  set_line(" [Greet] Hello, [who]!");
  p_define();
  symbol_def *greet = symsearch("greet");
  ASSERT_NE(greet, nullptr);
  EXPECT_EQ(greet->dtype, 256);
  EXPECT_STREQ(greet->value.s, "Hello, [who]!");
  set_line(" [who] world");
  p_define();
  EXPECT_EQ(expand(line0, "[greet] in [hall]", &out), "Hello, world! in [hall]");
  EXPECT_EQ(symsearch("hall")->usecnt, 0) << "pass 1 counts no uses";

  pass = 2;
  // The symbol survives from pass 1, but its line has not been read again, so the text stays. The
  // lookup still counts as a use, and p_define() below brings the count from 1 to 2.
  EXPECT_EQ(expand(line0, "[greet] you", &out), "[greet] you");
  EXPECT_EQ(greet->usecnt, 1);
  set_line(" [greet] Hello, [who]!");
  p_define();
  EXPECT_EQ(greet->usecnt, 2);
  EXPECT_EQ(expand(line0, "[greet] [hall]", &out), "Hello, [who]! [hall]")
      << "[who] is not active yet";
  EXPECT_EQ(symsearch("hall")->usecnt, 1);
  set_line(" [who] world");
  p_define();
  EXPECT_EQ(expand(line0, "[GREET]", &out), "Hello, world!");
  char text[] = "[who] else";
  // get_define() replaces the label at the start of the text and returns a separate copy of the
  // define. The words behind the label are not part of it.
  char *w = get_define(text);
  EXPECT_STREQ(w, "world");
  r_free(w);
  EXPECT_EQ(out, "");
  // Unlike out, the counters cover the whole test, including the p_define() calls whose output is
  // not captured.
  EXPECT_EQ(e_cnt[E_WARNING] + e_cnt[E_ERROR], 0);

  // A new pass 1 starts with nothing active in pass 2.
  pass = 1;
  // The p_define() call is the only work done in the new pass 1. After it [greet], which was
  // active a moment ago, is left as written.
  set_line(" [other] x");
  p_define();
  pass = 2;
  EXPECT_EQ(expand(line0, "[greet]", &out), "[greet]");
}

// Before pass 2 the scan asks only about labels that could name a define:
// one written in another case, behind blanks that the whitespace rule
// drops, or a define without a name, must still be found.
TEST_F(DefineText, DefinesFoundUnderEveryLabelSetting) {
  pass = 1;
  sw.label_whitespace = 1;
  add_define("Hero", "Sir");
  set_line(" [Knight] Dame");
  p_define();
  std::string out;
  const struct {
    const char *text, *want;
  } cases[] = {
      {"[HERO] and [hero]", "Sir and Sir"},
      {"[  hEro] [ knight ]", "Sir [ knight ]"},
      {"[knight] [KNIGHT] [ Knight]", "Dame Dame Dame"},
      {"[heroes] [her] []", "[heroes] [her] []"},
  };
  for (auto &c : cases) EXPECT_EQ(expand(line0, c.text, &out), c.want) << c.text;
  add_define("", "none");
  EXPECT_EQ(expand(line0, "[] [ ] [hero]", &out), "none none Sir");
  EXPECT_EQ(out, "");
}

// Runs of label starts: each start's label runs to the first end behind it,
// so "[[d]" holds the label "[d" and then "d". Names may hold a start too.
TEST_F(DefineText, RunsOfLabelStarts) {
  pass = 1;
  add_define("d", "D");
  // In "[[x]" the first start already gives the label "[x", so the whole is replaced by X. In
  // "[[[x]" the first start gives "[[x", which is unknown, so one bracket stays and the next start
  // gives X. A plain [x] asks for "x" and stays.
  add_define("[x", "X");
  std::string out;
  // Long enough to expose a scan that looks for the end anew from each start: 200000 starts would
  // cost about 2 * 10^10 steps. Rows without any end bracket must come back whole and without a
  // message.
  std::string run(200000, '[');
  struct {
    std::string text, want;
  } cases[] = {
      {run, run},
      {run + "d]", run.substr(1) + "D"},
      {run + "d] [" + run, run.substr(1) + "D [" + run},
      {"[[x] [[[x] [x]", "X [X [x]"},
      {"[d][d" + run, "D[d" + run},
  };
  for (auto &c : cases)
    EXPECT_EQ(expand(line0, c.text.c_str(), &out), c.want) << c.text.substr(0, 40);
  EXPECT_EQ(out, "");
}

// The line reader's form: null while nothing is replaced. Labels that can
// name no define are passed over before the full scan takes the line from
// the first that may; in pass 2 each label found counts one use however
// the line is scanned, before, inside and behind a define's text.
TEST_F(DefineText, LineExpansionCountsEachLabelOnce) {
  symbol_def *cave = add("cave", 8, 2), *lamp = add("lamp", 16, 300);
  symbol_def *tent = add("tent", 8, 3);
  add_define("hero", "Sir [lamp]");
  const struct {
    int16_t pass;
    const char *text, *want;  // want null: the line stays as it is
    int cave, lamp, tent;     // uses counted in pass 2
  } cases[] = {
      {1, "[cave] and [lamp]", nullptr, 0, 0, 0},
      {1, "[cave] [tent] [heroes]", nullptr, 0, 0, 0},
      {1, "[cave] [tent], [hero] in [cave]", "[cave] [tent], Sir [lamp] in [cave]", 0, 0, 0},
      {2, "[cave] and [lamp] [[tent]", nullptr, 1, 1, 1},
      {2, "[cave] [x [tent] [heroes] [tent]", nullptr, 1, 0, 2},
      {2, "[cave] [tent] [hero] in [cave] [lamp]", "[cave] [tent] Sir [lamp] in [cave] [lamp]", 2, 2, 1},
      {2, "[cave [hero]", "[cave Sir [lamp]", 0, 1, 0},
  };
  for (auto &c : cases) {
    pass = c.pass;
    if (pass == 2) {
      set_line(" [hero] Sir [lamp]");
      p_define();
    }
    cave->usecnt = lamp->usecnt = tent->usecnt = 0;
    std::vector<char> buf(c.text, c.text + strlen(c.text) + 1);
    char *r = expand_line_changed(buf.data(), strchr(buf.data(), '['));
    if (c.want == nullptr) {
      EXPECT_EQ(r, nullptr) << c.text;
    } else {
      EXPECT_STREQ(r, c.want) << c.text;
    }
    r_free(r);
    EXPECT_STREQ(buf.data(), c.text) << "the source text must be left as it was";
    EXPECT_EQ(cave->usecnt, c.cave) << c.text;
    EXPECT_EQ(lamp->usecnt, c.lamp) << c.text;
    EXPECT_EQ(tent->usecnt, c.tent) << c.text;
  }
}

// Pass 1 reads a description section's lines only for where it ends: a
// line is only checked against the limits, which must still end the run
// there, as long as no define it may name brings a label; any other is
// expanded in full. The defines found last are tried first, never for
// another name.
TEST_F(DefineText, DescriptionLinesInPass1CheckOnlyTheLimits) {
  qgf_test::diags_to(stderr);
  auto line_changed = [](const std::string &text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    char *r = expand_line_changed(buf.data(), strchr(buf.data(), '['));
    std::string res = r != nullptr ? r : "(as read)";
    r_free(r);
    return res;
  };
  auto define = [](const std::string &line) {
    set_line(line.c_str());
    p_define();
  };
  const char *alternate = "[hero] [cave] [king] [hero] [heroes] [her] [king]";
  std::string at_limit, too_long;
  for (int i = 0; i < 100000; i++) at_limit += "[e]";
  for (int i = 0; i < 1100; i++) too_long += "[w]";
  // Defines that bring no label, known from their #DEFINE lines; and one
  // more that brings one, from its line or entered without it.
  for (int more = 0; more < 3; more++) {
    symtab_reset();
    add("cave", 8, 2);
    pass = 1;
    define(" [hero] Sir");
    define(" [king] Rex");
    define(" [e]");
    define(" [w] " + std::string(1000, 'w'));
    if (more == 1) define(" [self] again [self]");
    if (more == 2) add_define("loop", "[loop]");
    lr.section_code = 0;
    EXPECT_EQ(line_changed(alternate), "Sir [cave] Rex Sir [heroes] [her] Rex");
    EXPECT_EQ(line_changed("[w]").size(), 1000u);
    lr.section_code = 1;
    EXPECT_EQ(line_changed(alternate), "(as read)") << more;
    EXPECT_EQ(line_changed(at_limit), "(as read)") << more;
    EXPECT_RUN_EXIT(line_changed(at_limit + "[e]"), testing::ExitedWithCode(1),
                    "^Fatal Error: #DEFINE expansion of one line exceeds 100000 replacements.\n$")
        << more;
    EXPECT_RUN_EXIT(line_changed(too_long), testing::ExitedWithCode(1),
                    "^Fatal Error: #DEFINE expansion too long.\n$")
        << more;
    const char *deep = more == 1 ? "[hero] [self]" : "[hero] [loop]";
    if (more > 0) {
      EXPECT_RUN_EXIT(line_changed(deep), testing::ExitedWithCode(1),
                      "^Fatal Error: #DEFINE expansion depth exceeded.\n$")
          << more;
    }
    lr.section_code = 0;
  }
}

// A line as it stands behind #DEFINE, with the name and text it must store and the messages it
// must print.
struct define_case {
  const char *line, *name, *text, *messages;
};

TEST_F(DefineText, DefineLineForms) {
  pass = 1;
  // Exactly one character behind the end brace is dropped, whatever it is: two blanks leave one,
  // and "x[y]" leaves "[y]". A "!" in the text does not begin a comment. A label without its end
  // brace is reported but still defined, with an empty text.
  const define_case cases[] = {
      {" [a] one two", "a", "one two", ""},
      {" [b]  one", "b", " one", ""},
      {" [c]", "c", "", ""},
      {" [d]x[y] ! not a comment", "d", "[y] ! not a comment", ""},
      {"  [e", "e", "", "Error: Label 'e' without end brace.\n"},
  };
  for (const define_case &c : cases) {
    set_line(c.line);
    testing::internal::CaptureStdout();
    p_define();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.messages) << c.line;
  }
  // Checked only after all lines have been read, so a later define that disturbed an earlier one
  // would show up here.
  for (const define_case &c : cases) {
    symbol_def *s = symsearch(c.name);
    ASSERT_NE(s, nullptr) << c.line;
    EXPECT_EQ(s->dtype, 256);
    EXPECT_EQ(s->usecnt, 0);
    EXPECT_STREQ(s->value.s, c.text) << c.line;
  }
  // Pass 2 finds each define where pass 1 made it, the one without its end
  // brace included, and makes it active.
  pass = 2;
  for (const define_case &c : cases) {
    set_line(c.line);
    p_define();
    // The count is 2 with no expansion before the p_define() call, the same figure that greet
    // reaches above after an early lookup.
    EXPECT_EQ(symsearch(c.name)->usecnt, 2) << c.line;
  }

  // The missing label is reported in pass 1 and passed over silently in pass 2, so the user sees
  // one error for the line.
  for (int p : {1, 2}) {
    pass = (int16_t)p;
    set_line("   ");
    testing::internal::CaptureStdout();
    p_define();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              p == 1 ? "Error: Unexpected end of line while reading #DEFINE.\n" : "");
  }
  // A second #DEFINE of a label keeps the first text.
  set_line(" [a] three");
  pass = 1;
  testing::internal::CaptureStdout();
  p_define();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Label [a] defined twice.\n");
  EXPECT_STREQ(symsearch("a")->value.s, "one two");
}

// d1 -> d2 -> ... -> dn, the last one plain text.
void chain(DefineText *t, int n, const char *last, const char *fmt) {
  // With n = 3 and "<[d%d]>" this gives d1 = "<[d2]>", d2 = "<[d3]>" and d3 = last. The number is
  // passed twice so that a format may name the next level once or twice; printf ignores the
  // argument left over.
  for (int i = 1; i <= n; i++) {
    char name[16], text[64];
    snprintf(name, sizeof name, "d%d", i);
    if (i < n) snprintf(text, sizeof text, fmt, i + 1, i + 1);
    else snprintf(text, sizeof text, "%s", last);
    t->add_define(name, text);
  }
}

TEST_F(DefineText, FiftyLevelsExpand) {
  pass = 1;
  // Fifty is the deepest chain that still expands. d1 to d49 each add a pair of brackets around
  // the next level and d50 is the plain text, hence 49 on either side.
  chain(this, 50, "end", "<[d%d]>");
  std::string out;
  EXPECT_EQ(expand(line0, "[d1]", &out), std::string(49, '<') + "end" + std::string(49, '>'));
  EXPECT_EQ(out, "");
}

TEST_F(DefineText, RunawayDefinesEndTheRun) {
  qgf_test::diags_to(stderr);
  pass = 1;
  char text[] = "x [d1] y";
  {
    chain(this, 51, "end", "[d%d]");
    EXPECT_RUN_EXIT(expand_line(text, 0), testing::ExitedWithCode(1),
                "^Fatal Error: #DEFINE expansion depth exceeded.\n$");
  }
  add_define("self", "again [self]");
  char self[] = "[self]";
  EXPECT_RUN_EXIT(expand_line(self, 0), testing::ExitedWithCode(1),
              "^Fatal Error: #DEFINE expansion depth exceeded.\n$");
  // Each level doubles the text: 2^21 bytes from a one-line source, long
  // before the replacements reach their limit.
  std::string leaf(64, 'x');
  for (int i = 1; i <= 16; i++) {
    char name[16], t[32];
    snprintf(name, sizeof name, "w%d", i);
    snprintf(t, sizeof t, "[w%d][w%d]", i + 1, i + 1);
    add_define(name, i < 16 ? t : leaf.c_str());
  }
  char wide[] = "[w1]";
  EXPECT_RUN_EXIT(expand_line(wide, 0), testing::ExitedWithCode(1),
              "^Fatal Error: #DEFINE expansion too long.\n$");
  // Doubling an empty text never grows the line: the count of replacements
  // ends it (2^40 of them would take days).
  add_define("e0", "");
  for (int i = 1; i <= 40; i++) {
    char name[16], t[32];
    snprintf(name, sizeof name, "e%d", i);
    snprintf(t, sizeof t, "[e%d][e%d]", i - 1, i - 1);
    add_define(name, t);
  }
  char bomb[] = "Hall [e40]";
  EXPECT_RUN_EXIT(expand_line(bomb, 0), testing::ExitedWithCode(1),
              "^Fatal Error: #DEFINE expansion of one line exceeds 100000 "
              "replacements.\n$");
}

// The count is per line: 100000 replacements pass, the next one does not,
// and the following line starts again from zero.
TEST_F(DefineText, ReplacementsCountedPerLine) {
  qgf_test::diags_to(stderr);
  pass = 1;
  add_define("e", "");
  add_define("h", "[e][e][e][e][e][e][e][e][e]");          // 10 replacements
  std::string thousand;
  for (int i = 0; i < 100; i++) thousand += "[h]";
  add_define("k", thousand.c_str());                        // 1001
  std::string text_in;
  for (int i = 0; i < 99; i++) text_in += "[k]";               // 99099
  for (int i = 0; i < 901; i++) text_in += "[e]";              // 100000
  std::string out;
  for (int i = 0; i < 3; i++) EXPECT_EQ(expand(line0, text_in.c_str(), &out), "");
  EXPECT_EQ(out, "");
  std::string over = text_in + "[e]";
  std::vector<char> text(over.begin(), over.end());
  text.push_back(0);
  EXPECT_RUN_EXIT(expand_line(text.data(), 0), testing::ExitedWithCode(1),
              "^Fatal Error: #DEFINE expansion of one line exceeds 100000 "
              "replacements.\n$");
}

TEST_F(DefineText, StaticStringsNeverOverrun) {
  pass = 1;
  gd.ss_size = 0;
  EXPECT_EQ(new_string("hall"), nullptr);
  EXPECT_EQ(new_string(""), nullptr);
  EXPECT_EQ(gd.ss_size, 6);
  // The area as gameinit leaves it: the empty string, then ss_size bytes.
  gd.ss_size += 1;
  std::vector<char> area(gd.ss_size + 8, 'Z');
  gd.static_str = area.data();
  gd.static_str[0] = 0;
  gd.strptr = 1;
  pass = 2;
  char *a = new_string("hall");
  EXPECT_EQ(a, gd.static_str + 1);
  EXPECT_STREQ(a, "hall");
  EXPECT_EQ(new_string(""), gd.static_str + 6);
  EXPECT_EQ(gd.strptr, gd.ss_size);
  // Pass 2 stores more than pass 1 counted: nothing is written past the area.
  char *b = new_string("cellar");
  EXPECT_EQ(b, gd.static_str);
  EXPECT_STREQ(b, "");
  EXPECT_EQ(gd.strptr, gd.ss_size + 7) << "the difference stays visible to the final check";
  EXPECT_EQ(std::string(area.data() + gd.ss_size, 8), std::string(8, 'Z'));
  gd.static_str = nullptr;
  gd.strptr = gd.ss_size = 0;
}

std::vector<std::string> list_at(slist start) {
  std::vector<std::string> words;
  for (int i = start; vb.syntbl[i] != 0; i++) words.push_back(gdict(vb.syntbl[i]));
  return words;
}

TEST_F(DefineText, DictionaryWords) {
  struct dict_case {
    const char *line;
    bool fakespace;
    const char *word, *rest;
  } cases[] = {
      {"  pick.up the", false, "pick.up", " the"},
      {"  pick.up the", true, "pick up", " the"},
      {"..Lamp", false, "lamp", ""},
      {"None else", false, "any", " else"},
  };
  pass = 1;
  for (const dict_case &c : cases) {
    set_line(c.line);
    sw.enable_fakespace = c.fakespace;
    EXPECT_STREQ(gdict(p_dict()), c.word) << c.line;
    EXPECT_STREQ(sc.lineptr, c.rest) << c.line;
  }
  sw.enable_fakespace = 0;
  for (int p : {1, 2}) {
    pass = (int16_t)p;
    set_line("  Brass   Lamp \t ");
    testing::internal::CaptureStdout();
    EXPECT_STREQ(gdict(p_dictline()), "brass   lamp");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              p == 1 ? "Warning: Multiple words treated as one word.\n" : "");
    EXPECT_STREQ(sc.lineptr, "");
  }
  set_line(" lamp\t");
  testing::internal::CaptureStdout();
  p_dictline();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(DefineText, SynonymLists) {
  set_line("brass LAMP none  light");
  slist s1 = p_syns();
  EXPECT_EQ(list_at(s1), (std::vector<std::string>{"brass", "lamp", "light"}));
  EXPECT_STREQ(sc.lineptr, "");

  word name = add_dict("brass lamp");
  set_line(" shiny  brass");
  slist s2 = p_syns_2("brass lamp", name);
  EXPECT_EQ(list_at(s2), (std::vector<std::string>{"brass", "lamp", "shiny", "brass"}));
  EXPECT_STREQ(sc.lineptr, "");
  slist s3 = p_syns_2("lamp", add_dict("lamp"));
  EXPECT_EQ(list_at(s3), std::vector<std::string>{});
  slist s4 = default_syns("brass lamp", name);
  EXPECT_EQ(list_at(s4), (std::vector<std::string>{"brass", "lamp"}));
  slist s5 = default_syns(nullptr, 0);
  EXPECT_EQ(vb.syntbl[s5], 0);
  EXPECT_EQ(vb.synptr, s5 + 1);

  // parse_synstr leaves the list open.
  const char *text = "(red) ball";
  slist s6 = parse_synstr(&text, 0);
  EXPECT_EQ(vb.synptr, s6 + 2);
  EXPECT_STREQ(gdict(vb.syntbl[s6]), "red)");
  EXPECT_STREQ(text, "");
}

TEST_F(DefineText, StoredTextAfterAnErrorIsPresentWithoutText) {
  descr_ptr d{7, 0};
  char l1[] = "never written";
  descr_line lines[] = {l1, nullptr};
  // Pretends that an error came earlier. put_descr() then stores no position for the text but
  // gives it size 1, so the description still counts as present.
  e_cnt[E_ERROR] = 1;
  put_descr(&d, lines);
  EXPECT_EQ(d.start, 0);
  EXPECT_EQ(d.size, 1);
}

}  // namespace
