/*   "cmdhead_test" : command headers, the word scanner and the parser words   */
#include "command/cmdhead.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compile/game.h"
#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/symtab.h"
#include "util/memory.h"
#include "../support/unit_state.h"

namespace {

using qgfc_test::free_symbols;
using qgfc_test::set_line;

word w(const char *s) { return search_dict(s); }

// One object of the test game. A null adj is stored as adjective 0, and a null syn leaves the
// record's synonym field at its zero default. The two balls share a name and differ only by
// adjective, which the adjective tests rely on.
struct obj_def {
  const char *name, *adj, *syn;
};
// Nouns 300.. and creatures 500.., in this order.
const obj_def nouns[] = {{"lamp", "brass", "lantern"}, {"ball", "red", nullptr},
                         {"ball", "blue", nullptr},    {"box", "wooden", nullptr},
                         {"gun", "old", nullptr},      {"fish", nullptr, nullptr},
                         {"car", nullptr, nullptr},    {"key", nullptr, nullptr}};
// The troll becomes object 500 and the guard 501. The header cases below write the troll as actor
// 0 or -500, so a change of order here breaks them.
const obj_def creats[] = {{"troll", "green", nullptr}, {"guard", nullptr, nullptr}};
constexpr int NNOUN = sizeof nouns / sizeof nouns[0];
constexpr int NCREAT = sizeof creats / sizeof creats[0];

// Builds a noun or creature table; R is deduced from the table pointer, so both record types go
// through the same code as long as they have name, adj and syns fields. The table must be released
// with r_free, which TearDown does.
template <typename R>
void fill_objects(R *&tbl, const obj_def *defs, int n) {
  tbl = (R *)rmalloc_table(n * sizeof(R));
  for (int i = 0; i < n; i++) {
    // Gives the unset fields of the record defined zero values before the known ones are filled
    // in.
    tbl[i] = R{};
    tbl[i].name = add_dict(defs[i].name);
    tbl[i].adj = defs[i].adj ? add_dict(defs[i].adj) : 0;
    if (defs[i].syn) {
      // The list's start has to be taken before addsyn appends to the synonym table; afterwards
      // synptr no longer points at the first word.
      tbl[i].syns = vb.synptr;
      addsyn(add_dict(defs[i].syn));
      addsyn(-1);
    }
  }
}

// The state after pass 1 of a game with the objects above, a global noun,
// a room flag noun, a room picture, two prepositions of its own and
// subroutines 1..3, the second labelled [sub_b]; then pass 2 starts.
struct CmdHead : testing::Test {
  // Dictionary counter sampled straight after init, before the fixture adds words of its own, so
  // that ParserWordsFollowTheBuiltInVerbs can check the built-in vocabulary alone.
  int32_t dp_after_init = 0;
  void SetUp() override {
    pass = 1;
    srcname = litline = nullptr;
    // Diagnostics must go to stdout because parse() captures that stream and compares its text.
    qgf_test::diags_to(stdout);
    preproc_begin_pass();
    init();
    dp_after_init = dc.dp;
    gd.num_prep = 0;
    gd.first_room = gd.maxroom = 2;
    gd.first_noun = 300;
    // With eight nouns the range is 300..307; the limit is inclusive, hence the -1. It follows the
    // array, so a noun added above needs no change here.
    gd.maxnoun = 300 + NNOUN - 1;
    gd.first_creat = 500;
    gd.maxcreat = 500 + NCREAT - 1;
    fill_objects(gd.noun, nouns, NNOUN);
    fill_objects(gd.creature, creats, NCREAT);

    gd.numglobal = 1;
    // Allocated rather than pointed at a static, since TearDown hands it to r_free.
    gd.globalnoun = (word *)rmalloc_table(sizeof(word));
    gd.globalnoun[0] = add_dict("sky");
    gd.flag_noun_cnt = 1;
    gd.flag_noun[0] = add_dict("water");
    gd.maxpix = 1;
    gd.pix_name[0] = add_dict("sunset");
    add_prep("beneath");
    add_prep("in front of");

    create_sub(3);
    auto *sym = (symbol_def *)rmalloc(sizeof(symbol_def));
    *sym = symbol_def{labeldup("sub_b"), nullptr, {}, 135, 0};
    // The label stands for subroutine 2, which is why "SUBROUTINE[sub_b] lamp" is expected to give
    // the verb "subroutine2".
    sym->value.n = 2;
    add_symbol(sym);

    // Room for four headers. parse() reuses record 0 each time, and FillsConsecutiveRecords takes
    // records 0 and 1.
    gd.last_cmd = 4;
    gd.command = (cmd_rec *)rmalloc_table(gd.last_cmd * sizeof(cmd_rec));
    // Records that no test fills keep a null data pointer, which is what TearDown then passes to
    // r_free.
    memset(gd.command, 0, gd.last_cmd * sizeof(cmd_rec));
    // Comes last: the words, objects and labels above are entered in pass 1, and the headers are
    // then parsed against them in pass 2.
    pass = 2;
  }

