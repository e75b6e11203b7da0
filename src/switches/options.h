/*   "options" : the options of one compile, as the command line gives them   */
#pragma once
#include <atomic>
#include <string>

#include "diag/control.h"
#include "diag/diag.h"
#include "util/failure.h"

// Every option of a compile, with the defaults of the command line. Filled
// by qgfc's main (or by a program that embeds the compiler) and only read
// during the run.
struct compile_options {
  std::string game;              // the game as named on the command line
  std::string output;            // -o: name of the game file; empty = beside the game
  diag_form form = FORM_CLASSIC; // --error-format
  bool diag_to_stdout = true;    // -e clears it: diagnostics to standard error
  bool quiet = false;            // -q, --quiet: no banner, progress lines or summary
  bool werror = false;           // --werror, -Werror: a warning fails the run
  diag_control_rec control;      // -Wno-NAME, -Werror=NAME, ..., --max-errors
  std::string sarif;             // --sarif=FILE: the SARIF log's file; empty = none
  bool debug = true;             // -d, -d-: debugging enabled in the game
  bool symbols = false;          // --symbols: GAME.sym beside the game file
  bool dump_symbols = false;     // -s: list the symbol table after pass 1
  bool report_collisions = false;  // -k: hash collisions of the keyword tables
  bool old_format = false;       // -m: the records of the earlier file revision
  bool write_game = true;        // false: check only, no game file and no .sym
  bool collect_labels = false;   // fill compile_result::labels
  // Set: the compile stops at the next source line, and at the latest
  // before the game file is written.
  const std::atomic<bool> *cancel = nullptr;
  // Called between the passes (tests change a source there).
  void (*between_passes)(void *context) = nullptr;
  void *between_context = nullptr;
};

// The options of the running compile, for the modules deep in the passes
// that need one; null outside a compile.
extern const compile_options *run_options;

// The defaults where no compile runs (unit tests of single modules).
const compile_options &options();

// The cancel flag of the running compile (its options' cancel), or null.
extern const std::atomic<bool> *run_cancel;

// Unwinds a compile whose caller has asked it to stop (checked per line).
inline void check_cancel() {
  if (run_cancel != nullptr && run_cancel->load(std::memory_order_relaxed))
    throw run_failure{F_CANCELLED, {}};
}
