/*   "optable" : the metacommand token table   */
#pragma once
#include <cstddef>
#include <cstdint>

// One metacommand token. Argument type codes: below 128 a set of object
// kinds (1 the number 0, 2 the player, 4 worn, 8 room, 16 noun, 32 creature)
// optionally with 64 (the argument is a variable meant to hold such a value);
// 128..146 a single scalar kind, the same numbers as the symbol types, again
// optionally with 64. 0 means no argument.
struct opdef {
  const char *opcode;  // name as written in the source, matched without case
  int16_t argnum;      // 0, 1 or 2
  int16_t arg1, arg2;
};

// Token code ranges. Stored codes stay below 2048 (bits 11..14 of a stored
// cell hold the argument modes).
constexpr int LAST_COND = 142;  // conditions 0..142
constexpr int START_ACT = 1000;
constexpr int LAST_ACT = 1160;
constexpr int START_END = 2000;  // terminators
constexpr int LAST_END = 2004;
constexpr int START_PSEUDO = 8000;  // statement words, never stored
constexpr int LAST_PSEUDO = 8007;

constexpr int COND_NOT = 108;
constexpr int COND_OR = 109;
constexpr int ACT_AND = 1132;

// Argument type codes used only inside the compiler, never by a token.
constexpr int ARG_OBJATTR = 147;  // object flag or object property
constexpr int ARG_ASSIGN = 148;   // target of an assignment statement

extern const opdef cond_def[LAST_COND + 1];
extern const opdef act_def[LAST_ACT - START_ACT + 1];
extern const opdef end_def[LAST_END - START_END + 1];
extern const opdef illegal_def;
extern const opdef psuedo_def[LAST_PSEUDO - START_PSEUDO + 1];

// Entry of a token code; also of a stored cell with bit 15 clear, whose mode
// bits fall away. Any code outside the three ranges gives illegal_def.
const opdef *get_opdef(int op);
// As get_opdef, and the statement words 8000..8007.
const opdef *qgfc_get_opdef(int op);

// One argument type as authors meet it: its name in the token listing, a
// line of what it accepts (tokcat --help) and the full account (the token
// reference, tokcat --markdown).
struct argtype_rec {
  const char *name;
  const char *brief;
  const char *accepts;
};

constexpr int SCALAR_TYPES = 19;  // codes 128..146
constexpr int OBJECT_KINDS = 6;   // bits 0..5 of codes below 128

extern const argtype_rec argtype_scalar[SCALAR_TYPES];  // by code - 128
extern const argtype_rec argtype_object[OBJECT_KINDS];  // by bit
extern const argtype_rec argtype_var[2];       // Var; Var[T], meant to hold a T
extern const argtype_rec argtype_none;         // ???: a code without a name

// The name of an argument type code as the token listing prints it: "Num",
// "Flag", "Room/Noun", "Var[Num]", ...; written into buf (size bytes).
void argtype_name(int t, char *buf, size_t size);
