/*   "config" : interpreter options of the CONFIG section   */
#pragma once
#include <string>

// Splits buff into words in place and applies them; false (nothing applied)
// when the line holds 50 or more words.
bool parse_config_line(char *buff, bool lastpass);

// The option closest to word (with its "no_" kept), for a "did you mean"
// hint; empty when none is close enough.
std::string closest_config_option(const char *word);

