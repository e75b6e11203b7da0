/*   "diag" : the diagnostics channel: pass, counts, source position, reports   */
#include "diag/diag.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/host.h"
#include "util/memory.h"
#include "util/report.h"

int16_t pass = 0;
int16_t e_cnt[E_LEVELS] = {0, 0, 0, 0};
int32_t lineno = 0;
const char *litline = nullptr;
const char *srcname = nullptr;
const char *srcpath = nullptr;

bool err_to_stdout = true;
bool quiet_mode = false, werror_mode = false, gnu_form = false;

static const char *const errhead[E_LEVELS] = {"Note", "Warning", "Error",
                                       "Fatal Error"};
static const char *const gnu_level[E_LEVELS] = {"note", "warning", "error",
                                         "fatal error"};

// What one source line may print: far beyond any real line, small enough
// that a hostile line cannot flood the console.
constexpr int LINE_REPORT_CAP = 25;    // diagnostics per line and pass
constexpr size_t TEXT_CAP = 200;       // characters of an echoed text

// The line whose diagnostics are being printed: its file (the name the
// current form shows, a copy), number and pass.
static char *line_file = nullptr;
static int32_t line_no = 0;
static int16_t line_pass = 0;
static int32_t line_printed = 0, line_left_out = 0;

// Room for a cut text: TEXT_CAP characters and the mark.
typedef char cut_buf[TEXT_CAP + 64];

// text, or its first TEXT_CAP characters with a mark saying so, in buf.
static const char *cut_text(const char *text, cut_buf buf) {
  size_t n = strlen(text);
  if (n <= TEXT_CAP) return text;
  memcpy(buf, text, TEXT_CAP);
  snprintf(buf + TEXT_CAP, sizeof(cut_buf) - TEXT_CAP, " [cut: %zu more characters]", n - TEXT_CAP);
  return buf;
}

static FILE *diag_stream() {
  return gnu_form || !err_to_stdout ? stderr : stdout;
}

// The head of a diagnostic: where it is and its level.
static void put_head(FILE *out, int elev, const char *file, int32_t line) {
  if (gnu_form && file != nullptr)
    fprintf(out, "%s:%ld: %s: ", file, static_cast<long>(line), gnu_level[elev]);
  else if (gnu_form)
    fprintf(out, "qgfc: %s: ", gnu_level[elev]);
  else if (file != nullptr)
    fprintf(out, "%s in %s line %ld: ", errhead[elev], file, static_cast<long>(line));
  else
    fprintf(out, "%s: ", errhead[elev]);
}

static void count(int elev) {
  // A count held at its top keeps errors from wrapping round to none.
  if (e_cnt[elev] < INT16_MAX) e_cnt[elev]++;
}

void init_diag() {
  for (int16_t &n : e_cnt) n = 0;
}

void flush_left_out() {
  if (line_left_out > 0) {
    FILE *out = diag_stream();
    count(E_NOTE);
    put_head(out, E_NOTE, line_file, line_no);
    fprintf(out, "%ld more diagnostics on this line were left out.\n",
            static_cast<long>(line_left_out));
  }
  r_free(line_file);
  line_file = nullptr;
  line_printed = line_left_out = 0;
}

// Whether a diagnostic of the current line may be printed; counts it
// against the line's cap. Diagnostics without a file are never capped.
static bool within_line_cap(const char *file, int elev) {
  bool same = file != nullptr && line_file != nullptr && line_no == lineno &&
              line_pass == pass && strcmp(line_file, file) == 0;
  if (!same) {
    flush_left_out();
    if (file == nullptr) return true;
    line_file = rstrdup(file);
    line_no = lineno;
    line_pass = pass;
  }
  if (elev == E_FATAL) return true;
  if (line_printed < LINE_REPORT_CAP) {
    line_printed++;
    return true;
  }
  line_left_out++;
  return false;
}

void reporterror(int epass, int elev, const char *fmt, const char *s) {
  if (pass != epass && elev != E_FATAL) return;
  const char *file = srcname;
  if (file != nullptr && gnu_form && srcpath != nullptr) file = srcpath;
  bool shown = within_line_cap(file, elev);
  count(elev);
  if (shown) {
    FILE *out = diag_stream();
    if (elev == E_FATAL) flush_left_out();
    put_head(out, elev, file, lineno);
    // An argument is part of the line at most: cut it like the line.
    cut_buf cut;
    fprintf(out, fmt, s != nullptr ? cut_text(s, cut) : s);
    fputc('\n', out);
    if (litline != nullptr) {
      fputs(gnu_form ? "    " : " >> ", out);
      fputs(cut_text(litline, cut), out);
      fputc('\n', out);
    }
  }
  if (elev == E_FATAL) {
    close_interface();
    exit(1);
  }
}

bool run_failed() {
  return e_cnt[E_ERROR] + e_cnt[E_FATAL] != 0 || (werror_mode && e_cnt[E_WARNING] != 0);
}

void print_summary() {
  flush_left_out();
  if (quiet_mode) return;
  rprintf("\n");
  rprintf("Compilation Complete.\n");
  rprintf("\tNotes:   %3d\n", e_cnt[E_NOTE]);
  rprintf("\tWarnings:%3d\n", e_cnt[E_WARNING]);
  rprintf("\tErrors:  %3d\n", e_cnt[E_ERROR]);
  rprintf("\n");
}

void internal_error(const char *what, const char *module, int line) {
  fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", what, module, line);
  close_interface();
  abort();
}

void fatal_not_found(const char *msg, char *const *tried, int n) {
  if (!gnu_form) fatal(msg);
  fprintf(stderr, "qgfc: fatal error: %s\n", msg);
  for (int i = 0; i < n; i++) fprintf(stderr, "qgfc: note: tried %s\n", tried[i]);
  close_interface();
  exit(1);
}
