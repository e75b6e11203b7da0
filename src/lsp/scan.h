/*   "scan" : what a source file declares and uses, read line by line   */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lsp/text.h"
#include "source/keyword.h"

// One label written in the file: its normal form (letter case folded) and
// the bytes of the name between its brackets.
struct occ_rec {
  std::string name;
  int32_t line = 0;
  uint32_t col = 0, end = 0;  // [col, end) within the line, brackets excluded
  bool decl = false;          // this occurrence declares the label
  std::string kind;           // a declaration's kind, as the symbol file names it
  int32_t section = -1;       // the section it stands in, or -1
  bool text = false;          // in a text (a description, a name line): only a
                              // #DEFINE name is replaced there
};

// A section from its head line to its end line (or the file's last line).
struct section_rec {
  key_type key = IllKey;
  std::string keyword;  // as written
  std::string head;     // the rest of the head line, comment removed
  std::string label;    // the label the head names (normal form), or empty
  int32_t line = 0, end_line = 0;
  bool closed = false;  // an end line was found
  int32_t name_line = -1;  // the line holding a room's name, a noun's short
                           // description, a message's first line; -1 none
};

struct include_rec {
  std::string name;  // as written, up to the first blank
  int32_t line = 0;
};

struct scan_rec {
  std::vector<include_rec> includes;
  std::vector<section_rec> sections;   // in line order; they do not nest
  std::vector<occ_rec> occs;           // in line order
  std::vector<std::pair<int32_t, int32_t>> comments;  // #COMMENT blocks, first and last line
};

void scan_text(const text_rec &t, scan_rec &out);

// The keyword code of a word (letter case ignored), IllKey when it is none.
key_type keyword_of(const std::string &word);
// Section heads whose bodies are description text.
bool is_text_section(key_type k);
// Every section head keyword (text or not).
bool is_section_head(key_type k);
bool is_direction(key_type k);
// The normal form of a label's text: letters folded to lower case.
std::string label_normal(const std::string &s);
// The section standing at line n, or -1.
int32_t section_at(const scan_rec &s, int32_t line);
