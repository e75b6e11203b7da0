/*   "suggest" : the closest of a set of words, for "did you mean" hints   */
#include "diag/suggest.h"

#include <algorithm>
#include <vector>

#include "util/chars.h"

// Finds the one word closest to a given word, ignoring case throughout. The suggest_rec
// constructor sets the limit with suggest_limit; offer then drops hopeless candidates by length
// before it pays for edit_distance, and keeps the best so far. The word is held as a view, so its
// text must outlive the suggest_rec.
static bool same_letter(char a, char b) { return lower(a) == lower(b); }

static bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_letter);
}

int edit_distance(std::string_view a, std::string_view b) {
  size_t n = a.size(), m = b.size();
  // Three rows of the table: two back (for transpositions), one back, this.
  std::vector<int> r2(m + 1), r1(m + 1), r0(m + 1);
  for (size_t j = 0; j <= m; j++) r1[j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; i++) {
    r0[0] = static_cast<int>(i);
    for (size_t j = 1; j <= m; j++) {
      int cost = same_letter(a[i - 1], b[j - 1]) ? 0 : 1;
      int d = std::min({r1[j] + 1, r0[j - 1] + 1, r1[j - 1] + cost});
      // Swapped neighbours cost one step from two rows back: "hlep" is 1 from "help", not 2.
      if (i > 1 && j > 1 && same_letter(a[i - 1], b[j - 2]) && same_letter(a[i - 2], b[j - 1]))
        d = std::min(d, r2[j - 2] + 1);
      r0[j] = d;
    }
    // After both swaps r1 holds the row just finished and r0 an old row to overwrite, so the
    // result is in r1, also when a is empty.
    std::swap(r2, r1);
    std::swap(r1, r0);
  }
  return r1[m];
}

std::string in_case_of(std::string hint, std::string_view word) {
  bool letters = false;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') return hint;
    letters = letters || (c >= 'A' && c <= 'Z');
  }
  if (letters)
    for (char &c : hint) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return hint;
}

int suggest_limit(size_t n) { return std::max<int>(1, static_cast<int>(n / 3)); }

void suggest_rec::offer(std::string_view candidate) {
  if (candidate.empty() || same_word(candidate, word)) return;
  // Words whose lengths differ by more than the limit are never close.
  size_t gap = candidate.size() > word.size() ? candidate.size() - word.size()
                                              : word.size() - candidate.size();
  if (gap > static_cast<size_t>(limit)) return;
  int d = edit_distance(word, candidate);
  if (d > limit) return;
  // A strictly closer candidate also clears an earlier tie.
  if (dist < 0 || d < dist) {
    dist = d;
    found.assign(candidate);
    tied = false;
  } else if (d == dist && !same_word(candidate, found)) {
    tied = true;
  }
}
