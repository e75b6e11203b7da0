/*   "symtab_test" : normal forms, lookup, relocation, dump and use notes   */
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/symtab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/unit_state.h"
#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "util/memory.h"

namespace {

using namespace qgfc_test;

// Checks the label table: how label text is normalised, hashed, entered, found, relocated, dumped
// and reported as unused. Records come from two makers, this helper, whose name is a separate heap
// copy, and new_symbol_rec, which takes unterminated text and a length. Both store the normal form
// under the switches in force at that moment, so sw has to be set before a record is made. Records
// then go through add_symbol, and the searches or reports are compared with them. Table, switches,
// pass and diagnostic counts are global, so the fixture resets them around the cases.
symbol_def *make_sym(const char *label, int dtype, int32_t value, int32_t usecnt = 0) {
  symbol_def *s = (symbol_def *)rmalloc(sizeof(symbol_def));
  s->name = labeldup(label);
  s->next = nullptr;
  s->value.n = value;
  s->dtype = (int16_t)dtype;
  s->usecnt = usecnt;
  return s;
}

// Starts each case with an empty table, whitespace taken as written (label_whitespace 0) and case
// folded (label_case 1). TearDown puts pass and both switches back because they are globals that
// would otherwise carry over into later tests.
struct Symtab : testing::Test {
  void SetUp() override {
    decl_reset();
    symtab_reset();
    reset_diag(1);
    sw.label_whitespace = 0;
    sw.label_case = 1;
  }
  void TearDown() override {
    free_symbols();
    pass = 0;
    sw.label_whitespace = 0;
    sw.label_case = 1;
  }
};

// With ws on, leading whitespace goes and each later run becomes one character, so a trailing run
// still leaves one: "  Big   Room  " gives "big room ". With cs on, letters become lower case.
TEST_F(Symtab, NormalFormUnderBothSettings) {
  struct {
    rbool ws, cs;
    const char *in, *want;
  } cases[] = {
      {0, 1, "Big  Room ", "big  room "},
      {0, 0, "Big  Room ", "Big  Room "},
      {1, 1, "  Big   Room  ", "big room "},
      {1, 0, "\tBig \t\nRoom", "Big Room"},
      {1, 1, "big\t  room", "big\troom"},  // a run shrinks to its first character
      {1, 1, "   ", ""},
      {0, 1, "QGFC:First Room", "qgfc:first room"},
  };
  for (const auto &c : cases) {
    sw.label_whitespace = c.ws;
    sw.label_case = c.cs;
    char *got = labeldup(c.in);
    EXPECT_STREQ(got, c.want) << "input '" << c.in << "'";
    // The first argument is already in normal form and the second is raw text; the two are not
    // interchangeable when a switch is on.
    EXPECT_TRUE(labelcmp(c.want, c.in)) << "input '" << c.in << "'";
    r_free(got);
  }
}

// Records made from label text in the line (not ended by a 0), found again
// by the length-given search; a rejected duplicate gives its room back.
TEST_F(Symtab, RecordsFromLineTextUnderBothSettings) {
  struct {
    rbool ws, cs;
    const char *text;  // the label, then "]" and more
    // name is the stored form, again a different or equal spelling that must find it, and other a
    // near miss that must not, such as "big room" against the two blanks kept in "big  room".
    const char *name, *again, *other;
  } cases[] = {
      {0, 1, "Big  Room]x", "big  room", "BIG  ROOM", "big room"},
      {0, 0, "Big  Room]x", "Big  Room", "Big  Room", "big  room"},
      {1, 1, "  Big   Room ]x", "big room ", "big room ", "bigroom "},
      {1, 0, "\tBig \t\nRoom]x", "Big Room", " Big  Room", "Big room"},
  };
  for (const auto &c : cases) {
    symtab_reset();
    sw.label_whitespace = c.ws;
    sw.label_case = c.cs;
    // The length stops before the bracket but takes in a blank in front of it, which is why the
    // third row is stored as "big room " with its trailing blank.
    size_t len = strchr(c.text, ']') - c.text;
    symbol_def *sym = new_symbol_rec(c.text, len);
    EXPECT_STREQ(sym->name, c.name) << c.text;
    ASSERT_TRUE(add_symbol(sym)) << c.text;
    EXPECT_EQ(hashsym[sym_hashfunc(c.name)], sym) << "the head of its bucket: " << c.text;
    std::string again = c.again, other = c.other;
    EXPECT_EQ(symsearch_len(again.c_str(), again.size()), sym) << c.text;
    EXPECT_EQ(symsearch(again.c_str()), sym) << c.text;
    EXPECT_EQ(symsearch_len(other.c_str(), other.size()), nullptr) << c.text;
    symbol_def *dup = new_symbol_rec(c.text, len);
    // The refused duplicate prints an error; capturing it only keeps it out of the test output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(add_symbol(dup)) << c.text;
    testing::internal::GetCapturedStdout();
    release_symbol(dup);
    // Getting the same address back shows that the released room is used again. The duplicate was
    // the latest record made, and nothing is created between its release and this call.
    EXPECT_EQ(new_symbol_rec(c.text, len), dup) << c.text;
  }
}

// Names of every length around the word size, each a prefix of the next,
// are found by their texts in either case and never by another's.
TEST_F(Symtab, NamesOfEveryLengthFoundByTheirTexts) {
  const std::string az = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<symbol_def *> recs;
  for (size_t n = 1; n <= 20; n++) {
    std::string text = az.substr(0, n) + "]";
    recs.push_back(new_symbol_rec(text.c_str(), n));
    ASSERT_TRUE(add_symbol(recs.back())) << n;
  }
  for (size_t n = 1; n <= 20; n++) {
    std::string upper = az.substr(0, n), lower = upper;
    // Folding by letter offset is enough here, as the text holds nothing but capitals.
    for (char &c : lower) c = (char)(c - 'A' + 'a');
    EXPECT_EQ(symsearch_len_fresh(upper.c_str(), n), recs[n - 1]) << n;
    EXPECT_EQ(symsearch_len_fresh(lower.c_str(), n), recs[n - 1]) << n;
    EXPECT_EQ(symsearch_define_len(upper.c_str(), n), recs[n - 1]) << n;
    // Only the last character is changed. The longest name ends in T, the twentieth letter, so a
    // final z cannot match a name of any length tried.
    std::string other = upper.substr(0, n - 1) + "z";
    EXPECT_EQ(symsearch_len_fresh(other.c_str(), n), nullptr) << n;
  }
}

// The searches one after another, longest first, under both case settings:
// a shorter text leaves nothing of a longer one in the way it is compared.
TEST_F(Symtab, ShorterSearchAfterLongerFindsItsOwnName) {
  const std::string text = "AbCdEfGhIjKlMnOpQ";
  for (rbool cs : {rbool(1), rbool(0)}) {
    symtab_reset();
    // Set before the records are made, since the stored names are folded or kept at that point.
    sw.label_case = cs;
    std::vector<symbol_def *> recs;
    for (size_t n = 1; n <= text.size(); n++) {
      recs.push_back(new_symbol_rec(text.c_str(), n));
      ASSERT_TRUE(add_symbol(recs.back())) << n;
    }
    // Counting down an unsigned n is sound because the loop stops at 0 before another decrement
    // could wrap it.
    for (size_t n = text.size(); n >= 1; n--) {
      std::string same = text.substr(0, n), folded = same;
      for (char &c : folded) c = lower(c);
      EXPECT_EQ(symsearch_len_fresh(same.c_str(), n), recs[n - 1]) << n << " case " << int(cs);
      // The text begins with a capital, so folded differs from same at every length. With case
      // counting, all the folded searches must therefore miss; with case ignored, they find the
      // same record.
      symbol_def *want = cs || folded == same ? recs[n - 1] : nullptr;
      EXPECT_EQ(symsearch_len_fresh(folded.c_str(), n), want) << n << " case " << int(cs);
    }
  }
}

// A prefix is no match whichever side is the shorter one, and two empty strings are equal.
TEST_F(Symtab, LabelcmpNeedsTheWholeName) {
  EXPECT_FALSE(labelcmp("lamp", "lam"));
  EXPECT_FALSE(labelcmp("lam", "lamp"));
  EXPECT_FALSE(labelcmp("lamp", "lamb"));
  EXPECT_TRUE(labelcmp("", ""));
}

TEST_F(Symtab, HashIgnoresCaseAndFoldsEveryCharacter) {
  // l=108; 5*108+97=637; 5*637+109=3294; 5*3294+112=16582 -> (16582^4)&4095.
  EXPECT_EQ(sym_hashfunc("lamp"), 194);
  EXPECT_EQ(sym_hashfunc("LAMP"), 194);
  // The 4 in the sum above is 16582 / 4096, the part beyond the low twelve bits. 97 and 0 have no
  // such part, so they come out unchanged.
  EXPECT_EQ(sym_hashfunc("a"), 97);
  EXPECT_EQ(sym_hashfunc(""), 0);
  sw.label_case = 0;
  // Even when case counts, spellings that differ only in case hash alike, so they share a bucket
  // and the name comparison has to tell them apart.
  EXPECT_EQ(sym_hashfunc("Lamp"), 194);
  sw.label_whitespace = 1;
  EXPECT_EQ(sym_hashfunc("  a"), 97);
  EXPECT_EQ(sym_hashfunc("a b"), sym_hashfunc("a   b"));
}

TEST_F(Symtab, FindsLabelsWithoutRegardToCase) {
  ASSERT_TRUE(add_symbol(make_sym("Lamp", 16, 3)));
  for (const char *q : {"Lamp", "LAMP", "lamp"}) {
    symbol_def *s = symsearch(q);
    ASSERT_NE(s, nullptr) << q;
    EXPECT_EQ(s->value.n, 3);
  }
  // With label_whitespace off a trailing blank is part of the label, so this is a different name.
  EXPECT_EQ(symsearch("lamp "), nullptr);
  EXPECT_EQ(symsearch("lam"), nullptr);
}

TEST_F(Symtab, CaseCountsWhenLabelCaseIsOff) {
  // Must come before make_sym: with folding on, both names would be stored as "lamp" and the
  // second would be refused as a duplicate.
  sw.label_case = 0;
  ASSERT_TRUE(add_symbol(make_sym("Lamp", 16, 3)));
  ASSERT_TRUE(add_symbol(make_sym("lamp", 16, 4)));
  EXPECT_EQ(symsearch("Lamp")->value.n, 3);
  EXPECT_EQ(symsearch("lamp")->value.n, 4);
  EXPECT_EQ(symsearch("LAMP"), nullptr);
}

TEST_F(Symtab, WhitespaceSetting) {
  sw.label_whitespace = 1;
  ASSERT_TRUE(add_symbol(make_sym("big room", 8, 1)));
  EXPECT_NE(symsearch("big room"), nullptr);
  EXPECT_NE(symsearch("big   room"), nullptr);
  EXPECT_NE(symsearch("   big room"), nullptr);
  // A trailing run shrinks to one blank but does not vanish, so the text is one character longer
  // than the name.
  EXPECT_EQ(symsearch("big room "), nullptr);
  EXPECT_EQ(symsearch("bigroom"), nullptr);

  // The record stays as it was stored; only the treatment of the searched text changes, so extra
  // blanks now count.
  sw.label_whitespace = 0;
  EXPECT_NE(symsearch("big room"), nullptr);
  EXPECT_EQ(symsearch("big   room"), nullptr);
  EXPECT_EQ(symsearch(" big room"), nullptr);
}

// A lookup stops once the text is longer than every name; the longest
// name itself, and names declared later, are still found.
TEST_F(Symtab, LookupOfTextsLongerThanEveryName) {
  ASSERT_TRUE(add_symbol(make_sym("hall", 8, 1)));
  std::string run(50000, '[');
  EXPECT_EQ(symsearch(run.c_str()), nullptr);
  EXPECT_EQ(symsearch("halls"), nullptr);
  EXPECT_NE(symsearch("HALL"), nullptr);
  ASSERT_TRUE(add_symbol(make_sym(run.c_str(), 8, 2)));
  ASSERT_NE(symsearch(run.c_str()), nullptr);
  EXPECT_EQ(symsearch(run.c_str())->value.n, 2);
  // One character more than the longest name, the nearest length that has to miss.
  EXPECT_EQ(symsearch((run + "[").c_str()), nullptr);
  // The 50000-character name must be forgotten with the old table, and the short name added next
  // must not bring "hall" back.
  decl_reset();
  symtab_reset();
  EXPECT_EQ(symsearch(run.c_str()), nullptr);
  ASSERT_TRUE(add_symbol(make_sym("a", 8, 3)));
  EXPECT_EQ(symsearch("hall"), nullptr) << "a new table knows only its own names";
}

// Type and value differ from the first record on purpose, so the later checks can tell which of
// the two was kept.
TEST_F(Symtab, SecondDeclarationIsAnErrorAndKeepsTheFirst) {
  ASSERT_TRUE(add_symbol(make_sym("lamp", 16, 3)));
  symbol_def *dup = make_sym("LAMP", 64, 9);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(add_symbol(dup));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Label [lamp] defined twice.\n");
  EXPECT_EQ(e_cnt[E_ERROR], 1);
  EXPECT_EQ(symsearch("lamp")->value.n, 3);
  EXPECT_EQ(symsearch("lamp")->dtype, 16);
  // A refused record still belongs to the caller, and its name is a separate allocation, so both
  // are released here, name first.
  r_free(dup->name);
  r_free(dup);
}

// Types 8, 16 and 32 get the first room, noun or creature number added: c2 goes from 2 to 2 + 500
// = 502. The row lbl has type 8 as well, but its use count is 2 and it keeps its 5. The other
// types stay unchanged whatever their count.
TEST_F(Symtab, UpdateRelocatesOnlyDeclaredObjectLabels) {
  struct {
    const char *name;
    int dtype;
    int32_t value, usecnt, want;
  } cases[] = {
      {"r0", 8, 0, 0, 2},    {"r1", 8, 1, 0, 3},     {"n0", 16, 0, 0, 300},
      {"c2", 32, 2, 0, 502}, {"lbl", 8, 5, 2, 5},    {"v", 64, 4, 0, 4},
      {"m", 131, 1, 0, 1},   {"self", 2, 1, 2, 1},
  };
  for (const auto &c : cases) ASSERT_TRUE(add_symbol(make_sym(c.name, c.dtype, c.value, c.usecnt)));
  // The three bases have to be known before update_symtable, which adds them to the stored values.
  // They are far apart, so a wrong base shows in the result.
  gd.first_room = 2;
  gd.first_noun = 300;
  gd.first_creat = 500;
  update_symtable();
  for (const auto &c : cases) EXPECT_EQ(symsearch(c.name)->value.n, c.want) << c.name;
}

TEST_F(Symtab, DumpListsBucketsInOrderLatestFirst) {
  // "ag" and "bb" share bucket 588 (5*97+103 = 5*98+98).
  ASSERT_TRUE(add_symbol(make_sym("ag", 129, 5)));
  ASSERT_TRUE(add_symbol(make_sym("bb", 129, 7)));
  symbol_def *d = make_sym("d", 256, 0);
  // A label of type 256 carries text instead of a number and is dumped in braces, so value.s is
  // filled in before the dump reads it.
  d->value.s = rstrdup("some text");
  ASSERT_TRUE(add_symbol(d));
  // Entered as "Minus" but stored and listed folded. Its bucket is the highest of the three, so it
  // comes last.
  ASSERT_TRUE(add_symbol(make_sym("Minus", 133, -1)));  // bucket 2760
  testing::internal::CaptureStdout();
  dump_symbol();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Symbol table:\n"
            "  100: d{some text}, \n"
            "  588: bb(7), ag(5), \n"
            " 2760: minus(-1), \n");
}

