/*   "scanner" : the parse cursor, delimiters, keywords, numbers and labels   */
#include "source/scanner.h"

#include <cstring>

#include "diag/diag.h"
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

// p_skipjunk -> text up to a label, digit, quote or letter (by digitok)
void p_skipjunk(int digitok, int epass) {
  bool warned = false;
  for (; *sc.lineptr != 0; sc.lineptr++) {
    char c = *sc.lineptr;
    if (c == sc.start_label) return;
    if (digitok >= SKIP_TO_DIGIT && is_digit(c)) return;
    if (digitok == SKIP_TO_WORD && is_alpha(c)) return;
    if (digitok >= SKIP_TO_QUOTE && c == sc.start_quote) return;
    if (!warned && !sw.ignore_extra_text && (is_alnum(c) || c == sc.start_quote)) {
      reporterror(epass, E_WARNING, "Ignoring extra text on line: \"%s\".", sc.lineptr);
      warned = true;
    }
  }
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
