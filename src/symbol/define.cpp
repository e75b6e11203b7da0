/*   "define" : #DEFINE, text expansion, static strings and dictionary text   */
#include "symbol/define.h"

#include <cstdio>
#include <cstring>

#include "compile/game.h"
#include "driver/diag.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "gamefile/writer.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "symbol/decl.h"
#include "util/memory.h"

static const int MAX_DEPTH = 50;
// Defines that multiply their text at each level could otherwise fill memory.
static const size_t MAX_EXPANSION = (size_t)1 << 20;
// Defines that multiply an empty text never reach that length, but the work
// still doubles with each level: the replacements made for one line are
// counted too.
static const int32_t MAX_REPLACEMENTS = 100000;
static int32_t replacements;  // made for the line being expanded

static bool is_white(char c) { return c == ' ' || (c >= 9 && c <= 13); }

/* ---------------------------------------------------------------------- */
/* Defines active in pass 2                                               */
/* A define is active from its #DEFINE line on. In pass 1 that is simply  */
/* whether it exists; pass 2 keeps the defines whose line it has read     */
/* again in a set of record addresses (open addressing, power-of-two      */
/* size, at most half full).                                              */

static symbol_def **active_set;
static uint32_t active_cap, active_cnt;
static int16_t active_pass;  // the pass the set belongs to

static uint32_t active_slot(const symbol_def *sym) {
  uintptr_t h = (uintptr_t)sym;
  h ^= h >> 17;
  h *= 0x9E3779B1u;
  return (uint32_t)(h ^ (h >> 15)) & (active_cap - 1);
}

static void clear_active() {
  r_free(active_set);
  active_set = nullptr;
  active_cap = active_cnt = 0;
  active_pass = pass;
}

static bool is_active(const symbol_def *sym) {
  if (pass != 2) return true;
  if (active_pass != 2 || active_cnt == 0) return false;
  for (uint32_t i = active_slot(sym); active_set[i] != nullptr;
       i = (i + 1) & (active_cap - 1))
    if (active_set[i] == sym) return true;
  return false;
}

static void insert_active(symbol_def *sym) {
  uint32_t i = active_slot(sym);
  while (active_set[i] != nullptr && active_set[i] != sym)
    i = (i + 1) & (active_cap - 1);
  if (active_set[i] == nullptr) active_cnt++;
  active_set[i] = sym;
}

static void mark_active(symbol_def *sym) {
  if (active_pass != pass) clear_active();
  if (is_active(sym)) return;
  if (2 * (active_cnt + 1) > active_cap) {
    symbol_def **old = active_set;
    uint32_t oldcap = active_cap;
    active_cap = oldcap ? 2 * oldcap : 64;
    active_set = (symbol_def **)rmalloc_table(active_cap * sizeof(symbol_def *));
    memset(active_set, 0, active_cap * sizeof(symbol_def *));
    active_cnt = 0;
    for (uint32_t i = 0; i < oldcap; i++)
      if (old[i] != nullptr) insert_active(old[i]);
    r_free(old);
  }
  insert_active(sym);
}

/* ---------------------------------------------------------------------- */
/* #DEFINE and expansion                                                  */

// #DEFINE [label] text: exactly one separating character after the label.
void p_define() {
  p_skipjunk(0, 1);
  if (*lineptr == 0) {
    reporterror(1, 2, "Unexpected end of line while reading #DEFINE.", nullptr);
    return;
  }
  if (pass == 1) {
    if (active_pass != 1) clear_active();
    symbol_def *sym = p_new_symbol();
    if (*lineptr != 0) lineptr++;
    sym->value.s = rstrdup(lineptr);
    sym->dtype = 256;
    sym->usecnt = 0;
    return;
  }
  char *pos = lineptr;
  symbol_def *sym = scan_label(&pos, false);
  if (sym == nullptr && strchr(lineptr + 1, end_label) == nullptr) {
    // Pass 1 named the define by the rest of the line.
    sym = symsearch(lineptr + 1);
    pos = lineptr + strlen(lineptr);
  }
  if (sym == nullptr || sym->dtype != 256) return;
  mark_active(sym);
  sym->usecnt = 2;  // never reported as unused
  lineptr = pos;
}

// The first end_label behind a label start, for starts met left to right
// in one text.
struct label_end_rec {
  char *end = nullptr;
  bool none = false;  // no end_label behind the last search's start
  char *behind(char *start) {
    if (!none && (end == nullptr || end <= start)) {
      end = strchr(start + 1, end_label);
      none = end == nullptr;
    }
    return none ? nullptr : end;
  }
};

static char *expand_label_at(char **ptr, char *end, int depth);

