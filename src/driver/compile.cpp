/*   "compile" : the compilation run   */
#include "driver/compile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compile/game.h"
#include "compile/passes.h"
#include "diag/diag.h"
#include "filename/filename.h"
#include "gamefile/symfile.h"
#include "gamefile/writer.h"
#include "source/srcfiles.h"
#include "util/host.h"
#include "util/memory.h"

bool opened_qgf = false;

// Progress lines of the run; -q leaves them out.
static void progress(const char *text) {
  if (!quiet_mode) rprintf("%s", text);
}

// The game file of the run, until it is written.
static fc_type run_out = nullptr;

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
  symfile_remove(out);
}

void check_console() {
  const char *stream = "standard output";
  errno = 0;
  bool lost = fflush(stdout) != 0 || ferror(stdout) != 0;
  if (!lost) {
    stream = "standard error";
    lost = fflush(stderr) != 0 || ferror(stderr) != 0;
  }
  if (!lost) return;
  int err = errno;
  discard_game_file();
  fprintf(stderr, "%s: Cannot write to %s%s%s.\n", gnu_form ? "qgfc: fatal error" : "Fatal error",
          stream, err ? ": " : "", err ? strerror(err) : "");
  exit(1);
}

// The game file exists only while no error has been counted: it is created
// after a clean pass 1 and written only after a clean run.
int compile_game(fc_type fc, fc_type fc_out) {
  pass = PASS_1;
  run_out = fc_out;
  init();
  opened_qgf = false;
  progress("First pass: Building symbol table and dictionary...\n");
  opensrc(fc);
  p_game();
  flush_left_out();
  gameinit();

  progress("Second pass: Compiling game...\n");
  pass = PASS_2;
  if (!run_failed()) {
    // Set first: a failure while the file is being created removes it.
    opened_qgf = true;
    qgf_create(fc_out);
  }
  opensrc(fc);
  p_game();
  flush_left_out();
  read_auxfile(fc);

  progress("Finishing up...\n");
  finish_game();
  int status = 0;
  if (!run_failed()) {
    progress("Writing game data file...");
    qgf_write();
    check_console();  // the last moment at which the game file can still go
    qgf_wclose();
    opened_qgf = false;
    // Written once the game file is in place; a failure removes both.
    if (symfile_wanted) symfile_write(fc_out);
    run_out = nullptr;
    progress("done.\n");
  } else {
    discard_game_file();
    if (failed_on_warnings())
      rprintf("Warnings treated as errors; no game file created.\n");
    else
      rprintf("Errors found; no game file created.\n");
    status = 1;
  }
  if (!quiet_mode) writeln("");
  char *written = status == 0 ? assemble_filename(fc_out->path, fc_out->shortname, extname[fQGF])
                              : nullptr;
  end_diagnostics(written, status);
  r_free(written);
  return status;
}
