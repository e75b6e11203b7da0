/*   "decl_test" : declarations, LABEL, categories and object numbering   */
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "objects/objdefaults.h"
#include "source/linereader.h"
#include "symbol/symtab.h"
#include "util/memory.h"
#include "../support/unit_state.h"

namespace {

using namespace qgfc_test;

// Takes the pointer by reference, so the global itself becomes null and the next test does not
// meet a stale address.
template <typename T>
void release(T *&p) {
  r_free(p);
  p = nullptr;
}

// The state that init leaves before pass 1, set directly.
struct Decl : testing::Test {
  void SetUp() override {
    // Pass 1 comes first because the parsers read the global pass: in pass 1 a declaration hands
    // out numbers, in pass 2 it looks them up.
    reset_diag(1);
    default_label_syntax();
    gd.verflag = v_default;

    // An empty range is written as first = 32767 and max = 0, so the first number declared both
    // lowers first and raises max. Declaring 305 gives 305 to 305.
    gd.first_room = gd.first_noun = gd.first_creat = 32767;
    gd.maxroom = gd.maxnoun = gd.maxcreat = 0;
    // Variables and counters are numbered from 0, so -1 means none yet and the first label gets 0.
    // The kinds set to 0 in the next lines either start at 1, such as flags, or hold a count of
    // entries, such as oflag_cnt.
    gd.VAR_NUM = gd.CNT_NUM = -1;
    gd.FLAG_NUM = gd.MAX_USTR = gd.NUM_ERR = gd.MAX_SUB = gd.DVERB = 0;
    gd.MaxQuestion = gd.last_message = gd.maxpict = gd.maxpix = gd.maxfont = gd.maxsong = 0;
    gd.flag_noun_cnt = gd.oflag_cnt = gd.oprop_cnt = 0;
    gd.exitmsg_base = 1000;

    // New nouns and creatures start as copies of these two records. The weight 10 and the
    // threshold 3 are marks that the tests look for, to tell a freshly filled entry from one that
    // was moved or left blank.
    gd.default0_noun = noun_rec{};
    gd.default0_noun.weight = 10;
    gd.default0_noun.oclass = 1;
    gd.default0_creat = creat_rec{};
    gd.default0_creat.threshold = 3;

    gd.no_auxsyn = false;  // left set by runs through finish_game
    verbs_reset();
    dict_reset();
    reinit_dict();
    vb.csyntbl = nullptr;
    vb.csynptr = 0;
    // One entry for each of the 77 verbs present before any dummy verb or subroutine. The entries
    // of dummy verbs and subroutines follow from index 77, which is where the subroutine test
    // looks for them.
    vb.synlist = (slist *)rmalloc_table(77 * sizeof(slist));
    memset(vb.synlist, 0, 77 * sizeof(slist));
    decl_reset();
    symtab_reset();
  }
  void TearDown() override {
    // Walks every chain of hashsym and leaves each head null, so labels of one test cannot turn up
    // as duplicates in the next.
    free_symbols();
    decl_reset();
    symtab_reset();
    release(gd.noun);
    release(gd.creature);
    release(gd.flagtable);
    release(gd.proptable);
    release(gd.msg_ptr);
    release(vb.csyntbl);
    release(vb.synlist);
    release(vb.sub_name);
    // The counts go back to 0 together with the tables they measure, which were just released.
    gd.DVERB = gd.MAX_SUB = 0;
    pass = 0;
  }

