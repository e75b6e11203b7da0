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
node_rec *dump_hex(const qgf_image_rec *img, const char *fname, int block);
