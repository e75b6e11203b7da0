/*   "diag" : compilation globals and the one diagnostics routine   */
#pragma once
#include <cstdint>

extern int16_t pass;          // 0 before the run, 1 first pass, 2 second
extern int16_t e_cnt[4];      // printed diagnostics by level
extern bool opened_qgf;       // game file created and not yet closed
extern int32_t lineno;        // current source line number
extern const char *litline;   // current source line as written, or null
extern const char *srcname;   // formal name of the open source, or null

// Options of the command line.
extern bool err_to_stdout, REPORT_COLLISION, sym_dumpflag;

// Reports a diagnostic due in pass epass at level elev (0 note .. 3 fatal).
// fmt takes at most one %s, filled with s.
void reporterror(int epass, int elev, const char *fmt, const char *s);
