/*   "chars" : character classes of the source text   */
#pragma once

// The classes of the C locale for one byte of text: a byte above 127 is in
// none of them. They take int so that char, unsigned char and EOF all fit.
constexpr bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_alnum(int c) { return is_alpha(c) || is_digit(c); }
// A character of a keyword or token name: a letter or "_".
constexpr bool is_wordchar(int c) { return is_alpha(c) || c == '_'; }

// A letter A..Z as a..z; every other byte as it is.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// lower() of every byte, for loops that fold case with one load a byte.
struct lower_table_rec {
  unsigned char low[256];
};

constexpr lower_table_rec make_lower_table() {
  lower_table_rec t{};
  for (int c = 0; c < 256; c++) t.low[c] = lower(static_cast<unsigned char>(c));
  return t;
}

inline constexpr lower_table_rec lower_table = make_lower_table();

// For each byte: lower() of it when it is a word character, else 0, which
// ends a word. One load a character for the loops that hash and match words.
struct word_fold_rec {
  unsigned char fold[256];
};

constexpr word_fold_rec make_word_fold() {
  word_fold_rec t{};
  for (int c = 0; c < 256; c++)
    if (is_wordchar(c)) t.fold[c] = lower(static_cast<unsigned char>(c));
  return t;
}

inline constexpr word_fold_rec word_fold = make_word_fold();
