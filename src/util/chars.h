/*   "chars" : character classes of the source text   */
#pragma once

// The classes of the C locale for one byte of text: a byte above 127 is in
// none of them. They take int so that char, unsigned char and EOF all fit.
inline bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_alnum(int c) { return is_alpha(c) || is_digit(c); }
// A character of a keyword or token name: a letter or "_".
inline bool is_wordchar(int c) { return is_alpha(c) || c == '_'; }

// A letter A..Z as a..z; every other byte as it is.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
