/*   "compile" : the compilation run   */
#include "driver/compile.h"

#include "compile/game.h"
#include "compile/passes.h"
#include "driver/diag.h"
#include "gamefile/writer.h"
#include "source/srcfiles.h"
#include "util/host.h"
#include "util/memory.h"

static bool errors_found() { return e_cnt[2] + e_cnt[3] != 0; }

// The game file exists only while no error has been counted: it is created
// after a clean pass 1 and written only after a clean run.
void compile_game(fc_type fc, fc_type fc_out) {
  pass = 1;
  init();
  opened_qgf = false;
  rprintf("First pass: Building symbol table and dictionary...\n");
  opensrc(fc);
  p_game();
  gameinit();

  rprintf("Second pass: Compiling game...\n");
  pass = 2;
  if (!errors_found()) {
    // Set first: a failure while the file is being created removes it.
    opened_qgf = true;
    qgf_create(fc_out);
  }
  opensrc(fc);
  p_game();
  read_auxfile(fc);

  rprintf("Finishing up...\n");
  finish_game();
  if (!errors_found()) {
    rprintf("Writing game data file...");
    qgf_write();
    qgf_wclose();
    opened_qgf = false;
    rprintf("done.\n");
  } else {
    if (opened_qgf) {
      opened_qgf = false;
      qgf_wabort();
    }
    rprintf("Errors found; no game file created.\n");
  }
  writeln("");
}
