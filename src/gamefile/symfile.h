/*   "symfile" : the symbol file written beside the game file   */
#pragma once
#include <cstddef>

#include "filename/filename.h"
#include "symbol/symtab.h"

// Every label of the table, in the order of declaration (a new block).
symbol_def **labels_in_order(size_t *count);

// Writes the labels of the run (JSON: every label with its kind, number and
// place of declaration, and the game's signature) beside the game file of
// context fc, under a temporary name first; a failure ends the run.
void symfile_write(fc_type fc);
// Removes the symbol file beside the game file of context fc (a run with
// --symbols that fails leaves none behind).
void symfile_remove(fc_type fc);
