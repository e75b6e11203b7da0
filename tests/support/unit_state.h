/*   "unit_state" : set-up shared by unit tests that drive the parsers directly   */
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "diag/diag.h"
#include "run_end.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/symtab.h"
#include "util/memory.h"

namespace qgfc_test {

// What f printed on stdout.
template <typename F>
std::string output_of(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Diagnostics of pass p counted from zero, printed on stdout as with no
// source file open.
inline void reset_diag(int16_t p) {
  pass = p;
  for (int16_t &c : e_cnt) c = 0;
  srcname = litline = nullptr;
  qgf_test::diags_to(stdout);
}

// Labels, quotes and extra text as a game starts with them.
inline void default_label_syntax() {
  sw.label_whitespace = 0;
  sw.label_case = 1;
  sc.start_label = '[';
  sc.end_label = ']';
  sc.start_quote = '"';
  sw.ignore_extra_text = 1;
}

// The parse cursor on a copy of s (cut to the buffer).
inline char linebuf[1024];
inline void set_line(const char *s) {
  snprintf(linebuf, sizeof linebuf, "%s", s);
  sc.lineptr = linebuf;
}

// Releases every symbol record, so the next test starts from an empty table.
inline void free_symbols() {
  for (symbol_def *&head : hashsym) {
    while (head != nullptr) {
      symbol_def *next = head->next;
      release_symbol(head);
      head = next;
    }
  }
}

}  // namespace qgfc_test
