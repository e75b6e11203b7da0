/*   "diag" : the diagnostics channel: pass, counts, source position, records and sinks   */
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct run_failure;

// The pass a diagnostic is due in, and its level (the order of the level
// names the messages print).
enum diag_pass : int16_t { PASS_1 = 1, PASS_2 = 2 };
enum diag_level : int16_t { E_NOTE, E_WARNING, E_ERROR, E_FATAL, E_LEVELS };

// Where a diagnostic comes from; each origin has a printed form of its own.
enum diag_origin : int8_t {
  D_SOURCE,  // reporterror: about the source being read
  D_MODULE,  // the shared modules' warnings and fatal errors (agtwarn, fatal)
  D_ALLOC,   // the allocator's message, printed as it stands
  D_ASSERT   // a broken invariant of the compiler: "Assertion failed: ..."
};

// The printed forms of the command line's --error-format.
enum diag_form : int8_t { FORM_CLASSIC, FORM_GNU, FORM_JSON };

extern int16_t pass;          // 0 before the run, then PASS_1, PASS_2
extern int16_t e_cnt[E_LEVELS];  // diagnostics by level, printed or left out
extern int32_t lineno;        // current source line number
extern const char *litline;   // current source line as written, or null
extern const char *srcname;   // formal name of the open source, or null
extern const char *srcpath;   // the same file's name as opened, or null

// A hint shown after its diagnostic.
struct diag_note_rec {
  std::string message;
  std::string file;  // as opened; empty = none
  int32_t line = 0, column = 0, end_column = 0;  // 0 = unknown; columns count bytes from 1;
                                                 // end_column: the column just after the word
};

// One diagnostic, built once and handed to the run's sink.
struct diag_rec {
  int pass = 0;  // 0 outside the passes, 1, 2
  diag_level level = E_NOTE;
  diag_origin origin = D_SOURCE;
  std::string name;    // kebab-case name of the diagnostic; may be empty
  std::string file;    // the source as opened; empty if none
  std::string formal;  // its formal name (the classic form's); empty if none
  int32_t line = 0;    // 0 = none
  int32_t column = 0, end_column = 0;  // 0 = unknown; of the line as written
  bool has_source = false;  // whether the current line is echoed
  std::string source;       // that line as the reader keeps it (a tab as five blanks)
  std::string written;      // the line as written (raw bytes, tabs kept)
  // The word's columns in source, for the caret line under the echo.
  int32_t echo_column = 0, echo_end_column = 0;
  bool promoted = false;    // a warning counted as an error (-Werror=NAME)
  std::string message;      // the formatted message, without its head
  std::vector<diag_note_rec> notes;
};

struct diag_counts_rec {
  int32_t notes = 0, warnings = 0, errors = 0, fatals = 0;
};

// Where a compile's output goes: every diagnostic, the progress lines, the
// summary and the other lines of the run (listings, the closing line).
struct diag_sink {
  virtual ~diag_sink() = default;
  virtual void report(const diag_rec &d) = 0;
  virtual void progress(const char *text) { (void)text; }
  virtual void summary(const diag_counts_rec &c) { (void)c; }
  virtual void console(const char *text) { (void)text; }
  // The run is over: its counts, the game file written (empty: none) and
  // its exit status. The last call of a compile, fatal ends included.
  virtual void finished(const diag_counts_rec &c, const std::string &game_file, int status) {
    (void)c, (void)game_file, (void)status;
  }
  // After the run's output: the standard stream that could not be written,
  // with the system's reason in *err (0 = none known), or null.
  virtual const char *lost_output(int *err) {
    (void)err;
    return nullptr;
  }
};

// The two printed forms share the streams: out takes the progress lines,
// the summary, the other lines and (classic form) the shared modules'
// messages; diags the diagnostics. quiet drops progress lines and summary.
struct stream_sink : diag_sink {
  FILE *out, *diags;
  bool quiet;
  stream_sink(FILE *o, FILE *d, bool q) : out(o), diags(d), quiet(q) {}
  void progress(const char *text) override;
  void summary(const diag_counts_rec &c) override;
  void console(const char *text) override;
  const char *lost_output(int *err) override;
};