  // Puts text in the line buffer and returns the number that p_declare gives the object. The copy
  // matters because the tests pass string literals, while the parser works on a line it can write
  // to.
  int32_t declare(int dtype, const char *text) {
    set_line(text);
    return p_declare(dtype);
  }
};

// A missing name is recorded as a failure but does not stop the test, so null can come back. The
// table-driven tests assert the result before they read the record.
symbol_def *sym(const char *name) {
  symbol_def *s = symsearch(name);
  EXPECT_NE(s, nullptr) << name;
  return s;
}

// In pass 1 a room label holds only its place among the rooms, 0, 1, 2. Once the layout is known,
// update_symtable adds first_room, so with first_room = 2 the labels become 2, 3 and 4.
TEST_F(Decl, RoomLabelsAreNumberedWithinTheirKindThenRelocated) {
  EXPECT_EQ(declare(8, "[a]"), 0);
  EXPECT_EQ(declare(8, "[b]"), 1);
  EXPECT_EQ(declare(8, "[c]"), 2);
  // A LABEL line names an existing number. It does not count as a room, so maxroom stays 2, and
  // its value 7 is not shifted later.
  set_line("[fixed] room 7");
  p_declaration();
  EXPECT_EQ(gd.first_room, 0);
  EXPECT_EQ(gd.maxroom, 2);
  // Category states as the tests see them: 0 is by number, 1 is by label, 2 is undecided.
  EXPECT_EQ(dl.categ_type[0], 1);

  gd.first_room = 2;  // the range that the layout between the passes gives
  gd.maxroom = 4;
  update_symtable();
  EXPECT_EQ(sym("a")->value.n, 2);
  EXPECT_EQ(sym("b")->value.n, 3);
  EXPECT_EQ(sym("c")->value.n, 4);
  EXPECT_EQ(sym("fixed")->value.n, 7);
}

// Each label adds one noun record filled from the default, so three labels give the range 0 to 2.
TEST_F(Decl, NounArrayFollowsLabels) {
  for (const char *l : {"[lamp]", "[key]", "[sword]"}) declare(16, l);
  EXPECT_EQ(gd.first_noun, 0);
  EXPECT_EQ(gd.maxnoun, 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(gd.noun[i].weight, 10);
  EXPECT_EQ(sym("sword")->value.n, 2);
  EXPECT_EQ(sym("sword")->dtype, 16);

  // Creatures have their own range and array, so their labels start again from 0 although nouns
  // already exist.
  declare(32, "[troll]");
  declare(32, "[elf]");
  EXPECT_EQ(gd.first_creat, 0);
  EXPECT_EQ(gd.maxcreat, 1);
  EXPECT_EQ(gd.creature[1].threshold, 3);
}

// Record i belongs to object first + i. Lowering first therefore has to move the existing records
// up, and raising max has to add records at the end.
TEST_F(Decl, NumberedNounsKeepIndexNumberMinusFirst) {
  EXPECT_EQ(declare(16, "305"), 305);
  ASSERT_EQ(gd.first_noun, 305);
  ASSERT_EQ(gd.maxnoun, 305);
  gd.noun[0].weight = 77;  // marks the record of 305
  // The range grows downwards by five, so the record of 305 moves from index 0 to index 5, and
  // indexes 0 to 4 are filled from the default.
  EXPECT_EQ(declare(16, "300"), 300);
  EXPECT_EQ(gd.first_noun, 300);
  EXPECT_EQ(gd.maxnoun, 305);
  EXPECT_EQ(gd.noun[5].weight, 77);
  for (int i = 0; i < 5; i++) EXPECT_EQ(gd.noun[i].weight, 10) << i;
  // The range grows upwards by two: 306 and 307 get default records at indexes 6 and 7, and
  // nothing below them moves.
  declare(16, "307");
  EXPECT_EQ(gd.maxnoun, 307);
  EXPECT_EQ(gd.noun[5].weight, 77);
  EXPECT_EQ(gd.noun[6].weight, 10);
  EXPECT_EQ(gd.noun[7].weight, 10);
  declare(16, "302");  // inside the range: nothing moves or resets
  EXPECT_EQ(gd.noun[5].weight, 77);
  EXPECT_EQ(dl.categ_type[0], 0);

  // The same shift for creatures: going from 510 down to 508 moves the marked record from index 0
  // to index 2.
  declare(32, "510");
  gd.creature[0].threshold = 9;
  declare(32, "508");
  EXPECT_EQ(gd.first_creat, 508);
  EXPECT_EQ(gd.creature[2].threshold, 9);
  EXPECT_EQ(gd.creature[0].threshold, 3);
}

// Rooms need not be declared in order. 12 sets both ends, 4 lowers the first, and 9 lies inside
// and changes nothing.
TEST_F(Decl, NumberedRoomsSetTheRange) {
  declare(8, "12");
  declare(8, "4");
  declare(8, "9");
  EXPECT_EQ(gd.first_room, 4);
  EXPECT_EQ(gd.maxroom, 12);
}

// Two labels of each kind show where its numbering starts and that the second label follows on.
// The symbol must carry the same number and kind as the call returned.
TEST_F(Decl, FirstNumbersGivenToLabels) {
  struct {
    int dtype;
    int32_t first, second;
  } cases[] = {
      {64, 0, 1},   {129, 1, 2},  {133, 0, 1},  {130, 1, 2},  {131, 1, 2},
      {132, 1, 2},  {135, 1, 2},  {136, 1, 2},  {137, 1, 2},  {138, 1, 2},
      {139, 1, 2},  {140, 1, 2},  {142, 1, 2},  {143, 0, 1},  {144, 0, 1},
  };
  for (const auto &c : cases) {
    char l1[32], l2[32];
    // The kind is part of the name because all labels share one symbol table, where a repeated
    // name would be an error.
    snprintf(l1, sizeof l1, "[first%d]", c.dtype);
    snprintf(l2, sizeof l2, "[second%d]", c.dtype);
    EXPECT_EQ(declare(c.dtype, l1), c.first) << c.dtype;
    EXPECT_EQ(declare(c.dtype, l2), c.second) << c.dtype;
    // Cuts off the two braces: "[second64]" becomes "second64".
    symbol_def *s = sym(std::string(l2 + 1, strlen(l2) - 2).c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value.n, c.second) << c.dtype;
    EXPECT_EQ(s->dtype, c.dtype) << c.dtype;
  }
  // After two labels a kind that starts at 0 stands at 1 and a kind that starts at 1 stands at 2,
  // since these counters hold the highest number given. oflag_cnt and oprop_cnt hold the number of
  // entries instead, so numbers 0 and 1 give 2.
  EXPECT_EQ(gd.VAR_NUM, 1);
  EXPECT_EQ(gd.FLAG_NUM, 2);
  EXPECT_EQ(gd.CNT_NUM, 1);
  EXPECT_EQ(gd.MaxQuestion, 2);
  EXPECT_EQ(gd.last_message, 2);
  EXPECT_EQ(gd.MAX_USTR, 2);
  EXPECT_EQ(gd.MAX_SUB, 2);
  EXPECT_EQ(gd.maxpict, 2);
  EXPECT_EQ(gd.maxpix, 2);
  EXPECT_EQ(gd.maxfont, 2);
  EXPECT_EQ(gd.maxsong, 2);
  EXPECT_EQ(gd.flag_noun_cnt, 2);
  EXPECT_EQ(gd.NUM_ERR, 2);
  EXPECT_EQ(gd.oflag_cnt, 2);
  EXPECT_EQ(gd.oprop_cnt, 2);
  // New attribute entries are not placed yet.
  EXPECT_EQ(gd.flagtable[1].r, -1);
  EXPECT_EQ(gd.flagtable[1].n, -1);
  EXPECT_EQ(gd.flagtable[1].c, -1);
  EXPECT_EQ(gd.proptable[0].c, -1);
  EXPECT_EQ(e_cnt[E_ERROR], 0);
}

// A declared number becomes the new highest number of its kind when it is larger. The counters
// differ in width, so each row fills exactly one of the two pointer columns and leaves the other
// null.
TEST_F(Decl, NumbersRaiseCounters) {
  struct {
    int dtype;
    const char *num;
    int32_t *counter32;
    int16_t *counter16;
    int32_t want;
  } cases[] = {
      {64, "3", nullptr, &gd.VAR_NUM, 3},      {129, "7", nullptr, &gd.FLAG_NUM, 7},
      {133, "3", nullptr, &gd.CNT_NUM, 3},     {130, "4", &gd.MaxQuestion, nullptr, 4},
      {131, "12", &gd.last_message, nullptr, 12}, {132, "2", nullptr, &gd.MAX_USTR, 2},
      {142, "30", nullptr, &gd.NUM_ERR, 30},   {136, "5", &gd.maxpict, nullptr, 5},
      {138, "6", &gd.maxfont, nullptr, 6},     {139, "8", &gd.maxsong, nullptr, 8},
      {137, "9", &gd.maxpix, nullptr, 9},      {140, "9", nullptr, &gd.flag_noun_cnt, 0},
      // Room pictures stop at 31, the size of pix_name.
      {137, "32", &gd.maxpix, nullptr, 9},
  };
  // Counters carry over from row to row. The last row relies on this: room picture 32 is not
  // counted, so maxpix must still show the 9 of an earlier row.
  for (const auto &c : cases) {
    // The number comes back as written even when the counter does not follow it, as with flag noun
    // 9 or room picture 32.
    EXPECT_EQ(declare(c.dtype, c.num), atoi(c.num)) << c.dtype;
    declare(c.dtype, "1");  // lower numbers do not lower a counter
    int32_t got = c.counter32 != nullptr ? *c.counter32 : *c.counter16;
    EXPECT_EQ(got, c.want) << c.dtype;
  }
  EXPECT_EQ(e_cnt[E_ERROR], 0);
}

// Each failure reports one error and returns 0, and the run goes on. For objects and messages 0
// itself is refused, with the same text as a negative number.
TEST_F(Decl, DeclarationErrors) {
  struct {
    int dtype;
    const char *text;
    const char *out;
  } cases[] = {
      {8, "", "Error: Expected label or number, found nothing.\n"},
      {8, "  ,; ", "Error: Expected label or number, found nothing.\n"},
      {8, "0", "Error: Negative object number found.\n"},
      {131, "0", "Error: Negative message number found.\n"},
      {16, "32768", "Error: Number for object is too large.\n"},
      {133, "99999999999", "Error: Number for counter is too large.\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(output_of([&] { EXPECT_EQ(declare(c.dtype, c.text), 0); }), c.out) << c.text;
  }
  // Only variables, flags and counters may be numbered 0.
  EXPECT_EQ(output_of([&] { declare(64, "0"); declare(129, "0"); declare(133, "0"); }), "");
}

// The range check comes first, so the refused -4 leaves VAR_NUM at -1.
TEST_F(Decl, MakeObjChecksTheNumberBeforeRecordingIt) {
  EXPECT_EQ(output_of([] { EXPECT_EQ(make_obj(-4, AGT_VAR), 0); }), "Error: Negative variable number found.\n");
  EXPECT_EQ(gd.VAR_NUM, -1);
  EXPECT_EQ(output_of([] { EXPECT_EQ(make_obj(5, 192), 5); }), "");  // bit 64: a variable
  EXPECT_EQ(gd.VAR_NUM, 5);
  // Object flags and properties count from 0; a number makes the entries
  // up to it.
  EXPECT_EQ(output_of([] { EXPECT_EQ(make_obj(3, AGT_OBJFLAG), 3); }), "");
  // oflag_cnt is a count: making number 3 creates entries 0 to 3, which is four.
  EXPECT_EQ(gd.oflag_cnt, 4);
  EXPECT_EQ(output_of([] { EXPECT_EQ(make_obj(0, AGT_PROP), 0); }), "");
  EXPECT_EQ(gd.oprop_cnt, 1);
  // Entry 1 already exists among those four, so the count must not change.
  EXPECT_EQ(output_of([] { EXPECT_EQ(make_obj(1, AGT_OBJFLAG), 1); }), "");
  EXPECT_EQ(gd.oflag_cnt, 4);
}

// Without an end brace the rest of the line becomes the name, trailing blanks included. The label
// is still entered and numbered, and the cursor stops at the end of the line.
TEST_F(Decl, LabelWithoutEndBrace) {
  std::string out = output_of([&] { EXPECT_EQ(declare(64, "[lamp  "), 0); });
  EXPECT_EQ(out, "Error: Label 'lamp  ' without end brace.\n");
  EXPECT_EQ(*sc.lineptr, 0);
  EXPECT_NE(symsearch("lamp  "), nullptr);
}

// Labels match without regard to case, so [LAMP] repeats [lamp]. The symbol keeps 0, but the
// refused declaration still uses up number 1, which is why [other] gets 2.
TEST_F(Decl, DuplicateLabelKeepsFirstValue) {
  declare(64, "[lamp]");
  std::string out = output_of([&] { declare(64, "[LAMP]"); });
  EXPECT_EQ(out, "Error: Label [lamp] defined twice.\n");
  EXPECT_EQ(sym("lamp")->value.n, 0);
  EXPECT_EQ(gd.VAR_NUM, 1);
  EXPECT_EQ(declare(64, "[other]"), 2);
}

TEST_F(Decl, SequenceLines) {
  // Extra text is reported only with this switch off, and the second line of the test needs the
  // warning.
  sw.ignore_extra_text = 0;
  set_line("[a] [b]  [c]");
  EXPECT_EQ(output_of([] { p_declare_seq(AGT_FLAG); }), "");
  EXPECT_EQ(sym("a")->value.n, 1);
  EXPECT_EQ(sym("c")->value.n, 3);

  // Only the first item may be a number; the second is extra text.
  set_line("7 9");
  EXPECT_EQ(output_of([] { p_declare_seq(AGT_FLAG); }), "Warning: Ignoring extra text on line: \"9\".\n");
  EXPECT_EQ(gd.FLAG_NUM, 7);

  sw.ignore_extra_text = 1;
  // 20 raises FLAG_NUM to 20, 21 is passed over silently as extra text, and [d] then takes the
  // next free number, 21.
  set_line("20 21 [d]");
  EXPECT_EQ(output_of([] { p_declare_seq(AGT_FLAG); }), "");
  EXPECT_EQ(gd.FLAG_NUM, 21);  // [d] is the label after 20
  EXPECT_EQ(sym("d")->value.n, 21);
}

// The first argument chooses where the skip ends. In the rows, 0 runs on to a label, 1 also stops
// at a digit, 2 stops at a quote, and 3 passes only blanks and punctuation. With nothing to stop
// at, the cursor ends at the end of the line.
TEST_F(Decl, SkipjunkModes) {
  struct {
    int digitok;
    const char *text;
    const char *rest;
    // Rows that leave these out use the usual quote and label characters.
    char quote = '"', label = '[';
  } cases[] = {
      {0, "ab 12 \"q\" [x]", "[x]"},
      {1, "ab 12 [x]", "12 [x]"},
      {2, "ab \"q\" 12", "\"q\" 12"},
      {3, "  ;ab 12", "ab 12"},
      {1, "no stop", ""},
      {0, "   [x]", "[x]"},
      {1, "  12 [x]", "12 [x]"},
      // A blank chosen as quote or label start (#OPTIONS) stops the skip.
      {2, "  [x]", "  [x]", ' ', '['},
      {0, " ;[x]", " ;[x]", '"', ' '},
      {0, "x  [y]", "  [y]", '"', ' '},
  };
  for (const auto &c : cases) {
    set_line(c.text);
    sc.start_quote = sc.end_quote = c.quote;
    sc.start_label = c.label;
    // The report is due in pass 2 while the test is in pass 1, so the loop checks only the cursor.
    p_skipjunk(c.digitok, PASS_2);
    EXPECT_STREQ(sc.lineptr, c.rest) << c.text;
  }
  // The last row left a blank as the label start, which would end the next skip too early, so the
  // scanner starts over.
  sc = scanner_rec{};
  sw.ignore_extra_text = 0;
  set_line(", x1 y [z]");
  EXPECT_EQ(output_of([] { p_skipjunk(SKIP_TO_LABEL, PASS_1); }), "Warning: Ignoring extra text on line: \"x1 y [z]\".\n");
  set_line("x [z]");
  EXPECT_EQ(output_of([] { p_skipjunk(SKIP_TO_LABEL, PASS_2); }), "");  // due in pass 2
}

// Numbers are decimal even with a leading zero, the cursor stops at the first character that is
// not a digit, and a value too large is held at INT32_MAX instead of wrapping.
TEST_F(Decl, NumberAndSkiplabel) {
  set_line("0123x");
  EXPECT_EQ(p_number(), 123);
  EXPECT_STREQ(sc.lineptr, "x");
  set_line("99999999999999999999");
  EXPECT_EQ(p_number(), INT32_MAX);
  set_line("  [a b] rest");
  p_skiplabel();
  EXPECT_STREQ(sc.lineptr, " rest");
  set_line("[open");
  p_skiplabel();
  EXPECT_EQ(*sc.lineptr, 0);
  // One character may both open and close labels.
  sc.start_label = sc.end_label = '|';
  // The closing character has to be looked for after the opening one. Otherwise the first bar
  // would close the label it opens, and the cursor would not reach the blank before the second
  // label.
  set_line("|a b| |c|");
  p_skiplabel();
  EXPECT_STREQ(sc.lineptr, " |c|");
  sc.start_label = '[';
  sc.end_label = ']';
}

// LABEL binds a name to a number without making the object. Objects 0, 1 and 1000 each have a kind
// of their own. Rows with an error still enter the label, with kind 128, so later uses of the name
// can be resolved.
TEST_F(Decl, LabelDirective) {
  struct {
    const char *text;
    int dtype;
    int32_t value;
    const char *out;
  } cases[] = {
      {"[worn] object 1000", 4, 1000, ""},
      {"[self] OBJECT 1", 2, 1, ""},
      {"[none] object 0", 1, 0, ""},
      {"[seven] object 7", 128, 7, "Error: Only 0, 1 and 1000 are allowed here.\n"},
      {"[r5] room 5", 8, 5, "Note: LABEL does not create new objects.\n"},
      {"[ex] exit 3", 145, 3, "Note: LABEL does not create new objects.\n"},
      {"[f0] flag 0", 129, 0, ""},
      {"[f3] flag 3", 129, 3, "Note: LABEL does not create new objects.\n"},
      {"[north] direction 1", 134, 1, ""},
      {"[big] number 99", 128, 99, ""},
      {"[rf] roomflag 4", 140, 4, "Note: LABEL does not create new objects.\n"},
      {"[sm] stdmsg 2", 142, 2, "Note: LABEL does not create new objects.\n"},
      {"[w] widget 3", 128, 0, "Error: Unrecognized type in 'widget 3....'\n"},
      {"[nn] number", 128, 0, "Error: Expected number, found ''.\n"},
  };
  for (const auto &c : cases) {
    set_line(c.text);
    EXPECT_EQ(output_of([] { p_declaration(); }), c.out) << c.text;
    // Takes the name between the braces: "[worn] object 1000" gives "worn".
    std::string name(c.text + 1, strchr(c.text, ']') - c.text - 1);
    symbol_def *s = sym(name.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dtype, c.dtype) << c.text;
    EXPECT_EQ(s->value.n, c.value) << c.text;
    // A LABEL name starts with a use count of 2, whereas a label from a declaration starts at 0.
    EXPECT_EQ(s->usecnt, 2) << c.text;
  }
  // Nothing is counted or numbered.
  EXPECT_EQ(gd.maxroom, 0);
  // Still the empty range from the set-up, and the object category is still undecided, so a game
  // may declare its objects either way after a LABEL line.
  EXPECT_EQ(gd.first_room, 32767);
  EXPECT_EQ(gd.FLAG_NUM, 0);
  EXPECT_EQ(dl.categ_type[0], 2);

  set_line("room 5");
  EXPECT_EQ(output_of([] { p_declaration(); }), "Error: Expected label, found nothing.\n");
  // LABEL does its work in pass 1. In pass 2 the same line is passed over without a message and
  // adds no symbol.
  pass = 2;
  set_line("[late] room 5");
  EXPECT_EQ(output_of([] { p_declaration(); }), "");
  EXPECT_EQ(symsearch("late"), nullptr);
}

// The first declaration fixes a category as labels or numbers, and the other form then ends the
// run. Each case runs in a child process, so it starts from the state of the set-up, and its
// diagnostics go to stderr because that is the stream the exit check reads.
TEST_F(Decl, MixingNumbersAndLabelsEndsTheRun) {
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        declare(8, "[hall]");
        declare(8, "5");
      },
      testing::ExitedWithCode(1), "^Fatal Error: Mixing numbers and labels for objects\\.\n$");
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        declare(16, "301");
        declare(32, "[troll]");  // all objects share one category
      },
      testing::ExitedWithCode(1), "^Fatal Error: Mixing numbers and labels for objects\\.\n$");
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        declare(131, "[hello]");
        declare(131, "2");
      },
      testing::ExitedWithCode(1), "^Fatal Error: Mixing numbers and labels for messages\\.\n$");
}