// The limit depends on the type: a count of 0 or 1 brings a note, and for type 130 a count of 2
// does too. Rows on both sides of each limit are listed.
TEST_F(Symtab, NoteForLabelsUsedAtMostOnce) {
  struct {
    const char *name;
    int dtype;
    int32_t usecnt;
    bool noted;
  } cases[] = {
      {"never", 140, 0, true},      // a flag noun nobody names
      {"once", 140, 1, true},
      {"roomlabel", 8, 2, false},   // named only on its ROOM line
      {"label_made", 8, 2, false},  // LABEL directive, never referenced
      {"question2", 130, 2, true},  // QUESTION and ANSWER only count once
      {"question3", 130, 3, false},
  };
  for (const auto &c : cases) ASSERT_TRUE(add_symbol(make_sym(c.name, c.dtype, 1, c.usecnt)));
  pass = 2;
  testing::internal::CaptureStdout();
  verify_label_use();
  std::string out = testing::internal::GetCapturedStdout();
  for (const auto &c : cases) {
    // Each message is looked for separately because the notes follow bucket order, not the order
    // of this table.
    std::string msg = std::string("Note: Label [") + c.name + "] declared but not used.\n";
    EXPECT_EQ(out.find(msg) != std::string::npos, c.noted) << c.name;
  }
  // The rows never, once and question2 make three; the total also catches a note for anything not
  // listed.
  EXPECT_EQ(e_cnt[E_NOTE], 3);
}

