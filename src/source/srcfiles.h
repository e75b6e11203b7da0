/*   "srcfiles" : the stack of open source files and the game's file sequence   */
#pragma once
#include <cstdint>

#include "filename/fileaccess.h"

// The main file and at most 5 nested include files.
constexpr int MAX_SRCFILES = 6;

struct srcfiles_rec {
  int16_t fileptr = 0;       // open source files; entry fileptr-1 is read
  fc_type game_fc = nullptr; // main source: base of includes and later parts
};
extern srcfiles_rec sf;

// Closes every open source file; every field back to its initialiser.
void srcfiles_reset();

bool pushfile(fc_type fc, filetype ext);
bool popfile();
int nextchar();
// The bytes of the current block that nextchar has not returned yet (none
// at a block's end or after end of file); skip_bytes(n) consumes n of them.
int32_t buffered_bytes(uint8_t **p);
void skip_bytes(int32_t n);
void killchar(int c);
void markeof(int c);

void opensrc(fc_type fc);
// Closes every open source file (the end of a run, also an unwound one).
void closesrc();
bool nextfile();
