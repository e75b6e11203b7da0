/*   "symfile" : the symbol file written beside the game file   */
#pragma once
#include "filename/filename.h"

// Option "--symbols": write GAME.sym beside the game file GAME.qgf.
extern bool symfile_wanted;

// Writes the labels of the run (JSON: every label with its kind, number and
// place of declaration, and the game's signature) beside the game file of
// context fc, under a temporary name first; a failure ends the run.
void symfile_write(fc_type fc);
// Removes the symbol file beside the game file of context fc when one was
// asked for: a run that fails leaves none behind.
void symfile_remove(fc_type fc);
