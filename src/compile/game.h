/*   "game" : top-level game parser, one-line directives and dialects   */
#pragma once

// Reads the whole source of one pass; returns 0.
int p_game();

void version_defaults();
