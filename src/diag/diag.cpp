/*   "diag" : the diagnostics channel: pass, counts, source position, reports   */
#include "diag/diag.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/catalog.h"
#include "diag/control.h"
#include "diag/detail.h"
#include "diag/forms.h"
#include "diag/record.h"
#include "diag/sarif.h"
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
bool quiet_mode = false, werror_mode = false, gnu_form = false, json_form = false;
const char *sarif_file = nullptr;

// Warnings that do not fail the run under --werror (-Wno-error=NAME).
static int32_t exempt_warnings = 0;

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
  return gnu_form || json_form || !err_to_stdout ? stderr : stdout;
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

// The warnings and fatal errors of the shared modules (util/report.h) in the
// machine forms: kept for the log, printed as JSON. True when printed.
static bool machine_report(bool is_fatal, const char *text) {
  if (!json_form && sarif_file == nullptr) return false;
  const diag_kind_rec *kind = diag_kind_of(nullptr, text);
  diag_rec d;
  d.pass = pass;
  d.level = is_fatal ? E_FATAL : E_WARNING;
  d.name = kind != nullptr ? kind->name : is_fatal ? "system-error" : "";
  d.message = text;
  if (!is_fatal && !diag_is_on(d.name, d.level)) return true;
  if (is_fatal) count(E_FATAL);  // their warnings are not counted in any form
  if (sarif_file != nullptr) sarif_add(d);
  if (json_form) {
    flush_left_out();
    fprintf(stderr, "%s\n", json_diag(d).c_str());
  }
  if (is_fatal) end_diagnostics(nullptr, 1);
  return json_form;
}

// Whether end_diagnostics has run for this run.
static bool run_ended = false;

void init_diag() {
  for (int16_t &n : e_cnt) n = 0;
  exempt_warnings = 0;
  run_ended = false;
  sarif_reset();
  report_hook = machine_report;
}

// The note of the diagnostics left out on the line just done.
static void left_out_note() {
  char text[80];
  snprintf(text, sizeof text, "%ld more diagnostics on this line were left out.",
           static_cast<long>(line_left_out));
  count(E_NOTE);
  diag_rec d;
  d.pass = line_pass;
  d.level = E_NOTE;
  d.name = "lines-left-out";
  d.file = line_file;
  d.line = line_no;
  d.message = text;
  if (sarif_file != nullptr) sarif_add(d);
  FILE *out = diag_stream();
  if (json_form) {
    fprintf(out, "%s\n", json_diag(d).c_str());
  } else {
    put_head(out, E_NOTE, line_file, line_no);
    fprintf(out, "%s%s\n", text, gnu_form ? gnu_option_tag(d, false).c_str() : "");
  }
}