// "Error in FILE line N: MESSAGE" and " >> LINE".
struct classic_sink : stream_sink {
  explicit classic_sink(FILE *o = stdout, FILE *d = stdout, bool q = false) : stream_sink(o, d, q) {}
  void report(const diag_rec &d) override;
};

// "FILE:LINE: LEVEL: MESSAGE" and the line indented by four blanks; the
// shared modules' messages too go to diags, led by the program's name.
struct gnu_sink : stream_sink {
  std::string prog;
  explicit gnu_sink(const char *p = "qgfc", FILE *o = stdout, FILE *d = stderr, bool q = false)
      : stream_sink(o, d, q), prog(p) {}
  void report(const diag_rec &d) override;
};

// Keeps every diagnostic and prints nothing (tests, the language server).
struct collect_sink : diag_sink {
  std::vector<diag_rec> diags;
  std::string text;  // progress lines and the other lines, as printed
  diag_counts_rec counts;
  void report(const diag_rec &d) override { diags.push_back(d); }
  void progress(const char *t) override { text += t; }
  void summary(const diag_counts_rec &c) override { counts = c; }
  void console(const char *t) override { text += t; }
};

// The sink of the run and whether warnings fail it (--werror); null gives
// the default: the classic form on the host's console.
void diag_begin(diag_sink *sink, bool werror);
diag_sink &diag_out();

// Reports a diagnostic due in pass epass at level elev (E_NOTE .. E_FATAL).
// fmt takes at most one %s, filled with s. One source line prints at most
// 25 diagnostics per pass (fatal ones always); the rest are counted and
// named by one note when the line is done. The argument is cut after 200
// characters, with a mark saying so (the sinks cut the echoed line alike).
// A fatal one ends the run: it unwinds to the compile call.
void reporterror(int epass, int elev, const char *fmt, const char *s);

// Warnings of the shared modules: "Warning: s" (agtnwarn: "Warning: sN.")
// while their level is within ERR_LEVEL; not counted.
extern int16_t ERR_LEVEL;
void agtwarn(const char *s, int elev);
void agtnwarn(const char *s, int n, int elev);

// Before pass 1: no diagnostics counted, no line open.
void init_diag();

// Ends the current line's diagnostics: prints the note of the ones left
// out, if any. Called at the end of each pass and before the summary.
void flush_left_out();

// Whether the diagnostics so far keep the game file from being written.
bool run_failed();
// Whether they do so only by warnings (--werror): no error was found.
bool failed_on_warnings();
diag_counts_rec diag_counts();

// The summary of the counts, ending the run's finishing work.
void print_summary();
// A progress line of the run (the sink leaves it out when quiet).
void diag_progress(const char *text);
// Any other text the run prints (rprintf of qgfc's modules ends here).
void diag_console(const char *text, bool newline);

// Prints what a caught run_failure still has to say (fatal(), the
// allocator) through the sink; nothing when it was reported already.
void report_failure(const run_failure &f);

// A broken invariant of the compiler itself: "Assertion failed: what, file
// module, line line" on standard error; the run unwinds.
[[noreturn]] void internal_error(const char *what, const char *module, int line);
// An impossible case met by the compiler: "Fatal error: message"; the run
// unwinds.
[[noreturn]] void internal_error(const char *message);

// A source that cannot be opened: ends the run like fatal(msg); in the GNU
// form the names that were tried follow the message.
[[noreturn]] void fatal_not_found(const char *msg, const std::vector<std::string> &tried);

// Characters of an echoed text before diag_cut cuts it.
constexpr size_t DIAG_TEXT_CAP = 200;

// An echoed text as the printed forms show it: whole up to 200 characters,
// else cut there with a mark giving the length left out.
std::string diag_cut(const std::string &text);
// A text as every diagnostic prints it: control bytes (below 0x20 but the
// tab, and 0x7F) as \xHH, so that a source or a file name cannot steer the
// terminal or forge a line; bytes from 0x80 up stay as they are.
std::string diag_escape(const std::string &text);
