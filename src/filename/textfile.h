/*   "textfile" : companion file opener and line reader   */
#pragma once
#include <cstdint>

#include "filename/fileaccess.h"
#include "filename/filename.h"

// Opens the file of type ft of context fc for reading. When it cannot be
// opened and err is given, err (a format taking one %s) is printed, or ends
// the run when ferr is set. Null when the file cannot be opened.
genfile openfile(fc_type fc, filetype ft, const char *err, bool ferr);

// The next line of f, or null at the end of the input (or at a Ctrl-Z).
// With buff null the line is a new block sized to fit (the caller frees it);
// otherwise buff holds n + 1 bytes and a longer line is cut to n characters.
char *readln(genfile f, char *buff, int n);