// These kinds have no such rule: a label takes the number after the highest so far. Flag 4
// followed by [f] gives 5, and variable 9 after [v] raises the count from 0 to 9.
TEST_F(Decl, VariablesFlagsCountersMayMix) {
  std::string out = output_of([&] {
    declare(64, "[v]");
    declare(64, "9");
    declare(129, "4");
    declare(129, "[f]");
    declare(133, "[c]");
    declare(133, "2");
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(gd.VAR_NUM, 9);
  EXPECT_EQ(sym("f")->value.n, 5);
  EXPECT_EQ(gd.CNT_NUM, 2);
}

TEST_F(Decl, ExitCategoryFollowsRoomsAndMessages) {
  declare(131, "3");      // messages by number
  declare(8, "[hall]");   // rooms by label: exits stay undecided
  // Rooms and messages disagree here, so index 19, the exit category, is left undecided.
  EXPECT_EQ(dl.categ_type[19], 2);

  // Puts all categories back to undecided and empties the symbol table, so the next combination
  // starts afresh within the same test.
  free_symbols();
  decl_reset();
  symtab_reset();
  declare(131, "[msg]");  // messages by label, objects undecided
  // With objects undecided the messages alone settle it, and exits go by label too.
  EXPECT_EQ(dl.categ_type[19], 1);
  EXPECT_EQ(dl.categ_type[5], 1);

  free_symbols();
  decl_reset();
  symtab_reset();
  declare(16, "[lamp]");  // a noun decides the object category, not exits
  declare(8, "[hall]");
  EXPECT_EQ(dl.categ_type[19], 2);
}

// Labels count objects from 0, so a range that begins at 5 can only come from numbers. The guard
// is called directly because declare would end the run sooner with the message about mixing.
TEST_F(Decl, BothUsedForObjectsGuard) {
  int16_t first = 5, max = 5;
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        alloc_objectnum(&first, &max);
      },
      testing::ExitedWithCode(1), "^Fatal Error: Labels and numbers both used for objects\\.\n$");
}

