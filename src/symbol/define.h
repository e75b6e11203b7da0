/*   "define" : #DEFINE and the expansion of defines in the source text   */
#pragma once

// Forgets the defines active in pass 2.
void define_reset();
// #DEFINE [label] text, with lineptr behind the directive word.
void p_define();

// Texts are scanned in place: a label is cut out by a zero written over its
// end brace and put back, so the texts must be writable. Results are new
// strings that the caller frees.
char *expand_line(char *src, int depth);
// expand_line(src, 0) when it differs from src, else null (nothing copied);
// first_label is the first label start in src.
char *expand_line_changed(char *src, char *first_label);
// The expansion of the active define that the text s starts with, or NULL.
char *get_define(char *s);
