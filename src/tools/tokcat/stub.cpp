/*   "stub" : console and interface hooks of tokcat   */
#include <cstdio>

#include "util/host.h"

void writestr(const char *s) { fputs(s, stdout); }

void writeln(const char *s) { printf("%s\n", s); }

// tokcat has no configuration options and nothing to tidy up on exit.
void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass) {
  (void)optnum, (void)optstr, (void)setflag, (void)lastpass;
}

void close_interface() {}
