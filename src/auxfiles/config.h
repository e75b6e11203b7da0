/*   "config" : interpreter options of the CONFIG section   */
#pragma once

// Splits buff into words in place and applies them; false (nothing applied)
// when the line holds 50 or more words.
bool parse_config_line(char *buff, bool lastpass);

