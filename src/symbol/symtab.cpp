/*   "symtab" : the label symbol table   */
#include "symbol/symtab.h"

#include <cstring>

#include "driver/diag.h"
#include "gamedata/gamedata.h"
#include "symbol/decl.h"
#include "util/memory.h"

symbol_def *hashsym[SYM_BUCKETS];
rbool label_whitespace = 0;
rbool label_case = 1;

static bool is_white(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

static unsigned char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : c;
}

// The whitespace rule of the normal form: whether the character at s[i]
// (with prev the one before it, or 0 at the start) is kept.
static bool kept(unsigned char c, unsigned char prev, bool at_start) {
  if (!label_whitespace || !is_white(c)) return true;
  return !at_start && !is_white(prev);
}

void init_symbol() {
  for (int i = 0; i < SYM_BUCKETS; i++) hashsym[i] = nullptr;
  init_declarations();
}

char *labeldup(const char *s) {
  char *res = (char *)rmalloc((int32_t)strlen(s) + 1);
  char *d = res;
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    if (!kept(*p, p == (const unsigned char *)s ? 0 : p[-1], p == (const unsigned char *)s))
      continue;
    *d++ = (char)(label_case ? lower(*p) : *p);
  }
  *d = 0;
  return res;
}

bool labelcmp(const char *sym_name, const char *s) {
  const unsigned char *n = (const unsigned char *)sym_name;
  const unsigned char *start = (const unsigned char *)s;
  for (const unsigned char *p = start; *p; p++) {
    if (!kept(*p, p == start ? 0 : p[-1], p == start)) continue;
    unsigned char c = label_case ? lower(*p) : *p;
    if (*n != c) return false;
    n++;
  }
  return *n == 0;
}

int sym_hashfunc(const char *s) {
  uint32_t h = 0;
  const unsigned char *start = (const unsigned char *)s;
  for (const unsigned char *p = start; *p; p++) {
    if (!kept(*p, p == start ? 0 : p[-1], p == start)) continue;
    h = 5 * h + lower(*p);
    if (h >= SYM_BUCKETS) h = (h ^ (h >> 12)) & (SYM_BUCKETS - 1);
  }
  return (int)h;
}

symbol_def *symsearch(const char *name) {
  for (symbol_def *p = hashsym[sym_hashfunc(name)]; p != nullptr; p = p->next)
    if (labelcmp(p->name, name)) return p;
  return nullptr;
}

bool add_symbol(symbol_def *newsym) {
  if (symsearch(newsym->name) != nullptr) {
    reporterror(1, 2, "Label [%s] defined twice.", newsym->name);
    return false;
  }
  int h = sym_hashfunc(newsym->name);
  newsym->next = hashsym[h];
  hashsym[h] = newsym;
  return true;
}

// Pass 1 numbers labelled objects within their kind; the kinds' ranges are
// known only now.
void update_symtable() {
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      if (p->usecnt != 0) continue;
      if (p->dtype == 8) p->value.n += first_room;
      else if (p->dtype == 16) p->value.n += first_noun;
      else if (p->dtype == 32) p->value.n += first_creat;
    }
}

void dump_symbol() {
  rprintf("Symbol table:\n");
  for (int i = 0; i < SYM_BUCKETS; i++) {
    if (hashsym[i] == nullptr) continue;
    rprintf("%5ld: ", (long)i);
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      rprintf("%s", p->name);
      if (p->dtype == 256) rprintf("{%s}, ", p->value.s);
      else rprintf("(%ld), ", (long)p->value.n);
    }
    rprintf("\n");
  }
}

void verify_label_use() {
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      // A question is named by its QUESTION and its ANSWER section.
      if (p->dtype == 130) p->usecnt--;
      if (p->usecnt <= 1) reporterror(2, 0, "Label [%s] declared but not used.", p->name);
    }
}

static const char *const scalar_names[] = {
    "number",   "flag",  "question", "message", "user string", "counter",
    "direction", "subroutine", "picture", "room pix", "font", "song",
    "roomflag", "time",  "standard message", "objflag", "prop", "exit",
    "room flag/pix"};

const char *type_name(int dtype) {
  if (dtype & 64) return "variable";
  if (dtype < 64) return "object";
  if (dtype >= 128 && dtype <= 146) return scalar_names[dtype - 128];
  return "<unknown>";
}