  // What init and this fixture allocated that the next init would drop.
  void TearDown() override {
    free_symbols();
    // The token streams hang off the command records, so they are released before the loop below
    // frees the command table itself.
    for (int32_t i = 0; i < gd.last_cmd; i++) r_free(gd.command[i].data);
    // Holding the address of each table pointer lets one loop both free the table and null the
    // global, so nothing dangles into the next test's init.
    void **tables[] = {(void **)&gd.noun,     (void **)&gd.creature, (void **)&gd.command,
                       (void **)&gd.globalnoun, (void **)&gd.userprep, (void **)&vb.csyntbl,
                       (void **)&vb.synlist,  (void **)&vb.sub_name};
    for (void **t : tables) {
      r_free(*t);
      *t = nullptr;
    }
    // The counts go back to zero together with their tables, so that no count describes a table
    // that is gone.
    gd.numglobal = gd.num_prep = gd.last_cmd = 0;
    gd.DVERB = gd.MAX_SUB = 0;
    pass = 0;
  }

  // A preposition of the game, as the PREPOSITION directive stores it.
  static void add_prep(const char *text) {
    word p = add_dict(text);
    // Grows the list by one slot; num_prep is raised only when the slot is filled at the end.
    gd.userprep = (slist *)rrealloc_table(gd.userprep, (gd.num_prep + 1) * sizeof(slist));
    // A result of 0 means no multi-word list was made for the text, and the list is then built by
    // hand: its start is noted, the word is entered twice and -1 closes it.
    slist multi = add_multi_word(p);
    if (multi == 0) {
      multi = vb.synptr;
      addsyn(p);
      addsyn(p);
      addsyn(-1);
    }
    gd.userprep[gd.num_prep++] = multi;
  }

