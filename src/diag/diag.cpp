/*   "diag" : the diagnostics channel: pass, counts, source position, records and sinks   */
#include "diag/diag.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "diag/catalog.h"
#include "diag/control.h"
#include "diag/detail.h"
#include "diag/forms.h"
#include "util/failure.h"
#include "util/host.h"

int16_t pass = 0;
int16_t e_cnt[E_LEVELS] = {0, 0, 0, 0};
int32_t lineno = 0;
const char *litline = nullptr;
const char *srcname = nullptr;
const char *srcpath = nullptr;
int16_t ERR_LEVEL = 2;

static const char *const errhead[E_LEVELS] = {"Note", "Warning", "Error",
                                       "Fatal Error"};
static const char *const gnu_level[E_LEVELS] = {"note", "warning", "error",
                                         "fatal error"};

// What one source line may print: far beyond any real line, small enough
// that a hostile line cannot flood the console.
constexpr int LINE_REPORT_CAP = 25;    // diagnostics per line and pass
constexpr size_t TEXT_CAP = DIAG_TEXT_CAP;

/* ------------------------------------------------------------------ */
/* Sinks                                                                */

// The default sink: the classic form, with the shared modules' messages
// through the host's console hooks (a tool's hooks choose the stream).
struct host_sink : classic_sink {
  void report(const diag_rec &d) override {
    if (d.origin == D_MODULE || d.origin == D_ALLOC) {
      std::string text = d.origin == D_ALLOC ? d.message
                         : (d.level == E_FATAL ? "Fatal error: " : "Warning: ") + diag_escape(d.message) + "\n";
      if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        writeln(text.c_str());
      } else {
        writestr(text.c_str());
      }
      return;
    }
    classic_sink::report(d);
  }
};

static host_sink default_sink;
static diag_sink *run_sink = nullptr;
static bool werror_run = false;

void diag_begin(diag_sink *sink, bool werror) {
  run_sink = sink;
  werror_run = werror;
}

diag_sink &diag_out() { return run_sink != nullptr ? *run_sink : default_sink; }

std::string diag_cut(const std::string &text) {
  if (text.size() <= TEXT_CAP) return text;
  return text.substr(0, TEXT_CAP) + " [cut: " + std::to_string(text.size() - TEXT_CAP) +
         " more characters]";
}

void stream_sink::progress(const char *text) {
  if (!quiet) fputs(text, out);
}

void stream_sink::summary(const diag_counts_rec &c) {
  if (quiet) return;
  fprintf(out, "\nCompilation Complete.\n");
  fprintf(out, "\tNotes:   %3d\n", static_cast<int>(c.notes));
  fprintf(out, "\tWarnings:%3d\n", static_cast<int>(c.warnings));
  fprintf(out, "\tErrors:  %3d\n", static_cast<int>(c.errors));
  fprintf(out, "\n");
}

void stream_sink::console(const char *text) { fputs(text, out); }

const char *stream_sink::lost_output(int *err) {
  static const char *const names[2] = {"standard output", "standard error"};
  FILE *streams[2] = {stdout, stderr};
  for (int i = 0; i < 2; i++) {
    errno = 0;
    if (fflush(streams[i]) != 0 || ferror(streams[i]) != 0) {
      *err = errno;
      return names[i];
    }
  }
  return nullptr;
}

