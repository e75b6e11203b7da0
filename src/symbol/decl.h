/*   "decl" : declarations, counters and the numbering of objects   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"
#include "symbol/symtab.h"

// How each category is declared: 2 not yet decided, 0 by numbers, 1 by
// labels. Index 0 all objects, 1 variables, code - AGT_NUM + 2 for the scalar codes.
constexpr int CATEG_COUNT = 21;
// Tables that grow one entry at a time keep spare room, so that thousands
// of declarations cost linear time. A table's block may be replaced by its
// owner (set-up frees or reallocates it); a block not the one last grown
// here is taken as having no spare room.
struct grow_rec {
  void *block = nullptr;
  size_t cap = 0;  // elements
};

struct decl_rec {
  uint8_t categ_type[CATEG_COUNT] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                     2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  grow_rec nouns_grow, creats_grow, synlist_grow, auxsyn_grow, subname_grow,
      csyn_grow, flagtable_grow, proptable_grow, msgptr_grow;
};
extern decl_rec dl;

// Category index of a type code, or -1 for a code without one.
int categ_index(int dtype);
// Every category undecided, no spare room.
void decl_reset();

// Declaring constructs: pass 1 declares, pass 2 looks the declaration up.
int32_t p_declare(int dtype);
int32_t p_basic_declare(int dtype);
void p_declare_seq(int dtype);
void p_declaration();  // the LABEL directive
int32_t p_dyndeclare(int dtype);

// Scanners of the current line (lineptr).
symbol_def *p_new_symbol();
symbol_def *scan_label(char **ptr, bool report_error);
// scan_label with the label's end already found: end is the first end_label
// behind *ptr, or null when the text has none. Scanners of a whole line find
// each end once instead of once per label start.
symbol_def *scan_label_at(char **ptr, char *end, bool report_error);

// Numbering.
int16_t make_obj(int32_t objnum, int dtype);
int16_t alloc_objectnum(int16_t *firstobj, int16_t *maxobj);

// Dummy verbs and subroutines in the verb tables.
void create_sub(int newsub);
void creat_dverb(int newdverb);

// A message written in place (pass 2); its new number.
int16_t create_message(const descr_ptr *dptr);

// The labels "qgfc:first room" .. "qgfc:exit message base".
void make_special_labels();
void qgfc_symbol(const char *name, int32_t val, int dtype);
