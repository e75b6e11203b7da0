/*   "run" : one compilation as one call   */
#include "driver/run.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "auxfiles/auxfiles.h"
#include "compile/game.h"
#include "compile/passes.h"
#include "diag/sarif.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "gamefile/formatsym.h"
#include "gamefile/symfile.h"
#include "gamefile/writer.h"
#include "source/srcfiles.h"
#include "switches/switches.h"
#include "util/failure.h"
#include "util/memory.h"

bool opened_qgf = false;
// The game file of the run, until it is written, and whether a symbol file
// goes with it.
static fc_type run_out = nullptr;
static bool run_symbols = false;

// Cleared first, so that a failure inside the removal cannot come back here.
void discard_game_file() {
  fc_type out = run_out;
  run_out = nullptr;
  if (opened_qgf) {
    opened_qgf = false;
    qgf_wabort();
  }
  // Also when the game file could not be created: the earlier one goes.
  if (out != nullptr) qgf_remove(out);
  if (run_symbols) symfile_remove(out);
}

static void print_lost(diag_form form, const char *stream, int err) {
  fprintf(stderr, "%s: Cannot write to %s%s%s.\n",
          form == FORM_GNU ? "qgfc: fatal error" : "Fatal error", stream, err ? ": " : "",
          err ? strerror(err) : "");
}

bool console_lost(diag_form form) {
  const char *stream = "standard output";
  errno = 0;
  bool lost = fflush(stdout) != 0 || ferror(stdout) != 0;
  if (!lost) {
    stream = "standard error";
    lost = fflush(stderr) != 0 || ferror(stderr) != 0;
  }
  if (lost) print_lost(form, stream, errno);
  return lost;
}

// The last moment at which the game file can still go: a run whose output
// was lost has failed.
static void check_output(const compile_options &opt, diag_sink &sink, compile_result &r) {
  int err = 0;
  const char *stream = sink.lost_output(&err);
  if (stream == nullptr) return;
  discard_game_file();
  print_lost(opt.form, stream, err);
  r.output_lost = true;
  throw run_failure{F_REPORTED, {}};
}

static std::string file_name(fc_type fc, filetype ft) {
  char *name = assemble_filename(fc->path, fc->shortname, extname[ft]);
  std::string s = name;
  r_free(name);
  return s;
}

static void collect_labels(compile_result &r) {
  size_t n = 0;
  symbol_def **list = labels_in_order(&n);
  for (size_t i = 0; i < n; i++) {
    const symbol_def *s = list[i];
    label_info_rec l;
    l.name = s->name;
    l.kind = sym_kind_name(s->dtype);
    if (s->dtype != AGT_DEFINE) l.number = s->value.n;
    if (s->decl_file != nullptr) {
      l.file = s->decl_file;
      l.line = s->decl_line;
    }
    r.labels.push_back(std::move(l));
  }
  r_free(list);
}

// The game file exists only while no error has been counted: it is created
// after a clean pass 1 and written only after a clean run.
static int run_passes(const compile_options &opt, fc_type fc, fc_type fc_out, diag_sink &sink,
                      compile_result &r) {
  pass = PASS_1;
  run_out = opt.write_game ? fc_out : nullptr;
  init();
  opened_qgf = false;
  diag_progress("First pass: Building symbol table and dictionary...\n");
  opensrc(fc);
  p_game();
  flush_left_out();
  gameinit();
  if (opt.between_passes != nullptr) opt.between_passes(opt.between_context);

  diag_progress("Second pass: Compiling game...\n");
  pass = PASS_2;
  if (!run_failed() && opt.write_game) {
    // Set first: a failure while the file is being created removes it.
    opened_qgf = true;
    qgf_create(fc_out);
  }
  opensrc(fc);
  p_game();
  flush_left_out();
  read_auxfile(fc);

  diag_progress("Finishing up...\n");
  finish_game();
  // A cancel asked for after the last source line (while the companion
  // files were read, say) still keeps the game file from being written.
  check_cancel();
  if (opt.collect_labels) collect_labels(r);
  int status = 0;
  if (!run_failed()) {
    if (opt.write_game) {
      diag_progress("Writing game data file...");
      qgf_write();
      check_output(opt, sink, r);
      qgf_wclose();
      opened_qgf = false;
      r.game_file = file_name(fc_out, fQGF);
      // Written once the game file is in place; a failure removes both.
      if (opt.symbols) {
        symfile_write(fc_out);
        r.sym_file = file_name(fc_out, fSYM);
      }
      diag_progress("done.\n");
    }
  } else {
    discard_game_file();
    sink.console(failed_on_warnings() ? "Warnings treated as errors; no game file created.\n"
                                      : "Errors found; no game file created.\n");
    status = 1;
  }
  diag_progress("\n");
  // Output lost after the game file is in place takes the file away again:
  // the status and the files agree.
  check_output(opt, sink, r);
  run_out = nullptr;
  return status;
}

