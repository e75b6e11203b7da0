/*   "symtab" : the label symbol table   */
#pragma once
#include <cstddef>
#include <cstdint>

#include "gamedata/typecodes.h"
#include "switches/switches.h"
#include "util/chars.h"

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

// Frees every symbol and the index; an empty table.
void symtab_reset();
char *labeldup(const char *s);
bool labelcmp(const char *sym_name, const char *s);
int sym_hashfunc(const char *s);  // bucket 0..4095; never depends on case
symbol_def *symsearch(const char *name);
// symsearch of a name whose length is known: name[len] is its end (0).
symbol_def *symsearch_len(const char *name, size_t len);
// symsearch_len of a text that is seldom the one last looked up (the first
// look at each label of a line): the index is asked at once.
symbol_def *symsearch_len_fresh(const char *name, size_t len);
// symsearch_len of a text that mostly names a define (a label that
// may_name_define): the defines found last are tried before the index.
symbol_def *symsearch_define_len(const char *name, size_t len);
// A record named by the normal form of the len characters at s (no 0
// among them), every other field zero; one block with its name, released
// by release_symbol. The caller reports a name over LABEL_MAX_CHARS.
symbol_def *new_symbol_rec(const char *s, size_t len);
// Frees a record, its name and a define's text; the name may have a block
// of its own (labeldup) or share the record's (new_symbol_rec).
void release_symbol(symbol_def *sym);
// A label that is declared twice is not entered; its record is kept until
// the next declaration (its declaring routine is done with it by then) or
// the next symtab_reset, and released then.
void keep_rejected_symbol(symbol_def *sym);
void release_rejected_symbol();
// Enters newsym; false when the label is already declared (then the caller
// still owns newsym).
bool add_symbol(symbol_def *newsym);
// A define record's dtype may be set after add_symbol: its name is noted
// then. may_name_define(s) is false only when the label text s (behind its
// start) can match no define's name; it is asked of nearly every label, so
// it is inline.
void note_define_name(const char *name);
// The text of a define whose name was noted. A define entered by
// add_symbol leaves the texts unknown.
void note_define_text(const char *text);
struct define_starts_rec {
  bool may_open[256]{};  // the bytes that can open a define's name
  bool in_text[256]{};   // the bytes in the texts of the defines
  size_t longest_text = 0;
  bool texts_unknown = false;
};
extern define_starts_rec define_starts;
inline bool may_name_define(const char *s) {
  const unsigned char *p = (const unsigned char *)s;
  if (sw.label_whitespace)
    while (is_blank(*p)) p++;
  return define_starts.may_open[*p];
}
void update_symtable();
void dump_symbol();
void verify_label_use();
const char *type_name(int dtype);
