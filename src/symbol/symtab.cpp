/*   "symtab" : the label symbol table   */
#include "symbol/symtab.h"

#include <cstring>
#include <utility>

#include "diag/detail.h"
#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "switches/switches.h"
#include "util/chars.h"
#include "util/hash.h"
#include "util/failure.h"
#include "util/memory.h"

symbol_def *hashsym[SYM_BUCKETS];

// Lookup index over every record: open addressing on a 64-bit hash of the
// name, so that a search costs a probe or two however many labels a game
// has. The hash is mixed before its low bits pick the slot, so that names
// cannot be chosen to crowd one stretch of the table. The buckets stay as
// the record of declaration order that the dump and the use check walk.
// Invariant: a record's name is in normal form, so labelcmp(name, s) holds
// exactly when name equals the normal form of s.
struct symindex_rec {
  symbol_def *sym;
  uint64_t hash;
};

// The record the last search found or the last add entered, with the hash
// of its normal form and the label settings of that time. A label is
// mostly looked up several times in a row (the line's define scan, then the
// parser), and the index slot and record of a name met a moment ago may no
// longer be in the cache of a large game. Names in the index are distinct
// under the settings they were entered with, so a record that matches
// under the same settings is the one the index would find. Cleared when
// the index is rebuilt.
struct symcache_rec {
  symbol_def *sym;
  uint64_t hash;
  rbool whitespace, nocase;
};

// The names of the source files that declared labels, each kept once: a
// game has a handful of files and thousands of labels.
struct declfile_rec {
  char *name;
  declfile_rec *next;
};

// The records new_symbol_rec makes live to the end of the run, but for a
// rejected one, which is released before the next is made: they are cut
// from blocks, newest first, and the latest cut can be taken back. A game
// declares thousands of labels; this saves a malloc for each.
struct symblock_rec {
  symblock_rec *prev;
  size_t used, size;  // bytes behind the header
};

// The hashes add_symbol needs of a name when blanks are kept, in one walk:
// the search hash of its normal form (plain_hash_len), mixed_hash of the
// name as it is, and its bucket (sym_hashfunc).
struct name_hashes_rec {
  size_t len;
  uint64_t search, index;
  int bucket;
};

// The record new_symbol_rec made last while blanks are kept, with the
// length of its name, the hash that is both its search and its index hash
// (a name in normal form folds to itself), its bucket, and label_case then.
struct made_rec {
  symbol_def *sym;
  size_t len;
  uint64_t hash;
  int bucket;
  rbool nocase;
};

// The table's own state besides the chains.
struct symtab_state_rec {
  symindex_rec *symindex = nullptr;
  uint32_t index_size = 0;  // a power of two, or 0
  uint32_t index_used = 0;
  size_t longest_name = 0;  // of the names in the index
  symcache_rec last_found = {nullptr, 0, 0, 0};
  made_rec made = {nullptr, 0, 0, 0, 0};
  // The define records found last by symsearch_define_len, newest first: a
  // game's lines mostly name the same few defines, between other labels.
  symcache_rec found_define[2] = {{nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}};
  declfile_rec *decl_files = nullptr;
  int32_t decl_count = 0;
  symblock_rec *symblocks = nullptr;
  // A label that is declared twice is not entered; its record is released
  // at the next declaration, once its declaring routine is done with it.
  symbol_def *rejected_sym = nullptr;
  unsigned char fold_scratch[16] = {};  // folded_search's text, folded
};
static symtab_state_rec ss;

// The whitespace rule of the normal form: whether the character at s[i]
// (with prev the one before it, or 0 at the start) is kept.
static bool kept(unsigned char c, unsigned char prev, bool at_start) {
  if (!sw.label_whitespace || !is_blank(c)) return true;
  return !at_start && !is_blank(prev);
}

static void remember(symbol_def *sym, uint64_t h) {
  ss.last_found.sym = sym;
  ss.last_found.hash = h;
  ss.last_found.whitespace = sw.label_whitespace;
  ss.last_found.nocase = sw.label_case;
}

