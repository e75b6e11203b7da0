/*   "dict" : the word dictionary and its hash table   */
#include "gamedata/dict.h"

#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/verbs.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/hash.h"
#include "util/memory.h"

char **dict = nullptr;
int32_t dp = 0;
char *dictstr = nullptr;
int32_t dictstrptr = 0;
int32_t dictstrsize = 0;
int16_t hash[8192];

static const int HASHSIZE = 8192;
static const int MAXWORDS = HASHSIZE - 1;  // one slot always stays empty
static const int MAXWORDLEN = 48;

// Entries allocated for dict; grows geometrically so that adding words
// stays linear even though dict logically has exactly dp entries.  A dict
// block not made here counts as exactly full.
static int32_t dict_alloc = 0;
static char **dict_block = nullptr;

int hashfunc(const char *s) {
  uint32_t h = 0;
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    h = 5 * h + *p;
    if (h >= (uint32_t)HASHSIZE) h = (h ^ (h >> 13)) & (HASHSIZE - 1);
  }
  return (int)(h & (HASHSIZE - 1));
}

// The lookup index: every word of hash again, in a table at least twice
// the number of its words, keyed by mixed_hash, whose low bits pick the
// slot and whose high 16 bits are stored with the word, so that a
// search costs a probe or two and compares texts only on equal tags. The
// words it holds are exactly those entered into hash since init_hash.
struct dictindex_rec {
  uint16_t tag;
  int16_t w;  // -1: empty
};
static dictindex_rec *dindex = nullptr;
static uint32_t dindex_size = 0;  // a power of two, or 0
static uint32_t dindex_count = 0;

static void index_put(word w) {
  uint64_t h = mixed_hash(dict[w]);
  uint32_t i = (uint32_t)h & (dindex_size - 1);
  while (dindex[i].w != -1) i = (i + 1) & (dindex_size - 1);
  dindex[i].tag = (uint16_t)(h >> 48);
  dindex[i].w = (int16_t)w;
}

static void index_enter(word w) {
  if (2 * (dindex_count + 1) > dindex_size) {
    dictindex_rec *old = dindex;
    uint32_t old_size = dindex_size;
    uint32_t size = old_size ? 2 * old_size : 1024;
    // The size changes only with the table: a failed allocation leaves both.
    dindex = (dictindex_rec *)rmalloc_table(size * sizeof(dictindex_rec));
    dindex_size = size;
    for (uint32_t i = 0; i < dindex_size; i++) dindex[i].w = -1;
    for (uint32_t i = 0; i < old_size; i++)
      if (old[i].w != -1) index_put(old[i].w);
    r_free(old);
  }
  index_put(w);
  dindex_count++;
}

void init_hash() {
  for (int i = 0; i < HASHSIZE; i++) hash[i] = -1;
  for (uint32_t i = 0; i < dindex_size; i++) dindex[i].w = -1;
  dindex_count = 0;
}

// The word with text s whose mixed_hash is h, or -1: words are unique, so
// it is the word a probe of hash from hashfunc(s) would meet.
static word find_word(const char *s, uint64_t h) {
  if (dindex_size == 0) return -1;
  uint16_t tag = (uint16_t)(h >> 48);
  for (uint32_t i = (uint32_t)h & (dindex_size - 1); dindex[i].w != -1;
       i = (i + 1) & (dindex_size - 1))
    if (dindex[i].tag == tag && strcmp(s, dict[dindex[i].w]) == 0)
      return dindex[i].w;
  return -1;
}

word search0_dict(const char *s) { return find_word(s, mixed_hash(s)); }

// Lowers and hashes in one pass; a text too long for buf is lowered into
// a copy of its own.
word search_dict(const char *s) {
  char buf[128];
  uint64_t h = FNV_BASIS;
  for (size_t i = 0; i < sizeof buf; i++) {
    unsigned char c = lower_table.low[(unsigned char)s[i]];
    buf[i] = (char)c;
    if (c == 0) return find_word(buf, hash_mix(h));
    h = fnv_step(h, c);
  }
  char *t = rstrdup(s);
  for (char *p = t; *p != 0; p++)
    if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
  word w = search0_dict(t);
  r_free(t);
  return w;
}

static void check_wordlimit(int32_t nwords) {
  if (nwords > MAXWORDS) fatal("Hash table overflow");
}

