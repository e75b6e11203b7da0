/*   "linereader" : logical source lines, comment removal and line scanning   */
#pragma once
#include <cstdint>

#include "gamedata/gamedata.h"

// The cooked text of the current line. Byte 13 is an escape: the pair
// (13, k) is format code k, (13, 3) a NUL and (13, 255) a 0xFF of the
// source; a lone 0xFF is the bold marker. The literal text is litline
// (diag/diag.h). Both belong to the reader and live until the next line.
extern char *line;
extern int16_t section_code;  // 1 while a description-class section is read

// False only when line surely holds no start_label (so no label to look up).
bool line_may_hold_label();
bool nextline(int raw, const char *sectname);
// A description line that nextline(1, ...) would return as its source
// bytes (each tab five blanks): a whole line in the current block, ended by
// LF, CR LF or CR, of plain bytes and tabs (no backslash, NUL, 0xFF or
// Ctrl-Z) without a label start, whose first non-blank is neither the
// keyword start nor "end_" in any case (a possible end line), outside
// #COMMENT. Such a line is taken (it becomes line and litline) and its text
// and length given; any other leaves the reader as it was, for nextline.
bool take_plain_descline(const char **text, int32_t *len);
void release_lines();
// Before each pass: no section open and no line scanned ahead, whatever a
// run that unwound left behind.
void linereader_begin_pass();

void set_section_class(int n);