// The hash of the normal form of s, without building it.
static uint64_t normal_hash(const char *s) {
  uint64_t h = FNV_BASIS;
  const unsigned char *start = (const unsigned char *)s;
  if (!sw.label_whitespace) {
    if (sw.label_case)
      for (const unsigned char *p = start; *p; p++) h = fnv_step(h, lower_table.low[*p]);
    else
      for (const unsigned char *p = start; *p; p++) h = fnv_step(h, *p);
    return hash_mix(h);
  }
  for (const unsigned char *p = start; *p; p++) {
    if (!kept(*p, p == start ? 0 : p[-1], p == start)) continue;
    h = fnv_step(h, sw.label_case ? lower(*p) : *p);
  }
  return hash_mix(h);
}

static void index_put(symbol_def *sym, uint64_t h) {
  uint32_t i = (uint32_t)h & (ss.index_size - 1);
  while (ss.symindex[i].sym != nullptr) i = (i + 1) & (ss.index_size - 1);
  ss.symindex[i].sym = sym;
  ss.symindex[i].hash = h;
}

// No free slot known (index_add).
constexpr uint32_t NO_SLOT = UINT32_MAX;

// Keeps the index at most three quarters full, so that it stays small
// enough to be found in the cache.
// h is mixed_hash of the record's name, len its length; slot is the free
// slot where a search for h just ended, or NO_SLOT: the index has not
// changed since, so the slot is the one index_put would find.
static void index_add(symbol_def *sym, uint64_t h, size_t len, uint32_t slot = NO_SLOT) {
  if (4 * (ss.index_used + 1) > 3 * ss.index_size) {
    symindex_rec *old = ss.symindex;
    uint32_t old_size = ss.index_size;
    ss.index_size = old_size ? 2 * old_size : 8192;
    ss.symindex = (symindex_rec *)rmalloc_table(ss.index_size * sizeof(symindex_rec));
    for (uint32_t i = 0; i < ss.index_size; i++) ss.symindex[i].sym = nullptr;
    for (uint32_t i = 0; i < old_size; i++)
      if (old[i].sym != nullptr) index_put(old[i].sym, old[i].hash);
    r_free(old);
    ss.last_found.sym = nullptr;
    ss.found_define[0].sym = ss.found_define[1].sym = nullptr;
    slot = NO_SLOT;
  }
  if (slot != NO_SLOT) {
    ss.symindex[slot].sym = sym;
    ss.symindex[slot].hash = h;
  } else {
    index_put(sym, h);
  }
  ss.index_used++;
  if (len > ss.longest_name) ss.longest_name = len;
}

static const char *decl_file_name(const char *name) {
  if (name == nullptr) return nullptr;
  for (declfile_rec *f = ss.decl_files; f != nullptr; f = f->next)
    if (strcmp(f->name, name) == 0) return f->name;
  char *copy = rstrdup(name);
  block_guard<char> copy_guard{copy};
  declfile_rec *f = (declfile_rec *)rmalloc(sizeof(declfile_rec));
  copy_guard.released = true;
  f->name = copy;
  f->next = ss.decl_files;
  ss.decl_files = f;
  return f->name;
}

static const size_t SYMBLOCK_BYTES = 32768;

static char *block_data(symblock_rec *b) { return (char *)(b + 1); }

static size_t cut_size(size_t n) { return (n + 7) & ~(size_t)7; }

static void *cut_record(size_t n) {
  n = cut_size(n);
  symblock_rec *b = ss.symblocks;
  if (b == nullptr || b->size - b->used < n) {
    size_t size = n > SYMBLOCK_BYTES ? n : SYMBLOCK_BYTES;
    b = (symblock_rec *)rmalloc_table(sizeof(symblock_rec) + size);
    *b = {ss.symblocks, 0, size};
    ss.symblocks = b;
  }
  void *p = block_data(b) + b->used;
  b->used += n;
  return p;
}

