/*   "srcfiles" : the stack of open source files and the game's file sequence   */
#pragma once
#include <cstdint>

#include "filename/fileaccess.h"

// The main file and at most 5 nested include files.
constexpr int MAX_SRCFILES = 6;

struct srcfiles_rec {
  int16_t fileptr = 0;       // open source files; entry fileptr-1 is read
  fc_type game_fc = nullptr; // main source: base of includes and later parts
  // Counts the changes of the file being read, each with its srcname and
  // srcpath (diag/diag.h), so that a copy of a name can be kept for as long
  // as the count stays.
  int32_t file_changes = 0;
};
extern srcfiles_rec sf;

// Closes every open source file; every field back to its initialiser.
void srcfiles_reset();

bool pushfile(fc_type fc, filetype ext);
bool popfile();
int nextchar();
// The block of the file being read, for the line reader's own scans.
struct srcblock_rec {
  uint8_t *filebuff = nullptr;
  int16_t bp = -1;      // last byte returned; -1 after end of file
  int32_t buffend = 0;  // valid bytes in filebuff
};
extern srcblock_rec sb;
// The bytes of the current block that nextchar has not returned yet (none
// at a block's end or after end of file); skip_bytes(n) consumes n of them.
// Inline: the line reader asks for every line.
inline int32_t buffered_bytes(uint8_t **p) {
  if (sb.bp < -1 || sb.bp + 1 >= sb.buffend) return 0;
  *p = sb.filebuff + sb.bp + 1;
  return sb.buffend - sb.bp - 1;
}
inline void skip_bytes(int32_t n) { sb.bp = static_cast<int16_t>(sb.bp + n); }
void killchar(int c);
void markeof(int c);

void opensrc(fc_type fc);
// Closes every open source file (the end of a run, also an unwound one).
void closesrc();
bool nextfile();
