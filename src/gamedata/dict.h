/*   "dict" : the word dictionary and its lookup index   */
#pragma once
#include <cstdint>
#include "util/types.h"

// The lookup index: every word again, in a table at least twice the
// number of its words, keyed by mixed_hash, whose low bits pick the slot and
// whose high 16 bits are stored with the word, so that a search costs a
// probe or two and compares texts only on equal tags.
struct dictindex_rec {
  uint16_t tag;
  int16_t w;  // -1: empty
};

// Word w's text is dict[w], a NUL-terminated string inside dictstr; words
// are packed in insertion order, which fixes the numbers in the game file.
struct dict_rec {
  char **dict = nullptr;
  int32_t dp = 0;           // number of words; the next word gets index dp
  char *dictstr = nullptr;
  int32_t dictstrptr = 0;   // bytes of dictstr in use
  int32_t dictstrsize = 0;  // bytes of dictstr allocated
  // Entries allocated for dict; grows geometrically so that adding words
  // stays linear even though dict logically has exactly dp entries. A dict
  // block not made here counts as exactly full.
  int32_t dict_alloc = 0;
  char **dict_block = nullptr;
  dictindex_rec *dindex = nullptr;
  uint32_t dindex_size = 0;  // a power of two, or 0
  uint32_t dindex_count = 0;
};
extern dict_rec dc;

// Empties the lookup index; rebuild_hash enters every word again.
void init_hash();
word search0_dict(const char *s);  // exact match, or -1
word search_dict(const char *s);   // case-insensitive, or -1
word add0_dict(const char *s);     // stores s as given
word add_dict(const char *s);      // trims, lowers, caps at 48; "" and "none" give 0
word add_dict_n(const char *s, int32_t n);  // add_dict of the first n bytes of s
// add_dict_n of the word at s (not blank) up to the next blank or the end,
// which *end is set to.
word add_dict_word(const char *s, const char **end);
void init0_dict();
// Frees the dictionary and its index; every field back to its initialiser.
void dict_reset();
void rebuild_hash();
const char *gdict(int w);  // -1 gives "___"
