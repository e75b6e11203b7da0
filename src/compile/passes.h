/*   "passes" : set-up before, between and after the two passes   */
#pragma once
#include "filename/filename.h"

// Before pass 1: every module reset, then the built-in tables.
void init();
// After the run: every module reset, all that the run allocated given back.
void release_run();
// At the start of each pass (p_game).
void begin_pass();
void gameinit();
void read_auxfile(fc_type fc);
void finish_game();
void fix_comblist();