// The counters are set to their limits by hand. A full list of room pictures or flag nouns gives
// an ordinary error, returns 0 and leaves the counter alone, while a full 16-bit count ends the
// run.
TEST_F(Decl, LimitedListsAndCounters) {
  gd.maxpix = 31;
  EXPECT_EQ(output_of([&] { EXPECT_EQ(declare(137, "[pix32]"), 0); }),
            "Error: Too many RoomPIXs defined.\n");
  EXPECT_EQ(gd.maxpix, 31);
  gd.flag_noun_cnt = 31;
  EXPECT_EQ(output_of([&] { EXPECT_EQ(declare(140, "[fn32]"), 0); }),
            "Error: Too many flag nouns defined.\n");
  EXPECT_EQ(gd.flag_noun_cnt, 31);

  // A 16-bit count cannot go past 32767.
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        gd.VAR_NUM = 32767;
        declare(64, "[v]");
      },
      testing::ExitedWithCode(1), "^Fatal Error: Too many variables\\.\n$");
  EXPECT_RUN_EXIT(
      {
        qgf_test::diags_to(stderr);
        gd.first_noun = 0;
        gd.maxnoun = 32767;
        dl.categ_type[0] = 1;
        declare(16, "[n]");
      },
      testing::ExitedWithCode(1), "^Fatal Error: Too many objects\\.\n$");
}