  // Parses one header; its record, and what was printed meanwhile.
  cmd_rec parse(const char *text, bool redir, std::string *printed) {
    // Starting from 0 makes each call fill record 0, whatever earlier calls left behind.
    ch.nextcmd = 0;
    set_line(text);
    // The capture encloses just the parser call, so the text compared is what that one header
    // printed.
    testing::internal::CaptureStdout();
    int i = p_cmdhead(redir);
    *printed = testing::internal::GetCapturedStdout();
    // Checks common to all headers: the record index is returned, nextcmd has moved one on, and
    // the scanner's fake-space mode is off again even after an erroneous line.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(ch.nextcmd, 1);
    EXPECT_EQ(sw.enable_fakespace, 0);
    // The record is returned by value, so a later parse() into record 0 does not change what the
    // caller holds.
    return gd.command[i];
  }
};

// Fields given as texts: "" is 0, "-" is -1, anything else its word.
word field(const char *s) {
  // Turns a table text into the number expected in a record. A word missing from the dictionary
  // fails the test instead of passing as 0. Numbers take the same path: "get 42" expects the noun
  // to be the dictionary word "42".
  if (*s == 0) return 0;
  if (strcmp(s, "-") == 0) return -1;
  word r = search_dict(s);
  EXPECT_GT(r, 0) << s;
  return r;
}

// One header line with the record and the exact diagnostics it must give. Actor 1 is what a line
// without an actor yields; 2 is ANYBODY, also used when the actor's text is not recognized.
struct head_case {
  const char *line;
  version_id dialect;
  int actor;  // 0 stands for the troll (500)
  const char *verb, *noun, *noun_adj, *prep, *obj, *obj_adj;
  const char *printed;
};

// Cases come in groups that differ in one point. A missing part is 0 in v_default but -1 in v_qgf:
// "wait" gives both. The adjective in "put red ball in box" is dropped with a note, while v_qgf
// keeps "blue". "turn on lamp" and "turn lamp off" both put the lamp in the noun field, yet "pick
// up lamp" leaves the noun empty and makes the lamp the object. "fire gun at troll" is turned
// round into troll, with, gun. Printed text is compared whole, so an empty string demands silence.
const head_case head_cases[] = {
    {"get lamp", v_default, 1, "get", "lamp", "", "", "", "", ""},
    {"TAKE Lamp", v_default, 1, "get", "lamp", "", "", "", "", ""},
    {"get lantern", v_default, 1, "get", "lamp", "", "", "", "", ""},
    {"get the lamp", v_default, 1, "get", "lamp", "", "", "", "", ""},
    {"troll eat fish", v_default, 0, "eat", "fish", "", "", "", "", ""},
    {"green troll, wait", v_default, 0, "wait", "", "", "", "", "", ""},
    {"troll, drop key", v_default, 0, "drop", "key", "", "", "", "", ""},
    {"anybody, wait", v_default, 2, "wait", "", "", "", "", "", ""},
    {"anybody wait", v_default, 2, "wait", "", "", "", "", "", ""},
    {"any, wait", v_default, 2, "wait", "", "", "", "", "",
     "Warning: Use of ANY where ANYBODY is expected.\n"},
    {", wait", v_default, 1, "wait", "", "", "", "", "",
     "Warning: Unexpected comma in COMMAND.\n"},
    {"ogre, wait", v_default, 2, "wait", "", "", "", "", "",
     "Error: Unrecognized word 'ogre'.\n"},
    {"lamp, wait", v_default, 2, "wait", "", "", "", "", "",
     "Error: Do not recognize object 'lamp'.\n"},
    {"troll, get lamp with key , ,", v_default, 0, "get", "lamp", "", "with",
     "key", "", "Warning: Extra comma ignored.\n"},
    {"any lamp", v_default, 1, "", "lamp", "", "", "", "", ""},
    {"put red ball in box", v_default, 1, "put", "ball", "", "in", "box", "",
     "Note: Adjective 'red' will be ignored.\n"},
    {"put blue ball in wooden box", v_qgf, 1, "put", "ball", "blue", "in",
     "box", "wooden", ""},
    {"get ball", v_qgf, 1, "get", "ball", "", "-", "-", "-", ""},
    {"list exits", v_default, 1, "listexit", "", "", "", "", "", ""},
    {"list lamp", v_default, 1, "list", "lamp", "", "", "", "", ""},
    {"talk to troll", v_default, 1, "tell", "troll", "", "", "", "", ""},
    {"tell troll about lamp", v_default, 1, "tell", "troll", "", "about",
     "lamp", "", ""},
    {"look in to box", v_default, 1, "look", "", "", "into", "box", "", ""},
    {"look in box", v_default, 1, "look", "", "", "in", "box", "", ""},
    {"get out of car", v_default, 1, "get", "", "", "from", "car", "", ""},
    {"pick up lamp", v_default, 1, "get", "", "", "up", "lamp", "", ""},
    {"put lamp beneath box", v_default, 1, "put", "lamp", "", "beneath", "box",
     "", ""},
    {"put lamp in.front.of box", v_default, 1, "put", "lamp", "", "in front of",
     "box", "", ""},
    {"wait", v_qgf, 1, "wait", "-", "-", "-", "-", "-", ""},
    {"wait", v_default, 1, "wait", "", "", "", "", "", ""},
    {"turn on lamp", v_default, 1, "turn", "lamp", "", "on", "", "", ""},
    {"turn lamp off", v_default, 1, "turn", "lamp", "", "off", "", "", ""},
    {"turn on brass lamp", v_qgf, 1, "turn", "lamp", "brass", "on", "", "", ""},
    {"fire gun at troll", v_default, 1, "fire", "troll", "", "with", "gun", "",
     ""},
    {"shoot old gun at green troll", v_qgf, 1, "fire", "troll", "green", "with",
     "gun", "old", ""},
    {"get all", v_default, 1, "get", "all", "", "", "", "", ""},
    {"get sky", v_default, 1, "get", "sky", "", "", "", "", ""},
    {"get water", v_default, 1, "get", "water", "", "", "", "", ""},
    {"look sunset", v_default, 1, "look", "sunset", "", "", "", "", ""},
    {"open door", v_default, 1, "open", "door", "", "", "", "", ""},
    {"open door", v_qgf, 1, "open", "", "", "-", "-", "-",
     "Error: Do not recognize object 'door'.\n"},
    {"get 42", v_default, 1, "get", "42", "", "", "", "", ""},
    {"get is lamp", v_183, 1, "get", "lamp", "", "", "", "", ""},
    {"get foo", v_default, 1, "get", "", "", "", "", "",
     "Error: Unrecognized preposition 'foo'; ignoring.\n"},
    {"get lamp with foo", v_default, 1, "get", "lamp", "", "with", "", "",
     "Error: Unrecognized word 'foo'.\n"},
    {"get lamp with troll", v_default, 1, "get", "lamp", "", "with", "troll",
     "", ""},
    {"get eat", v_default, 1, "get", "", "", "", "", "",
     "Error: Do not recognize object 'eat'.\n"},
    {"xyzzy", v_default, 1, "", "", "", "", "", "",
     "Error: Unrecognized verb 'xyzzy'.\n"},
    {"", v_default, 1, "", "", "", "", "", "",
     "Warning: Command without verb; assuming ANY.\n"},
    {"lamp", v_default, 1, "dummy_verb1", "", "", "", "", "",
     "Note: Created new verb 'lamp'.\n"},
    {"subroutine3", v_default, 1, "subroutine3", "", "", "", "", "", ""},
    {"SUBROUTINE[sub_b] lamp", v_default, 1, "subroutine2", "lamp", "", "", "",
     "", ""},
    {"get $noun$", v_default, 1, "get", "", "", "", "", "",
     "Error: '$noun$' only allowed in RedirecTo.\n"},
    // The actor's text ends at the comma: a word pushed back there is gone.
    {"green guard, wait", v_default, 2, "wait", "", "", "", "", "",
     "Error: Do not recognize object 'green'.\n"},
    {"green, wait", v_default, 2, "wait", "", "", "", "", "",
     "Error: Do not recognize object 'green'.\n"},
};

// All cases run in one fixture, so what one header creates is still there for the next. After
// "lamp" alone has become a new verb, "SUBROUTINE[sub_b] lamp" must still take lamp as its noun;
// keep this in mind when reordering the table.
TEST_F(CmdHead, ParsesHeaderLines) {
  for (const head_case &c : head_cases) {
    SCOPED_TRACE(c.line);
    // The dialect is set and its defaults are applied anew for each line, since the line before
    // may have used another one.
    gd.verflag = c.dialect;
    version_defaults();
    std::string printed;
    cmd_rec r = parse(c.line, false, &printed);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(r.actor, c.actor == 0 ? 500 : c.actor);
    EXPECT_EQ(r.verbcmd, field(c.verb));
    EXPECT_EQ(r.nouncmd, field(c.noun));
    EXPECT_EQ(r.noun_adj, field(c.noun_adj));
    EXPECT_EQ(r.prep, field(c.prep));
    EXPECT_EQ(r.objcmd, field(c.obj));
    EXPECT_EQ(r.obj_adj, field(c.obj_adj));
    // A header alone produces no token cells; the stream stays empty until something calls
    // enlarge_cmdsize.
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.cmdsize, 0);
  }
}

