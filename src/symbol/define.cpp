/*   "define" : #DEFINE and the expansion of defines in the source text   */
#include "symbol/define.h"

#include <cstdio>
#include <cstring>

#include "diag/diag.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "symbol/symtab.h"
#include "util/failure.h"
#include "util/memory.h"

static const int MAX_DEPTH = 50;
// Defines that multiply their text at each level could otherwise fill memory.
static const size_t MAX_EXPANSION = (size_t)1 << 20;
// Defines that multiply an empty text never reach that length, but the work
// still doubles with each level: the replacements made for one line are
// counted too.
static const int32_t MAX_REPLACEMENTS = 100000;
// The expansion's state. A define is active from its #DEFINE line on. In
// pass 1 that is simply whether it exists; pass 2 keeps the defines whose
// line it has read again in a set of record addresses (open addressing,
// power-of-two size, at most half full).
struct define_state_rec {
  int32_t replacements = 0;  // made for the line being expanded
  symbol_def **active_set = nullptr;
  uint32_t active_cap = 0, active_cnt = 0;
  int16_t active_pass = 0;  // the pass the set belongs to
};
static define_state_rec ds;

static uint32_t active_slot(const symbol_def *sym) {
  uintptr_t h = (uintptr_t)sym;
  h ^= h >> 17;
  h *= 0x9E3779B1u;
  return (uint32_t)(h ^ (h >> 15)) & (ds.active_cap - 1);
}

static void clear_active() {
  r_free(ds.active_set);
  ds.active_set = nullptr;
  ds.active_cap = ds.active_cnt = 0;
  ds.active_pass = pass;
}

void define_reset() {
  clear_active();
  ds.active_pass = 0;
  ds.replacements = 0;
}

static bool is_active(const symbol_def *sym) {
  if (pass != PASS_2) return true;
  if (ds.active_pass != 2 || ds.active_cnt == 0) return false;
  for (uint32_t i = active_slot(sym); ds.active_set[i] != nullptr;
       i = (i + 1) & (ds.active_cap - 1))
    if (ds.active_set[i] == sym) return true;
  return false;
}

static void insert_active(symbol_def *sym) {
  uint32_t i = active_slot(sym);
  while (ds.active_set[i] != nullptr && ds.active_set[i] != sym)
    i = (i + 1) & (ds.active_cap - 1);
  if (ds.active_set[i] == nullptr) ds.active_cnt++;
  ds.active_set[i] = sym;
}

static void mark_active(symbol_def *sym) {
  if (ds.active_pass != pass) clear_active();
  if (is_active(sym)) return;
  if (2 * (ds.active_cnt + 1) > ds.active_cap) {
    symbol_def **old = ds.active_set;
    uint32_t oldcap = ds.active_cap;
    ds.active_cap = oldcap ? 2 * oldcap : 64;
    ds.active_set = (symbol_def **)rmalloc_table(ds.active_cap * sizeof(symbol_def *));
    memset(ds.active_set, 0, ds.active_cap * sizeof(symbol_def *));
    ds.active_cnt = 0;
    for (uint32_t i = 0; i < oldcap; i++)
      if (old[i] != nullptr) insert_active(old[i]);
    r_free(old);
  }
  insert_active(sym);
}

// Whether no define's text holds a label start: then no text needs a scan
// of its own.
static bool define_texts_flat() {
  const define_starts_rec &d = define_starts;
  return !d.texts_unknown && !d.in_text[(unsigned char)sc.start_label];
}

/* ---------------------------------------------------------------------- */
/* #DEFINE and expansion                                                  */

// p_define -> #DEFINE [label] text
// Exactly one separating character after the label.
void p_define() {
  p_skipjunk(SKIP_TO_LABEL, PASS_1);
  if (*sc.lineptr == 0) {
    reporterror(PASS_1, E_ERROR, "Unexpected end of line while reading #DEFINE.", nullptr);
    return;
  }
  if (pass == PASS_1) {
    if (ds.active_pass != 1) clear_active();
    symbol_def *sym = p_new_symbol();
    if (*sc.lineptr != 0) scan_skip(1);
    sym->value.s = rstrdup(sc.lineptr);
    sym->dtype = AGT_DEFINE;
    note_define_name(sym->name);
    note_define_text(sym->value.s);
    sym->usecnt = 0;
    return;
  }
  char *pos = sc.lineptr;
  symbol_def *sym = scan_label(&pos, false);
  if (sym == nullptr && strchr(sc.lineptr + 1, sc.end_label) == nullptr) {
    // Pass 1 named the define by the rest of the line.
    sym = symsearch(sc.lineptr + 1);
    pos = sc.lineptr + strlen(sc.lineptr);
  }
  if (sym == nullptr || sym->dtype != AGT_DEFINE) return;
  mark_active(sym);
  sym->usecnt = 2;  // never reported as unused
  scan_to(pos);
}

