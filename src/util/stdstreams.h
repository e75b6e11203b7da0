/*   "stdstreams" : standard descriptors of every program   */
#pragma once

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later (a game file above all) can become its
// standard input, output or error. Ends the program with status 1 when
// that is not possible. Called first thing in main.
void ensure_std_streams();

// The exit status of a program whose output is done: rc, or 1 after a line
// "PROG: cannot write the output: REASON" when standard output could not
// be written (a full disk, a closed pipe), so lost output is no success.
int output_status(const char *prog, int rc);
