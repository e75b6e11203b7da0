/*   "hooks" : the console and interface hooks of qgfc   */
// The shared modules print and call back into the program through these
// (util/host.h); tokcat and qgfdump define their own. Whatever they print
// goes to the sink of the run.
#include <cstring>

#include "auxfiles/config.h"
#include "diag/detail.h"
#include "diag/diag.h"
#include "driver/run.h"
#include "source/scanner.h"
#include "util/host.h"

void writestr(const char *s) { diag_console(s, false); }

void writeln(const char *s) { diag_console(s, true); }

void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass) {
  (void)optnum, (void)setflag, (void)lastpass;
  if (pass == PASS_1 && optstr[0] != nullptr) {
    about_word(optstr[0], strlen(optstr[0]));
    diag_did_you_mean(closest_config_option(optstr[0]));
  }
  reporterror(PASS_1, E_WARNING, "Unrecognized configuration option.", optstr[0]);
}

void close_interface() { discard_game_file(); }

char **agt_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}
