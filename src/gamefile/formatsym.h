/*   "formatsym" : the symbol file's vocabulary, shared by writer and readers   */
#pragma once

// The value of the "format" member that opens every symbol file.
extern const char *const symfile_format;

// The kind of a label as the symbol file names it, from its type code:
// the type word of its declaration ("room", "flag", "message", ...),
// "variable" for every code with bit 64, "define" for a #define text and
// "unknown" for anything else.
const char *sym_kind_name(int dtype);
// The type code of a kind name (a variable is 64, an "object" label 1);
// -1 when the name is not a kind.
int sym_kind_code(const char *name);