// Takes back a record cut by cut_record; false for any other block.
static bool uncut_record(symbol_def *sym) {
  char *p = (char *)sym;
  for (symblock_rec *b = ss.symblocks; b != nullptr; b = b->prev)
    if (p >= block_data(b) && p < block_data(b) + b->size) {
      size_t n = cut_size(sizeof(symbol_def) + strlen(sym->name) + 1);
      if (p + n == block_data(b) + b->used) b->used -= n;
      return true;
    }
  return false;
}

// The name of the len bytes at u when blanks are kept, written to d, with
// the FNV state of its hash and its bucket. One loop per case setting: the
// setting is not read again after each byte written.
template <bool nocase>
static void fold_name(const unsigned char *u, size_t len, char *d, uint64_t *hash,
                      uint32_t *bucket) {
  uint64_t h = FNV_BASIS;
  uint32_t b = 0;
  for (size_t i = 0; i < len; i++) {
    unsigned char low = lower_table.low[u[i]];
    unsigned char c = nocase ? low : u[i];
    d[i] = (char)c;
    h = fnv_step(h, c);
    b = 5 * b + low;
    if (b >= SYM_BUCKETS) b = (b ^ (b >> 12)) & (SYM_BUCKETS - 1);
  }
  *hash = h;
  *bucket = b;
}

symbol_def *new_symbol_rec(const char *s, size_t len) {
  symbol_def *sym = (symbol_def *)cut_record(sizeof(symbol_def) + len + 1);
  char *d = (char *)(sym + 1);
  sym->name = d;
  const unsigned char *u = (const unsigned char *)s;
  if (!sw.label_whitespace) {
    // The name is the text, folded: its hashes come with the copy. Its end
    // falls in the word cleared here (the padding of folded_equal).
    const uint64_t zero = 0;
    memcpy(d + len / 8 * 8, &zero, sizeof zero);
    uint64_t h;
    uint32_t b;
    if (sw.label_case) fold_name<true>(u, len, d, &h, &b);
    else fold_name<false>(u, len, d, &h, &b);
    d += len;
    ss.made = {sym, len, hash_mix(h), (int)b, sw.label_case};
  } else {
    ss.made.sym = nullptr;
    for (size_t i = 0; i < len; i++) {
      if (!kept(u[i], i == 0 ? 0 : u[i - 1], i == 0)) continue;
      *d++ = (char)(sw.label_case ? lower(u[i]) : u[i]);
    }
  }
  *d = 0;
  // The name is zero-padded to a whole word (folded_equal).
  if (sw.label_whitespace)
    for (size_t at = (size_t)(d - sym->name) + 1; at % 8 != 0; at++) sym->name[at] = 0;
  // Blanks left out of the name give their room back, so that a record's
  // size follows from its name (uncut_record).
  ss.symblocks->used -= cut_size(sizeof(symbol_def) + len + 1) -
                     cut_size(sizeof(symbol_def) + (size_t)(d - sym->name) + 1);
  sym->next = nullptr;
  sym->value.n = 0;
  sym->dtype = 0;
  sym->usecnt = 0;
  sym->decl_file = nullptr;
  sym->decl_line = 0;
  sym->decl_seq = 0;
  return sym;
}

void release_symbol(symbol_def *sym) {
  if (sym->dtype == AGT_DEFINE) r_free(sym->value.s);
  if (uncut_record(sym)) return;
  r_free(sym->name);
  r_free(sym);
}

void keep_rejected_symbol(symbol_def *sym) {
  release_rejected_symbol();
  ss.rejected_sym = sym;
}

void release_rejected_symbol() {
  if (ss.rejected_sym == nullptr) return;
  release_symbol(ss.rejected_sym);
  ss.rejected_sym = nullptr;
}

// A record cut from a block has its name right behind it (new_symbol_rec);
// one allocated on its own never has: its name is an allocation of its own,
// which cannot begin where the record's ends.
static bool is_cut(const symbol_def *sym) { return sym->name == (const char *)(sym + 1); }

