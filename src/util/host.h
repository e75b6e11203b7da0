/*   "host" : hooks every host program (qgfc, tokcat, qgfdump) provides   */
#pragma once
#include <cstdint>

void writestr(const char *s);
void writeln(const char *s);
void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass);
void close_interface();
char **agt_read_descr(int32_t start, int32_t len);

// Reporting routines of the shared modules.
// Where their messages (and the allocator's) go: with report_prog null on
// the console as "Warning: ..." and "Fatal error: ..."; with a program name
// on standard error as "NAME: warning: ..." and "NAME: fatal error: ...".
extern const char *report_prog;
void agtwarn(const char *s, int elev);
void agtnwarn(const char *s, int n, int elev);
[[noreturn]] void fatal(const char *s);
