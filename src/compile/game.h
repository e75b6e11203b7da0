/*   "game" : top-level game parser, one-line directives and dialects   */
#pragma once
#include <cstdint>

// 1.83 STATUS_LINE value -> statusmode; 64 marks a value without meaning.
extern const int16_t convert_183_status[5];

// Reads the whole source of one pass; returns 0.
int p_game();

void p_version();
void version_defaults();
// part: 0 minutes, 1 hours, 2 afternoon flag.
void set_183_time(int part, int val);
void p_config();