// The first empty slot of hash from i on. A full table probes far, so
// four slots are tested at once: a lane of all ones turns into a zero lane
// of the complement, which the borrow test below finds.
static int free_slot(int i) {
  const uint64_t ones = 0x0001000100010001ull, highs = 0x8000800080008000ull;
  for (;;) {
    if ((i & 3) == 0) {
      uint64_t x;
      memcpy(&x, &hash[i], sizeof x);
      x = ~x;
      if (((x - ones) & ~x & highs) == 0) {
        i = (i + 4) & (HASHSIZE - 1);
        continue;
      }
    }
    if (hash[i] == -1) return i;
    i = (i + 1) & (HASHSIZE - 1);
  }
}

static void enter_hash(word w) {
  hash[free_slot(hashfunc(dict[w]))] = w;
  index_enter(w);
}

// Makes room for `need` bytes of text; moves every dict entry along with
// the block.
static void grow_dictstr(int32_t need) {
  if (dictstrsize >= need) return;
  if (dictstrsize == 0) dictstrsize = 12288;
  while (dictstrsize < need) dictstrsize += 1024;
  char *nstr = (char *)rmalloc_table((size_t)dictstrsize);
  if (dictstr != nullptr) memcpy(nstr, dictstr, (size_t)dictstrptr);
  for (int32_t i = 0; i < dp; i++) dict[i] = nstr + (dict[i] - dictstr);
  r_free(dictstr);
  dictstr = nstr;
}

static void grow_dict(int32_t n) {
  if (dict != dict_block) dict_alloc = (dict != nullptr) ? dp : 0;
  if (n <= dict_alloc) return;
  dict_alloc = (dict_alloc < 64) ? 64 : dict_alloc * 2;
  if (dict_alloc < n) dict_alloc = n;
  dict = (char **)rrealloc_table(dict, (size_t)dict_alloc * sizeof(char *));
  dict_block = dict;
}

// Stores s, of len bytes, as a new word.
static word new_word(const char *s, int32_t len) {
  check_wordlimit(dp + 1);
  grow_dict(dp + 1);
  grow_dictstr(dictstrptr + len + 1);
  memcpy(dictstr + dictstrptr, s, (size_t)len + 1);
  dict[dp] = dictstr + dictstrptr;
  dictstrptr += len + 1;
  enter_hash((word)dp);
  return (word)dp++;
}

word add0_dict(const char *s) {
  word w = search0_dict(s);
  if (w != -1) return w;
  return new_word(s, (int32_t)strlen(s));
}

static bool blank(char c) { return c == ' ' || c == '\t'; }

// One pass over at most 48 characters lowers and hashes them; trailing
// blanks, which are rare, are cut afterwards and the hash taken again.
word add_dict_n(const char *s, int32_t n) {
  char buf[MAXWORDLEN + 1];
  const char *stop = s + (n < MAXWORDLEN ? n : MAXWORDLEN);
  const char *p = s;
  while (p < stop && blank(*p)) p++;
  uint64_t h = FNV_BASIS;
  int len = 0;
  for (; p < stop && *p != 0; p++) {
    unsigned char c = lower_table.low[(unsigned char)*p];
    buf[len++] = (char)c;
    h = fnv_step(h, c);
  }
  if (len == 0) return 0;
  if (blank(buf[len - 1])) {
    while (blank(buf[len - 1])) len--;  // buf[0] is not blank
    h = FNV_BASIS;
    for (int i = 0; i < len; i++) h = fnv_step(h, (unsigned char)buf[i]);
  }
  buf[len] = 0;
  if (len == 4 && memcmp(buf, "none", 4) == 0) return 0;
  word w = find_word(buf, hash_mix(h));
  return w != -1 ? w : new_word(buf, len);
}

word add_dict(const char *s) { return add_dict_n(s, MAXWORDLEN); }

void init0_dict() {
  init_hash();
  hash[hashfunc("any")] = 0;
  r_free(dict);
  r_free(dictstr);
  dict = nullptr;  // none while the new ones are made
  dictstr = nullptr;
  dict_alloc = 64;
  dict = (char **)rmalloc_table((size_t)dict_alloc * sizeof(char *));
  dict_block = dict;
  dictstr = (char *)rmalloc_table(1024);
  memcpy(dictstr, "any", 4);
  dict[0] = dictstr;
  index_enter(0);
  dictstrptr = 4;
  dictstrsize = 1024;
  dp = 1;
  r_free(syntbl);
  syntbl = nullptr;
  synptr = 0;
  syntbl_size = 0;
}

void rebuild_hash() {
  check_wordlimit(dp);
  init_hash();
  for (int32_t w = 0; w < dp; w++) enter_hash((word)w);
}

const char *gdict(int w) {
  if (w < -1 || w >= dp) {
    internal_error("w>=-1 && w<dp", "GAMEDATA", __LINE__);
  }
  if (w == -1) return "___";
  return dict[w];
}