TEST_F(Decl, ScanLabelCountsUsesInPassTwo) {
  declare(129, "[door open]");
  set_line("[Door Open] tail");
  // scan_label moves the pointer it is given, not sc.lineptr, so the same line can be scanned
  // again in pass 2.
  char *p = sc.lineptr;
  symbol_def *s = scan_label(&p, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->usecnt, 0);  // pass 1 counts nothing
  EXPECT_STREQ(p, " tail");

  pass = 2;
  p = sc.lineptr;
  EXPECT_EQ(scan_label(&p, true), s);
  EXPECT_EQ(s->usecnt, 1);
  EXPECT_STREQ(linebuf, "[Door Open] tail");  // the line is restored

  struct {
    const char *text;
    bool report;
    const char *out;
  } misses[] = {
      {"[nowhere] x", true, "Error: Undefined label [nowhere].\n"},
      {"[nowhere] x", false, ""},
      {"[open x", true, "Error: Label [open x] without end brace.\n"},
      {"[open x", false, ""},
  };
  // On a miss the pointer and the text must be as before, whether or not an error was asked for,
  // so that the caller can try to read the line another way.
  for (const auto &m : misses) {
    set_line(m.text);
    p = sc.lineptr;
    EXPECT_EQ(output_of([&] { EXPECT_EQ(scan_label(&p, m.report), nullptr); }), m.out);
    EXPECT_EQ(p, linebuf) << m.text;
    EXPECT_STREQ(linebuf, m.text);
  }
}

