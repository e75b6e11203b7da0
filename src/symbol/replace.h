/*   "replace" : replacement codes and the static string area   */
#pragma once

#include "symbol/symtab.h"

// Replacement codes ($str[label]$, #var[label]# ...) of a description line.
char *expand_descr(char *s);
bool match_replacecode(const char *subs);
bool validate_replacecode(const char *subs, const symbol_def *sym);
void mismatch_error(char c);

// Pass 1 counts and gives NULL; pass 2 stores the text.
char *new_string(const char *s);
