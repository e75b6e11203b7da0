/*   "auxfiles" : title, instruction and menu vocabulary companion files   */
#pragma once
#include <cstdint>

#include "filename/filename.h"
#include "gamedata/gamedata.h"

#include "filename/fileaccess.h"

struct auxfiles_rec {
  uint8_t fixchar[256]{};  // translation of each byte of a title line
  // Instruction reader: lines come from ins_descr when it holds a text read
  // back from a game file, else from insfile.
  genfile insfile = nullptr;
  descr_line *ins_descr = nullptr;
  int16_t ins_line = 0;
  char *ins_buff = nullptr;
  int16_t newindex = 0;  // built-in menu lines merged so far
};
extern auxfiles_rec ax;

// Closes the instruction file; every field back to its initialiser.
void auxfiles_reset();
void build_fixchar();

// True for a line holding exactly one "$" among blanks and tabs.
bool check_dollar(const char *s);

// The title file of fc as a NULL-terminated line array whose lines share
// the one text block at [0] (released with free_descr), or NULL when there
// is no title file.
descr_line *read_ttl(fc_type fc);

// The instruction file of fc as a NULL-terminated line array whose lines
// share one text block, NULL when missing or empty; free_ins releases it.
descr_line *read_ins(fc_type fc);
void free_ins(descr_line *lines);

// Line-by-line reader behind read_ins.
bool open_ins_file(fc_type fc, bool report_error);
char *read_ins_line();  // owned by the reader, valid until the next call
void close_ins_file();

// The verb menu: built-in lines "1 Menu", "1 Restart", "1 Undo" are merged
// into the game's lines in order.
void init_verbrec();
void add_verbrec(const char *verbline, bool addnew);
void finish_verbrec();
void read_voc(fc_type fc);
