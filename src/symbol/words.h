/*   "words" : dictionary words and synonym lists read from the line   */
#pragma once

#include "util/types.h"

// Dictionary words and synonym lists read from lineptr.
word p_dict();
word p_dictline();
slist p_syns();
// Appends the words of *s (but not skipword) to syntbl without closing the
// list; *s ends at the end of the text.
slist parse_synstr(const char **s, word skipword);
slist p_syns_2(const char *savename, word skipword);
slist default_syns(const char *savename, word skipword);
