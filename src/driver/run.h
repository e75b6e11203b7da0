/*   "run" : one compilation as one call   */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "diag/forms.h"
#include "filename/provider.h"
#include "switches/options.h"

// A label of the compiled game, as the symbol table holds it after pass 2.
struct label_info_rec {
  std::string name, kind;
  int32_t number = 0;
  std::string file;  // where it is declared, as opened; empty if built in
  int32_t line = 0;
};

struct compile_result {
  int status = 1;  // exit status: 0 game file written (or a clean check), 1 failed
  int32_t errors = 0, warnings = 0, notes = 0, fatals = 0;
  std::string game_file, sym_file;     // the files written; empty if none
  std::vector<label_info_rec> labels;  // when opt.collect_labels
  bool cancelled = false;
  bool output_lost = false;  // the sink's output failed; reported on standard error
};

// Compiles opt.game through both passes into its game file, reading every
// file through src and reporting everything through sink. A fatal or
// internal error unwinds to here: the half-written game file is removed and
// the status is 1. May be called again and again in one process.
compile_result compile_game(const compile_options &opt, source_provider &src, diag_sink &sink);

// The sink that prints the options' form on the console.
struct console_sinks {
  classic_sink classic;
  gnu_sink gnu;
  json_sink json;
  explicit console_sinks(const compile_options &opt)
      : classic(stdout, opt.diag_to_stdout ? stdout : stderr, opt.quiet),
        gnu("qgfc", stdout, stderr, opt.quiet),
        json(stdout, stderr, opt.quiet) {}
  diag_sink &chosen(const compile_options &opt) {
    if (opt.form == FORM_JSON) return json;
    return opt.form == FORM_GNU ? static_cast<diag_sink &>(gnu) : classic;
  }
};

extern bool opened_qgf;  // game file created and neither written nor aborted

// A run that fails leaves no game file under the game file's name: neither
// the one being written nor one from an earlier run. Called at the end of a
// run with errors and by the fatal paths; does nothing after a run that
// wrote its game file.
void discard_game_file();

// Whether the console output of a run is lost (standard output or standard
// error failed, such as a pipe closed by its reader while SIGPIPE is
// ignored); if so, prints the message on standard error in the form given.
bool console_lost(diag_form form);
