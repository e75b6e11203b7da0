/*   "compile" : the compilation run   */
#pragma once
#include "filename/filename.h"

extern bool opened_qgf;  // game file created and not yet closed

// Compiles the source of fc through both passes into the game file fc_out.
// Returns the exit status of the run: 0 when the game file was written,
// 1 when errors (or warnings under --werror) prevented it.
int compile_game(fc_type fc, fc_type fc_out);

// A run that fails leaves no game file under the game file's name: neither
// the one being written nor one from an earlier run. Called at the end of a
// run with errors and by the fatal paths; does nothing after a run that
// wrote its game file.
void discard_game_file();

// A run whose console output was lost (standard output or standard error
// failed, such as a pipe closed by its reader while SIGPIPE is ignored) has
// failed: ends it with exit status 1 and a message on standard error, after
// discarding a game file still being written. Does nothing otherwise.
void check_console();
