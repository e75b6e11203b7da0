/*   "dump" : the content of a verified game file as a tree of values   */
#pragma once
#include "gamefile/formatread.h"
#include "tools/qgfdump/outtree.h"

// The parts of the dump, in the order they are shown.
enum dump_section {
  S_HEADER, S_INDEX, S_INFO, S_ROOMS, S_NOUNS, S_CREATURES, S_STDMSGS,
  S_MESSAGES, S_QUESTIONS, S_USTRINGS, S_TEXTS, S_STRINGS, S_VERBS,
  S_WORDLISTS, S_DICT, S_ROOMPIX, S_GLOBALS, S_FLAGNOUNS, S_OPT, S_PICTURES,
  S_FONTS, S_SOUNDS, S_MENU, S_MULTIVERBS, S_PREPS, S_OBJFLAGS, S_OBJPROPS,
  S_FLAGTABLE, S_PROPTABLE, S_COMMANDS,
  NUM_SECTIONS
};

extern const char *const section_name[NUM_SECTIONS];
// The section that shows a block; -1 for none.
int section_of_block(int block);
// Sections shown when none are chosen: all but the raw description text.
bool section_default(int section);

node_rec *dump_game(const qgf_image_rec *img, const char *fname, const bool *show);

// For the other views of a verified image (map, summary): dump_use selects
// the image the functions below read.
void dump_use(const qgf_image_rec *img);
// Field `name` (part k) of record i of a record block; 0 when not stored.
int32_t dump_field(int block, int32_t i, const char *name, int k = 0);
// Object number v as the dump shows it: "room 2 (Meadow) [meadow]".
void dump_object_show(int32_t v, char *buf, size_t size);
// What an object is called (a room its name; a noun or creature its words),
// printable or, when raw, with its bytes as stored.
void dump_object_name(int32_t v, char *buf, size_t size, bool raw = false);
// Exit k of a room as the dump shows its target; exit_dir its direction.
void dump_exit_show(int32_t e, char *buf, size_t size);
const char *dump_exit_dir(int k);
// One argument given by value or by variable (not from the stack) of a
// token of a command.
struct token_arg_rec {
  int32_t command, cell;  // the command, and the token's cell in its stream
  int code, arg, type, mode;  // token code, argument index, type code, 0 value / 1 variable
  int32_t v;              // the argument's cell
};
// Calls visit for every such argument of every command, in order, until it
// returns false; false when it did.
bool dump_each_arg(bool (*visit)(void *ctx, const token_arg_rec &a), void *ctx);
node_rec *dump_hex(const qgf_image_rec *img, const char *fname, int block);
