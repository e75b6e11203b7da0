/*   "record" : one diagnostic as built once, for every form that shows it   */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diag/diag.h"

struct diag_note_rec {            // a hint shown after its diagnostic (GNU and machine forms only)
  std::string message;
  std::string file;               // as opened; empty = none
  int32_t line = 0, column = 0, end_column = 0;   // 0 = unknown; columns count bytes from 1;
                                  // end_column is exclusive: the column just after the word
};

struct diag_rec {
  int pass = 0;                   // 0 outside the passes, 1, 2
  diag_level level = E_NOTE;      // E_NOTE .. E_FATAL
  std::string name;               // kebab-case diagnostic name; may be empty
  std::string file;               // the source as opened (path), empty if none
  std::string formal;             // the formal name used by the classic form
  int32_t line = 0;               // 0 = none
  int32_t column = 0, end_column = 0;  // 0 = unknown
  // The same word in the echoed line (litline, where a tab stands as five
  // blanks), for the caret line of the GNU form; 0 = unknown.
  int32_t echo_column = 0, echo_end_column = 0;
  std::string source;             // the line as written (raw bytes), empty = none
  std::string message;            // formatted message text, without decoration
  std::vector<diag_note_rec> notes;
};
