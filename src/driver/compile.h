/*   "compile" : the compilation run   */
#pragma once
#include "filename/filename.h"

// Compiles the source of fc through both passes into the game file fc_out.
void compile_game(fc_type fc, fc_type fc_out);