// Pass 2 finds each label's number by name, so the order of the lines does not matter. Each lookup
// counts as a use, and FLAG_NUM does not grow again.
TEST_F(Decl, PassTwoLooksDeclarationsUp) {
  EXPECT_EQ(declare(129, "[a]"), 1);
  EXPECT_EQ(declare(129, "[b]"), 2);
  pass = 2;
  EXPECT_EQ(declare(129, "[b]"), 2);
  EXPECT_EQ(declare(129, "[a]"), 1);
  EXPECT_EQ(sym("a")->usecnt, 1);
  EXPECT_EQ(gd.FLAG_NUM, 2);
}

// Declaring subroutine 3 makes 1 to 3. Each gets a dictionary word, an empty game synonym entry
// after the 77 built-in verbs, and its own list in csyntbl.
TEST_F(Decl, SubroutinesAndDummyVerbs) {
  EXPECT_EQ(declare(135, "3"), 3);
  ASSERT_EQ(gd.MAX_SUB, 3);
  for (int i = 0; i < 3; i++) {
    char name[32];
    snprintf(name, sizeof name, "subroutine%d", i + 1);
    word w = search_dict(name);
    ASSERT_GT(w, 0) << name;
    EXPECT_EQ(vb.sub_name[i], w);
    EXPECT_EQ(vb.synlist[77 + i], 0);
    EXPECT_EQ(vb.csyntbl[vb.auxsyn[77 + i]], w);
    EXPECT_EQ(vb.csyntbl[vb.auxsyn[77 + i] + 1], 0);
  }
  // Each list is the word and a closing 0, so three subroutines take six places.
  EXPECT_EQ(vb.csynptr, 6);
  int16_t sub_aux[3] = {vb.auxsyn[77], vb.auxsyn[78], vb.auxsyn[79]};
  vb.synlist[79] = 42;  // the game's synonyms of subroutine 3

  // Dummy verbs lie between the built-in verbs and the subroutines. The new one takes index 77 and
  // pushes the subroutines to 78 to 80, so both tables have to shift together, and the 42 set for
  // subroutine 3 moves from 79 to 80.
  creat_dverb(1);
  EXPECT_EQ(gd.DVERB, 1);
  EXPECT_EQ(vb.csyntbl[vb.auxsyn[77]], search_dict("dummy_verb1"));
  for (int i = 0; i < 3; i++) EXPECT_EQ(vb.auxsyn[78 + i], sub_aux[i]);
  EXPECT_EQ(vb.synlist[80], 42);
  EXPECT_EQ(vb.synlist[77], 0);

  // A later subroutine comes after the existing ones, behind the dummy verb.
  EXPECT_EQ(declare(135, "4"), 4);
  // 77 built-in verbs, one dummy verb and three earlier subroutines put the fourth at index 81.
  EXPECT_EQ(vb.csyntbl[vb.auxsyn[77 + 1 + 3]], search_dict("subroutine4"));
  EXPECT_EQ(vb.sub_name[3], search_dict("subroutine4"));
}