static char *expand_label_at(char **ptr, char *end, int depth, bool *owned);

// The expansion of src, or null while nothing in it is replaced: the copy
// is made at the first define that the text names.
// first is the first label start in src when the caller knows it, else null.
static char *expand_if_needed(char *src, int depth, char *first = nullptr) {
  if (depth == 0) ds.replacements = 0;
  char *buf = nullptr;
  block_guard<char> keep_buf{buf};
  size_t cap = 0, n = 0;
  size_t alloced = 0;  // bytes allocated for buf: cap or more
  char *pos = src;
  // The end of the label at pos is the first end_label behind it; it is
  // searched again only once pos has passed it, so a run of label starts
  // costs one scan, not one per start.
  label_end_rec ends;
  // Once buf exists, cap covers what is written plus the rest of src.
  while (*pos != 0) {
    char *label = first != nullptr ? first : strchr(pos, sc.start_label);
    first = nullptr;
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
    bool owned = false;
    char *text = expand_label_at(&pos, ends.behind(pos), depth + 1, &owned);
    char *own_text = owned ? text : nullptr;
    block_guard<char> keep_text{own_text};
    if (text == nullptr) {
      if (buf != nullptr) buf[n] = *pos;
      n++;
      pos++;
      continue;
    }
    if (buf == nullptr) {
      cap = n + strlen(label) + 1;
      // Room for a few longer replacements before the first growth.
      alloced = cap + 64 < MAX_EXPANSION ? cap + 64 : cap;
      buf = (char *)rmalloc_table(alloced);
      memcpy(buf, src, n);
    }
    size_t tlen = strlen(text), llen = (size_t)(pos - label);
    if (tlen > llen) {
      cap += tlen - llen;
      if (cap > MAX_EXPANSION)
        reporterror(PASS_1, E_FATAL, "#DEFINE expansion too long.", nullptr);
      // Grown by at least half, so that a line of many uses is not copied
      // once per use; never beyond the longest expansion allowed.
      if (cap > alloced) {
        alloced = alloced + alloced / 2 > cap ? alloced + alloced / 2 : cap;
        if (alloced > MAX_EXPANSION) alloced = MAX_EXPANSION;
        buf = (char *)rrealloc_table(buf, alloced);
      }
    }
    memcpy(buf + n, text, tlen);
    n += tlen;
  }
  if (buf != nullptr) buf[n] = 0;
  keep_buf.released = true;
  return buf;
}

char *expand_line(char *src, int depth) {
  char *buf = expand_if_needed(src, depth);
  return buf != nullptr ? buf : rstrdup(src);
}

// Pass 1 reads the lines of a description section only for the line that
// ends it: all that can come of expanding one is a limit that it exceeds.
// Whether the line from label on stays within the limits when every define
// it names brings no label; false when one may bring one (or when in doubt:
// the full expansion then decides).
static bool flat_within_limits(char *src, char *label) {
  label_end_rec ends;
  int32_t replacements = 0;
  size_t cap = 0;
  while (label != nullptr) {
    char *next = label + 1;
    char *end = may_name_define(label + 1) ? ends.behind(label) : nullptr;
    if (end != nullptr) {
      if (*end == 0) return false;
      *end = 0;
      symbol_def *sym = symsearch_define_len(label + 1, (size_t)(end - label - 1));
      *end = sc.end_label;
      if (sym != nullptr && sym->dtype == AGT_DEFINE) {
        const char *text = sym->value.s;
        if (strchr(text, sc.start_label) != nullptr || ++replacements > MAX_REPLACEMENTS)
          return false;
        // The expansion's length as expand_if_needed counts it.
        if (cap == 0) cap = strlen(src) + 1;
        size_t tlen = strlen(text), llen = (size_t)(end + 1 - label);
        if (tlen > llen) cap += tlen - llen;
        if (cap > MAX_EXPANSION) return false;
        next = end + 1;
      }
    }
    label = strchr(next, sc.start_label);
  }
  return true;
}

