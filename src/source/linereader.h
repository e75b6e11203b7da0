/*   "linereader" : logical source lines, comment removal and line scanning   */
#pragma once
#include <cstddef>
#include <cstdint>

#include "gamedata/gamedata.h"

// The cooked text of the current line. Byte 13 is an escape: the pair
// (13, k) is format code k, (13, 3) a NUL and (13, 255) a 0xFF of the
// source; a lone 0xFF is the bold marker. The literal text is litline
// (diag/diag.h). Both belong to the reader and live until the next line.
struct linereader_rec {
  char *line = nullptr;
  int16_t section_code = 0;  // 1 while a description-class section is read
};
extern linereader_rec lr;

// False only when line surely holds no start_label (so no label to look up).
bool line_may_hold_label();
// What nextline returns (its raw argument).
enum line_mode : int {
  LINE_CODE = 0,   // a statement: comment lines, in-line comments and blank lines go
  LINE_TEXT = 1,   // a text line as written: comment and blank lines stay
  LINE_BLANKS = 2  // as LINE_CODE, but a line left blank stays
};
// The next logical line of the source into line (sectname: the section
// being read, whose end line ends it with false); false at the end of the
// source.
bool nextline(int raw, const char *sectname);
// A description line that nextline(LINE_TEXT, ...) would return as its source
// bytes (each tab five blanks): a whole line in the current block, ended by
// LF, CR LF or CR, of plain bytes and tabs (no backslash, NUL, 0xFF or
// Ctrl-Z) without a label start, whose first non-blank is neither the
// keyword start nor "end_" in any case (a possible end line), outside
// #COMMENT. Such a line is taken (it becomes line and litline) and its text
// and length given; any other leaves the reader as it was, for nextline.
bool take_plain_descline(const char **text, int32_t *len);
// The run of lines that take_plain_descline would take one by one, as far
// as one scan of the current block takes them: size bytes at text, each
// line followed by its NUL; line, litline and lineno are those of the last.
// False when the next line is none such (the reader as it was, for
// nextline). After a run, more is false when the next line is known to be
// none such, so that the caller can go to nextline at once.
bool take_plain_desclines(const char **text, size_t *size, bool *more);
void release_lines();
// Frees the line buffers; the reader as before the first line.
void linereader_reset();
// Before each pass: no section open and no line scanned ahead, whatever a
// run that unwound left behind.
void linereader_begin_pass();

void set_section_class(int n);

// The current line heads the section or text block sectname, whose lines
// are read next (nextline with that name does this itself; a reader that
// may take lines without nextline calls it first).
void begin_block(const char *sectname);
// The innermost section or text block being read (by nextline with its
// name) began at a line: adds to the next diagnostic the note saying so, for
// a diagnostic that may follow from that block being left open ("NOUN [a]
// begins here; is END_NOUN missing?", "the text of PrintMessage begins
// here"). Nothing when no block is open.
void hint_open_block();