std::string diag_escape(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char code[5];
      snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A line of a diagnostic: its text escaped, then the line end.
static void put_line(FILE *f, const std::string &text) {
  fputs(diag_escape(text).c_str(), f);
  fputc('\n', f);
}

void classic_sink::report(const diag_rec &d) {
  if (d.origin == D_ASSERT) {
    fprintf(stderr, "%s\n", d.message.c_str());
    return;
  }
  if (d.origin == D_ALLOC) {
    fputs(d.message.c_str(), out);
    return;
  }
  if (d.origin == D_MODULE) {
    put_line(out, (d.level == E_FATAL ? "Fatal error: " : "Warning: ") + d.message);
    return;
  }
  std::string head = errhead[d.level];
  if (!d.formal.empty())
    head += " in " + d.formal + " line " + std::to_string(d.line);
  put_line(diags, head + ": " + d.message);
  if (d.has_source) put_line(diags, " >> " + diag_cut(d.source));
}

// "FILE:LINE:COL" (COL when known), or the program's name.
static std::string gnu_place(const std::string &prog, const std::string &file, int32_t line,
                             int32_t column) {
  if (file.empty()) return prog;
  char numbers[32];
  if (column > 0)
    snprintf(numbers, sizeof numbers, ":%ld:%ld", static_cast<long>(line), static_cast<long>(column));
  else
    snprintf(numbers, sizeof numbers, ":%ld", static_cast<long>(line));
  return file + numbers;
}

void gnu_sink::report(const diag_rec &d) {
  if (d.origin == D_ASSERT) {
    fprintf(stderr, "%s\n", d.message.c_str());
    return;
  }
  if (d.origin == D_ALLOC) {
    fprintf(diags, "%s: fatal error: %s", prog.c_str(), d.message.c_str());
    return;
  }
  bool in_file = d.origin == D_SOURCE && !d.file.empty();
  std::string at = gnu_place(prog, in_file ? d.file : "", d.line, d.column);
  put_line(diags, at + ": " + gnu_level[d.level] + ": " + d.message + gnu_option_tag(d, d.promoted));
  if (d.has_source) {
    put_line(diags, "    " + diag_cut(d.source));
    std::string carets = caret_line(d.source, d.echo_column, d.echo_end_column, TEXT_CAP);
    if (!carets.empty()) put_line(diags, carets);
  }
  // A hint without a place of its own is at its diagnostic's.
  for (const diag_note_rec &n : d.notes) {
    std::string place = !n.file.empty() ? gnu_place(prog, n.file, n.line, n.column) : at;
    put_line(diags, place + ": note: " + n.message);
  }
}

/* ------------------------------------------------------------------ */
/* The channel                                                          */

// The line whose diagnostics are being printed: its file (both names),
// number and pass.
static bool line_open = false;
static std::string line_formal, line_file;
static int32_t line_no = 0;
static int16_t line_pass = 0;
static int32_t line_printed = 0, line_left_out = 0;

// Warnings that do not fail the run under --werror (-Wno-error=NAME).
static int32_t exempt_warnings = 0;

static void count(int elev) {
  // A count held at its top keeps errors from wrapping round to none.
  if (e_cnt[elev] < INT16_MAX) e_cnt[elev]++;
}

void init_diag() {
  for (int16_t &n : e_cnt) n = 0;
  exempt_warnings = 0;
  diag_drop_detail();
  line_open = false;
  line_formal.clear();
  line_file.clear();
  line_no = 0;
  line_pass = 0;
  line_printed = line_left_out = 0;
}

void flush_left_out() {
  if (line_left_out > 0 && diag_is_on("lines-left-out", E_NOTE)) {
    count(E_NOTE);
    diag_rec d;
    d.pass = pass;
    d.level = E_NOTE;
    d.name = "lines-left-out";
    d.formal = line_formal;
    d.file = line_file;
    d.line = line_no;
    d.message = std::to_string(line_left_out) + " more diagnostics on this line were left out.";
    diag_out().report(d);
  }
  line_open = false;
  line_printed = line_left_out = 0;
}

// Whether a diagnostic of the current line may be printed; counts it
// against the line's cap. Diagnostics without a file are never capped.
static bool within_line_cap(const diag_rec &d, int elev) {
  bool in_file = !d.formal.empty();
  bool same = in_file && line_open && line_no == lineno && line_pass == pass &&
              line_formal == d.formal && line_file == d.file;
  if (!same) {
    flush_left_out();
    if (!in_file) return true;
    line_open = true;
    line_formal = d.formal;
    line_file = d.file;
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

// fmt filled with its one argument.
static std::string format_message(const char *fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  char local[256];
  int len = vsnprintf(local, sizeof local, fmt, ap);
  va_end(ap);
  std::string text;
  if (len < 0) {
    text = fmt;
  } else if (static_cast<size_t>(len) < sizeof local) {
    text.assign(local, static_cast<size_t>(len));
  } else {
    text.resize(static_cast<size_t>(len));
    vsnprintf(text.data(), text.size() + 1, fmt, again);
  }
  va_end(again);
  return text;
}

// The name of a kind whose text is fmt or matches message; empty if none.
static std::string kind_name(const char *fmt, const std::string &message) {
  const diag_kind_rec *k = diag_kind_of(fmt, message.c_str());
  return k != nullptr ? k->name : "";
}

// The details the parsers set for d, a diagnostic of the current line: the
// word's columns and the hints (those of a kind turned off left out).
static void add_details(diag_rec &d) {
  diag_detail_rec det = diag_take_detail();
  if (d.line > 0 && d.has_source) {
    d.column = det.column;
    d.end_column = det.end_column;
    d.echo_column = det.echo_column;
    d.echo_end_column = det.echo_end_column;
  }
  for (diag_hint_rec &h : det.hints) {
    if (!diag_is_on(kind_name(nullptr, h.message), E_NOTE)) continue;
    d.notes.push_back({std::move(h.message), std::move(h.file), h.line, h.column, h.end_column});
  }
}

// --max-errors: the note saying the run stops, then the stop.
[[noreturn]] static void stop_at_max_errors() {
  flush_left_out();
  diag_rec stop;
  stop.pass = pass;
  stop.level = E_NOTE;
  stop.name = "max-errors";
  stop.message = "Compilation stopped after " + std::to_string(diag_max_errors()) +
                 " errors (--max-errors).";
  if (diag_is_on(stop.name, E_NOTE)) diag_out().report(stop);
  throw run_failure{F_REPORTED, {}};
}

void reporterror(int epass, int elev, const char *fmt, const char *s) {
  if (pass != epass && elev != E_FATAL) {
    diag_drop_detail();
    return;
  }
  diag_rec d;
  d.pass = pass;
  d.level = static_cast<diag_level>(elev);
  // An argument is part of the line at most: cut it like the line.
  if (s != nullptr)
    d.message = format_message(fmt, diag_cut(s).c_str());
  else
    d.message = format_message(fmt, s);
  d.name = kind_name(fmt, d.message);
  if (!diag_is_on(d.name, d.level)) {
    diag_drop_detail();
    return;
  }
  d.level = diag_level_of(d.name, d.level);
  d.promoted = d.level != elev;
  if (srcname != nullptr) {
    d.formal = srcname;
    d.file = srcpath != nullptr ? srcpath : srcname;
    d.line = lineno;
  }
  bool shown = within_line_cap(d, d.level);
  count(d.level);
  if (d.level == E_WARNING && !diag_fails_under_werror(d.name)) exempt_warnings++;
  if (shown) {
    if (elev == E_FATAL) flush_left_out();
    if (d.formal.empty()) d.line = 0;
    if (litline != nullptr) {
      d.has_source = true;
      d.source = litline;
      if (written_line_hook.text != nullptr) d.written = written_line_hook.text();
      if (d.written == d.source) d.written.clear();
    }
    // An argument that is a place in the line (the rest of it, as many
    // messages quote) is the word of a diagnostic that named none.
    if (s != nullptr && written_line_hook.cooked != nullptr && *s != '\0' && *s != ' ') {
      size_t n = strcspn(s, " \t");
      diag_about_if_unset(written_line_hook.cooked(), s, n);
    }
    add_details(d);
    diag_out().report(d);
  } else {
    diag_drop_detail();
  }
  if (elev == E_FATAL) throw run_failure{F_REPORTED, {}};
  if (d.level == E_ERROR && diag_max_errors() > 0 && e_cnt[E_ERROR] >= diag_max_errors())
    stop_at_max_errors();
}

static void module_report(diag_level level, std::string message) {
  diag_rec d;
  d.pass = pass;
  d.level = level;
  d.origin = D_MODULE;
  d.name = kind_name(nullptr, message);
  // The system's own words (strerror) are known by no text of their own.
  if (d.name.empty() && level == E_FATAL) d.name = "system-error";
  if (!diag_is_on(d.name, level)) return;
  d.message = std::move(message);
  diag_out().report(d);
}

void agtwarn(const char *s, int elev) {
  if (ERR_LEVEL < elev) return;
  module_report(E_WARNING, s);
}

void agtnwarn(const char *s, int n, int elev) {
  if (ERR_LEVEL < elev) return;
  module_report(E_WARNING, std::string(s) + std::to_string(n) + ".");
}

bool run_failed() {
  return e_cnt[E_ERROR] + e_cnt[E_FATAL] != 0 || (werror_run && e_cnt[E_WARNING] > exempt_warnings);
}

bool failed_on_warnings() { return e_cnt[E_ERROR] + e_cnt[E_FATAL] == 0 && run_failed(); }

diag_counts_rec diag_counts() {
  return {e_cnt[E_NOTE], e_cnt[E_WARNING], e_cnt[E_ERROR], e_cnt[E_FATAL]};
}

void print_summary() {
  flush_left_out();
  diag_out().summary(diag_counts());
}

void diag_progress(const char *text) { diag_out().progress(text); }

void diag_console(const char *text, bool newline) {
  diag_sink &out = diag_out();
  if (!newline) {
    out.console(text);
    return;
  }
  std::string line = text;
  line += '\n';
  out.console(line.c_str());
}

void report_failure(const run_failure &f) {
  if (f.kind == F_FATAL || f.kind == F_ALLOC) count(E_FATAL);
  if (f.kind == F_FATAL) module_report(E_FATAL, f.message);
  if (f.kind != F_ALLOC) return;
  diag_rec d;
  d.pass = pass;
  d.level = E_FATAL;
  d.origin = D_ALLOC;
  d.name = kind_name(nullptr, f.message.substr(0, f.message.find('\n')));
  d.message = f.message;
  diag_out().report(d);
}

void internal_error(const char *what, const char *module, int line) {
  diag_rec d;
  d.pass = pass;
  d.level = E_FATAL;
  d.origin = D_ASSERT;
  d.name = "assertion-failed";
  d.message = std::string("Assertion failed: ") + what + ", file " + module + ", line " +
              std::to_string(line);
  diag_out().report(d);
  throw run_failure{F_REPORTED, {}};
}

void internal_error(const char *message) {
  module_report(E_FATAL, message);
  throw run_failure{F_REPORTED, {}};
}

void fatal_not_found(const char *msg, const std::vector<std::string> &tried) {
  diag_rec d;
  d.pass = pass;
  d.level = E_FATAL;
  d.origin = D_MODULE;
  d.name = "source-not-found";
  d.message = msg;
  count(E_FATAL);
  for (const std::string &name : tried) d.notes.push_back({"tried " + name, {}, 0, 0, 0});
  diag_out().report(d);
  throw run_failure{F_REPORTED, {}};
}
