/*   "hooks" : the console and interface hooks of qgfc   */
// The shared modules print and call back into the program through these
// (util/host.h); tokcat and qgfdump define their own.
#include <cstdio>

#include "diag/diag.h"
#include "driver/compile.h"
#include "util/host.h"

void writestr(const char *s) { fputs(s, stdout); }

void writeln(const char *s) { printf("%s\n", s); }

void close_interface() { discard_game_file(); }

