/*   "operand" : labels and numbers as operands, with type and range checks   */
#pragma once
#include <cstdint>

#include "symbol/symtab.h"

// Expected types are the symbol type codes; ARG_OBJATTR (p_operand only) is
// an object flag or property.

// Pass 1: 0; pass 2: p_lookup_label(dtype, false).
int32_t p_label(int dtype);
// p_skipjunk(digitok, epass), quick before the label or number that an
// operand mostly is.
void skip_to_operand(int digitok, int epass);
// Reads a label or number at lineptr; with do_declare a missing label is
// declared in pass 2. Adds the value's magnitude to game_sig.
int32_t p_lookup_label(int dtype, bool do_declare);
// p_lookup_label(dtype, false) of the label at lineptr, its end found:
// find_label_end of the text behind its start.
int32_t p_lookup_label_at(int dtype, char *end);
int16_t label_val(char **ptr, int dtype);
int16_t symbol_val(symbol_def *sym, int dtype);

// v as a 16-bit cell keeps it (the low 16 bits); a number that does not
// fit is named in a pass-2 warning.
int16_t cell16(int32_t v);

// The value after the range test: a safe value with a warning when it fails.
int32_t rangecheck(int32_t val, int dtype, bool is_label);
bool typematch(int dtype1, int sym_dtype);

// An object property reference (".") follows; qgfc dialect only.
bool find_propref(bool accept_propref);
// One argument of a metacommand token; ORs its mode bits into *optype.
int32_t p_operand(int dtype, int *optype, bool accept_propref);

// Value of a numeric directive; range -1 means no upper limit.
int32_t p_option(int range, const char *field);
// Value of a directive whose argument is a label or number of type dtype.
int16_t p_prop(int dtype, const char *field);
