/*   "record_test" : names, columns and hints of the records a compile hands its sink   */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/diag.h"
#include "driver/run.h"
#include "filename/provider.h"

namespace {

const char *const game_text =
    "VERSION QGFC\n"
    "\n"
    "ROOM [cloister]\n"
    "Cloister\n"
    "\tNORHT [cloister]\n"
    "END_ROOM\n"
    "\n"
    "NOUN [bell]\n"
    "bell\n"
    "bronze\n"
    "a bronze bell\n"
    "LOCATION [clositer]\n"
    "\n"
    "NOUN [rope]\n"
    "rope\n"
    "bell\n"
    "a bell rope\n"
    "END_NOUN\n"
    "\n"
    "COMMAND wait\n"
    "SetVariableTo 1 -5 (* the count *)\n"
    "DoneWithTurn now\n"
    "END_COMMAND\n";

// The diagnostics of one check-only compile of text as game.agt.
std::vector<diag_rec> compile_text(const char *text, compile_options opt = {}) {
  opt.game = "game";
  opt.write_game = false;
  memory_provider mem;
  mem.set("game.agt", text);
  collect_sink sink;
  compile_game(opt, mem, sink);
  return sink.diags;
}

const diag_rec *find(const std::vector<diag_rec> &ds, const std::string &name, int32_t line) {
  for (const diag_rec &d : ds)
    if (d.name == name && d.line == line) return &d;
  return nullptr;
}

}  // namespace

TEST(Record, NamesColumnsAndHints) {
  std::vector<diag_rec> ds = compile_text(game_text);
  struct {
    const char *name;
    int32_t line, column, end_column, echo_column;
    std::vector<std::string> notes;
  } want[] = {
      // After a tab: the column of the line as written, the echo's for the caret.
      {"unrecognized-keyword", 5, 2, 7, 6, {"did you mean 'NORTH'?"}},
      {"undefined-label", 12, 10, 20, 10, {"did you mean '[cloister]'?"}},
      {"invalid-noun-keyword", 14, 1, 5, 1, {"NOUN [bell] begins here; is END_NOUN missing?"}},
      {"minus-ignored", 21, 17, 19, 17, {}},
      {"extra-text", 22, 14, 17, 14, {}},
  };
  for (auto &w : want) {
    const diag_rec *d = find(ds, w.name, w.line);
    ASSERT_NE(d, nullptr) << w.name << " " << w.line;
    EXPECT_EQ(d->file, "game.agt");
    EXPECT_EQ(d->pass, 2);
    EXPECT_EQ(d->column, w.column) << w.name;
    EXPECT_EQ(d->end_column, w.end_column) << w.name;
    EXPECT_EQ(d->echo_column, w.echo_column) << w.name;
    ASSERT_EQ(d->notes.size(), w.notes.size()) << w.name;
    for (size_t i = 0; i < w.notes.size(); i++) EXPECT_EQ(d->notes[i].message, w.notes[i]);
  }
  // The line as written keeps its tab; the echoed one has blanks.
  const diag_rec *tab = find(ds, "unrecognized-keyword", 5);
  EXPECT_EQ(tab->written, "\tNORHT [cloister]");
  EXPECT_EQ(tab->source, "     NORHT [cloister]");
  // The head of the section left open has a place of its own.
  const diag_note_rec &open = find(ds, "invalid-noun-keyword", 14)->notes[0];
  EXPECT_EQ(open.file, "game.agt");
  EXPECT_EQ(open.line, 8);
  EXPECT_EQ(open.column, 1);
  EXPECT_EQ(open.end_column, 12);
  // The lines of noun rope that follow have no hint; the did-you-mean
  // hints have no place of their own.
  EXPECT_TRUE(find(ds, "unrecognized-keyword", 15)->notes.empty());
  EXPECT_TRUE(find(ds, "undefined-label", 12)->notes[0].file.empty());
}

