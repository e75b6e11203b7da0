/*   "passes" : set-up before, between and after the two passes   */
#pragma once
#include <cstdint>
#include "filename/filename.h"
#include "gamedata/gamedata.h"

void init();
void gameinit();
// numrec zeroed description records, or NULL when numrec <= 0.
void read_auxfile(fc_type fc);
void finish_game();
void fix_comblist();
