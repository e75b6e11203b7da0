/*   "report" : warnings and fatal errors of the shared modules   */
#include "util/report.h"

#include <cstdio>
#include <cstdlib>

#include "util/host.h"
#include "util/memory.h"

// Prints warnings and fatal errors to standard error under the program name when report_prog is
// set, and through rprintf otherwise. The warning calls return early when elev exceeds ERR_LEVEL:
// at 2, level 2 prints and level 3 does not.
const char *report_prog = nullptr;
int16_t ERR_LEVEL = 2;

void agtwarn(const char *s, int elev) {
  if (ERR_LEVEL < elev) return;
  if (report_prog != nullptr)
    fprintf(stderr, "%s: warning: %s\n", report_prog, s);
  else
    rprintf("Warning: %s\n", s);
}

void agtnwarn(const char *s, int n, int elev) {
  if (ERR_LEVEL < elev) return;
  if (report_prog != nullptr)
    fprintf(stderr, "%s: warning: %s%d.\n", report_prog, s, n);
  else
    rprintf("Warning: %s%d.\n", s, n);
}

void fatal(const char *s) {
  if (report_prog != nullptr)
    fprintf(stderr, "%s: fatal error: %s\n", report_prog, s);
  else
    rprintf("Fatal error: %s\n", s);
  // Comes after the message is printed and before exit, which does not return.
  close_interface();
  exit(1);
}
