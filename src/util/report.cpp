/*   "report" : warnings and fatal errors of the shared modules   */
#include <cstdlib>

#include "gamedata/gamedata.h"
#include "util/host.h"
#include "util/memory.h"

void agtwarn(const char *s, int elev) {
  if (ERR_LEVEL >= elev) rprintf("Warning: %s\n", s);
}

void agtnwarn(const char *s, int n, int elev) {
  if (ERR_LEVEL >= elev) rprintf("Warning: %s%d.\n", s, n);
}

void fatal(const char *s) {
  rprintf("Fatal error: %s\n", s);
  close_interface();
  exit(1);
}
