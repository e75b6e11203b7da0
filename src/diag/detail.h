/*   "detail" : what a diagnostic is about: its word's columns and its hints   */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A hint shown after its diagnostic (GNU and machine forms only).
struct diag_hint_rec {
  std::string message;
  std::string file;  // as opened; empty = the diagnostic's own or none
  int32_t line = 0, column = 0, end_column = 0;  // 0 = unknown
};

// The details of the next diagnostic of the current line. Columns count
// bytes from 1, of the line as written (column) and of litline, where tabs
// stand as blanks (echo_column, for the caret under the echoed line);
// end columns are the columns just after the word.
struct diag_detail_rec {
  int32_t column = 0, end_column = 0;
  int32_t echo_column = 0, echo_end_column = 0;
  std::vector<diag_hint_rec> hints;
};

// How litline maps to the current line as written, set by the line reader:
// the written column of a column of litline (0: none), and the written text.
struct written_line_hook_rec {
  int32_t (*column)(int32_t lit_column);
  std::string (*text)();
  const char *(*cooked)();  // the text the parsers read (line), or null
};
extern written_line_hook_rec written_line_hook;

// The column of the len bytes at word, which lie in lit itself or in cooked
// (the text the parser reads, made from lit): in cooked, where it agrees
// with lit up to the word's end, the same offset; else where the word
// occurs exactly once in lit; else, where the texts agree up to the word's
// start only, that column with *whole (if given) cleared: the word's end in
// lit is unknown. A word in neither text is a copy of one: its column is
// that of its one whole-word occurrence in lit, case aside. 0 when none
// holds.
int32_t word_column(const char *lit, const char *cooked, const char *word, size_t len,
                    bool *whole = nullptr);

// Sets what the next diagnostic of the current line is about: the word of
// len bytes at word in cooked (see word_column). Without a column known,
// the report has none.
void diag_about(const char *cooked, const char *word, size_t len);
// diag_about with the columns found only when a report or hint of the line
// asks for them: for the hot paths that mark every operand or label. The
// caller leaves cooked and the word unchanged until it reports or drops.
void diag_about_later(const char *cooked, const char *word, size_t len);
// Finds the columns of a diag_about_later mark now, before its line changes.
void diag_settle_later();
// diag_about where nothing was set yet for the next diagnostic, and word is
// a place in litline or cooked itself (not a copy).
void diag_about_if_unset(const char *cooked, const char *word, size_t len);
// Adds a hint to the next diagnostic of the current line.
void diag_hint(diag_hint_rec hint);
// A "did you mean 'X'?" hint, when x is not empty.
void diag_did_you_mean(const std::string &x);

// The details set for the current line since the last take, handed over
// and cleared. Details set for another line (or file, or pass) are dropped:
// the report they were meant for was not given.
diag_detail_rec diag_take_detail();
// Drops the details without a report.
void diag_drop_detail();
