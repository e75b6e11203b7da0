/*   "formatsym" : the symbol file's vocabulary, shared by writer and readers   */
#pragma once
#include <cstddef>
#include <cstdint>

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

// The digest that ties a symbol file to the very bytes of its game file
// (the game's signature is a 16-bit sum that other games share): FNV-1a
// over the file, 64 bits, unmixed. Start with FNV_BASIS (util/hash.h) and
// feed the bytes in order, in as many pieces as convenient.
uint64_t qgf_digest(uint64_t h, const uint8_t *data, size_t len);
