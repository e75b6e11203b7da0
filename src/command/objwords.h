/*   "objwords" : index from a word to the nouns and creatures it names   */
#pragma once
#include <cstdint>

#include "util/types.h"

// The object phrases of command headers are resolved in pass 2, when the
// names, adjectives and synonym lists of all nouns and creatures are fixed
// (pass 1 sets them). This index lists, per word, the objects whose name
// or adjective is that word or whose synonym list holds it, in object
// number order, so that a phrase costs the objects it can name rather than
// a sweep over all of them.

enum objword_kind { OW_NOUN = 0, OW_CREAT = 1 };
enum objword_rel { OW_NAME = 0, OW_SYN = 1, OW_ADJ = 2 };

// Forgets the index; the next lookup builds it from the current tables.
void objwords_reset();

// The objects of `kind` numbered `from` or higher whose `rel` is `w`, in
// ascending order: *count entries from the returned address (possibly 0).
const int16_t *objwords_list(objword_kind kind, objword_rel rel, word w,
                             int from, int32_t *count);