// Whether a line of a description section in pass 1 is within the limits
// however its labels are expanded: no define brings a label, and the line
// is too short for the longest text to reach a limit. Each replacement
// takes two characters of the line at least.
static bool descr_line_within_limits(const char *src) {
  if (!define_texts_flat()) return false;
  size_t len = strlen(src);
  return len / 2 <= (size_t)MAX_REPLACEMENTS &&
         len + 1 + (len / 2) * define_starts.longest_text <= MAX_EXPANSION;
}

// The first label from label on that may name a define, or null. Pass 2
// counts the use of each label before it, as the full expansion would.
static char *first_define_candidate(char *label) {
  if (pass != PASS_2) {
    while (label != nullptr && !may_name_define(label + 1))
      label = strchr(label + 1, sc.start_label);
    return label;
  }
  label_end_rec ends;
  for (; label != nullptr; label = strchr(label + 1, sc.start_label)) {
    if (may_name_define(label + 1)) return label;
    char *end = ends.behind(label);
    if (end == nullptr) continue;
    *end = 0;  // as scan_label_at counts a label it finds
    symbol_def *sym = symsearch_len_fresh(label + 1, (size_t)(end - label - 1));
    *end = sc.end_label;
    if (sym != nullptr) sym->usecnt++;
  }
  return nullptr;
}

// Most labels can name no define: they are passed over first. The full
// expansion takes over at the first label that may name one.
char *expand_line_changed(char *src, char *first_label) {
  bool descr_pass1 = pass == PASS_1 && lr.section_code == 1;
  if (descr_pass1 && descr_line_within_limits(src)) return nullptr;
  char *label = first_define_candidate(first_label);
  if (label == nullptr) return nullptr;
  if (descr_pass1 && flat_within_limits(src, label)) return nullptr;
  return expand_if_needed(src, 0, label);
}

// The expansion of the active define at *ptr, with *ptr moved behind it;
// NULL (and *ptr unchanged) for anything else.
static char *expand_label(char **ptr, int depth) {
  bool owned = false;
  char *end = **ptr == sc.start_label ? strchr(*ptr + 1, sc.end_label) : nullptr;
  char *text = expand_label_at(ptr, end, depth, &owned);
  return text != nullptr && !owned ? rstrdup(text) : text;
}

// As expand_label, with the end of the label given; the result is the
// define's own text (owned false) when nothing in it is replaced.
static char *expand_label_at(char **ptr, char *end, int depth, bool *owned) {
  if (depth > MAX_DEPTH) {
    reporterror(PASS_1, E_FATAL, "#DEFINE expansion depth exceeded.", nullptr);
    return nullptr;
  }
  char *label = *ptr;
  if (*label != sc.start_label) return nullptr;
  bool may_be_define = may_name_define(label + 1);
  // The lookup counts a use only in pass 2.
  if ((pass != PASS_2 && !may_be_define) || end == nullptr) return nullptr;
  *end = 0;
  size_t len = (size_t)(end - label - 1);
  symbol_def *sym = may_be_define ? symsearch_define_len(label + 1, len)
                                  : symsearch_len_fresh(label + 1, len);
  *end = sc.end_label;
  if (sym == nullptr) return nullptr;
  if (pass == PASS_2) sym->usecnt++;  // as scan_label_at counts a label it finds
  if (sym->dtype != AGT_DEFINE || !is_active(sym)) return nullptr;
  *ptr = end + 1;
  if (depth == 0) ds.replacements = 0;
  if (++ds.replacements > MAX_REPLACEMENTS) {
    char limit[12];
    snprintf(limit, sizeof limit, "%d", (int)MAX_REPLACEMENTS);
    reporterror(PASS_1, E_FATAL, "#DEFINE expansion of one line exceeds %s replacements.", limit);
  }
  char *text = define_texts_flat() ? nullptr : expand_if_needed(sym->value.s, depth);
  *owned = text != nullptr;
  return text != nullptr ? text : sym->value.s;
}

char *get_define(char *s) { return expand_label(&s, 0); }
