/*   "cmdhead" : command headers and the parser word list   */
#pragma once
#include "gamedata/gamedata.h"

// Enters the parser words into the dictionary, after the built-in verbs.
void compiler_ext_dict();
int p_cmdhead(bool is_redir);
void enlarge_cmdsize(cmd_rec *cmd, int n);
