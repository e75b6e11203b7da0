/*   "scanner" : the parse cursor, delimiters, keywords, numbers and labels   */
#include "source/scanner.h"

#include <cstring>

#include "diag/detail.h"
#include "diag/diag.h"
#include "source/linereader.h"
#include "switches/switches.h"

scanner_rec sc;

void scanner_reset() { sc = scanner_rec{}; }

// The cursor stays: the line it points into belongs to the reader.
void scanner_begin_pass() {
  char *cursor = sc.lineptr;
  sc = scanner_rec{};
  sc.lineptr = cursor;
}

const char *skip_space(const char *s) {
  while (*s && !is_alnum(*s) && *s != '_' && *s != '-' && *s != sc.start_quote &&
         *s != sc.start_label)
    s++;
  return s;
}

bool keymatch_whole(const char *key) {
  size_t len = 0;
  for (; key[len] != 0; len++)
    if (lower_table.low[static_cast<unsigned char>(sc.lineptr[len])] !=
        lower_table.low[static_cast<unsigned char>(key[len])])
      return false;
  if (is_wordchar(sc.lineptr[len])) return false;
  sc.lineptr += len;
  return true;
}

// p_number -> digits
int32_t p_number() {
  int64_t n = 0;
  for (; is_digit(*sc.lineptr); sc.lineptr++) {
    n = n * 10 + (*sc.lineptr - '0');
    if (n > INT32_MAX) n = INT32_MAX;  // saturates like strtol
  }
  return (int32_t)n;
}

void about_word(const char *s, size_t len) { diag_about(lr.line, s, len); }
void about_word_later(const char *s, size_t len) { diag_about_later(lr.line, s, len); }

void about_text(const char *word) {
  if (pass == PASS_2 && word != nullptr) diag_about(lr.line, word, strlen(word));
}

// The extra text is reported from s to the end of the line, its trailing
// blanks left out.
static void extra_text(const char *s, int epass) {
  size_t n = strlen(s);
  while (n > 0 && is_blank(s[n - 1])) n--;
  if (pass == epass) about_word(s, n);
  reporterror(epass, E_WARNING, "Ignoring extra text on line: \"%s\".", s);
}

// p_skipjunk -> text up to a label, digit, quote or letter (by digitok)
void skip_junk(int digitok, int epass) {
  bool warned = false;
  for (; *sc.lineptr != 0; sc.lineptr++) {
    char c = *sc.lineptr;
    if (c == sc.start_label) return;
    if (digitok >= 1 && is_digit(c)) return;
    if (digitok == 3 && is_alpha(c)) return;
    if (digitok >= 2 && c == sc.start_quote) return;
    if (!warned && !sw.ignore_extra_text && (is_alnum(c) || c == sc.start_quote)) {
      extra_text(sc.lineptr, epass);
      warned = true;
    }
  }
}

void check_minus(int epass) {
  // The cursor may stand in a text other than the current line: only a
  // minus sign inside the line is looked at.
  if (lr.line == nullptr || !is_digit(*sc.lineptr)) return;
  uintptr_t at = reinterpret_cast<uintptr_t>(sc.lineptr), start = reinterpret_cast<uintptr_t>(lr.line);
  if (at <= start || at > start + strlen(lr.line)) return;
  if (sc.lineptr[-1] != '-') return;
  size_t digits = 0;
  while (is_digit(sc.lineptr[digits])) digits++;
  if (pass == epass) about_word(sc.lineptr - 1, digits + 1);  // the sign and the number
  reporterror(epass, E_WARNING, "Minus sign ignored; this number cannot be negative.", nullptr);
}

void check_extra_text(int epass) { check_extra_text(epass, sc.lineptr); }

void check_extra_text(int epass, const char *rest) {
  if (sw.ignore_extra_text) return;
  rest = skip_space(rest);
  if (*rest != 0) extra_text(rest, epass);
}

// p_skiplabel -> junk [label]
void p_skiplabel() {
  p_skipjunk(SKIP_TO_DIGIT, PASS_1);
  // The end is searched behind the label start, which may be the same
  // character (#OPTIONS labels |).
  char *end = find_label_end(*sc.lineptr == sc.start_label ? sc.lineptr + 1 : sc.lineptr);
  sc.lineptr = end != nullptr ? end + 1 : sc.lineptr + strlen(sc.lineptr);
}

char *find_label_end(char *p) {
  return sc.end_label != 0 ? strchr(p, sc.end_label) : nullptr;
}
