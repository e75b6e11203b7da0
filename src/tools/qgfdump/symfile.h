/*   "symfile" : the labels of the game being dumped, from its symbol file   */
#pragma once
#include <cstdint>

#include "gamefile/formatread.h"

// The symbol file beside a game file: its name with the extension replaced
// by ".sym" (caller frees).
char *symfile_beside(const char *game_file);

// Reads the symbol file `name` for the verified game img. A file that is
// damaged, or belongs to another game (signature or object ranges differ),
// is refused with a warning on standard error, and no labels are shown; a
// missing file is reported only when `named` (given by --symbols). Returns
// whether labels are in use.
bool sym_load(const char *name, bool named, const qgf_image_rec *img);
void sym_unload();
// Whether labels from a symbol file are in use.
bool sym_in_use();

// The label of number v read as type code `type` (a token argument type or
// a label type: object kinds, variables, flags, messages, ...); null when it
// has none or no symbol file is in use. Plain numbers and times have none.
const char *sym_label(int type, int32_t v);
// The same label made printable for the text dump (escaped once, when the
// file was loaded).
const char *sym_label_text(int type, int32_t v);
// Calls visit for each number of `type` that has a label, in number order.
void sym_each(int type, void (*visit)(void *ctx, int32_t number), void *ctx);
