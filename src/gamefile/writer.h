/*   "writer" : the game file writer   */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filename/filename.h"
#include "gamedata/gamedata.h"

// Creates the game file; the record layouts are those of the full format,
// or of the earlier revision under option -m (compile_options::old_format).
void qgf_create(fc_type fc);
// What the earlier revision's records cannot hold although the game sets
// it, as a list for a warning ("TWO_CYCLE 1, the flagnum of 2 nouns"):
// fields after exitmsg_base, the nouns' and creatures' fields after oclass.
// Empty when nothing is lost.
void earlier_layout_left_out(char *out, size_t size);
// Appends one description (a null-terminated line list, or null) to the
// description block and records its place in *dp.
void write_descr(descr_ptr *dp, descr_line *txt);
// The same for the size bytes at text: lines one after another, each ended
// by its NUL.
void write_descr_block(descr_ptr *dp, const char *text, size_t size);
// Writes out the text gathered so far and gives back the writer's room,
// while other work needs memory; safe without a game file.
void qgf_pause();
void qgf_write();
void qgf_wclose();
// The size and digest (qgf_digest) of the game file that qgf_wclose last
// completed, taken from its bytes before it got its name; false when no
// file has been completed since qgf_create.
bool qgf_written_digest(int64_t *size, uint64_t *digest);
// Closes and removes the game file; harmless when none is open.
void qgf_wabort();
// Removes an existing game file of context fc (one from an earlier run).
void qgf_remove(fc_type fc);
