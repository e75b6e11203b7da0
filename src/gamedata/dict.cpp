/*   "dict" : the word dictionary and its lookup index   */
#include "gamedata/dict.h"

#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/verbs.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/hash.h"
#include "util/memory.h"

dict_rec dc;

// The word numbers of the game file are 16-bit, and the format's hash
// table of 8192 slots keeps one empty: at most 8191 words.
static const int MAXWORDS = 8191;
static const int MAXWORDLEN = 48;

// Enters word w, whose text has mixed_hash h.
static void index_put(word w, uint64_t h) {
  uint32_t i = (uint32_t)h & (dc.dindex_size - 1);
  while (dc.dindex[i].w != -1) i = (i + 1) & (dc.dindex_size - 1);
  dc.dindex[i].tag = (uint16_t)(h >> 48);
  dc.dindex[i].w = (int16_t)w;
}

static void index_enter(word w, uint64_t h) {
  if (2 * (dc.dindex_count + 1) > dc.dindex_size) {
    dictindex_rec *old = dc.dindex;
    uint32_t old_size = dc.dindex_size;
    uint32_t size = old_size ? 2 * old_size : 1024;
    // The size changes only with the table: a failed allocation leaves both.
    dc.dindex = (dictindex_rec *)rmalloc_table(size * sizeof(dictindex_rec));
    dc.dindex_size = size;
    for (uint32_t i = 0; i < dc.dindex_size; i++) dc.dindex[i].w = -1;
    for (uint32_t i = 0; i < old_size; i++)
      if (old[i].w != -1) index_put(old[i].w, mixed_hash(dc.dict[old[i].w]));
    r_free(old);
  }
  index_put(w, h);
  dc.dindex_count++;
}

void init_hash() {
  for (uint32_t i = 0; i < dc.dindex_size; i++) dc.dindex[i].w = -1;
  dc.dindex_count = 0;
}

// The word with text s whose mixed_hash is h, or -1.
static word find_word(const char *s, uint64_t h) {
  if (dc.dindex_size == 0) return -1;
  uint16_t tag = (uint16_t)(h >> 48);
  for (uint32_t i = (uint32_t)h & (dc.dindex_size - 1); dc.dindex[i].w != -1;
       i = (i + 1) & (dc.dindex_size - 1))
    if (dc.dindex[i].tag == tag && strcmp(s, dc.dict[dc.dindex[i].w]) == 0)
      return dc.dindex[i].w;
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

// Makes room for `need` bytes of text; moves every dict entry along with
// the block, which grows by a quarter, so that the moves stay linear in the
// text while the room left over stays small.
static void grow_dictstr(int32_t need) {
  if (dc.dictstrsize >= need) return;
  if (dc.dictstrsize == 0) dc.dictstrsize = 12288;
  while (dc.dictstrsize < need) dc.dictstrsize += dc.dictstrsize / 4;
  char *nstr = (char *)rmalloc_table((size_t)dc.dictstrsize);
  if (dc.dictstr != nullptr) memcpy(nstr, dc.dictstr, (size_t)dc.dictstrptr);
  for (int32_t i = 0; i < dc.dp; i++) dc.dict[i] = nstr + (dc.dict[i] - dc.dictstr);
  r_free(dc.dictstr);
  dc.dictstr = nstr;
}

static void grow_dict(int32_t n) {
  if (dc.dict != dc.dict_block) dc.dict_alloc = (dc.dict != nullptr) ? dc.dp : 0;
  if (n <= dc.dict_alloc) return;
  dc.dict_alloc = (dc.dict_alloc < 64) ? 64 : dc.dict_alloc * 2;
  if (dc.dict_alloc < n) dc.dict_alloc = n;
  dc.dict = (char **)rrealloc_table(dc.dict, (size_t)dc.dict_alloc * sizeof(char *));
  dc.dict_block = dc.dict;
}

// Stores s, of len bytes and with mixed_hash h, as a new word.
static word new_word(const char *s, int32_t len, uint64_t h) {
  check_wordlimit(dc.dp + 1);
  grow_dict(dc.dp + 1);
  grow_dictstr(dc.dictstrptr + len + 1);
  memcpy(dc.dictstr + dc.dictstrptr, s, (size_t)len + 1);
  dc.dict[dc.dp] = dc.dictstr + dc.dictstrptr;
  dc.dictstrptr += len + 1;
  index_enter((word)dc.dp, h);
  return (word)dc.dp++;
}

word add0_dict(const char *s) {
  uint64_t h = mixed_hash(s);
  word w = find_word(s, h);
  if (w != -1) return w;
  return new_word(s, (int32_t)strlen(s), h);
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
  h = hash_mix(h);
  word w = find_word(buf, h);
  return w != -1 ? w : new_word(buf, len, h);
}

word add_dict(const char *s) { return add_dict_n(s, MAXWORDLEN); }

// add_dict_n over the word, in one pass: s is not blank, and the word has no
// blank to trim.
word add_dict_word(const char *s, const char **end) {
  char buf[MAXWORDLEN + 1];
  uint64_t h = FNV_BASIS;
  int len = 0;
  const char *p = s;
  for (; *p != 0 && !is_blank(*p); p++) {
    if (len == MAXWORDLEN) continue;
    unsigned char c = lower_table.low[(unsigned char)*p];
    buf[len++] = (char)c;
    h = fnv_step(h, c);
  }
  *end = p;
  buf[len] = 0;
  if (len == 4 && memcmp(buf, "none", 4) == 0) return 0;
  h = hash_mix(h);
  word w = find_word(buf, h);
  return w != -1 ? w : new_word(buf, len, h);
}

void init0_dict() {
  init_hash();
  r_free(dc.dict);
  r_free(dc.dictstr);
  dc.dict = nullptr;  // none while the new ones are made
  dc.dictstr = nullptr;
  dc.dict_alloc = 64;
  dc.dict = (char **)rmalloc_table((size_t)dc.dict_alloc * sizeof(char *));
  dc.dict_block = dc.dict;
  dc.dictstr = (char *)rmalloc_table(1024);
  memcpy(dc.dictstr, "any", 4);
  dc.dict[0] = dc.dictstr;
  index_enter(0, mixed_hash("any"));
  dc.dictstrptr = 4;
  dc.dictstrsize = 1024;
  dc.dp = 1;
  r_free(vb.syntbl);
  vb.syntbl = nullptr;
  vb.synptr = 0;
  vb.syntbl_size = 0;
}

void rebuild_hash() {
  check_wordlimit(dc.dp);
  init_hash();
  for (int32_t w = 0; w < dc.dp; w++) index_enter((word)w, mixed_hash(dc.dict[w]));
}

const char *gdict(int w) {
  if (w < -1 || w >= dc.dp) {
    internal_error("w>=-1 && w<dp", "GAMEDATA", __LINE__);
  }
  if (w == -1) return "___";
  return dc.dict[w];
}

void dict_reset() {
  r_free(dc.dict);
  r_free(dc.dictstr);
  r_free(dc.dindex);
  dc = dict_rec{};
}