// In pass 1 the call returns 0 and counts nothing. In pass 2 a message is added after the declared
// ones.
TEST_F(Decl, MessagesWrittenInPlace) {
  descr_ptr d = {123, 45};
  EXPECT_EQ(create_message(&d), 0);
  EXPECT_EQ(gd.last_message, 0);
  declare(131, "[m1]");
  declare(131, "[m2]");
  pass = 2;
  // The table starts with room for just the two labelled messages, so the calls below have to
  // extend it. Message n is stored at index n - 1: the new message 3 lands at index 2, and entry 1
  // stays blank.
  gd.msg_ptr = (descr_ptr *)rmalloc_table(2 * sizeof(descr_ptr));
  memset(gd.msg_ptr, 0, 2 * sizeof(descr_ptr));
  EXPECT_EQ(create_message(&d), 3);
  EXPECT_EQ(create_message(&d), 4);
  EXPECT_EQ(gd.last_message, 4);
  EXPECT_EQ(gd.msg_ptr[2].start, 123);
  EXPECT_EQ(gd.msg_ptr[3].size, 45);
  EXPECT_EQ(gd.msg_ptr[1].size, 0);
}

TEST_F(Decl, SpecialLabels) {
  gd.verflag = v_qgf;
  gd.first_room = 2, gd.maxroom = 11, gd.first_noun = 300, gd.maxnoun = 302;
  // A last number one below the first stands for no creatures, and the labels report that range as
  // it is.
  gd.first_creat = 500, gd.maxcreat = 499, gd.exitmsg_base = 1000;
  make_special_labels();
  struct {
    const char *name;
    int dtype;
    int32_t value;
  } cases[] = {
      {"QGFC:First Room", 8, 2},          {"qgfc:last room", 8, 11},
      {"qgfc:first noun", 16, 300},       {"qgfc:last noun", 16, 302},
      {"qgfc:first creature", 32, 500},   {"qgfc:last creature", 32, 499},
      {"qgfc:exit message base", 128, 1000},
  };
  for (const auto &c : cases) {
    symbol_def *s = sym(c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dtype, c.dtype) << c.name;
    EXPECT_EQ(s->value.n, c.value) << c.name;
    EXPECT_EQ(s->usecnt, 2) << c.name;
  }
  update_symtable();  // special labels are never relocated
  // Relocation would have added first_room and given 13.
  EXPECT_EQ(sym("qgfc:last room")->value.n, 11);
}

