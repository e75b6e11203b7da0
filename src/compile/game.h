/*   "game" : top-level game parser, one-line directives and dialects   */
#pragma once

// Reads the whole source of one pass; returns 0.
// At the start of each pass: the dialect and the DEFAULT records anew.
void game_begin_pass();
int p_game();

void version_defaults();
