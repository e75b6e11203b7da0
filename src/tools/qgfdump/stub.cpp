/*   "stub" : console and interface hooks of qgfdump   */
#include <cstdio>

#include "gamedata/gamedata.h"
#include "util/host.h"

// What the shared modules print (warnings, fatal errors) goes to standard
// error, so that standard output holds only the dump.
void writestr(const char *s) { fputs(s, stderr); }

void writeln(const char *s) { fprintf(stderr, "%s\n", s); }

void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass) {
  (void)optnum, (void)optstr, (void)setflag, (void)lastpass;
}

void close_interface() { fflush(stdout); }

// Descriptions are read from the image, never through the interpreter hooks.
descr_line *agt_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}
