/*   "summary" : one screen about a game, with checks for its author   */
#pragma once
#include "gamefile/formatread.h"
#include "tools/qgfdump/outtree.h"

// Counts (rooms, nouns, creatures, messages, commands, dictionary words),
// the starting room, the maximum score, and the author checks: rooms that
// no chain of exits reaches from the start (what commands do is not
// followed), nouns and creatures located nowhere, one-way exits, messages
// that nothing uses and those only an assignment names, flags that tokens
// test but never set or set but never test, and with labels the flags,
// variables and counters declared but never used (by tokens or the
// replacement codes of texts).
node_rec *dump_summary(const qgf_image_rec *img, const char *fname);
