/*   "metatoken" : token hash and the compiler of command bodies   */
#pragma once

void build_ophash();
int ophashfunc(const char *s);
void add_to_ophash(const char *s, int op);
int p_metatoken();
// One COMMAND (is_after false) or AFTER section.
void p_command(bool is_after);
