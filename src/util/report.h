/*   "report" : warnings and fatal errors of the shared modules   */
#pragma once
#include <cstdint>

// Where their messages (and the allocator's) go: with report_prog null on
// the console as "Warning: ..." and "Fatal error: ..."; with a program name
// on standard error as "NAME: warning: ..." and "NAME: fatal error: ...".
extern const char *report_prog;
// Warnings above this level are not printed.
extern int16_t ERR_LEVEL;

// When set, gets every warning (fatal false) and fatal error of these
// functions first; true: it reported the text itself, nothing is printed.
extern bool (*report_hook)(bool fatal, const char *text);

void agtwarn(const char *s, int elev);
void agtnwarn(const char *s, int n, int elev);
[[noreturn]] void fatal(const char *s);
