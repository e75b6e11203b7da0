/*   "define" : #DEFINE, text expansion, static strings and dictionary text   */
#pragma once
#include <cstdint>
#include "util/types.h"
#include "gamedata/gamedata.h"
#include "symbol/symtab.h"

// #DEFINE [label] text, with lineptr behind the directive word.
void p_define();

// Texts are scanned in place: a label is cut out by a zero written over its
// end brace and put back, so the texts must be writable. Results are new
// strings that the caller frees.
char *expand_line(char *src, int depth);
// expand_line(src, 0) when it differs from src, else null (nothing copied).
char *expand_line_changed(char *src);
// The expansion of the active define at *ptr, with *ptr moved behind it;
// NULL (and *ptr unchanged) for anything else.
char *expand_label(char **ptr, int depth);
char *get_define(char *s);

// Replacement codes ($str[label]$, #var[label]# ...) of a description line.
char *expand_descr(char *s);
bool match_replacecode(const char *subs);
bool validate_replacecode(const char *subs, const symbol_def *sym);
void mismatch_error(char c);

// Pass 1 counts and gives NULL; pass 2 stores the text.
char *new_string(const char *s);

// Dictionary words and synonym lists read from lineptr.
word p_dict();
word p_dictline();
void check_internal_space(const char *s);
slist p_syns();
// Appends the words of *s (but not skipword) to syntbl without closing the
// list; *s ends at the end of the text.
slist parse_synstr(const char **s, word skipword);
slist p_syns_2(const char *savename, word skipword);
slist default_syns(const char *savename, word skipword);

// Writes the text to the game file while no error is counted, else marks
// dptr present without text.
void put_descr(descr_ptr *dptr, descr_line *txt);