// After a bad subroutine name the next word is tried as the verb.
TEST_F(CmdHead, ReportsBadSubroutineNames) {
  std::string printed;
  cmd_rec r = parse("subroutine9 lamp", false, &printed);
  EXPECT_EQ(printed,
            "Error: Invalid subroutine name subroutine9.\n"
            "Note: Created new verb 'lamp'.\n");
  EXPECT_EQ(r.actor, 1);
  EXPECT_EQ(r.verbcmd, w("dummy_verb1"));  // "lamp" became the verb
  // The message names the whole word, however long.
  std::string digits(40, '7');
  // Forty digits after the prefix make a name of 50 characters, which the message must show uncut.
  // Nothing follows it on the line, so the search for a verb ends in the second warning.
  r = parse(("subroutine" + digits).c_str(), false, &printed);
  EXPECT_EQ(printed, "Error: Invalid subroutine name subroutine" + digits +
                         ".\nWarning: Command without verb; assuming ANY.\n");
  EXPECT_EQ(r.verbcmd, 0);
  // An undefined label gives two errors: one for the label and one because the whole word then
  // fails as a verb. The record keeps actor 1 and verb 0.
  r = parse("subroutine[nosuch]", false, &printed);
  EXPECT_EQ(printed,
            "Error: Undefined label [nosuch].\n"
            "Error: Unrecognized verb 'subroutine[nosuch]'.\n");
  EXPECT_EQ(r.actor, 1);
  EXPECT_EQ(r.verbcmd, 0);
}

