/*   "sarif" : the run's diagnostics as a SARIF 2.1.0 log   */
#pragma once
#include <string>
#include <vector>

#include "diag/diag.h"

// Passes everything on to the sink of the chosen form and keeps each
// diagnostic for the log (--sarif=FILE).
struct sarif_sink : diag_sink {
  diag_sink &inner;
  std::vector<diag_rec> kept;
  explicit sarif_sink(diag_sink &i) : inner(i) {}
  void report(const diag_rec &d) override;
  void progress(const char *text) override { inner.progress(text); }
  void summary(const diag_counts_rec &c) override { inner.summary(c); }
  void console(const char *text) override { inner.console(text); }
  void finished(const diag_counts_rec &c, const std::string &game_file, int status) override {
    inner.finished(c, game_file, status);
  }
  const char *lost_output(int *err) override { return inner.lost_output(err); }
};

// The log of the diagnostics: the tool, one rule per name that occurred and
// one result per diagnostic. cwd is the working directory, against which
// absolute file names are made relative where they lie in it.
std::string sarif_log(const std::vector<diag_rec> &diags, const std::string &cwd);
