/*   "objwords" : index from a word to the nouns and creatures it names   */
#include "command/objwords.h"

#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "util/failure.h"
#include "util/memory.h"

// One relation of one kind, as a table sorted by word: the objects of word
// w are objs[start[w - lo]] .. objs[start[w - lo + 1] - 1], ascending.
struct objword_table_rec {
  int32_t lo, hi;  // word range covered; empty when lo > hi
  int32_t *start;
  int16_t *objs;
};

// The tables and the object tables they were built from.
struct objword_index_rec {
  bool built;
  const void *records[2];
  int16_t first[2], last[2];
  objword_table_rec table[2][3];
};

static objword_index_rec index_state;

static void free_table(objword_table_rec &t) {
  r_free(t.start);
  r_free(t.objs);
  t = objword_table_rec{};
}

void objwords_reset() {
  for (auto &kind : index_state.table)
    for (auto &t : kind) free_table(t);
  index_state = objword_index_rec{};
}

// The words of object i (0-based) in relation rel: the count, and in *ws
// where they are. A synonym list is read as synmatch reads it, up to its 0
// or the end of the table; name and adjective are the one word *one.
static inline int32_t words_of(objword_kind kind, objword_rel rel, int i,
                        const word **ws, word *one) {
  slist syns;
  if (kind == OW_NOUN) {
    const noun_rec &n = gd.noun[i];
    syns = n.syns;
    *one = rel == OW_NAME ? n.name : n.adj;
  } else {
    const creat_rec &c = gd.creature[i];
    syns = c.syns;
    *one = rel == OW_NAME ? c.name : c.adj;
  }
  if (rel != OW_SYN) {
    *ws = one;
    return 1;
  }
  if (syns < 0 || syns >= vb.synptr) return 0;
  *ws = vb.syntbl + syns;
  int32_t n = 0;
  while (syns + n < vb.synptr && vb.syntbl[syns + n] != 0) n++;
  return n;
}

// Counting sort of (word, object) pairs by word, objects in number order.
static void build_table(objword_kind kind, objword_rel rel, int count,
                        int first, objword_table_rec &t) {
  const word *ws;
  word one;
  t.lo = 32767;
  t.hi = -32768;
  for (int i = 0; i < count; i++) {
    int32_t n = words_of(kind, rel, i, &ws, &one);
    for (int32_t j = 0; j < n; j++) {
      if (ws[j] < t.lo) t.lo = ws[j];
      if (ws[j] > t.hi) t.hi = ws[j];
    }
  }
  if (t.lo > t.hi) return;
  size_t span = (size_t)(t.hi - t.lo + 1);
  t.start = (int32_t *)rmalloc_table((span + 1) * sizeof(int32_t));
  for (size_t k = 0; k <= span; k++) t.start[k] = 0;
  // fill: while counting, the last object counted for each word (a word
  // repeated in one synonym list counts once); then the next free slot.
  int32_t *fill = (int32_t *)rmalloc_table(span * sizeof(int32_t));
  block_guard<int32_t> fill_guard{fill};
  for (size_t k = 0; k < span; k++) fill[k] = -1;
  for (int i = 0; i < count; i++) {
    int32_t n = words_of(kind, rel, i, &ws, &one);
    for (int32_t j = 0; j < n; j++) {
      int32_t k = ws[j] - t.lo;
      if (fill[k] == i) continue;
      fill[k] = i;
      t.start[k + 1]++;
    }
  }
  for (size_t k = 0; k < span; k++) t.start[k + 1] += t.start[k];
  int32_t total = t.start[span];
  t.objs = (int16_t *)rmalloc_table((size_t)(total > 0 ? total : 1) *
                                    sizeof(int16_t));
  for (size_t k = 0; k < span; k++) fill[k] = t.start[k];
  for (int i = 0; i < count; i++) {
    int32_t n = words_of(kind, rel, i, &ws, &one);
    for (int32_t j = 0; j < n; j++) {
      int32_t k = ws[j] - t.lo;
      int32_t at = fill[k];
      // Objects arrive in number order, so a repeat is the last entry.
      if (at > t.start[k] && t.objs[at - 1] == first + i) continue;
      t.objs[at] = (int16_t)(first + i);
      fill[k] = at + 1;
    }
  }
}

static bool is_current() {
  const objword_index_rec &s = index_state;
  return s.built && s.records[OW_NOUN] == gd.noun &&
         s.records[OW_CREAT] == gd.creature && s.first[OW_NOUN] == gd.first_noun &&
         s.last[OW_NOUN] == gd.maxnoun && s.first[OW_CREAT] == gd.first_creat &&
         s.last[OW_CREAT] == gd.maxcreat;
}

static void build_index() {
  objwords_reset();
  objword_index_rec &s = index_state;
  const int firsts[2] = {gd.first_noun, gd.first_creat};
  const int lasts[2] = {gd.maxnoun, gd.maxcreat};
  const void *records[2] = {gd.noun, gd.creature};
  for (int k = 0; k < 2; k++) {
    s.records[k] = records[k];
    s.first[k] = (int16_t)firsts[k];
    s.last[k] = (int16_t)lasts[k];
    int count = records[k] != nullptr ? lasts[k] - firsts[k] + 1 : 0;
    for (int r = 0; r < 3; r++)
      build_table((objword_kind)k, (objword_rel)r, count, firsts[k],
                  s.table[k][r]);
  }
  s.built = true;
}

const int16_t *objwords_list(objword_kind kind, objword_rel rel, word w,
                             int from, int32_t *count) {
  if (!is_current()) build_index();
  const objword_table_rec &t = index_state.table[kind][rel];
  *count = 0;
  if (w < t.lo || w > t.hi) return nullptr;
  int32_t a = t.start[w - t.lo], b = t.start[w - t.lo + 1];
  // First entry not below from.
  while (a < b) {
    int32_t mid = a + (b - a) / 2;
    if (t.objs[mid] < from)
      a = mid + 1;
    else
      b = mid;
  }
  *count = t.start[w - t.lo + 1] - a;
  return t.objs + a;
}
