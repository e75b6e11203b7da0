/*   "control" : which diagnostics are shown and which fail the run, by name   */
#pragma once
#include <cstdint>
#include <string>

#include "diag/diag.h"

// Applies one option of the command line, given without its "-W": NAME
// (back on), no-NAME (off), error=NAME, no-error=NAME, or error (the same
// as --werror). Returns an empty string, or the usage error to print (an
// unknown name with its "did you mean" hint, or a name that cannot be
// turned off or made an error).
std::string diag_control_option(const char *arg);

// Back to the defaults: every diagnostic shown, none made an error.
void diag_control_reset();

// Whether a diagnostic of that name (empty: none) and level is shown and
// counted. Errors and fatal errors always are.
bool diag_is_on(const std::string &name, diag_level level);

// The level a warning of that name is shown and counted at: E_ERROR under
// -Werror=NAME, else level.
diag_level diag_level_of(const std::string &name, diag_level level);

// Whether a warning of that name makes the run fail under --werror (all do
// but those of -Wno-error=NAME).
bool diag_fails_under_werror(const std::string &name);

// --max-errors=N: the run stops after N errors (0: no limit).
extern int32_t max_errors;