// The labels are entered in the opposite order to their buckets, so output in order of declaration
// would fail.
TEST_F(Symtab, NotesComeInBucketOrder) {
  ASSERT_TRUE(add_symbol(make_sym("b", 129, 1)));  // bucket 98
  ASSERT_TRUE(add_symbol(make_sym("a", 129, 1)));  // bucket 97
  pass = 2;
  testing::internal::CaptureStdout();
  verify_label_use();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Note: Label [a] declared but not used.\n"
            "Note: Label [b] declared but not used.\n");
}

// The variable rows 64, 127 and 192 all have bit 64 set, and no other row does. The rest cover
// both ends of the object range, 0 and 63, and codes from 128 up, with 147 and 256 as unknown
// ones.
TEST_F(Symtab, TypeNames) {
  struct {
    int dtype;
    const char *want;
  } cases[] = {
      {64, "variable"},   {127, "variable"},   {192, "variable"},
      {0, "object"},      {8, "object"},       {63, "object"},
      {128, "number"},    {132, "user string"}, {137, "room pix"},
      {140, "roomflag"},  {142, "standard message"}, {143, "objflag"},
      {144, "prop"},      {145, "exit"},       {146, "room flag/pix"},
      {147, "<unknown>"}, {256, "<unknown>"},
  };
  for (const auto &c : cases) EXPECT_STREQ(type_name(c.dtype), c.want) << c.dtype;
}

}  // namespace

