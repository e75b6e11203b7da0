/*   "dict" : the word dictionary and its hash table   */
#pragma once
#include <cstdint>
#include "util/types.h"

// Word w's text is dict[w], a NUL-terminated string inside dictstr; words
// are packed in insertion order, which fixes the numbers in the game file.
extern char **dict;
extern int32_t dp;           // number of words; the next word gets index dp
extern char *dictstr;
extern int32_t dictstrptr;   // bytes of dictstr in use
extern int32_t dictstrsize;  // bytes of dictstr allocated

// Open addressing, linear probing; a slot holds a word index or -1.  One
// slot always stays empty, so at most 8191 words.
extern int16_t hash[8192];

int hashfunc(const char *s);
void init_hash();
word search0_dict(const char *s);  // exact match, or -1
word search_dict(const char *s);   // case-insensitive, or -1
word add0_dict(const char *s);     // stores s as given
word add_dict(const char *s);      // trims, lowers, caps at 48; "" and "none" give 0
word add_dict_n(const char *s, int32_t n);  // add_dict of the first n bytes of s
void init0_dict();
void rebuild_hash();
const char *gdict(int w);  // -1 gives "___"
