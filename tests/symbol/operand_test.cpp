/*   "operand_test" : type and range checks, operand readers and exit values   */
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/operand.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>

#include <string>

#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "source/linereader.h"
#include "symbol/decl.h"
#include "symbol/symtab.h"
#include "../support/qgfc_run.h"
#include "../support/unit_state.h"

namespace {

using qgfc_test::output_of;
using qgfc_test::set_line;

// Pass 2 of a small labelled game: rooms 2..4, nouns 300..301, creature
// 500, four messages, objects, messages, flags, exits and object flags and
// properties declared by labels.
struct Operand : testing::Test {
  // Symbols and limits are set up in pass 1, after init() so that it cannot undo them. The switch
  // to pass 2 comes last because the range and type messages appear only there. Diagnostics go to
  // stdout, where output_of captures them.
  void SetUp() override {
    pass = 1;
    init();
    srcname = litline = nullptr;
    qgf_test::diags_to(stdout);
    gd.first_room = 2, gd.maxroom = 4, gd.first_noun = 300, gd.maxnoun = 301;
    gd.first_creat = 500, gd.maxcreat = 500;
    gd.VAR_NUM = 3, gd.FLAG_NUM = 5, gd.CNT_NUM = 2, gd.MaxQuestion = 2, gd.last_message = 4;
    gd.MAX_USTR = 1, gd.NUM_ERR = 3, gd.maxpict = 1, gd.maxpix = 2, gd.maxfont = gd.maxsong = 1;
    gd.oflag_cnt = 2, gd.oprop_cnt = 1;
    // Marks categories whose members are declared by labels. For these a plain number draws the
    // "Expect labels" warning even without strict_type, as it does for objects and messages, while
    // a flag number passes in silence.
    for (int c : {0, 3, 5, 17, 18, 19}) dl.categ_type[c] = 1;
    qgfc_symbol("hall", 2, AGT_ROOM);
    qgfc_symbol("lamp", 300, AGT_NOUN);
    qgfc_symbol("locked", 4, AGT_MSG);
    qgfc_symbol("dark", 2, AGT_PIX);
    qgfc_symbol("score", 1, AGT_VAR);
    qgfc_symbol("lit", 0, AGT_OBJFLAG);
    qgfc_symbol("weight", 0, AGT_PROP);
    qgfc_symbol("minus", -7, AGT_NUM);
    qgfc_symbol("big", 70000, AGT_NUM);
    qgfc_symbol("text", 0, AGT_DEFINE);
    pass = 2;
  }
  // These settings are global and outlive the fixture, so whatever a test here changes goes back
  // to its default for the next one.
  void TearDown() override {
    pass = 0;
    gd.verflag = v_default;
    sw.strict_type = 0;
    sw.ignore_extra_text = 1;
  }
};

// Object kinds are single bits that may be combined: 24 is 8 plus 16 and so takes a noun (16),
// while 8 alone does not. Codes above 128 are not masks but have their own rules: an exit (145)
// takes a room, a message or nothing, and 147 takes an object flag or a property.
TEST_F(Operand, TypeMatch) {
  struct {
    int want, sym;
    bool match;
  } cases[] = {
      {128, 131, true},  {192, 64, true},  {192, 131, false},
      {8, 16, false},    {24, 16, true},   {64, 64, true},
      {129, 64, false},  {131, 131, true}, {146, 140, true},
      {146, 137, true},  {146, 129, false}, {147, 143, true},
      {147, 144, true},  {147, 16, false}, {145, 8, true},
      {145, 131, true},  {145, 1, true},   {145, 16, false},
  };
  for (auto &c : cases)
    EXPECT_EQ(typematch(c.want, c.sym), c.match) << c.want << " " << c.sym;
}

TEST_F(Operand, RangeCheck) {
  const std::string obj = "Warning: Value out of range for object.\n";
  struct {
    int dtype;
    int32_t val;
    bool is_label, strict;
    // The value returned after the check: the input itself if it is in range, otherwise a
    // substitute. That is the first number of the kind for objects, so a noun gives 300 and a
    // creature 500, and 0 for the other types. A missing label alone draws a warning but does not
    // change the value.
    int32_t want;
    std::string out;
  } cases[] = {
      // Objects: the first kind allowed gives the safe value.
      {16, 3, true, false, 300, obj},
      {48, 2, true, false, 300, obj},
      {32, 2, true, false, 500, obj},
      {3, 5, true, false, 0, obj},
      {2, 1, true, false, 1, ""},
      {4, 1000, true, false, 1000, ""},
      {9, 0, false, false, 0, ""},
      // Nothing, the player and worn have no label: their numbers pass in
      // the strict dialect too, where the kind admits them; other object
      // numbers do not.
      {9, 0, false, true, 0, ""},
      {2, 1, false, true, 1, ""},
      {4, 1000, false, true, 1000, ""},
      {9, 2, false, true, 2, "Warning: Expect labels instead of numbers for objects.\n"},
      {8, 1, false, true, 2,
       "Warning: Expect labels instead of numbers for objects.\n"
       "Warning: Value out of range for object.\n"},
      {16, 301, false, false, 301, "Warning: Expect labels instead of numbers for objects.\n"},
      // Messages are labelled.
      {131, 2, false, false, 2, "Warning: Expect labels instead of numbers for messages.\n"},
      {131, 2, true, false, 2, ""},
      {131, 5, true, false, 0, "Warning: Value out of range for message.\n"},
      {134, 12, false, false, 12, ""},
      {134, 13, false, false, 0, "Warning: Value out of range for direction.\n"},
      // Exits: 0, a room, or the base plus a message number.
      {145, 1004, true, false, 1004, ""},
      {145, 1000, true, false, 0, "Warning: Value out of range for exit.\n"},
      {145, 1005, true, false, 0, "Warning: Value out of range for exit.\n"},
      {145, 300, true, false, 0, "Warning: Value out of range for exit.\n"},
      {145, 3, true, false, 3, ""},
      {145, 1002, false, false, 1002, ""},
      {145, 0, false, false, 0, "Warning: Expect labels instead of numbers for exits.\n"},
      {128, -5, false, true, -5, ""},
      {65, 3, false, false, 3, ""},
      {65, 4, false, false, 0, "Warning: Value out of range for variable.\n"},
      {129, 0, false, false, 0, ""},
      {129, 0, false, true, 0, "Warning: Expect labels instead of numbers for flags.\n"},
      {129, 6, true, false, 0, "Warning: Value out of range for flag.\n"},
      {146, 64, true, false, 64, ""},
      {146, 65, true, false, 0, "Warning: Value out of range for room flag/pix.\n"},
      {141, 2400, false, false, 2400, ""},
      {141, 2401, false, false, 0, "Warning: Value out of range for time.\n"},
      {143, 1, true, false, 1, ""},
      {143, 2, true, false, 0, "Warning: Value out of range for objflag.\n"},
      {144, 1, true, false, 0, "Warning: Value out of range for prop.\n"},
      // A code without a range is refused without ending the run.
      {147, 0, true, false, 0,
       "INTERNAL ERROR:Unrecognized type specifier.\n"
       "Warning: Value out of range for <unknown>.\n"},
  };
  for (auto &c : cases) {
    // Set for each case, since a strict case would otherwise change what the following ones
    // report.
    sw.strict_type = c.strict;
    int32_t got = 0;
    // The call runs inside the lambda so that its messages can be compared as one text, in order;
    // the value leaves through got.
    EXPECT_EQ(output_of([&] { got = rangecheck(c.val, c.dtype, c.is_label); }), c.out)
        << c.dtype << " " << c.val;
    EXPECT_EQ(got, c.want) << c.dtype << " " << c.val;
  }
}

// In pass 1 a wrong direction still becomes 0, only without a message, because its limit of 12 is
// fixed. An object number is passed through as it is, since later declarations can still move the
// object ranges.
TEST_F(Operand, RangeMessagesBelongToPassTwo) {
  pass = 1;
  int32_t obj = 0, dir = 0;
  EXPECT_EQ(output_of([&] {
              obj = rangecheck(3, AGT_NOUN, false);
              dir = rangecheck(13, AGT_DIR, false);
            }),
            "");
  EXPECT_EQ(obj, 3);  // object ranges are not fixed in pass 1
  EXPECT_EQ(dir, 0);
}

TEST_F(Operand, SymbolValues) {
  // The value is adapted to the type that is asked for. Message 4 read as an exit gives 1000 + 4 =
  // 1004, and pix 2 read as a room flag or pix gives 32 + 2 = 34. A label of the wrong type is
  // reported and then range-checked too, so room 2 wanted as a noun ends as 300. The number 70000
  // is cut to 70000 - 65536 = 4464.
  struct {
    const char *label;
    int dtype;
    int16_t want;
    std::string out;
  } cases[] = {
      {"hall", 16, 300,
       "Warning: Label [hall] has wrong type.\n"
       "Warning: Value out of range for object.\n"},
      {"lamp", 16, 300, ""},
      {"locked", 145, 1004, ""},
      {"dark", 146, 34, ""},
      {"text", 128, 0, ""},
      {"minus", 128, -7, ""},
      {"big", 128, 4464, "Warning: Number 70000 does not fit in 16 bits.\n"},
  };
  for (auto &c : cases) {
    int16_t got = 0;
    EXPECT_EQ(output_of([&] { got = symbol_val(symsearch(c.label), c.dtype); }), c.out)
        << c.label;
    EXPECT_EQ(got, c.want) << c.label;
  }
  // A null symbol, as a failed lookup returns, gives 0.
  EXPECT_EQ(symbol_val(nullptr, AGT_NOUN), 0);
  set_line("[locked] and more");
  // label_val advances the pointer it is handed, here a copy, and leaves it right behind the
  // closing brace.
  char *p = sc.lineptr;
  EXPECT_EQ(label_val(&p, AGT_MSG), 4);
  EXPECT_STREQ(p, " and more");
}

// A 16-bit cell keeps the low 16 bits as before; what does not fit is
// named in pass 2 only.
TEST_F(Operand, SixteenBitCells) {
  // Values outside the range wrap by 65536: 40000 - 65536 = -25536, and -32769 + 65536 = 32767.
  // Both passes must store the same value; only the warning differs.
  struct {
    int32_t v;
    int16_t want;
    const char *out;
  } cases[] = {
      {32767, 32767, ""},
      {-32768, -32768, ""},
      {-1, -1, ""},
      {32768, -32768, "Warning: Number 32768 does not fit in 16 bits.\n"},
      {40000, -25536, "Warning: Number 40000 does not fit in 16 bits.\n"},
      {65536, 0, "Warning: Number 65536 does not fit in 16 bits.\n"},
      {-32769, 32767, "Warning: Number -32769 does not fit in 16 bits.\n"},
      {INT32_MAX, -1, "Warning: Number 2147483647 does not fit in 16 bits.\n"},
  };
  for (auto &c : cases) {
    int16_t got = 0;
    // The end of the loop body leaves pass at 1, so each case has to select pass 2 again.
    pass = 2;
    EXPECT_EQ(output_of([&] { got = cell16(c.v); }), c.out) << c.v;
    EXPECT_EQ(got, c.want) << c.v;
    pass = 1;
    EXPECT_EQ(output_of([&] { got = cell16(c.v); }), "") << c.v;
    EXPECT_EQ(got, c.want) << c.v;
  }
}

TEST_F(Operand, LookupLabel) {
  struct {
    const char *text;
    int dtype;
    // The second number is what the lookup adds to game_sig: the absolute value of the result, so
    // -7 adds 7. It is taken after the range check, which is why the number 5 adds 300, and a
    // failed lookup adds nothing.
    int32_t want, sig;
    std::string out;
  } cases[] = {
      {"  [lamp] rest", 16, 300, 300, ""},
      {"[minus]", AGT_NUM, -7, 7, ""},
      {"", 16, 0, 0, "Error: Expected label or number, found nothing.\n"},
      {"[nowhere]", 16, 0, 0, "Error: Undefined label [nowhere].\n"},
      {"[lamp", 16, 0, 0, "Error: Label [lamp] without end brace.\n"},
      {"5", 16, 300, 300,
       "Warning: Expect labels instead of numbers for objects.\n"
       "Warning: Value out of range for object.\n"},
  };
  for (auto &c : cases) {
    set_line(c.text);
    gd.game_sig = 10;
    // Starts at -1 so that a returned 0 can be told from a value that was never set.
    int32_t got = -1;
    EXPECT_EQ(output_of([&] { got = p_lookup_label(c.dtype, false); }), c.out) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
    EXPECT_EQ(gd.game_sig, 10 + c.sig) << c.text;
  }
}

// Blanks before an operand are passed over in silence; any other text
// before it is junk that is reported, behind blanks too, by every reader.
TEST_F(Operand, JunkBeforeAnOperand) {
  // With this switch on, the readers would pass over junk without a word.
  sw.ignore_extra_text = 0;
  struct {
    int which;  // 0 p_lookup_label, 1 p_operand, 2 p_declare in pass 1
    const char *text;
    int32_t want;
    std::string out;
  } cases[] = {
      {0, "   [score]", 1, ""},
      {0, " \t [score]", 1, ""},
      {0, "  x [score]", 1, "Warning: Ignoring extra text on line: \"x [score]\".\n"},
      {0, "  3", 3, ""},
      {0, "  x3", 3, "Warning: Ignoring extra text on line: \"x3\".\n"},
      {1, "   [score]", 1, ""},
      {1, "  y [score]", 1, "Warning: Ignoring extra text on line: \"y [score]\".\n"},
      {2, "  [cellar]", 6, ""},
      {2, "  z [attic]", 7, "Warning: Ignoring extra text on line: \"z [attic]\".\n"},
      {2, "  2", 2, ""},
  };
  for (auto &c : cases) {
    // Declaring is tested in pass 1 and the two operand readers in pass 2. The declaring cases
    // build on each other: five flags exist, so [cellar] becomes 6 and [attic] 7, and their order
    // in the table matters.
    pass = c.which == 2 ? 1 : 2;
    set_line(c.text);
    int mode = 0;
    int32_t got = -1;
    std::string out = output_of([&] {
      got = c.which == 0   ? p_lookup_label(AGT_VAR, false)
            : c.which == 1 ? p_operand(AGT_VAR, &mode, false)
                           : p_declare(AGT_FLAG);
    });
    EXPECT_EQ(out, c.out) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
  }
  // Junk before a label is reported but does not keep the label from being declared.
  EXPECT_NE(symsearch("attic"), nullptr);
}

TEST_F(Operand, LookupCountsUsesAndNumbers) {
  symbol_def *lamp = symsearch("lamp");
  // Only the difference is checked, so the test does not depend on uses counted during the setup.
  int32_t before = lamp->usecnt;
  set_line("[lamp] rest");
  p_label(AGT_NOUN);
  EXPECT_EQ(lamp->usecnt, before + 1);
  EXPECT_STREQ(sc.lineptr, " rest");
  // A variable written as a number raises the count of variables.
  set_line("7");
  // The fixture has three variables; 7 is accepted and raises VAR_NUM instead of being refused as
  // out of range.
  EXPECT_EQ(p_label(AGT_VAR), 7);
  EXPECT_EQ(gd.VAR_NUM, 7);
  // Pass 1 reads nothing.
  pass = 1;
  set_line("[lamp]");
  EXPECT_EQ(p_label(AGT_NOUN), 0);
  EXPECT_STREQ(sc.lineptr, "[lamp]");
}

// With the second argument true, a label that is not found is declared with the next free number,
// here 5 + 1 = 6. In pass 1 the same call returns 0 and enters no symbol.
TEST_F(Operand, DeclaresMissingLabelInPassTwoOnly) {
  pass = 1;
  set_line("[newflag]");
  EXPECT_EQ(p_lookup_label(AGT_FLAG, true), 0);
  EXPECT_EQ(symsearch("newflag"), nullptr);
  pass = 2;
  // Cleared so that the check below sees anything the lookup might add.
  gd.game_sig = 0;
  set_line("[newflag]");
  EXPECT_EQ(output_of([] { EXPECT_EQ(p_lookup_label(AGT_FLAG, true), 6); }), "");
  EXPECT_EQ(gd.FLAG_NUM, 6);
  EXPECT_EQ(gd.game_sig, 0);  // declaring is not resolving
  ASSERT_NE(symsearch("newflag"), nullptr);
  EXPECT_EQ(symsearch("newflag")->dtype, 129);
}

// A property reference is recognised only if three things hold: the qgfc dialect, a true argument
// and a dot as the next character behind blanks. On success lineptr is moved to the dot, not past
// it, so that the caller can read the reference. In the first refusal it stays before the blanks.
TEST_F(Operand, FindPropref) {
  set_line("  .[weight]");
  EXPECT_FALSE(find_propref(true));  // not the qgfc dialect
  EXPECT_STREQ(sc.lineptr, "  .[weight]");
  gd.verflag = v_qgf;
  EXPECT_FALSE(find_propref(false));
  EXPECT_TRUE(find_propref(true));
  EXPECT_STREQ(sc.lineptr, ".[weight]");
  set_line(" [weight]");
  EXPECT_FALSE(find_propref(true));
}

TEST_F(Operand, MetacommandArguments) {
  struct {
    bool qgf;
    int dtype;
    // Whether a property reference may follow the operand. If it may and one does, the type of
    // noun or [lamp] is not checked, because the property supplies the value; otherwise the same
    // text draws a type message.
    bool accept;
    const char *text;
    int32_t want;
    // How the value is meant: 0 is the value itself, 1 is indirect, through a variable or tos, and
    // 2 and 3 are the words noun and object. Variable 1 wanted as a noun therefore gives mode 1,
    // but wanted as a variable gives mode 0.
    int mode;
    std::string out;
    // What is left unread. An undefined label stays on the line, while a property reference is
    // left for the caller to read.
    const char *rest;
  } cases[] = {
      {true, 16, true, "noun", 0, 2, "", ""},
      {true, 131, true, "NOUN", 0, 2, "Error: NOUN not of the correct type.\n", ""},
      {true, 131, true, "noun.[weight]", 0, 2, "", ".[weight]"},
      {true, 131, false, "noun.[weight]", 0, 2, "Error: NOUN not of the correct type.\n", ".[weight]"},
      {true, 131, true, "object", 0, 3, "Error: OBJECT not of the correct type.\n", ""},
      {true, 24, true, "object", 0, 3, "", ""},
      {true, 131, true, "name", -1, 0, "Error: NAME not of the correct type.\n", ""},
      {true, 16, true, "tos", -1, 1, "", ""},
      // Outside the qgfc dialect letters are passed over.
      {false, 16, true, "nouns", 0, 0, "Warning: Expected number or label, found nothing.\n", ""},
      {true, 16, true, "foo",0, 0,
       "Warning: Ignoring extra text on line: \"foo\".\n"
       "Error: Do not recognize operand ''.\n", ""},
      {false, 16, true, "", 0, 0, "Warning: Expected number or label, found nothing.\n", ""},
      // A variable stands in for an argument of another type.
      {false, 16, true, "[score]", 1, 1, "", ""},
      {false, 64, true, "[score]", 1, 0, "", ""},
      // Labels are type-checked but not range-checked.
      {false, 16, true, "[hall]", 2, 0, "Warning: Label [hall] has wrong type.\n", ""},
      {false, 16, true, "[nowhere]", 0, 0, "Error: Undefined label [nowhere].\n", "[nowhere]"},
      {false, 128, true, "[text]", 0, 0, "", ""},
      {true, 131, true, "[lamp] .[weight]", 300, 0, "", ".[weight]"},
      {true, 131, false, "[lamp].[weight]", 300, 0, "Warning: Label [lamp] has wrong type.\n", ".[weight]"},
      {true, 147, false, "[lit]", 0, 0, "", ""},
      {true, 147, false, "[weight]", 0, 0, "Warning: Label [weight] has wrong type.\n", ""},
      {true, 147, false, "[weight].[lit]", 0, 0, "", ".[lit]"},
      // A number for a flag or property is checked as the reference decides.
      {true, 147, false, "1", 1, 0, "Warning: Expect labels instead of numbers for objflags.\n", ""},
      {true, 147, false, "1 .[lit]", 0, 0,
       "Warning: Expect labels instead of numbers for props.\n"
       "Warning: Value out of range for prop.\n", " .[lit]"},
      {false, 134, true, "12", 12, 0, "", ""},
  };
  for (auto &c : cases) {
    gd.verflag = c.qgf ? v_qgf : v_default;
    // Extra text is reported only in the qgfc cases, so the word "foo" draws its warning there
    // while "nouns" in the plain dialect does not.
    sw.ignore_extra_text = !c.qgf;
    set_line(c.text);
    int mode = 0;
    int32_t got = 0;
    EXPECT_EQ(output_of([&] { got = p_operand(c.dtype, &mode, c.accept); }), c.out)
        << c.text;
    EXPECT_EQ(got, c.want) << c.text;
    EXPECT_EQ(mode, c.mode) << c.text;
    EXPECT_STREQ(sc.lineptr, c.rest) << c.text;
  }
}

// AGT_MSG is chosen because noun, object and name are all wrong for it and draw an error in pass
// 2. With extra text reported as well, silence here can only come from the pass.
TEST_F(Operand, ArgumentMessagesBelongToPassTwo) {
  pass = 1;
  gd.verflag = v_qgf;
  sw.ignore_extra_text = 0;
  for (const char *text : {"noun", "object", "name", "foo", ""}) {
    set_line(text);
    int mode = 0;
    EXPECT_EQ(output_of([&] { p_operand(AGT_MSG, &mode, false); }), "") << text;
  }
}

/* ---------------------------------------------------------------------- */
/* Exit and INITIAL values in the room records of a compiled game         */

using namespace qgfc_test;

// Room records: three description pointers, the name, two flag sets, the
// replacing words, autoverb, then the 13 exits; initdesc after the exits.
constexpr size_t PATH_OFS = 42, INITDESC_OFS = 76;

// Offset and record size come from the game's own index entry for block 2. The index counts from
// 0, while room numbers start at 2 in these games, so room 2 is index 0.
int16_t room_field(const run_result &r, int room_index, size_t ofs) {
  index_entry rooms = block(r.qgf, 2);
  return i16(r.qgf, rooms.file_offset + rooms.recsize * room_index + ofs);
}

// A word's number is its position in the compiled dictionary; -1 means that it is not there.
int16_t word_number(const run_result &r, const std::string &w) {
  std::vector<std::string> d = dictionary(r.qgf);
  for (size_t i = 0; i < d.size(); i++)
    if (d[i] == w) return (int16_t)i;
  return -1;
}

// The order of the exits in a room record. Each takes two bytes, so the tests multiply by 2: NE is
// 4 and lies 8 bytes behind the first exit.
enum { N, S, E, W, NE, NW, SE, SW, U, D, IN, OUT };

// The rooms get numbers 2 and 3, the declared messages 1 and 2. One exit field holds several kinds
// of value: a room number as it is, a message as 1000 plus its number, and a verb as its negative
// dictionary number. Rooms, messages and verbs may all be declared below the exit that names them.
TEST(OperandGame, ExitAndInitialValues) {
  run_result r = run_qgfc(
      "VERSION QGFC\n"
      "VERB\nxyzzy plugh\nEND_VERB\n"
      "ROOM [hall]\n"
      "Hall\n"
      "NORTH [cellar]\n"
      "SOUTH [locked]\n"
      "EAST [last]\n"
      "WEST \"A solid wall.\"\n"
      "UP\n"
      "You cannot climb.\n"
      "END_UP\n"
      "DOWN xyzzy\n"
      "IN frob\n"
      "OUT [cellar]\n"
      "INITIAL [last]\n"
      "END_ROOM\n"
      "ROOM [cellar]\n"
      "Cellar\n"
      "NORTHEAST 0\n"
      "INITIAL \"Damp.\"\n"
      "END_ROOM\n"
      "MESSAGE [locked]\nLocked.\nEND_MESSAGE\n"
      "MESSAGE [last]\nLast.\nEND_MESSAGE\n"
      // A verb declared below the exit that names it.
      "VERB\nfrob\nEND_VERB\n");
  // Ends the test here if no game was written, since the checks below read its bytes; the
  // compiler's output is shown instead.
  ASSERT_TRUE(r.has_qgf) << r.out;
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * N), 3);
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * S), 1001);
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * E), 1002);
  // Texts written in place follow the declared messages.
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * W), 1003);
  // The lines between UP and END_UP become one message, number 4 after the quoted text of WEST.
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * U), 1004);
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * D), -word_number(r, "xyzzy"));
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * IN), -word_number(r, "frob"));
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * OUT), 3);
  // INITIAL stores the bare message number, without the 1000 that marks a message in an exit.
  EXPECT_EQ(room_field(r, 0, INITDESC_OFS), 2);
  EXPECT_EQ(room_field(r, 1, PATH_OFS + 2 * NE), 0);
  // "Damp." is the third text written in place, after those of WEST and UP, so it becomes message
  // 2 + 3 = 5.
  EXPECT_EQ(room_field(r, 1, INITDESC_OFS), 5);
  EXPECT_EQ(block(r.qgf, 7).numrec, 5u);  // two declared, three in place
}

// Without the verb test, text after the direction is passed over and the
// lines below are the exit's message.
TEST(OperandGame, PlainDialectExitText) {
  // The source has no VERSION line, so it is compiled in the plain dialect.
  run_result r = run_qgfc(
      "ROOM [hall]\n"
      "Hall\n"
      "NORTH some words\n"
      "Only text here.\n"
      "END_NORTH\n"
      "SOUTH [hall]\n"
      "END_ROOM\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  // No message is declared, so the text below NORTH becomes message 1 and the exit 1001.
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * N), 1001);
  // SOUTH comes behind END_NORTH and still gets its room, which shows that the message text ended
  // there.
  EXPECT_EQ(room_field(r, 0, PATH_OFS + 2 * S), 2);
}

}  // namespace
