/*   "report" : warnings and fatal errors of the shared modules   */
#include "util/report.h"

#include <cstdio>
#include <cstdlib>

#include "util/host.h"
#include "util/memory.h"

// Sends warnings and fatal errors along one chain: the hook may claim a message by returning true,
// otherwise it goes to standard error or the console. Warnings first pass the level filter; a
// fatal error skips it and closes the interface before exiting with status 1.
const char *report_prog = nullptr;
int16_t ERR_LEVEL = 2;
bool (*report_hook)(bool fatal, const char *text) = nullptr;

void agtwarn(const char *s, int elev) {
  if (ERR_LEVEL < elev) return;
  if (report_hook != nullptr && report_hook(false, s)) return;
  if (report_prog != nullptr)
    fprintf(stderr, "%s: warning: %s\n", report_prog, s);
  else
    rprintf("Warning: %s\n", s);
}

void agtnwarn(const char *s, int n, int elev) {
  if (ERR_LEVEL < elev) return;
  if (report_hook != nullptr) {
    // The hook needs one finished string; snprintf cuts it to 255 characters.
    char text[256];
    snprintf(text, sizeof text, "%s%d.", s, n);
    if (report_hook(false, text)) return;
  }
  if (report_prog != nullptr)
    fprintf(stderr, "%s: warning: %s%d.\n", report_prog, s, n);
  else
    rprintf("Warning: %s%d.\n", s, n);
}

void fatal(const char *s) {
  if (report_hook != nullptr && report_hook(true, s)) {
    close_interface();
    exit(1);
  }
  if (report_prog != nullptr)
    fprintf(stderr, "%s: fatal error: %s\n", report_prog, s);
  else
    rprintf("Fatal error: %s\n", s);
  close_interface();
  exit(1);
}
