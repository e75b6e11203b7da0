/*   "define" : #DEFINE, text expansion, static strings and dictionary text   */
#pragma once
#include <cstdint>
#include "util/types.h"
#include "gamedata/gamedata.h"

void p_define();
char *expand_line(const char *src, int depth);  // caller frees
char *expand_descr(const char *s);              // caller frees
char *new_string(const char *s);  // pass 1 counts and gives NULL
word p_dict();
word p_dictline();
slist p_syns();
// Writes the text to the game file while no error is counted, else marks
// dptr present without text.
void put_descr(descr_ptr *dptr, descr_line *txt);
