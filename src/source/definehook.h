/*   "definehook" : the #DEFINE handling that the source reader calls   */
#pragma once

// The define table lives with the labels, above the reader; the compile's
// set-up fills these in before pass 1. Null members leave defines alone.
struct define_hook_rec {
  // #DEFINE [label] text, with lineptr behind the directive word.
  void (*directive)() = nullptr;
  // The line with its defines expanded when that differs from it, else null
  // (first_label is the first label start in src).
  char *(*expand_changed)(char *src, char *first_label) = nullptr;
};

extern define_hook_rec define_hook;
