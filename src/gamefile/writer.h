/*   "writer" : the game file writer   */
#pragma once
#include <cstddef>

#include "filename/filename.h"
#include "gamedata/gamedata.h"

// Selects the earlier, shorter game-information, noun and creature records
// (earlier) or the current ones; must run before qgf_create.
void select_layout(bool earlier);
void qgf_create(fc_type fc);
// Appends one description (a null-terminated line list, or null) to the
// description block and records its place in *dp.
void write_descr(descr_ptr *dp, descr_line *txt);
// The same for the size bytes at text: lines one after another, each ended
// by its NUL.
void write_descr_block(descr_ptr *dp, const char *text, size_t size);
void qgf_write();
void qgf_wclose();
// Closes and removes the game file; harmless when none is open.
void qgf_wabort();
// Removes an existing game file of context fc (one from an earlier run).
void qgf_remove(fc_type fc);
