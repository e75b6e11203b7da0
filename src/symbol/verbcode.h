/*   "verbcode" : the verb code of a word; dummy and new verbs it creates   */
#pragma once
#include <cstdint>

#include "util/types.h"

// Forgets the kept answers.
void verbcode_reset();

// The verb slot of w: an author's synonym list first (unless decl), then a
// built-in one. Not found and add_word: a dummy verb named by number, or a
// new verb with w as its word (decl: negative, its list left open).
int16_t lookup_verb(word w, bool decl, bool add_word);
