/*   "forms" : the GNU and JSON texts of a diagnostic, JSON strings, the JSON sink   */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "diag/diag.h"

// The level words of the GNU and machine forms.
extern const char *const gnu_level_word[E_LEVELS];

// s as a JSON string, quotes included. Bytes that are no valid UTF-8 are
// taken as Latin-1 (\u00XX); control characters are escaped.
std::string json_string(std::string_view s);

// The line of carets under columns column .. end_column - 1 of source
// (GCC's form: "^" under the first byte, "~" under the rest), indented by
// four blanks like the echoed line; tabs of the source are kept in the
// padding, and a control byte (echoed as \xHH) is four columns wide. Empty when the column is unknown, beyond the echoed text
// (limit bytes) or past a line break of a continued line.
std::string caret_line(const std::string &source, int32_t column, int32_t end_column,
                       size_t limit);

// The head of a GNU-form line: "FILE:LINE:COL: LEVEL: " (COL only when
// known), or "qgfc: LEVEL: " without a file.
std::string gnu_head(const std::string &file, int32_t line, int32_t column, diag_level level);

// The option a GNU-form warning or note ends with: " [-WNAME]", or
// " [-Werror=NAME]" for a warning made an error; empty without a name.
std::string gnu_option_tag(const diag_rec &d, bool made_error);

// The note lines of d in the GNU form, each at its own place or else at
// d's.
std::string gnu_notes(const diag_rec &d);

// d as one JSON object (no line end).
std::string json_diag(const diag_rec &d);

// The closing object of the JSON form: {"summary": {...}}.
std::string json_summary(int32_t notes, int32_t warnings, int32_t errors, int32_t fatals,
                         const char *game_file, int status);

// --error-format=json: each diagnostic (the shared modules' messages too)
// as one JSON object a line on diags; the progress lines, the summary and
// the other lines on out as the other forms print them; when the run is
// over, the summary object as the last line.
struct json_sink : stream_sink {
  explicit json_sink(FILE *o = stdout, FILE *d = stderr, bool q = false) : stream_sink(o, d, q) {}
  void report(const diag_rec &d) override;
  void finished(const diag_counts_rec &c, const std::string &game_file, int status) override;
};
