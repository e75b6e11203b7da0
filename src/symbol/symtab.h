/*   "symtab" : the label symbol table   */
#pragma once
#include <cstddef>
#include <cstdint>

// Symbol type codes (dtype), which are also the argument type codes of the
// token table. Below 128 a set of object bits, optionally with AGT_VAR (a
// variable meant to hold such a value); 128..146 the scalar kinds, in the
// order of the names type_name gives them; two codes used only inside the
// compiler for operands; AGT_DEFINE a #define text.
enum type_code : int16_t {
  AGT_NONE = 1, AGT_SELF = 2, AGT_WORN = 4, AGT_ROOM = 8, AGT_NOUN = 16, AGT_CREAT = 32,
  AGT_VAR = 64,
  AGT_NUM = 128, AGT_FLAG, AGT_QUEST, AGT_MSG, AGT_STR, AGT_CNT, AGT_DIR, AGT_SUB, AGT_PIC,
  AGT_PIX, AGT_FONT, AGT_SONG, AGT_ROOMFLAG, AGT_TIME, AGT_ERR, AGT_OBJFLAG, AGT_PROP,
  AGT_EXIT, AGT_GENFLAG,
  ARG_OBJATTR,  // object flag or object property (an operand)
  ARG_ASSIGN,   // target of an assignment statement
  AGT_DEFINE = 256
};
static_assert(AGT_GENFLAG == 146 && ARG_ASSIGN == 148);
// Every object bit: a location may be any object, the player or worn.
constexpr int AGT_ANY_OBJECT = AGT_NONE | AGT_SELF | AGT_WORN | AGT_ROOM | AGT_NOUN | AGT_CREAT;

union symvalue {
  char *s;    // replacement text of a #define (AGT_DEFINE)
  int32_t n;  // every other type
};

struct symbol_struct {
  char *name;             // normal form; special labels keep the exact text
  symbol_struct *next;    // next record of the same bucket
  symvalue value;
  int16_t dtype;
  int32_t usecnt;         // 0 declared, 2 LABEL/special; pass 2 adds lookups
  // Where the label was declared: the source file's name as it was opened
  // (shared, lives to the end of the run) and line, or null and 0 for the special
  // labels; decl_seq counts declarations from 0 in the order they happen.
  const char *decl_file = nullptr;
  int32_t decl_line = 0;
  int32_t decl_seq = 0;
};
typedef symbol_struct symbol_def;

constexpr int SYM_BUCKETS = 4096;
// The longest label, in characters as written between its brackets.
constexpr size_t LABEL_MAX_CHARS = 65534;
extern symbol_def *hashsym[SYM_BUCKETS];  // chains, latest declaration first

void init_symbol();
char *labeldup(const char *s);
bool labelcmp(const char *sym_name, const char *s);
int sym_hashfunc(const char *s);  // bucket 0..4095; never depends on case
symbol_def *symsearch(const char *name);
// symsearch of a name whose length is known: name[len] is its end (0).
symbol_def *symsearch_len(const char *name, size_t len);
// A record named by the normal form of the len characters at s (no 0
// among them), every other field zero; one block with its name, released
// by release_symbol. The caller reports a name over LABEL_MAX_CHARS.
symbol_def *new_symbol_rec(const char *s, size_t len);
// Frees a record, its name and a define's text; the name may have a block
// of its own (labeldup) or share the record's (new_symbol_rec).
void release_symbol(symbol_def *sym);
// Enters newsym; false when the label is already declared (then the caller
// still owns newsym).
bool add_symbol(symbol_def *newsym);
// A define record's dtype may be set after add_symbol: its name is noted
// then. may_name_define(s) is false only when the label text s (behind its
// start) can match no define's name.
void note_define_name(const char *name);
bool may_name_define(const char *s);
void update_symtable();
void dump_symbol();
void verify_label_use();
const char *type_name(int dtype);
