/*   "cmdline" : the command line of qgfc, read into the options of a compile   */
#pragma once
#include "switches/options.h"

// Reads the arguments into opt (which holds the defaults). Returns true
// when a compile is to follow, after printing the banner (unless quiet);
// false when the command line was all the run does (the help or version
// text, a usage error), with the exit status in *status.
bool parse_command_line(int argc, char *argv[], compile_options &opt, int *status);

// The banner the run begins with.
void print_banner();
