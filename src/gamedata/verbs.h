/*   "verbs" : built-in verbs, synonym tables and multi-word words   */
#pragma once
#include <cstdint>
#include "util/types.h"
#include "gamedata/gamedata.h"

// The 76 built-in verb entries, in verb-code order from 1.
extern const char verbdef[];

struct verbs_rec {
  // The synonym table being built: during set-up the built-in lists, from
  // then on the game's own table (entry 0 always 0, so slist 0 is the empty
  // list).
  word *syntbl = nullptr;
  int16_t synptr = 0;        // entries in use
  int32_t syntbl_size = 0;   // entries allocated
  rbool no_syn = 0;          // while true addsyn and verb_multiword do nothing
  // The compiler's copy of the built-in lists, extended by dummy verbs and
  // subroutines.
  word *csyntbl = nullptr;
  int32_t csynptr = 0;
  // Per verb code (77 + DVERB + MAX_SUB entries, preplist/verbflag sized once).
  slist *synlist = nullptr;      // game's synonyms of the verb, into syntbl
  int16_t *auxsyn = nullptr;     // built-in synonym list, into csyntbl
  int16_t *preplist = nullptr;   // built-in preposition list, into csyntbl
  uint8_t *verbflag = nullptr;   // 1 ";" entry, 2 "!" entry, 4 takes an object
  words *verblist = nullptr;
  word *sub_name = nullptr;      // sub_name[n-1]: the word "subroutine<n>"
  // Counts the changes made to synlist and auxsyn entries in place; the
  // verb lookup keeps its answers only while it and the table sizes stay.
  uint32_t verb_table_edits = 0;
  // Lists made by add_multi_word for words containing blanks.
  slist *comblist = nullptr;
  int32_t num_comb = 0;
  slist *auxcomb = nullptr;
  int32_t num_auxcomb = 0;
};
extern verbs_rec vb;

// Frees the tables; every field back to its initialiser, except that the
// edit count goes on rising.
void verbs_reset();
// Builds the built-in vocabulary into the tables that verbs_reset and
// dict_reset emptied.
void reinit_dict();
void addsyn(word w);  // 0 ignored, -1 ends the list
slist add_multi_word(word w);