void symtab_reset() {
  release_rejected_symbol();
  for (symbol_def *&head : hashsym) {
    while (head != nullptr) {
      symbol_def *sym = head;
      head = sym->next;
      if (sym->dtype == AGT_DEFINE) r_free(sym->value.s);
      if (is_cut(sym)) continue;  // freed with its block
      r_free(sym->name);
      r_free(sym);
    }
  }
  for (symblock_rec *b = ss.symblocks; b != nullptr;) {
    symblock_rec *prev = b->prev;
    r_free(b);
    b = prev;
  }
  for (declfile_rec *f = ss.decl_files; f != nullptr;) {
    declfile_rec *next = f->next;
    r_free(f->name);
    r_free(f);
    f = next;
  }
  r_free(ss.symindex);
  ss = symtab_state_rec{};
  define_starts = define_starts_rec{};
}

char *labeldup(const char *s) {
  char *res = (char *)rmalloc((int32_t)strlen(s) + 1);
  char *d = res;
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    if (!kept(*p, p == (const unsigned char *)s ? 0 : p[-1], p == (const unsigned char *)s))
      continue;
    *d++ = (char)(sw.label_case ? lower(*p) : *p);
  }
  *d = 0;
  return res;
}

bool labelcmp(const char *sym_name, const char *s) {
  const unsigned char *n = (const unsigned char *)sym_name;
  const unsigned char *start = (const unsigned char *)s;
  if (!sw.label_whitespace) {
    const unsigned char *p = start;
    if (sw.label_case) {
      for (; *p; p++, n++)
        if (*n != lower_table.low[*p]) return false;
    } else {
      for (; *p; p++, n++)
        if (*n != *p) return false;
    }
    return *n == 0;
  }
  for (const unsigned char *p = start; *p; p++) {
    if (!kept(*p, p == start ? 0 : p[-1], p == start)) continue;
    unsigned char c = sw.label_case ? lower(*p) : *p;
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

// Whether the normal form of s has more than n characters. The walk stops
// there, so a long text costs no more than the longest name.
static bool normal_longer(const char *s, size_t n) {
  size_t k = 0;
  const unsigned char *start = (const unsigned char *)s;
  for (const unsigned char *p = start; *p; p++)
    if (kept(*p, p == start ? 0 : p[-1], p == start) && ++k > n) return true;
  return false;
}

// The hash of the normal form of s when blanks are kept and its length:
// one walk that also gives up (false) once the name is longer than n.
static bool plain_hash(const char *s, size_t n, uint64_t *hash, size_t *len) {
  uint64_t h = FNV_BASIS;
  const unsigned char *start = (const unsigned char *)s;
  const unsigned char *p = start;
  const unsigned char *stop = p + n;
  if (sw.label_case) {
    for (; *p; p++) {
      if (p == stop) return false;
      h = fnv_step(h, lower_table.low[*p]);
    }
  } else {
    for (; *p; p++) {
      if (p == stop) return false;
      h = fnv_step(h, *p);
    }
  }
  *hash = hash_mix(h);
  *len = (size_t)(p - start);
  return true;
}

// When blanks are kept, the normal form of the n characters at s is s
// itself with case folded (label_case): its hash, and whether a record's
// name is it. The text holds no 0 byte, so the compare stops at the end of
// a shorter name.
static uint64_t plain_hash_len(const unsigned char *s, size_t n) {
  uint64_t h = FNV_BASIS;
  if (sw.label_case)
    for (size_t i = 0; i < n; i++) h = fnv_step(h, lower_table.low[s[i]]);
  else
    for (size_t i = 0; i < n; i++) h = fnv_step(h, s[i]);
  return hash_mix(h);
}

static bool plain_equal(const char *sym_name, const unsigned char *s, size_t n) {
  const unsigned char *name = (const unsigned char *)sym_name;
  if (sw.label_case) {
    for (size_t i = 0; i < n; i++)
      if (name[i] != lower_table.low[s[i]]) return false;
  } else {
    for (size_t i = 0; i < n; i++)
      if (name[i] != s[i]) return false;
  }
  return name[n] == 0;
}

// Whether the name at s is that of the last record found, under the same
// settings: then it is the record the index would find.
static bool is_last_found(const unsigned char *s, size_t n) {
  return ss.last_found.sym != nullptr && ss.last_found.whitespace == sw.label_whitespace &&
         ss.last_found.nocase == sw.label_case && plain_equal(ss.last_found.sym->name, s, n);
}

// The index search of symsearch when blanks are kept, given the text's
// length and hash (lookups try is_last_found first). A search that finds
// nothing ends at a free slot, which is given in *free_slot when asked for.
static inline symbol_def *plain_search(const char *name, size_t n, uint64_t h,
                                       uint32_t *free_slot = nullptr) {
  const unsigned char *s = (const unsigned char *)name;
  uint32_t i = (uint32_t)h & (ss.index_size - 1);
  for (; ss.symindex[i].sym != nullptr; i = (i + 1) & (ss.index_size - 1))
    if (ss.symindex[i].hash == h && plain_equal(ss.symindex[i].sym->name, s, n)) {
      remember(ss.symindex[i].sym, h);
      return ss.symindex[i].sym;
    }
  if (free_slot != nullptr) *free_slot = i;
  return nullptr;
}

// A text of fewer than 16 characters as a record's name would hold it:
// folded, and zero-padded to two words.
struct folded_rec {
  uint64_t w[2];
};

// Whether the name of a record cut from a block is the text folded in f (n
// characters): such a name is zero-padded to a whole word, so each word
// compared lies within the record, and the word that holds a name's end
// holds nothing else.
static bool folded_equal(const symbol_def *sym, const folded_rec &f, size_t n) {
  uint64_t x;
  memcpy(&x, sym->name, sizeof x);
  if (x != f.w[0]) return false;
  if (n < sizeof x) return true;
  memcpy(&x, sym->name + sizeof x, sizeof x);
  return x == f.w[1];
}

// The index search of symsearch_len after the last-found test: the text is
// folded as it is hashed, so that a name is compared a word at a time.
static symbol_def *folded_search(const char *name, size_t n) {
  const unsigned char *s = (const unsigned char *)name;
  if (n >= sizeof(folded_rec)) return plain_search(name, n, plain_hash_len(s, n));
  // The folded bytes go to memory, a byte a store, and are read back as
  // words: built in registers they would cost a shift and a mask each.
  folded_rec f = {{0, 0}};
  unsigned char *b = ss.fold_scratch;
  memcpy(b, &f, sizeof f);
  uint64_t h = FNV_BASIS;
  if (sw.label_case) {
    for (size_t i = 0; i < n; i++) {
      unsigned char c = lower_table.low[s[i]];
      b[i] = c;
      h = fnv_step(h, c);
    }
  } else {
    for (size_t i = 0; i < n; i++) {
      b[i] = s[i];
      h = fnv_step(h, s[i]);
    }
  }
  h = hash_mix(h);
  memcpy(f.w, b, sizeof f);
  for (uint32_t i = (uint32_t)h & (ss.index_size - 1); ss.symindex[i].sym != nullptr;
       i = (i + 1) & (ss.index_size - 1)) {
    symbol_def *sym = ss.symindex[i].sym;
    if (ss.symindex[i].hash == h &&
        (is_cut(sym) ? folded_equal(sym, f, n) : plain_equal(sym->name, s, n))) {
      remember(sym, h);
      return sym;
    }
  }
  return nullptr;
}

symbol_def *symsearch(const char *name) {
  if (ss.index_size == 0) return nullptr;
  uint64_t h;
  if (!sw.label_whitespace) {
    size_t len;
    if (!plain_hash(name, ss.longest_name, &h, &len)) return nullptr;
    if (is_last_found((const unsigned char *)name, len)) return ss.last_found.sym;
    return plain_search(name, len, h);
  }
  if (normal_longer(name, ss.longest_name)) return nullptr;
  h = normal_hash(name);
  if (ss.last_found.sym != nullptr && ss.last_found.hash == h &&
      ss.last_found.whitespace == sw.label_whitespace && ss.last_found.nocase == sw.label_case &&
      labelcmp(ss.last_found.sym->name, name))
    return ss.last_found.sym;
  for (uint32_t i = (uint32_t)h & (ss.index_size - 1); ss.symindex[i].sym != nullptr;
       i = (i + 1) & (ss.index_size - 1))
    if (ss.symindex[i].hash == h && labelcmp(ss.symindex[i].sym->name, name)) {
      remember(ss.symindex[i].sym, h);
      return ss.symindex[i].sym;
    }
  return nullptr;
}

symbol_def *symsearch_len(const char *name, size_t len) {
  if (sw.label_whitespace) return symsearch(name);
  if (ss.index_size == 0 || len > ss.longest_name) return nullptr;
  // The same label is mostly looked up several times in a row; a match
  // with the last record found needs no hash.
  if (is_last_found((const unsigned char *)name, len)) return ss.last_found.sym;
  return folded_search(name, len);
}

// Whether the text at s names the record of a cache slot under the
// settings it was found with (is_last_found).
static bool is_cached(const symcache_rec &c, const unsigned char *s, size_t n) {
  return c.sym != nullptr && c.whitespace == sw.label_whitespace && c.nocase == sw.label_case &&
         plain_equal(c.sym->name, s, n);
}

symbol_def *symsearch_define_len(const char *name, size_t len) {
  if (sw.label_whitespace) return symsearch(name);
  if (ss.index_size == 0 || len > ss.longest_name) return nullptr;
  const unsigned char *s = (const unsigned char *)name;
  if (is_last_found(s, len)) return ss.last_found.sym;
  for (const symcache_rec &c : ss.found_define)
    if (is_cached(c, s, len)) return c.sym;
  symbol_def *sym = folded_search(name, len);
  if (sym != nullptr && sym->dtype == AGT_DEFINE) {
    ss.found_define[1] = ss.found_define[0];
    ss.found_define[0] = ss.last_found;
  }
  return sym;
}

symbol_def *symsearch_len_fresh(const char *name, size_t len) {
  if (sw.label_whitespace) return symsearch(name);
  if (ss.index_size == 0 || len > ss.longest_name) return nullptr;
  return folded_search(name, len);
}

// The characters that can open the name of a define, under any label
// settings: the first character of its normal form and every byte that
// folds to it; every byte once a define has an empty name. Marks are only
// added (a stale one costs a lookup, no more), so a label that a define
// could match is never passed over.
define_starts_rec define_starts;

void note_define_name(const char *name) {
  unsigned char first = (unsigned char)name[0];
  for (int c = 0; c < 256; c++)
    if (first == 0 || c == first || lower_table.low[c] == first) define_starts.may_open[c] = true;
}


static name_hashes_rec plain_name_hashes(const char *name) {
  uint64_t hs = FNV_BASIS, hi = FNV_BASIS;
  uint32_t b = 0;
  const unsigned char *p = (const unsigned char *)name;
  for (; *p; p++) {
    unsigned char low = lower_table.low[*p];
    hs = fnv_step(hs, sw.label_case ? low : *p);
    hi = fnv_step(hi, *p);
    b = 5 * b + low;
    if (b >= SYM_BUCKETS) b = (b ^ (b >> 12)) & (SYM_BUCKETS - 1);
  }
  return {(size_t)(p - (const unsigned char *)name), hash_mix(hs), hash_mix(hi), (int)b};
}

void note_define_text(const char *text) {
  size_t n = 0;
  for (; text[n] != 0; n++) define_starts.in_text[(unsigned char)text[n]] = true;
  if (n > define_starts.longest_text) define_starts.longest_text = n;
}

bool add_symbol(symbol_def *newsym) {
  name_hashes_rec nh;
  symbol_def *old;
  uint32_t slot = NO_SLOT;  // where the search for the name ended
  if (!sw.label_whitespace) {
    const made_rec &m = ss.made;
    nh = m.sym == newsym && m.nocase == sw.label_case
             ? name_hashes_rec{m.len, m.hash, m.hash, m.bucket}
             : plain_name_hashes(newsym->name);
    // A new label is seldom the last one found: the index is asked at once.
    old = ss.index_size == 0 || nh.len > ss.longest_name ? nullptr
                                                   : plain_search(newsym->name, nh.len, nh.search, &slot);
  } else {
    nh = {strlen(newsym->name), normal_hash(newsym->name), mixed_hash(newsym->name),
          sym_hashfunc(newsym->name)};
    old = symsearch(newsym->name);
  }
  if (old != nullptr) {
    if (pass == PASS_1 && old->decl_line > 0) {
      diag_hint_rec h;
      h.message = "first defined here";
      // The file as opened is known for the current file only.
      bool here = srcname != nullptr && old->decl_file == decl_file_name(srcname);
      h.file = here && srcpath != nullptr ? srcpath : old->decl_file;
      h.line = old->decl_line;
      diag_hint(std::move(h));
    }
    reporterror(PASS_1, E_ERROR, "Label [%s] defined twice.", newsym->name);
    return false;
  }
  // The name the file was opened by (inc/part.agt), which a tool can open
  // again; the formal name (part) where none is known.
  newsym->decl_file = decl_file_name(srcpath != nullptr ? srcpath : srcname);
  newsym->decl_line = srcname != nullptr ? lineno : 0;
  newsym->decl_seq = ss.decl_count++;
  newsym->next = hashsym[nh.bucket];
  hashsym[nh.bucket] = newsym;
  // The slot suits the index hash when the name hashes alike both ways.
  index_add(newsym, nh.index, nh.len, nh.index == nh.search ? slot : NO_SLOT);
  remember(newsym, nh.search);
  if (newsym->dtype == AGT_DEFINE) {
    note_define_name(newsym->name);
    define_starts.texts_unknown = true;
  }
  return true;
}

// Pass 1 numbers labelled objects within their kind; the kinds' ranges are
// known only now.
void update_symtable() {
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      if (p->usecnt != 0) continue;
      if (p->dtype == AGT_ROOM) p->value.n += gd.first_room;
      else if (p->dtype == AGT_NOUN) p->value.n += gd.first_noun;
      else if (p->dtype == AGT_CREAT) p->value.n += gd.first_creat;
    }
}

void dump_symbol() {
  rprintf("Symbol table:\n");
  for (int i = 0; i < SYM_BUCKETS; i++) {
    if (hashsym[i] == nullptr) continue;
    rprintf("%5ld: ", (long)i);
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      rprintf("%s", p->name);
      if (p->dtype == AGT_DEFINE) rprintf("{%s}, ", p->value.s);
      else rprintf("(%ld), ", (long)p->value.n);
    }
    rprintf("\n");
  }
}

void verify_label_use() {
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) {
      // A question is named by its QUESTION and its ANSWER section.
      if (p->dtype == AGT_QUEST) p->usecnt--;
      if (p->usecnt <= 1) reporterror(PASS_2, E_NOTE, "Label [%s] declared but not used.", p->name);
    }
}

static const char *const scalar_names[] = {
    "number",   "flag",  "question", "message", "user string", "counter",
    "direction", "subroutine", "picture", "room pix", "font", "song",
    "roomflag", "time",  "standard message", "objflag", "prop", "exit",
    "room flag/pix"};

const char *type_name(int dtype) {
  if (dtype & AGT_VAR) return "variable";
  if (dtype < AGT_VAR) return "object";
  if (dtype >= AGT_NUM && dtype <= AGT_GENFLAG) return scalar_names[dtype - AGT_NUM];
  return "<unknown>";
}