namespace {

// Each label remembers where it was declared, for the symbol file; the file
// name outlives the source reader's own copy.
TEST_F(Symtab, DeclarationPlaceAndOrder) {
  // A writable array rather than a literal, because it is altered below to show that decl_file
  // does not point into it.
  char name[] = "castle.dat";
  srcname = name;
  lineno = 12;
  symbol_def *a = make_sym("hall", 8, 0);
  ASSERT_TRUE(add_symbol(a));
  lineno = 40;
  symbol_def *b = make_sym("lamp", 16, 0);
  ASSERT_TRUE(add_symbol(b));
  name[0] = 'X';  // the reader's buffer changes or goes away
  srcname = nullptr;
  lineno = 99;
  symbol_def *c = make_sym("qgfc:first room", 8, 2, 2);
  ASSERT_TRUE(add_symbol(c));
  symbol_def *dup = make_sym("HALL", 8, 5);
  EXPECT_FALSE(add_symbol(dup));
  r_free(dup->name);
  r_free(dup);

  EXPECT_STREQ(a->decl_file, "castle.dat");
  EXPECT_EQ(a->decl_line, 12);
  EXPECT_EQ(b->decl_line, 40);
  // Compares pointers, not text: labels from the same file share a single stored name.
  EXPECT_EQ(a->decl_file, b->decl_file);  // one copy per file
  EXPECT_EQ(c->decl_file, nullptr);
  EXPECT_EQ(c->decl_line, 0);
  EXPECT_EQ(a->decl_seq, 0);
  EXPECT_EQ(b->decl_seq, 1);
  EXPECT_EQ(c->decl_seq, 2);  // a refused declaration takes no place
  // Numbering starts over with the new table, so the next label gets 0 rather than going on from
  // 2.
  free_symbols();
  decl_reset();
  symtab_reset();
  symbol_def *d = make_sym("again", 129, 1);
  ASSERT_TRUE(add_symbol(d));
  EXPECT_EQ(d->decl_seq, 0);
}

}  // namespace

// A name kept in capitals (made while case counted) and entered once case
// no longer counts hashes differently for the search and for the index: it
// is entered where the index hash puts it, and found there, among enough
// others that a wrong slot would show.
TEST_F(Symtab, NameEnteredUnderOtherCaseSettingIsFoundByItsIndexHash) {
  std::vector<symbol_def *> recs;
  for (int i = 0; i < 200; i++) {
    std::string text = "Room" + std::to_string(i) + "]";
    sw.label_case = 0;
    // The name keeps its capital R because case counts at this moment; the length leaves out the
    // closing bracket. The switch is flipped before add_symbol, so record and entry see different
    // settings.
    recs.push_back(new_symbol_rec(text.c_str(), text.size() - 1));
    sw.label_case = 1;
    ASSERT_TRUE(add_symbol(recs.back())) << i;
  }
  // The stored names have capitals, so the searches need case to count again for the text to be
  // compared as written.
  sw.label_case = 0;
  for (int i = 0; i < 200; i++) {
    std::string text = "Room" + std::to_string(i);
    EXPECT_EQ(symsearch_len_fresh(text.c_str(), text.size()), recs[i]) << i;
  }
}