// The expansion of src, or null while nothing in it is replaced: the copy
// is made at the first define that the text names.
static char *expand_if_needed(char *src, int depth) {
  if (depth == 0) replacements = 0;
  char *buf = nullptr;
  size_t cap = 0, n = 0;
  char *pos = src;
  // The end of the label at pos is the first end_label behind it; it is
  // searched again only once pos has passed it, so a run of label starts
  // costs one scan, not one per start.
  label_end_rec ends;
  // Once buf exists, cap covers what is written plus the rest of src.
  while (*pos != 0) {
    char *label = strchr(pos, start_label);
    if (label == nullptr) {
      if (buf == nullptr) break;  // nothing replaced: the rest stays as it is
      size_t rest = strlen(pos);
      memcpy(buf + n, pos, rest);
      n += rest;
      pos += rest;
      break;
    }
    if (buf != nullptr) memcpy(buf + n, pos, (size_t)(label - pos));
    n += (size_t)(label - pos);
    pos = label;
    char *text = expand_label_at(&pos, ends.behind(pos), depth + 1);
    if (text == nullptr) {
      if (buf != nullptr) buf[n] = *pos;
      n++;
      pos++;
      continue;
    }
    if (buf == nullptr) {
      cap = n + strlen(label) + 1;
      buf = (char *)rmalloc_table(cap);
      memcpy(buf, src, n);
    }
    size_t tlen = strlen(text), llen = (size_t)(pos - label);
    if (tlen > llen) {
      cap += tlen - llen;
      if (cap > MAX_EXPANSION)
        reporterror(1, 3, "#DEFINE expansion too long.", nullptr);
      buf = (char *)rrealloc_table(buf, cap);
    }
    memcpy(buf + n, text, tlen);
    n += tlen;
    r_free(text);
  }
  if (buf != nullptr) buf[n] = 0;
  return buf;
}

char *expand_line(char *src, int depth) {
  char *buf = expand_if_needed(src, depth);
  return buf != nullptr ? buf : rstrdup(src);
}

char *expand_line_changed(char *src) { return expand_if_needed(src, 0); }

char *expand_label(char **ptr, int depth) {
  if (**ptr != start_label) return expand_label_at(ptr, nullptr, depth);
  return expand_label_at(ptr, strchr(*ptr + 1, end_label), depth);
}

static char *expand_label_at(char **ptr, char *end, int depth) {
  if (depth > MAX_DEPTH) {
    reporterror(1, 3, "#DEFINE expansion depth exceeded.", nullptr);
    return nullptr;
  }
  if (**ptr != start_label) return nullptr;
  char *save = *ptr;
  symbol_def *sym = scan_label_at(ptr, end, false);
  if (sym != nullptr && sym->dtype == 256 && is_active(sym)) {
    if (depth == 0) replacements = 0;
    if (++replacements > MAX_REPLACEMENTS) {
      char limit[12];
      snprintf(limit, sizeof limit, "%d", (int)MAX_REPLACEMENTS);
      reporterror(1, 3, "#DEFINE expansion of one line exceeds %s replacements.",
                  limit);
    }
    return expand_line(sym->value.s, depth);
  }
  *ptr = save;
  return nullptr;
}

char *get_define(char *s) { return expand_label(&s, 0); }

/* ---------------------------------------------------------------------- */
/* Replacement codes                                                      */

struct replacecode_rec {
  char lead;
  const char *name;
};

static const replacecode_rec replacecodes[] = {
    {'$', "str"}, {'$', "open"}, {'$', "on"}, {'$', "locked"},
    {'$', "flag"}, {'#', "var"}, {'#', "cnt"}};

bool match_replacecode(const char *subs) {
  for (const replacecode_rec &r : replacecodes)
    if (subs[0] == r.lead &&
        qgf::strncasecmp(subs + 1, r.name, (int)strlen(r.name)) == 0)
      return true;
  return false;
}

struct codetype_rec {
  char letter;
  int16_t dtype;
  const char *msg;
};

// Only lower-case letters are checked.
static const codetype_rec codetypes[] = {
    {'s', 132, "[%s] is not a string."}, {'f', 129, "[%s] is not a flag."},
    {'o', 16, "[%s] is not a noun."},    {'l', 16, "[%s] is not a noun."},
    {'v', 64, "[%s] is not a variable."}, {'c', 133, "[%s] is not a counter."}};

bool validate_replacecode(const char *subs, const symbol_def *sym) {
  for (const codetype_rec &t : codetypes)
    if (subs[1] == t.letter) {
      if (sym->dtype == t.dtype) return true;
      reporterror(2, 1, t.msg, sym->name);
      return false;
    }
  return true;
}

void mismatch_error(char c) {
  char s[2] = {c, 0};
  reporterror(2, 1, "Ignoring mismatched '%s'.", s);
}

// The number a code's label becomes; false (with a warning) when it does not
// fit the five digits that a label's place in the text is sized for.
static bool code_value(const symbol_def *sym, int32_t *v) {
  *v = sym->dtype == 256 ? 0 : sym->value.n;
  if (*v >= 0 && *v < 32767) return true;
  reporterror(2, 1, "Value out of range for %s.", type_name(sym->dtype));
  return false;
}