// A run that unwound: what is still to be said is said, and its game file
// goes.
static void end_failed(const run_failure &f, compile_result &r) {
  report_failure(f);
  if (f.kind == F_CANCELLED) {
    // Nothing of the run stays, and nothing earlier goes.
    run_out = nullptr;
    r.cancelled = true;
  }
  discard_game_file();
  r.game_file.clear();
  r.sym_file.clear();
  r.status = 1;
}

// compile_game without the SARIF log and the closing call.
static compile_result run_compile(const compile_options &opt, source_provider &src,
                                  diag_sink &sink) {
  compile_result r;
  const compile_options *outer = run_options;
  run_options = &opt;
  const std::atomic<bool> *outer_cancel = run_cancel;
  run_cancel = opt.cancel;
  set_source_provider(&src);
  diag_begin(&sink, opt.werror);
  diag_use_control(&opt.control);
  run_symbols = opt.symbols;
  run_out = nullptr;
  opened_qgf = false;
  fc_type fc = nullptr, out = nullptr;
  try {
    fc = init_file_context(opt.game.c_str(), fAGT);
    out = opt.output.empty() ? convert_file_context(fc, fQGF, nullptr)
                             : init_file_context(opt.output.c_str(), fQGF);
    r.status = run_passes(opt, fc, out, sink, r);
  } catch (const run_failure &f) {
    end_failed(f, r);
  } catch (const std::bad_alloc &) {
    // The library's own allocations (records, texts, a provider's buffers)
    // run out as the allocator's do.
    end_failed(run_failure{F_ALLOC, "Memory allocation error: Out of memory.\n"}, r);
  }
  closesrc();
  close_ins_file();
  release_run();  // every module's tables given back; the counts stay
  release_file_context(&fc);
  release_file_context(&out);
  diag_counts_rec c = diag_counts();
  r.notes = c.notes, r.warnings = c.warnings, r.errors = c.errors, r.fatals = c.fatals;
  diag_begin(nullptr, false);
  diag_use_control(nullptr);
  set_source_provider(nullptr);
  run_options = outer;
  run_cancel = outer_cancel;
  return r;
}

// The SARIF log of diags in file; false (with the error reported through
// sink) when it could not be written.
static bool write_sarif(const std::string &file, const std::vector<diag_rec> &diags,
                        diag_sink &sink) {
  char cwd[PATH_MAX];
  std::string text = sarif_log(diags, getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
  FILE *f = fopen(file.c_str(), "w");
  bool ok = f != nullptr && fputs(text.c_str(), f) >= 0;
  int err = errno;
  if (f != nullptr && fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return true;
  diag_rec d;
  d.level = E_ERROR;
  d.origin = D_MODULE;
  d.name = "file-error";
  d.message = "Cannot write file " + file + ": " + strerror(err) + ".";
  sink.report(d);
  return false;
}

compile_result compile_game(const compile_options &opt, source_provider &src, diag_sink &sink) {
  compile_result r;
  if (opt.sarif.empty()) {
    r = run_compile(opt, src, sink);
  } else {
    sarif_sink log(sink);
    r = run_compile(opt, src, log);
    if (!write_sarif(opt.sarif, log.kept, sink)) {
      r.status = 1;
      r.errors++;
    }
  }
  sink.finished({r.notes, r.warnings, r.errors, r.fatals}, r.game_file, r.status);
  return r;
}