// With redir true the actor is stored negated: 1 becomes -1 and the troll's 500 becomes -500. A
// substitution is stored as the dictionary word between the dollar signs, and the closing sign may
// be absent, as in "$noun" at the end of the second case. A faulty substitution leaves its field 0
// and still yields a record.
TEST_F(CmdHead, ParsesRedirectHeadersWithSubstitutions) {
  struct redir_case {
    const char *line;
    int actor;
    const char *noun, *obj, *printed;
  } cases[] = {
      {"get $noun$", -1, "noun", "", ""},
      {"troll, put $object$ in $noun", -500, "object", "noun", ""},
      {"get $ ", -1, "", "", "Error: Expected word after '$'.\n"},
      {"get $zork$", -1, "", "", "Error: $zork$ not a valid substitution.\n"},
      {"get $any$ with $noun$", -1, "", "noun", ""},  // word 0: ANY
  };
  for (const redir_case &c : cases) {
    SCOPED_TRACE(c.line);
    std::string printed;
    cmd_rec r = parse(c.line, true, &printed);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(r.actor, c.actor);
    // The troll line is the one case that starts with 't', and the one whose verb is "put"; a new
    // case starting with that letter would need this changed.
    EXPECT_EQ(r.verbcmd, c.line[0] == 't' ? w("put") : w("get"));
    EXPECT_EQ(r.nouncmd, field(c.noun));
    EXPECT_EQ(r.objcmd, field(c.obj));
    EXPECT_EQ(r.data, nullptr);
  }
}

TEST_F(CmdHead, MissingPrepositionFollowsNomatch) {
  sw.nomatch_active = 1;  // #OPTIONS in a classic dialect: only the preposition
  std::string printed;
  cmd_rec r = parse("get lamp", false, &printed);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(r.nouncmd, w("lamp"));
  EXPECT_EQ(r.prep, -1);
  // The object and its adjective stay 0 here, unlike "get ball" in v_qgf, where all three fields
  // are -1.
  EXPECT_EQ(r.objcmd, 0);
  EXPECT_EQ(r.obj_adj, 0);
}

// Calls p_cmdhead directly because parse() would set nextcmd back to 0 before the second header.
TEST_F(CmdHead, FillsConsecutiveRecords) {
  ch.nextcmd = 0;
  set_line("get lamp");
  EXPECT_EQ(p_cmdhead(false), 0);
  set_line("drop lamp");
  EXPECT_EQ(p_cmdhead(false), 1);
  EXPECT_EQ(ch.nextcmd, 2);
  EXPECT_EQ(gd.command[0].verbcmd, w("get"));
  EXPECT_EQ(gd.command[1].verbcmd, w("drop"));
}

TEST_F(CmdHead, WordScannerSkipsNoiseAndPushesBackTwoWords) {
  // "The", "a" and "an" are noise, so just two words remain. With enable_fakespace set, the dot in
  // "Big.Box" becomes a space and the pair is one word, "big box".
  set_line("  The  Big.Box a an x");
  sw.enable_fakespace = 1;
  char *first = p_nextword();
  EXPECT_STREQ(first, "big box");
  char *second = p_nextword();
  EXPECT_STREQ(second, "x");
  EXPECT_STREQ(p_nextword(), "");
  // Pushed-back words return last in, first out, so the second word goes back before the first to
  // restore the reading order. Both texts must still be intact after the reads in between.
  pushback_word(second);
  pushback_word(first);
  EXPECT_STREQ(p_nextword(), "big box");
  EXPECT_STREQ(p_nextword(), "x");
  EXPECT_STREQ(p_nextword(), "");
  // Without the switch the dot stays part of the word, though the text is still put in lower case.
  sw.enable_fakespace = 0;
  set_line("Big.Box");
  EXPECT_STREQ(p_nextword(), "big.box");
}

