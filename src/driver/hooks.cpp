/*   "hooks" : the console and interface hooks of qgfc   */
// The shared modules print and call back into the program through these
// (util/host.h); tokcat and qgfdump define their own. Whatever they print
// goes to the sink of the run.
#include "diag/diag.h"
#include "driver/run.h"
#include "util/host.h"

void writestr(const char *s) { diag_console(s, false); }

void writeln(const char *s) { diag_console(s, true); }

void close_interface() { discard_game_file(); }

