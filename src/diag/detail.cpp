/*   "detail" : what a diagnostic is about: its word's columns and its hints   */
#include "diag/detail.h"

#include <cstring>
#include <utility>

#include "diag/diag.h"

written_line_hook_rec written_line_hook = {nullptr, nullptr, nullptr};

// The details and the line they were set for.
static diag_detail_rec pending;
static bool have_pending = false;
static const char *pending_lit = nullptr;
static int32_t pending_line = 0;
static int16_t pending_pass = 0;
static const char *pending_src = nullptr;

static bool word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A copy of a word of the line (a dictionary word, say): the column of its
// one whole-word occurrence in lit in any case, else 0.
static int32_t whole_word_column(const char *lit, const char *word, size_t len) {
  int32_t hit = 0;
  for (const char *p = lit; *p != 0; p++) {
    if (p != lit && word_byte(p[-1])) continue;
    size_t i = 0;
    while (i < len && p[i] != 0 && (p[i] | 0x20) == (word[i] | 0x20) &&
           (word_byte(word[i]) || p[i] == word[i]))
      i++;
    if (i < len || word_byte(p[len])) continue;
    if (hit != 0) return 0;  // twice: unsure which
    hit = static_cast<int32_t>(p - lit + 1);
  }
  return hit;
}

int32_t word_column(const char *lit, const char *cooked, const char *word, size_t len,
                    bool *whole) {
  bool spare;
  if (whole == nullptr) whole = &spare;
  *whole = true;
  if (lit == nullptr || word == nullptr || len == 0) return 0;
  size_t lit_len = strlen(lit);
  // Unrelated pointers compare as addresses only.
  uintptr_t w = reinterpret_cast<uintptr_t>(word), l = reinterpret_cast<uintptr_t>(lit);
  if (w >= l && w + len <= l + lit_len) return static_cast<int32_t>(w - l + 1);
  size_t cooked_len = cooked != nullptr ? strlen(cooked) : 0;
  uintptr_t c = reinterpret_cast<uintptr_t>(cooked);
  if (cooked == nullptr || w < c || w + len > c + cooked_len) return whole_word_column(lit, word, len);
  size_t off = w - c;
  if (off + len <= lit_len && memcmp(lit, cooked, off + len) == 0)
    return static_cast<int32_t>(off + 1);
  const char *hit = nullptr;
  for (const char *p = lit; (p = static_cast<const char *>(memmem(p, lit + lit_len - p, word, len)));
       p++) {
    if (hit != nullptr) return 0;  // twice: unsure which
    hit = p;
  }
  if (hit != nullptr) return static_cast<int32_t>(hit - lit + 1);
  int32_t col = whole_word_column(lit, word, len);
  if (col != 0) return col;
  // The texts agree up to the word but not within it: where it starts is
  // known, where it ends is not.
  if (off < lit_len && memcmp(lit, cooked, off) == 0) {
    *whole = false;
    return static_cast<int32_t>(off + 1);
  }
  return 0;
}

// A mark of diag_about_later not yet resolved, and the line it was set for.
static const char *later_cooked = nullptr;
static const char *later_word = nullptr;
static size_t later_len = 0;
static const char *later_lit = nullptr;
static int32_t later_line = 0;
static int16_t later_pass = 0;
static const char *later_src = nullptr;

static void set_about(diag_detail_rec &d, const char *cooked, const char *word, size_t len);
static diag_detail_rec &pending_of_line();

// The columns of a later mark, found now if it is still of the current line.
static void resolve_later() {
  if (later_word == nullptr) return;
  const char *word = later_word;
  later_word = nullptr;
  if (later_lit != litline || later_line != lineno || later_pass != pass || later_src != srcname)
    return;
  set_about(pending_of_line(), later_cooked, word, later_len);
}

// The pending details, begun afresh when they were set for another line.
static diag_detail_rec &current() {
  resolve_later();
  return pending_of_line();
}

static diag_detail_rec &pending_of_line() {
  if (!have_pending || pending_lit != litline || pending_line != lineno || pending_pass != pass ||
      pending_src != srcname) {
    pending = diag_detail_rec{};
    have_pending = true;
    pending_lit = litline;
    pending_line = lineno;
    pending_pass = pass;
    pending_src = srcname;
  }
  return pending;
}

void diag_about(const char *cooked, const char *word, size_t len) {
  later_word = nullptr;  // overridden
  set_about(pending_of_line(), cooked, word, len);
}

void diag_about_later(const char *cooked, const char *word, size_t len) {
  later_cooked = cooked;
  later_word = word;
  later_len = len;
  later_lit = litline;
  later_line = lineno;
  later_pass = pass;
  later_src = srcname;
}

void diag_settle_later() { resolve_later(); }

static void set_about(diag_detail_rec &d, const char *cooked, const char *word, size_t len) {
  bool whole = true;
  int32_t col = word_column(litline, cooked, word, len, &whole);
  int32_t end = col > 0 && whole ? col + static_cast<int32_t>(len) : 0;
  d.echo_column = col;
  d.echo_end_column = end;
  if (written_line_hook.column != nullptr && col > 0) {
    col = written_line_hook.column(col);
    end = col > 0 && end > 0 ? written_line_hook.column(end) : 0;
    if (end != 0 && end <= col) col = end = 0;
  }
  d.column = col;
  d.end_column = end;
}

// Whether the len bytes at word lie in text.
static bool inside(const char *text, const char *word, size_t len) {
  if (text == nullptr) return false;
  uintptr_t w = reinterpret_cast<uintptr_t>(word), t = reinterpret_cast<uintptr_t>(text);
  return w >= t && w + len <= t + strlen(text);
}

void diag_about_if_unset(const char *cooked, const char *word, size_t len) {
  if (current().column != 0 || current().echo_column != 0) return;
  if (inside(litline, word, len) || inside(cooked, word, len)) diag_about(cooked, word, len);
}

void diag_hint(diag_hint_rec hint) { current().hints.push_back(std::move(hint)); }

void diag_did_you_mean(const std::string &x) {
  if (x.empty()) return;
  diag_hint_rec h;
  h.message = "did you mean '" + x + "'?";
  diag_hint(std::move(h));
}

diag_detail_rec diag_take_detail() {
  resolve_later();
  diag_detail_rec d;
  if (have_pending && pending_lit == litline && pending_line == lineno && pending_pass == pass &&
      pending_src == srcname)
    d = std::move(pending);
  diag_drop_detail();
  return d;
}

void diag_drop_detail() {
  later_word = nullptr;
  if (!have_pending) return;  // begun afresh when next set
  pending = diag_detail_rec{};
  have_pending = false;
}