// The set-up selects v_default, under which these names are not entered.
TEST_F(Decl, NoSpecialLabelsOutsideTheQgfcDialect) {
  make_special_labels();
  EXPECT_EQ(symsearch("qgfc:first room"), nullptr);
}

// Nouns and variables are declared in turn, so two counters, the growing noun array and one shared
// symbol table are all exercised together.
TEST_F(Decl, BigGamesAreNotCapped) {
  const int count = 6000;
  char buf[32];
  for (int i = 0; i < count; i++) {
    snprintf(buf, sizeof buf, "[noun %d]", i);
    ASSERT_EQ(declare(16, buf), i);
    snprintf(buf, sizeof buf, "[var %d]", i);
    ASSERT_EQ(declare(64, buf), i);
  }
  EXPECT_EQ(gd.maxnoun, count - 1);
  // Makes sure the count is large enough for the noun array to pass the largest 16-bit size. If
  // noun_rec shrinks, count has to grow.
  EXPECT_GT((size_t)count * sizeof(noun_rec), (size_t)65535);
  // Samples records across the whole array, from 0 to 5982 in steps of 997, to see that growth
  // kept the defaults.
  for (int i = 0; i < count; i += 997) EXPECT_EQ(gd.noun[i].weight, 10);
  gd.noun[count - 1].weight = 1;
  EXPECT_EQ(sym("noun 5999")->value.n, 5999);
  EXPECT_EQ(sym("VAR 1234")->value.n, 1234);
}

}  // namespace