void flush_left_out() {
  if (line_left_out > 0 && diag_is_on("lines-left-out", E_NOTE)) left_out_note();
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

// The text of fmt with its one %s filled by s.
static std::string format_message(const char *fmt, const char *s) {
  int n = snprintf(nullptr, 0, fmt, s);
  if (n <= 0) return std::string();
  std::string text(static_cast<size_t>(n), '\0');
  snprintf(text.data(), text.size() + 1, fmt, s);
  return text;
}

// The record of a diagnostic of the current line, with the details the
// parsers set for it (hints of a kind turned off left out).
static diag_rec build_record(diag_level level, const std::string &name, std::string message) {
  diag_rec d;
  d.pass = pass;
  d.level = level;
  d.name = name;
  if (srcname != nullptr) {
    d.formal = srcname;
    d.file = srcpath != nullptr ? srcpath : srcname;
    d.line = lineno;
  }
  if (litline != nullptr)
    d.source = written_line_hook.text != nullptr ? written_line_hook.text() : litline;
  d.message = std::move(message);
  diag_detail_rec det = diag_take_detail();
  if (d.line > 0) {
    d.column = det.column;
    d.end_column = det.end_column;
    d.echo_column = det.echo_column;
    d.echo_end_column = det.echo_end_column;
  }
  for (diag_hint_rec &h : det.hints) {
    const diag_kind_rec *k = diag_kind_of(nullptr, h.message.c_str());
    if (k != nullptr && !diag_is_on(k->name, E_NOTE)) continue;
    d.notes.push_back({std::move(h.message), std::move(h.file), h.line, h.column, h.end_column});
  }
  return d;
}

// Prints d in the chosen form; made_error: a warning made an error by
// -Werror=NAME; of_line: d is about the current line (which is echoed),
// and the GNU form names its option.
static void print_record(const diag_rec &d, bool made_error, bool of_line = true) {
  FILE *out = diag_stream();
  cut_buf cut;
  if (json_form) {
    fprintf(out, "%s\n", json_diag(d).c_str());
    return;
  }
  const char *file = d.file.empty() ? nullptr : gnu_form ? d.file.c_str() : d.formal.c_str();
  if (gnu_form)
    fputs(gnu_head(d.file, d.line, d.column, d.level).c_str(), out);
  else
    put_head(out, d.level, file, d.line);
  // An argument is part of the line at most: it was cut like the line.
  fputs(d.message.c_str(), out);
  if (gnu_form && of_line) fputs(gnu_option_tag(d, made_error).c_str(), out);
  fputc('\n', out);
  if (litline != nullptr && of_line) {
    fputs(gnu_form ? "    " : " >> ", out);
    fputs(cut_text(litline, cut), out);
    fputc('\n', out);
    if (gnu_form) {
      std::string carets = caret_line(litline, d.echo_column, d.echo_end_column, TEXT_CAP);
      if (!carets.empty()) fprintf(out, "%s\n", carets.c_str());
    }
  }
  if (gnu_form) fputs(gnu_notes(d).c_str(), out);
}

// The run stops for good: the game file goes, the machine forms close.
[[noreturn]] static void stop_run() {
  close_interface();
  end_diagnostics(nullptr, 1);
  exit(1);
}

void reporterror(int epass, int elev, const char *fmt, const char *s) {
  if (pass != epass && elev != E_FATAL) {
    diag_drop_detail();
    return;
  }
  // An argument is part of the line at most: cut it like the line.
  cut_buf cut;
  std::string message = format_message(fmt, s != nullptr ? cut_text(s, cut) : s);
  const diag_kind_rec *kind = diag_kind_of(fmt, message.c_str());
  std::string name = kind != nullptr ? kind->name : "";
  diag_level level = static_cast<diag_level>(elev);
  if (!diag_is_on(name, level)) {
    diag_drop_detail();
    return;
  }
  level = diag_level_of(name, level);
  const char *file = srcname;
  if (file != nullptr && (gnu_form || json_form) && srcpath != nullptr) file = srcpath;
  bool shown = within_line_cap(file, level);
  count(level);
  if (level == E_WARNING && !diag_fails_under_werror(name)) exempt_warnings++;
  diag_rec d = build_record(level, name, std::move(message));
  if (shown) {
    if (level == E_FATAL) flush_left_out();
    if (sarif_file != nullptr) sarif_add(d);
    print_record(d, level != elev);
  }
  if (level == E_FATAL) stop_run();
  if (level == E_ERROR && max_errors > 0 && e_cnt[E_ERROR] >= max_errors) {
    flush_left_out();
    char n[16];
    snprintf(n, sizeof n, "%ld", static_cast<long>(max_errors));
    diag_rec stop;
    stop.pass = pass;
    stop.level = E_NOTE;
    stop.name = "max-errors";
    stop.message = format_message("Compilation stopped after %s errors (--max-errors).", n);
    if (sarif_file != nullptr) sarif_add(stop);
    print_record(stop, false, false);
    stop_run();
  }
}

bool run_failed() {
  return e_cnt[E_ERROR] + e_cnt[E_FATAL] != 0 ||
         (werror_mode && e_cnt[E_WARNING] > exempt_warnings);
}

bool failed_on_warnings() {
  return e_cnt[E_ERROR] + e_cnt[E_FATAL] == 0 && run_failed();
}

void end_diagnostics(const char *game_file, int status) {
  if (run_ended) return;
  run_ended = true;
  flush_left_out();
  if (json_form)
    fprintf(stderr, "%s\n", json_summary(e_cnt[E_NOTE], e_cnt[E_WARNING], e_cnt[E_ERROR],
                                          e_cnt[E_FATAL], game_file, status).c_str());
  if (sarif_file != nullptr) {
    char cwd[4096];
    std::string log = sarif_log(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
    FILE *f = fopen(sarif_file, "w");
    if (f == nullptr || fputs(log.c_str(), f) < 0 || fclose(f) != 0)
      fprintf(stderr, "qgfc: error: Cannot write file %s: %s.\n", sarif_file, strerror(errno));
  }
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
  if (json_form || sarif_file != nullptr) {
    count(E_FATAL);
    diag_rec d;
    d.level = E_FATAL;
    d.name = "source-not-found";
    d.message = msg;
    for (int i = 0; i < n; i++) d.notes.push_back({std::string("tried ") + tried[i], "", 0, 0, 0});
    if (sarif_file != nullptr) sarif_add(d);
    if (json_form) {
      fprintf(stderr, "%s\n", json_diag(d).c_str());
      stop_run();
    }
  }
  if (!gnu_form) fatal(msg);
  fprintf(stderr, "qgfc: fatal error: %s\n", msg);
  for (int i = 0; i < n; i++) fprintf(stderr, "qgfc: note: tried %s\n", tried[i]);
  stop_run();
}
