/*   "suggest" : the closest of a set of words, for "did you mean" hints   */
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The edit distance of a and b ignoring case: insertions, deletions,
// substitutions and transpositions of two neighbours each count one.
int edit_distance(std::string_view a, std::string_view b);

// The largest distance a hint may have from a word of n characters: about a
// third of it, at least one.
int suggest_limit(size_t n);

// A hint as the author wrote the word: in capitals when word has letters
// and none of them is lower case, else as it is.
std::string in_case_of(std::string hint, std::string_view word);

// Finds the candidate closest to word: offer each candidate, then take
// best(). No hint when the closest two are equally close, when the closest
// is farther than the limit, or when it is the word itself (any case).
struct suggest_rec {
  explicit suggest_rec(std::string_view w) : word(w), limit(suggest_limit(w.size())) {}
  void offer(std::string_view candidate);
  // The hint, or empty.
  std::string best() const { return tied ? std::string() : found; }

  std::string_view word;
  int limit;
  int dist = -1;        // of found; -1 while there is none
  std::string found;
  bool tied = false;
};
