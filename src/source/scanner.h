/*   "scanner" : the parse cursor, delimiters, keywords, numbers and labels   */
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "util/chars.h"

struct scanner_rec {
  // The parse cursor into the current line (source/linereader.h). Parsers
  // read through the functions below and move it themselves only past what
  // they have just matched.
  char *lineptr = nullptr;
  // Delimiters of the source text (#OPTIONS may change them), reset at the
  // start of each pass.
  char start_quote = '"', end_quote = '"';
  char start_label = '[', end_label = ']';
  char start_keyword = '#';
};
extern scanner_rec sc;

void scanner_reset();
void scanner_begin_pass();

// Whether s holds nothing but blanks (a null s too).
inline bool blankline(const char *s) {
  if (!s) return true;
  while (is_blank(*s)) s++;
  return *s == 0;
}
// The first character at or after s that can start a word, a number, a
// text or a label.
const char *skip_space(const char *s);
inline char *skip_space(char *s) {
  return const_cast<char *>(skip_space(static_cast<const char *>(s)));
}
// p_space -> blanks and other non-word characters
// Moves the cursor to the next thing skip_space would find; a letter is
// such a thing, tested inline since the cursor is mostly on one.
inline void p_space() {
  if (!is_alpha(*sc.lineptr)) sc.lineptr = skip_space(sc.lineptr);
}

// The other moves of the cursor: to p (within the current line), by n
// characters, or over a run of one class.
inline void scan_to(char *p) { sc.lineptr = p; }
inline void scan_skip(ptrdiff_t n) { sc.lineptr += n; }
inline void skip_blanks() {
  while (is_blank(*sc.lineptr)) sc.lineptr++;
}
inline void skip_digits() {
  while (is_digit(*sc.lineptr)) sc.lineptr++;
}
inline void skip_alnum() {
  while (is_alnum(*sc.lineptr)) sc.lineptr++;
}

// Whether the text at the cursor is the word key (any case) and no longer
// word follows; the cursor then steps over it.
bool keymatch_whole(const char *key);
// Most tries fail on the first letter: that test is made inline, and the
// rest of the word only when it passes.
inline bool keymatch(const char *key) {
  if (key[0] != 0 && lower_table.low[static_cast<unsigned char>(sc.lineptr[0])] !=
                         lower_table.low[static_cast<unsigned char>(key[0])])
    return false;
  return keymatch_whole(key);
}

// A word of up to WORD_KEY_MAX characters in lower case, zero-padded:
// two words are equal exactly when their keys are, so a table of reserved
// words compares three integers instead of the text.
constexpr size_t WORD_KEY_MAX = 24;
static_assert(WORD_KEY_MAX == 3 * 8);
struct word_key_rec {
  uint64_t w[WORD_KEY_MAX / 8];
  bool operator==(const word_key_rec &o) const {
    return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2];
  }
};

// The key of the word (letters and "_", any case) at s and the word's
// length; a longer word gives WORD_KEY_MAX + 1 and no key.
inline size_t word_key(const char *s, word_key_rec *key) {
  key->w[0] = key->w[1] = key->w[2] = 0;
  unsigned char *b = reinterpret_cast<unsigned char *>(key->w);
  const unsigned char *u = reinterpret_cast<const unsigned char *>(s);
  // Two characters a round; the second is read only behind a word
  // character, so never past the text's end.
  for (size_t n = 0;; n += 2) {
    unsigned char c = word_fold.fold[u[n]];
    if (c == 0) return n;
    if (n == WORD_KEY_MAX) return WORD_KEY_MAX + 1;
    b[n] = c;
    c = word_fold.fold[u[n + 1]];
    if (c == 0) return n + 1;
    b[n + 1] = c;
  }
}

// A slot hash of a key, for the tables of reserved words.
inline uint32_t word_key_hash(const word_key_rec &key) {
  uint64_t h = key.w[0] * 0x9e3779b97f4a7c15ull ^ key.w[1] * 0xc2b2ae3d27d4eb4full ^
               key.w[2] * 0x165667b19e3779f9ull;
  return static_cast<uint32_t>((h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ull >> 32);
}

// The decimal digits at the cursor (none: 0), saturated at INT32_MAX.
int32_t p_number();
// Where p_skipjunk stops: each stops where the one before it does and at
// one thing more.
enum skip_stop : int {
  SKIP_TO_LABEL = 0,  // a label start
  SKIP_TO_DIGIT = 1,  // or a digit
  SKIP_TO_QUOTE = 2,  // or a quote
  SKIP_TO_WORD = 3    // or a letter
};
// The rest of p_skipjunk, from the cursor on.
void skip_junk(int digitok, int epass);
// Steps over text that is no argument up to where digitok (skip_stop)
// stops; text that looks meant is warned about in pass epass unless
// ignore_extra_text. Blanks before a label, the common junk, are passed
// inline.
inline void p_skipjunk(int digitok, int epass) {
  char *p = sc.lineptr;
  if (sc.start_quote != ' ' && sc.start_label != ' ') {
    while (*p == ' ') p++;
    sc.lineptr = p;
    if (*p == sc.start_label) return;
  }
  skip_junk(digitok, epass);
}
// A number is about to be read at the cursor: a minus sign right before it,
// which the readers pass over as junk, is warned about in pass epass.
void check_minus(int epass);
// A statement is complete: text after it (what skip_space finds) is warned
// about in pass epass, unless ignore_extra_text. The cursor stays.
void check_extra_text(int epass);
// The same for a statement that ended at rest.
void check_extra_text(int epass, const char *rest);
// The length of the word (letters and "_") at s.
inline size_t word_length(const char *s) {
  size_t n = 0;
  while (is_wordchar(s[n])) n++;
  return n;
}
// The next diagnostic of the current line is about the len bytes at s, a
// place in the current line (diag/detail.h).
void about_word(const char *s, size_t len);
// about_word with the columns found only when asked for (diag_about_later).
void about_word_later(const char *s, size_t len);
// The same for a copy of a word of the current line (in pass 2).
void about_text(const char *word);
// Steps over the next label, up to and past its end.
void p_skiplabel();
// The label-end character at or after p, or null when the text ends first.
char *find_label_end(char *p);

// The first end_label behind a label start, for starts met left to right
// in one text.
struct label_end_rec {
  char *end = nullptr;
  bool none = false;  // no end_label behind the last search's start
  char *behind(char *start) {
    if (!none && (end == nullptr || end <= start)) {
      end = strchr(start + 1, sc.end_label);
      none = end == nullptr;
    }
    return none ? nullptr : end;
  }
};