char *expand_descr(char *s) {
  size_t len = 0, labels = 0;
  for (const char *p = s; *p != 0; p++, len++)
    if (*p == start_label) labels++;
  if (labels == 0) return rstrdup(s);
  // A label takes at least two characters ("[]") and becomes at most five
  // digits: three more bytes per label are enough.
  size_t cap = len + 3 * labels + 1;
  char *buf = (char *)rmalloc_table(cap);
  size_t n = 0;
  const char *code = nullptr;  // the last "$" or "#"
  char *pos = s;
  label_end_rec ends;
  while (*pos != 0) {
    if (*pos == start_label && code != nullptr && match_replacecode(code)) {
      char *after = pos;
      symbol_def *sym = scan_label_at(&after, ends.behind(pos), true);
      int32_t v;
      if (sym != nullptr) {
        if (*after != *code) mismatch_error(*code);
        else if (validate_replacecode(code, sym) && code_value(sym, &v)) {
          n += (size_t)snprintf(buf + n, cap - n, "%d", (int)v);
          pos = after;
          continue;
        }
      }
    }
    if (*pos == '$' || *pos == '#') code = pos;
    buf[n++] = *pos++;
  }
  buf[n] = 0;
  return buf;
}

/* ---------------------------------------------------------------------- */
/* Static strings                                                         */

// Pass 2 stores only what fits the area that pass 1 sized; strptr still
// counts everything, so that finish_game sees that the passes differed.
char *new_string(const char *s) {
  int32_t size = (int32_t)strlen(s) + 1;
  if (pass == 1) {
    ss_size += size;
    return nullptr;
  }
  if (static_str == nullptr) return nullptr;
  char *res = static_str;  // the empty string, when the text does not fit
  if (strptr >= 0 && strptr <= ss_size - size) {
    res = static_str + strptr;
    memcpy(res, s, (size_t)size);
  }
  strptr += size;
  return res;
}

/* ---------------------------------------------------------------------- */
/* Dictionary words and synonym lists                                     */

// The dictionary word of the text start..end; add_dict looks at no more
// than 48 characters, so no more are copied.
static word dict_word(const char *start, const char *end, bool fakespace) {
  char buf[49];
  size_t n = 0;
  for (const char *p = start; p < end && n < sizeof buf - 1; p++)
    buf[n++] = fakespace && *p == fake_space ? ' ' : *p;
  buf[n] = 0;
  return add_dict(buf);
}

static const char *word_end(const char *p) {
  while (*p != 0 && !is_white(*p)) p++;
  return p;
}

word p_dict() {
  p_space();
  const char *end = word_end(lineptr);
  word w = dict_word(lineptr, end, enable_fakespace != 0);
  lineptr += end - lineptr;
  return w;
}

void check_internal_space(const char *s) {
  for (const char *p = s; *p != 0; p++)
    if (is_white(*p)) {
      reporterror(1, 1, "Multiple words treated as one word.", nullptr);
      return;
    }
}

word p_dictline() {
  p_space();
  char *cut = lineptr + strlen(lineptr);
  while (cut > lineptr && is_white(cut[-1])) cut--;
  *cut = 0;
  check_internal_space(lineptr);
  word w = add_dict(lineptr);
  lineptr = cut;
  return w;
}

slist parse_synstr(const char **s, word skipword) {
  slist start = synptr;
  for (;;) {
    const char *p = skip_space(*s);
    if (*p == 0) {
      *s = p;
      return start;
    }
    const char *end = word_end(p);
    if (end == p) end++;  // a delimiter set to a blank
    word w = dict_word(p, end, false);
    if (w != skipword) addsyn(w);
    *s = end;
  }
}

slist p_syns() {
  slist start = synptr;
  while (*lineptr != 0) {
    p_space();
    char *before = lineptr;
    addsyn(p_dict());
    if (lineptr == before && *lineptr != 0) lineptr++;  // a blank delimiter
  }
  addsyn(-1);
  return start;
}

slist p_syns_2(const char *savename, word skipword) {
  slist start = synptr;
  if (savename != nullptr) parse_synstr(&savename, skipword);
  const char *rest = lineptr;
  parse_synstr(&rest, skipword);
  lineptr += rest - lineptr;
  addsyn(-1);
  return start;
}

slist default_syns(const char *savename, word skipword) {
  slist start = synptr;
  if (savename != nullptr) parse_synstr(&savename, skipword);
  addsyn(-1);
  return start;
}

/* ---------------------------------------------------------------------- */
/* Descriptions                                                           */

void put_descr(descr_ptr *dptr, descr_line *txt) {
  if (!run_failed()) {
    write_descr(dptr, txt);
    return;
  }
  dptr->start = 0;
  dptr->size = 1;
}