TEST_F(CmdHead, ThirdPushbackIsAnInternalError) {
  // Writable arrays, since pushback_word takes a plain char pointer and a string literal would not
  // convert.
  char a[] = "a", b[] = "b", c[] = "c";
  pushback_word(a);
  pushback_word(b);
  EXPECT_RUN_DEATH(pushback_word(c),
               "Assertion failed: oldword2==NULL, file COMMAND, line");
  // The refused third push has not disturbed the two words held: b, pushed last, comes out before
  // a.
  EXPECT_STREQ(p_nextword(), "b");
  EXPECT_STREQ(p_nextword(), "a");
}

TEST_F(CmdHead, ParserWordsFollowTheBuiltInVerbs) {
  EXPECT_EQ(dp_after_init, 216);
  // The first parser word that the verbs do not already have gets number 175; "in", tested below,
  // was there before and so lies under that.
  EXPECT_EQ(ch.ext_code[wthe], 175);
  EXPECT_STREQ(dc.dict[ch.ext_code[wabout]], "about");
  // Words the verbs already have keep their numbers.
  EXPECT_LT(ch.ext_code[win], 175);
  EXPECT_EQ(ch.ext_code[win], w("in"));
  EXPECT_EQ(ch.ext_code[wtake], w("take"));
  // ext_voc and ext_code run in parallel, so the number stored at an index must lead back to the
  // text at the same index, whether the word was new or shared.
  for (int i = 0; i < EXT_VOC_CNT; i++)
    EXPECT_STREQ(dc.dict[ch.ext_code[i]], ext_voc[i]) << i;
}

TEST_F(CmdHead, PrepositionsAndNumbers) {
  // Covers the sources of prepositions: built-in words, and the two that the fixture added through
  // add_prep, one of them made of several words.
  EXPECT_TRUE(is_prep(w("in")));
  EXPECT_TRUE(is_prep(w("about")));
  EXPECT_TRUE(is_prep(w("beneath")));
  EXPECT_TRUE(is_prep(w("in front of")));
  EXPECT_FALSE(is_prep(w("oops")));  // the parser word just before "in"
  EXPECT_FALSE(is_prep(w("lamp")));
  // Whatever strtol reads to the end, leading blanks and sign included.
  for (const char *s : {"", "12", "-3", "+7", " 5", "\t-12"}) EXPECT_TRUE(is_a_number(s)) << s;
  for (const char *s : {"1a", "a", "3 ", "-", " ", "+-1", "1-", "- 1"})
    EXPECT_FALSE(is_a_number(s)) << s;
  // The first argument is the wanted adjective. 0 accepts whatever the object has, a positive word
  // must be equal, and a negative one excludes: -17 refuses 17 but accepts an object with
  // adjective 0.
  EXPECT_TRUE(adjmatch(0, 17));
  EXPECT_TRUE(adjmatch(17, 17));
  EXPECT_FALSE(adjmatch(17, 18));
  EXPECT_FALSE(adjmatch(-17, 17));
  EXPECT_TRUE(adjmatch(-17, 0));
}

// The last argument limits the search to creatures, so "brass" and "lamp" then give 0, the
// not-found result, while "troll" is still found.
TEST_F(CmdHead, FindsObjectsByAdjectiveAndNoun) {
  EXPECT_EQ(first_adj(w("red"), false), 301);
  EXPECT_EQ(first_adj(w("green"), false), 500);
  EXPECT_EQ(first_adj(w("brass"), true), 0);
  // Without a restriction the first ball, 301, wins. Naming object 302 or excluding "red" with a
  // negated word leads to the blue one instead, and "lantern" finds the lamp through its synonym.
  EXPECT_EQ(adjnoun(0, 0, w("ball"), false), 301);
  EXPECT_EQ(adjnoun(302, 0, w("ball"), false), 302);
  EXPECT_EQ(adjnoun(0, -w("red"), w("ball"), false), 302);
  EXPECT_EQ(adjnoun(0, 0, w("lantern"), false), 300);
  EXPECT_EQ(adjnoun(0, 0, w("lamp"), true), 0);
  EXPECT_EQ(adjnoun(0, 0, w("troll"), true), 500);
}

