/*   "sarif" : the run's diagnostics as a SARIF 2.1.0 log   */
#pragma once
#include <string>

#include "diag/record.h"

// Keeps d for the log.
void sarif_add(const diag_rec &d);
// Forgets the diagnostics kept.
void sarif_reset();
// The log of the diagnostics kept: the tool, one rule per name that
// occurred and one result per diagnostic. cwd is the working directory,
// against which absolute file names are made relative where they lie in it.
std::string sarif_log(const std::string &cwd);
