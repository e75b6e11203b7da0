/*   "scanner" : the parse cursor, delimiters, keywords, numbers and labels   */
#include "source/scanner.h"

#include <cstring>

#include "diag/detail.h"
#include "diag/diag.h"
#include "source/linereader.h"
#include "switches/switches.h"

char *lineptr = nullptr;

char start_quote = '"', end_quote = '"';
char start_label = '[', end_label = ']';
char start_keyword = '#';

void scanner_begin_pass() {
  start_quote = end_quote = '"';
  start_label = '[';
  end_label = ']';
  start_keyword = '#';
}

const char *skip_space(const char *s) {
  while (*s && !is_alnum(*s) && *s != '_' && *s != '-' && *s != start_quote &&
         *s != start_label)
    s++;
  return s;
}

bool keymatch_whole(const char *key) {
  size_t len = 0;
  for (; key[len] != 0; len++)
    if (lower_table.low[static_cast<unsigned char>(lineptr[len])] !=
        lower_table.low[static_cast<unsigned char>(key[len])])
      return false;
  if (is_wordchar(lineptr[len])) return false;
  lineptr += len;
  return true;
}

// p_number -> digits
int32_t p_number() {
  int64_t n = 0;
  for (; is_digit(*lineptr); lineptr++) {
    n = n * 10 + (*lineptr - '0');
    if (n > INT32_MAX) n = INT32_MAX;  // saturates like strtol
  }
  return (int32_t)n;
}

void about_word(const char *s, size_t len) { diag_about(line, s, len); }

void about_text(const char *word) {
  if (pass == PASS_2 && word != nullptr) diag_about(line, word, strlen(word));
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
void p_skipjunk(int digitok, int epass) {
  bool warned = false;
  for (; *lineptr != 0; lineptr++) {
    char c = *lineptr;
    if (c == start_label) return;
    if (digitok >= 1 && is_digit(c)) return;
    if (digitok == 3 && is_alpha(c)) return;
    if (digitok >= 2 && c == start_quote) return;
    if (!warned && !ignore_extra_text && (is_alnum(c) || c == start_quote)) {
      extra_text(lineptr, epass);
      warned = true;
    }
  }
}

void check_minus(int epass) {
  // The cursor may stand in a text other than the current line: only a
  // minus sign inside the line is looked at.
  if (line == nullptr || !is_digit(*lineptr)) return;
  uintptr_t at = reinterpret_cast<uintptr_t>(lineptr), start = reinterpret_cast<uintptr_t>(line);
  if (at <= start || at > start + strlen(line)) return;
  if (lineptr[-1] != '-') return;
  size_t digits = 0;
  while (is_digit(lineptr[digits])) digits++;
  if (pass == epass) about_word(lineptr - 1, digits + 1);  // the sign and the number
  reporterror(epass, E_WARNING, "Minus sign ignored; this number cannot be negative.", nullptr);
}

void check_extra_text(int epass) { check_extra_text(epass, lineptr); }

void check_extra_text(int epass, const char *rest) {
  if (ignore_extra_text) return;
  rest = skip_space(rest);
  if (*rest != 0) extra_text(rest, epass);
}

// p_skiplabel -> junk [label]
void p_skiplabel() {
  p_skipjunk(1, PASS_1);
  // The end is searched behind the label start, which may be the same
  // character (#OPTIONS labels |).
  char *end = find_label_end(*lineptr == start_label ? lineptr + 1 : lineptr);
  lineptr = end != nullptr ? end + 1 : lineptr + strlen(lineptr);
}

char *find_label_end(char *p) {
  return end_label != 0 ? strchr(p, end_label) : nullptr;
}
