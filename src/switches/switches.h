/*   "switches" : compiler switches set by options, directives and dialects   */
#pragma once
#include <cstdint>

#include "util/types.h"

// Not stored in the game; they steer how the source is read. One record per
// compilation, back to the initialisers by switches_reset().
struct switches_rec {
  uint8_t multiword_ustr = 0;      // a user string is the rest of its line
  uint8_t implicit_two_cycle = 0;  // an AFTER section was seen
  uint8_t strict_type = 0;         // warn about numbers where labels are used
  uint8_t ignore_extra_text = 1;   // text after a statement is ignored silently
  uint8_t nomatch_active = 0;      // missing header words are -1, not 0
  char fake_space = '.';           // stands for a blank inside a word
  uint8_t enable_fakespace = 0;    // fake_space counts (vocabulary, headers)
  // Label settings: label_whitespace collapses blank runs and drops leading
  // blanks, label_case ignores letter case.
  rbool label_whitespace = 0, label_case = 1;
};
extern switches_rec sw;

void switches_reset();
// At the start of each pass: the fake space is '.' and off.
void switches_begin_pass();
