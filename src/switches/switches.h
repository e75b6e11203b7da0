/*   "switches" : compiler switches set by options, directives and dialects   */
#pragma once
#include <cstdint>

#include "util/types.h"

// Not stored in the game; they steer how the source is read.
extern uint8_t multiword_ustr;      // a user string is the rest of its line
extern uint8_t implicit_two_cycle;  // an AFTER section was seen
extern uint8_t strict_type;         // warn about numbers where labels are used
extern uint8_t ignore_extra_text;   // text after a statement is ignored silently
extern uint8_t nomatch_active;      // missing header words are -1, not 0
extern char fake_space;             // stands for a blank inside a word
extern uint8_t enable_fakespace;    // fake_space counts (vocabulary, headers)

// Label settings: label_whitespace collapses blank runs and drops leading
// blanks, label_case ignores letter case.
extern rbool label_whitespace, label_case;

// Before pass 1: the switches that only the source turns on.
void init_switches();
// At the start of each pass: the fake space is '.' and off.
void switches_begin_pass();