// The place of a section head left open, however the head line was read:
// plain, with blanks or a tab before it, with a comment after it, in lower
// case, or made by a #DEFINE (whose end in the line as written is unknown).
TEST(Record, PlaceOfAnOpenSectionHead) {
  struct {
    const char *head;
    int32_t column, end_column;
  } cases[] = {
      {"NOUN [bell]", 1, 12},
      {"  NOUN [bell]  ", 3, 14},
      {"\tNOUN [bell]", 2, 13},
      {"NOUN [bell] ! the bell", 1, 12},
      {"noun [bell] (* x *)", 1, 12},
      {"NOUN [b;l]", 1, 11},
      {"[kind] [bell]", 1, 0},
      {"NOUN [b]", 1, 0},
  };
  for (const auto &c : cases) {
    std::string text = std::string("VERSION QGFC\n#DEFINE [kind] NOUN\n#DEFINE [b] [bell]\n") +
                       c.head +
                       "\nbell\nbronze\na bronze bell\n"
                       "NOUN [rope]\nrope\nbell\na bell rope\nEND_NOUN\n";
    std::vector<diag_rec> ds = compile_text(text.c_str());
    const diag_rec *d = find(ds, "invalid-noun-keyword", 8);
    ASSERT_NE(d, nullptr) << c.head;
    ASSERT_EQ(d->notes.size(), 1u) << c.head;
    EXPECT_EQ(d->notes[0].line, 4) << c.head;
    EXPECT_EQ(d->notes[0].column, c.column) << c.head;
    EXPECT_EQ(d->notes[0].end_column, c.end_column) << c.head;
  }
}

// The file of an open section's head, for heads in files read one after
// another: two included files of names as long, which may be opened under
// the same address, and the main file again.
TEST(Record, FileOfAnOpenSectionHead) {
  const std::string open_noun = "NOUN [NAME]\nNAME\nthing\na thing\n";
  auto noun = [&](const char *name, bool closed) {
    std::string t = open_noun;
    for (size_t at; (at = t.find("NAME")) != std::string::npos;) t.replace(at, 4, name);
    return closed ? t + "END_NOUN\n" : t;
  };
  compile_options opt;
  opt.game = "game";
  opt.write_game = false;
  memory_provider mem;
  mem.set("inc1.agt", noun("one", true));
  mem.set("inc2.agt", noun("two", false) + noun("three", true));
  mem.set("game.agt", "VERSION QGFC\n#INCLUDE inc1.agt\n#INCLUDE inc2.agt\n" +
                          noun("four", false) + noun("five", true));
  collect_sink sink;
  compile_game(opt, mem, sink);
  struct {
    const char *file, *head;
    int32_t line;
  } want[] = {{"inc2.agt", "NOUN [two]", 5}, {"game.agt", "NOUN [four]", 8}};
  for (const auto &w : want) {
    const diag_rec *d = nullptr;
    for (const diag_rec &r : sink.diags)
      if (d == nullptr && r.name == "invalid-noun-keyword" && r.pass == 2 && r.file == w.file)
        d = &r;
    ASSERT_NE(d, nullptr) << w.file;
    EXPECT_EQ(d->line, w.line) << w.file;
    ASSERT_EQ(d->notes.size(), 1u) << w.file;
    EXPECT_EQ(d->notes[0].file, w.file);
    EXPECT_EQ(d->notes[0].message, std::string(w.head) + " begins here; is END_NOUN missing?");
  }
}

TEST(Record, ControlOfTheCompile) {
  compile_options opt;
  opt.control.off = {"extra-text", "did-you-mean"};
  opt.control.errors = {"minus-ignored"};
  std::vector<diag_rec> ds = compile_text(game_text, opt);
  EXPECT_EQ(find(ds, "extra-text", 22), nullptr);
  const diag_rec *minus = find(ds, "minus-ignored", 21);
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->level, E_ERROR);
  EXPECT_TRUE(minus->promoted);
  // The hints of a kind turned off are left out, the others stay.
  EXPECT_TRUE(find(ds, "unrecognized-keyword", 5)->notes.empty());
  EXPECT_EQ(find(ds, "invalid-noun-keyword", 14)->notes.size(), 1u);

  // After the first error the run stops, with the note saying so last.
  compile_options one;
  one.control.max_errors = 1;
  ds = compile_text(game_text, one);
  int errors = 0;
  for (const diag_rec &d : ds) errors += d.level == E_ERROR;
  EXPECT_EQ(errors, 1);
  ASSERT_FALSE(ds.empty());
  EXPECT_EQ(ds.back().name, "max-errors");
  EXPECT_EQ(ds.back().message, "Compilation stopped after 1 errors (--max-errors).");
}
