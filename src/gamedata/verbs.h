/*   "verbs" : built-in verbs, synonym tables and multi-word words   */
#pragma once
#include <cstdint>
#include "util/types.h"
#include "gamedata/gamedata.h"

// The 76 built-in verb entries, in verb-code order from 1.
extern const char verbdef[];

// The synonym table being built: during set-up the built-in lists, from then
// on the game's own table (entry 0 always 0, so slist 0 is the empty list).
extern word *syntbl;
extern int16_t synptr;        // entries in use
extern int32_t syntbl_size;   // entries allocated
extern rbool no_syn;          // while true addsyn and verb_multiword do nothing

// The compiler's copy of the built-in lists, extended by dummy verbs and
// subroutines.
extern word *csyntbl;
extern int32_t csynptr;

// Per verb code (77 + DVERB + MAX_SUB entries, preplist/verbflag sized once).
extern slist *synlist;      // game's synonyms of the verb, into syntbl
extern int16_t *auxsyn;     // built-in synonym list, into csyntbl
extern int16_t *preplist;   // built-in preposition list, into csyntbl
extern uint8_t *verbflag;   // 1 ";" entry, 2 "!" entry, 4 takes an object
extern word *sub_name;      // sub_name[n-1]: the word "subroutine<n>"
// Counts the changes made to synlist and auxsyn entries in place; the
// verb lookup keeps its answers only while it and the table sizes stay.
extern uint32_t verb_table_edits;

// Lists made by add_multi_word for words containing blanks.
extern slist *comblist;
extern int32_t num_comb;
extern slist *auxcomb;
extern int32_t num_auxcomb;

// init_dict frees and clears the vocabulary tables; reinit_dict, called
// right after it, builds the built-in vocabulary into them.
void init_dict();
void reinit_dict();
void addsyn(word w);  // 0 ignored, -1 ends the list
slist add_multi_word(word w);
