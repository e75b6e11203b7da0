/*   "run_end" : the end of a run as the compile call makes it, for unit tests   */
#pragma once
#include <cstdio>
#include <cstdlib>

#include "diag/diag.h"
#include "driver/run.h"
#include "util/failure.h"

namespace qgf_test {

// Diagnostics of the classic form on stdout (the default) or stderr.
inline void diags_to(FILE *stream) {
  static classic_sink to_out(stdout, stdout), to_err(stdout, stderr);
  diag_begin(stream == stderr ? &to_err : &to_out, false);
}

// Diagnostics of the GNU form.
inline void gnu_diags() {
  static gnu_sink gnu;
  diag_begin(&gnu, false);
}

// Runs f as the compile call does: a failure that unwinds is reported, the
// game file tidied, and the process ends with status 1.
template <class F>
void as_run(F f) {
  try {
    f();
  } catch (const run_failure &e) {
    report_failure(e);
    discard_game_file();
    fflush(stdout);
    fflush(stderr);
    std::exit(1);
  }
}

}  // namespace qgf_test

#define EXPECT_RUN_EXIT(stmt, pred, regex) EXPECT_EXIT(qgf_test::as_run([&] { stmt; }), pred, regex)
#define EXPECT_RUN_DEATH(stmt, regex) EXPECT_DEATH(qgf_test::as_run([&] { stmt; }), regex)
