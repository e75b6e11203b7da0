/*   "diag" : compilation globals, diagnostics and the host hooks of qgfc   */
#include "driver/diag.h"

#include <cstdio>
#include <cstdlib>

#include "driver/compile.h"
#include "util/host.h"

// Sends diagnostics to the console through reporterror, which takes the pass, source position and
// echoed line from the globals here. It counts by level what it prints, and a fatal report also
// discards the game file and ends the process. The functions after it are hooks for console
// output, options and clean-up.
int16_t pass = 0;
int16_t e_cnt[4] = {0, 0, 0, 0};
bool opened_qgf = false;
int32_t lineno = 0;
const char *litline = nullptr;
const char *srcname = nullptr;

bool err_to_stdout = true, REPORT_COLLISION = false, sym_dumpflag = false;

static const char *const errhead[4] = {"Note", "Warning", "Error",
                                       "Fatal Error"};

void reporterror(int epass, int elev, const char *fmt, const char *s) {
  FILE *out = err_to_stdout ? stdout : stderr;
  // Filters before counting: in pass 2, a warning due in pass 1 leaves e_cnt unchanged, but level
  // 3 gets through in either pass.
  if (pass != epass && elev != 3) return;
  // A count held at its top keeps errors from wrapping round to none.
  if (e_cnt[elev] < INT16_MAX) e_cnt[elev]++;
  if (srcname != nullptr)
    fprintf(out, "%s in %s line %ld: ", errhead[elev], srcname,
            static_cast<long>(lineno));
  else
    fprintf(out, "%s: ", errhead[elev]);
  fprintf(out, fmt, s);
  fputc('\n', out);
  if (litline != nullptr) fprintf(out, " >> %s\n", litline);
  if (elev == 3) {
    discard_game_file();
    exit(1);
  }
}

void writestr(const char *s) { fputs(s, stdout); }

void writeln(const char *s) { printf("%s\n", s); }

void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass) {
  (void)optnum, (void)setflag, (void)lastpass;
  // Prints and counts only while pass is 1; at 0 or 2 the option is passed over silently.
  reporterror(1, 1, "Unrecognized configuration option.", optstr[0]);
}

void close_interface() { discard_game_file(); }

char **agt_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}