TEST_F(CmdHead, EnlargeCountsInPassOneAndResizesInPassTwo) {
  cmd_rec c{};
  pass = 1;
  enlarge_cmdsize(&c, 3);
  EXPECT_EQ(c.cmdsize, 3);
  EXPECT_EQ(c.data, nullptr);
  // Pass 1 counted three cells without allocating them. The count has to be cleared before pass 2,
  // or it would claim cells for a null data pointer.
  c.cmdsize = 0;
  pass = 2;
  enlarge_cmdsize(&c, 3);
  ASSERT_NE(c.data, nullptr);
  c.data[2] = 7;
  // Growing from 3 to 5 cells may move the stream; the 7 in the last old cell shows that the
  // contents came along, and the write to data[4] uses the last new one.
  enlarge_cmdsize(&c, 2);
  EXPECT_EQ(c.cmdsize, 5);
  EXPECT_EQ(c.data[2], 7);
  c.data[4] = 1;
  r_free(c.data);
}

// Streams grow by doubling: two grown in turn (a statement's target and its
// command) keep their cells, a stream shrunk to no cells is given back, and
// a full stream holds all its cells.
TEST_F(CmdHead, StreamsGrownInTurnKeepTheirCells) {
  // Stream a gains one cell per round, 100 in all. Stream b gains two in rounds 0, 3, ... 99,
  // which is 34 rounds and 68 cells.
  cmd_rec a{}, b{};
  for (int i = 0; i < 100; i++) {
    enlarge_cmdsize(&a, 1);
    a.data[i] = (int16_t)i;
    if (i % 3 == 0) {
      enlarge_cmdsize(&b, 2);
      b.data[b.cmdsize - 2] = b.data[b.cmdsize - 1] = (int16_t)-i;
    }
  }
  ASSERT_EQ(a.cmdsize, 100);
  ASSERT_EQ(b.cmdsize, 68);
  for (int i = 0; i < 100; i++) EXPECT_EQ(a.data[i], i);
  // Pair k was written in round 3k, so its second cell, at 2k + 1, holds -3k: pair 33 holds -99.
  for (int k = 0; k < 34; k++) EXPECT_EQ(b.data[2 * k + 1], -3 * k);
  // Lowering the count leaves the allocation as it is, so growing by one afterwards must cope with
  // a stream that already has spare room. Cell 98 is the last one still in use across the step.
  a.cmdsize--;  // a cell given back, as NOT does
  enlarge_cmdsize(&a, 1);
  EXPECT_EQ(a.data[98], 98);
  // Shrinking to nothing frees b's data and nulls it, which is why the end of the test releases
  // just a and c.
  enlarge_cmdsize(&b, -68);
  EXPECT_EQ(b.cmdsize, 0);
  EXPECT_EQ(b.data, nullptr);
  cmd_rec c{};
  // 20000 + 12767 is exactly 32767, the largest size allowed; writing cell 32766 checks that the
  // room really reaches that far.
  enlarge_cmdsize(&c, 20000);
  enlarge_cmdsize(&c, 12767);
  ASSERT_EQ(c.cmdsize, 32767);
  c.data[0] = c.data[32766] = 5;
  r_free(a.data);
  r_free(c.data);
}

TEST_F(CmdHead, CommandPast32767CellsIsFatal) {
  cmd_rec c{};
  // 32760 + 8 = 32768, one cell past the limit. No data is needed, because pass 1 just counts and
  // the limit holds there as well.
  c.cmdsize = 32760;
  pass = 1;
  // A googletest exit test matches its pattern against stderr, so diagnostics are moved there from
  // the stdout that SetUp chose.
  qgf_test::diags_to(stderr);
  EXPECT_RUN_EXIT(enlarge_cmdsize(&c, 8), testing::ExitedWithCode(1),
              "Fatal Error: Command too long: more than 32767 cells.");
}

}  // namespace
