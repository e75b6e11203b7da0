/*   "verbcode" : the verb code of a word; dummy and new verbs it creates   */
#include "symbol/verbcode.h"

#include <cstring>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "symbol/decl.h"
#include "util/chars.h"
#include "util/memory.h"

// Built-in verb codes 0..76 come before dummy verbs and subroutines.
static const int BASE_VERBS = 77;
static const int MAX_VERB_CODE = 32767;

static int last_verb() { return BASE_VERBS - 1 + gd.DVERB + gd.MAX_SUB; }

// Whether the 0-terminated list at tbl[at] holds w.
static bool list_holds(const word *tbl, int32_t at, word w) {
  for (int32_t i = at; tbl[i] != 0; i++)
    if (tbl[i] == w) return true;
  return false;
}

// k of a word "dummy_verb<k>" (digits only), or -1. Large k saturate.
static int32_t dummy_number(word w) {
  const char *s = gdict(w);
  if (strncmp(s, "dummy_verb", 10) != 0 || !is_digit(s[10])) return -1;
  int32_t k = 0;
  for (s += 10; *s != 0; s++) {
    if (!is_digit(*s)) return -1;
    if (k <= MAX_VERB_CODE) k = k * 10 + (*s - '0');
  }
  return k;
}

// The answers of the two scans of lookup_verb, kept per word while the
// verb tables are the same: the same blocks, sizes and in-place edits.
struct verb_tables_rec {
  const word *syntbl, *csyntbl;
  const slist *synlist;
  const int16_t *auxsyn;
  int32_t synptr, csynptr, dverb, max_sub;
  uint32_t edits;
  bool operator==(const verb_tables_rec &) const = default;
};
// Words from 0 up to 8191 are kept, in a table grown to the largest word
// asked about.
static const int CACHED_WORDS = 8192;
struct verb_answer_rec {
  uint16_t stamp;  // cache_gen when made; 0: none
  int16_t author, builtin;
};
// The answers kept by the verb lookup and the tables they were made from.
struct verbcode_rec {
  verb_tables_rec cached_tables{};
  uint16_t cache_gen = 0;  // 0: nothing kept
  verb_answer_rec *answers = nullptr;
  int32_t answers_size = 0;
  int32_t gen_misses = 0;
  bool gen_complete = false;
};
static verbcode_rec vc;

static void grow_answers(word w) {
  if (w < vc.answers_size) return;
  int32_t size = vc.answers_size ? vc.answers_size : 256;
  while (size <= w) size *= 2;
  vc.answers = (verb_answer_rec *)rrealloc_table(vc.answers, (size_t)size * sizeof(verb_answer_rec));
  memset(vc.answers + vc.answers_size, 0, (size_t)(size - vc.answers_size) * sizeof(verb_answer_rec));
  vc.answers_size = size;
}

static verb_tables_rec current_tables() {
  return {vb.syntbl, vb.csyntbl, vb.synlist, vb.auxsyn, vb.synptr, vb.csynptr, gd.DVERB, gd.MAX_SUB,
          vb.verb_table_edits};
}

// The last slot whose author list holds w.
static int16_t author_slot(word w) {
  for (int slot = last_verb(); slot >= 1; slot--)
    if (list_holds(vb.syntbl, vb.synlist[slot], w)) return (int16_t)slot;
  return 0;
}

// The first slot whose built-in list holds w.
static int16_t builtin_slot(word w) {
  for (int slot = 1; slot <= last_verb(); slot++)
    if (list_holds(vb.csyntbl, vb.auxsyn[slot], w)) return (int16_t)slot;
  return 0;
}

// Misses of the answers since the tables last changed, and whether the
// answers of every word were made at once.

void verbcode_reset() {
  r_free(vc.answers);
  vc.answers = nullptr;
  vc.answers_size = 0;
  vc.cached_tables = verb_tables_rec{};
  vc.cache_gen = 0;
  vc.gen_misses = 0;
  vc.gen_complete = false;
}

