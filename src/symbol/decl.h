/*   "decl" : declarations, counters and the numbering of objects   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"
#include "symbol/symtab.h"

// How each category is declared: 2 not yet decided, 0 by numbers, 1 by
// labels. Index 0 all objects, 1 variables, code - AGT_NUM + 2 for the scalar codes.
constexpr int CATEG_COUNT = 21;
extern uint8_t categ_type[CATEG_COUNT];
// Category index of a type code, or -1 for a code without one.
int categ_index(int dtype);
// Called by init, after init_symbol, before pass 1: every category undecided.
void init_declarations();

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
