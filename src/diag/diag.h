/*   "diag" : the diagnostics channel: pass, counts, source position, reports   */
#pragma once
#include <cstdint>

// The pass a diagnostic is due in, and its level (the order of the level
// names the messages print).
enum diag_pass : int16_t { PASS_1 = 1, PASS_2 = 2 };
enum diag_level : int16_t { E_NOTE, E_WARNING, E_ERROR, E_FATAL, E_LEVELS };

extern int16_t pass;          // 0 before the run, then PASS_1, PASS_2
extern int16_t e_cnt[E_LEVELS];  // diagnostics by level, printed or left out
extern int32_t lineno;        // current source line number
extern const char *litline;   // current source line as written, or null
extern const char *srcname;   // formal name of the open source, or null
extern const char *srcpath;   // the same file's name as opened, or null

// Options of the command line.
extern bool err_to_stdout;  // -e clears it: diagnostics go to stderr
extern bool quiet_mode;   // -q: no banner, progress lines or summary
extern bool werror_mode;  // --werror: a warning makes the run fail
extern bool gnu_form;     // --error-format=gnu: FILE:LINE: LEVEL: MESSAGE
extern bool json_form;    // --error-format=json: one JSON object a line on stderr
extern const char *sarif_file;  // --sarif=FILE: the log written there, or null

// Reports a diagnostic due in pass epass at level elev (E_NOTE .. E_FATAL).
// fmt takes at most one %s, filled with s. One source line prints at most
// 25 diagnostics per pass (fatal ones always); the rest are counted and
// named by one note when the line is done. The echoed line and the
// argument are cut after 200 characters, with a mark saying so.
void reporterror(int epass, int elev, const char *fmt, const char *s);

// Before pass 1: no diagnostics counted.
void init_diag();

// Ends the current line's diagnostics: prints the note of the ones left
// out, if any. Called at the end of each pass and before the summary.
void flush_left_out();

// Whether the diagnostics so far keep the game file from being written.
bool run_failed();

// The summary of the counts, ending the run's finishing work.
void print_summary();

// Whether the run failed under --werror on warnings alone.
bool failed_on_warnings();

// The run is over (game_file written, or null; exit status status): the
// JSON form's summary and the SARIF log. Once per run; fatal ends call it.
void end_diagnostics(const char *game_file, int status);

// A broken invariant of the compiler itself: prints "Assertion failed: what,
// file module, line line" on standard error, lets the host tidy up (no
// half-written game file stays behind) and aborts.
[[noreturn]] void internal_error(const char *what, const char *module, int line);

// A source that cannot be opened: ends the run like fatal(msg); in the GNU
// form the n names that were tried follow the message.
[[noreturn]] void fatal_not_found(const char *msg, char *const *tried, int n);