// The answers of every word below CACHED_WORDS in one pass over the lists:
// ascending slots, so the last author slot and the first built-in slot of
// a word are kept, as author_slot and builtin_slot find them.
static void answer_all() {
  word top = 0;
  for (int slot = 1; slot <= last_verb(); slot++) {
    for (int32_t i = vb.synlist[slot]; vb.syntbl[i] != 0; i++)
      if (vb.syntbl[i] > top && vb.syntbl[i] < CACHED_WORDS) top = vb.syntbl[i];
    for (int32_t i = vb.auxsyn[slot]; vb.csyntbl[i] != 0; i++)
      if (vb.csyntbl[i] > top && vb.csyntbl[i] < CACHED_WORDS) top = vb.csyntbl[i];
  }
  grow_answers(top);
  for (int32_t w = 0; w < vc.answers_size; w++) vc.answers[w] = {vc.cache_gen, 0, 0};
  for (int slot = 1; slot <= last_verb(); slot++) {
    for (int32_t i = vb.synlist[slot]; vb.syntbl[i] != 0; i++)
      if (vb.syntbl[i] > 0 && vb.syntbl[i] < CACHED_WORDS) vc.answers[vb.syntbl[i]].author = (int16_t)slot;
    for (int32_t i = vb.auxsyn[slot]; vb.csyntbl[i] != 0; i++) {
      word e = vb.csyntbl[i];
      if (e > 0 && e < CACHED_WORDS && vc.answers[e].builtin == 0) vc.answers[e].builtin = (int16_t)slot;
    }
  }
}

// Author lists win over built-in ones; a declaration only asks whether the
// word is built in. While the tables stay the same, the third miss makes
// the answers of all words at once: a pass over the lists costs about what
// two scans for one word do, and command headers ask about many words.
static int16_t scan_verbs(word w, bool decl) {
  if (w < 0 || w >= CACHED_WORDS) {
    int16_t slot = decl ? 0 : author_slot(w);
    return slot != 0 ? slot : builtin_slot(w);
  }
  verb_tables_rec now = current_tables();
  if (vc.cache_gen == 0 || !(now == vc.cached_tables)) {
    vc.cached_tables = now;
    vc.gen_misses = 0;
    vc.gen_complete = false;
    if (++vc.cache_gen == 0) {  // the stamps wrapped: forget them all
      if (vc.answers != nullptr) memset(vc.answers, 0, (size_t)vc.answers_size * sizeof(verb_answer_rec));
      vc.cache_gen = 1;
    }
  }
  grow_answers(w);
  // A declaration changes the tables right after; it needs no author scan.
  if (decl && vc.answers[w].stamp != vc.cache_gen) return builtin_slot(w);
  if (vc.answers[w].stamp != vc.cache_gen && !vc.gen_complete && ++vc.gen_misses > 2) {
    answer_all();
    vc.gen_complete = true;
  }
  verb_answer_rec &a = vc.answers[w];
  if (a.stamp != vc.cache_gen) {
    a.author = author_slot(w);
    a.builtin = builtin_slot(w);
    a.stamp = vc.cache_gen;
  }
  if (!decl && a.author != 0) return a.author;
  return a.builtin;
}

int16_t lookup_verb(word w, bool decl, bool add_word) {
  int16_t found = scan_verbs(w, decl);
  if (found != 0) return found;
  if (!add_word) return 0;
  // A dummy verb named by number brings every one below it; a number the
  // verb codes cannot hold names an ordinary new verb.
  int32_t k = dummy_number(w);
  if (k > gd.DVERB && k <= MAX_VERB_CODE - BASE_VERBS - gd.MAX_SUB) {
    creat_dverb(k);
    return (int16_t)(BASE_VERBS - 1 + k);
  }
  creat_dverb(gd.DVERB + 1);
  int i = BASE_VERBS - 1 + gd.DVERB;
  vb.synlist[i] = vb.synptr;
  vb.verb_table_edits++;
  addsyn(w);
  if (decl) return (int16_t)-i;  // the caller completes the list
  addsyn(-1);
  reporterror(PASS_2, E_NOTE, "Created new verb '%s'.", gdict(w));
  return (int16_t)i;
}
