/*   "passes" : set-up before, between and after the two passes   */
#pragma once
#include "filename/filename.h"

void init();
void gameinit();
void read_auxfile(fc_type fc);
void finish_game();
void fix_comblist();
