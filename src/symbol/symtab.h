/*   "symtab" : the label symbol table   */
#pragma once
#include <cstdint>
#include "util/types.h"

// Symbol type codes (dtype). 1..32 are object bits (1 the number 0, 2 the
// player, 4 worn, 8 room, 16 noun, 32 creature); any code with bit 64 is a
// variable; 128..146 are the scalar kinds and equal the token argument type
// codes; 256 is a #define text.
constexpr int AGT_NUM = 128;
constexpr int AGT_TIME = 141;
constexpr int AGT_EXIT = 145;
constexpr int AGT_GENFLAG = 146;

union symvalue {
  char *s;    // replacement text of a #define (type 256)
  int32_t n;  // every other type
};

struct symbol_struct {
  char *name;             // normal form; special labels keep the exact text
  symbol_struct *next;    // next record of the same bucket
  symvalue value;
  int16_t dtype;
  int32_t usecnt;         // 0 declared, 2 LABEL/special; pass 2 adds lookups
  // Where the label was declared: the source file's formal name (shared,
  // lives to the end of the run) and line, or null and 0 for the special
  // labels; decl_seq counts declarations from 0 in the order they happen.
  const char *decl_file = nullptr;
  int32_t decl_line = 0;
  int32_t decl_seq = 0;
};
typedef symbol_struct symbol_def;

constexpr int SYM_BUCKETS = 4096;
extern symbol_def *hashsym[SYM_BUCKETS];  // chains, latest declaration first

// Label settings: label_whitespace collapses blank runs and drops leading
// blanks, label_case ignores letter case.
extern rbool label_whitespace, label_case;

void init_symbol();
char *labeldup(const char *s);
bool labelcmp(const char *sym_name, const char *s);
int sym_hashfunc(const char *s);  // bucket 0..4095; never depends on case
symbol_def *symsearch(const char *name);
// Enters newsym; false when the label is already declared (then the caller
// still owns newsym).
bool add_symbol(symbol_def *newsym);
void update_symtable();
void dump_symbol();
void verify_label_use();
const char *type_name(int dtype);
