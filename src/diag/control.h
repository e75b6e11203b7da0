/*   "control" : which diagnostics are shown and which fail the run, by name   */
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "diag/diag.h"

// What the -W options and --max-errors of a compile ask for.
struct diag_control_rec {
  std::set<std::string> off;            // -Wno-NAME
  std::set<std::string> errors;         // -Werror=NAME
  std::set<std::string> kept_warnings;  // -Wno-error=NAME
  int32_t max_errors = 0;               // --max-errors=N; 0: no limit
};

// Applies one option of the command line, given without its "-W", to c:
// NAME (back on), no-NAME (off), error=NAME, no-error=NAME, or error (sets
// *werror, as --werror does). Returns an empty string, or the usage error
// to print (an unknown name with its "did you mean" hint, or a name that
// cannot be turned off or made an error).
std::string diag_control_option(diag_control_rec &c, const char *arg, bool *werror);

// The control of the running compile; null: every diagnostic shown, none
// made an error, no limit.
void diag_use_control(const diag_control_rec *c);

// Whether a diagnostic of that name (empty: none) and level is shown and
// counted. Errors and fatal errors always are.
bool diag_is_on(const std::string &name, diag_level level);

// The level a warning of that name is shown and counted at: E_ERROR under
// -Werror=NAME, else level.
diag_level diag_level_of(const std::string &name, diag_level level);

// Whether a warning of that name makes the run fail under --werror (all do
// but those of -Wno-error=NAME).
bool diag_fails_under_werror(const std::string &name);

// The errors after which the run stops; 0: no limit.
int32_t diag_max_errors();
