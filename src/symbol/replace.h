/*   "replace" : replacement codes and the static string area   */
#pragma once

#include "symbol/symtab.h"

// Replacement codes ($str[label]$, #var[label]# ...) of a description line.
char *expand_descr(char *s);

// Pass 1 counts and gives NULL; pass 2 stores the text.
char *new_string(const char *s);
