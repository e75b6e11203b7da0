/*   "game" : top-level game parser, one-line directives and dialects   */
#pragma once
#include <cstdint>

// 1.83 STATUS_LINE value -> statusmode; 64 marks a value without meaning.
extern const int16_t convert_183_status[5];

// Reads the whole source of one pass; returns 0.
int p_game();

void version_defaults();
