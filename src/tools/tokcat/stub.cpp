/*   "stub" : console and interface hooks of tokcat   */
#include <cstdio>

#include "util/host.h"

void writestr(const char *s) { fputs(s, stdout); }

void writeln(const char *s) { printf("%s\n", s); }

// tokcat has nothing to tidy up on exit.
void close_interface() {}
