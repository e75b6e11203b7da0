/*   "text" : a source text with its lines, and editor positions in it   */
#include "lsp/text.h"

// Splits a text into lines by recording where each one starts, and converts between byte columns
// and the client's columns. Every conversion goes through units_of or bytes_of, which both read
// position_utf8, so changing it midway would make columns already exchanged mean something else.
// text_set must fill a text_rec before the other functions use it.
bool position_utf8 = false;

void text_set(text_rec &t, std::string bytes) {
  t.bytes = std::move(bytes);
  t.starts.assign(1, 0);
  const std::string &b = t.bytes;
  for (size_t i = 0; i < b.size(); i++) {
    if (b[i] == '\r') {
      // CR LF is one line end: "a\r\nb" gives starts 0 and 3.
      if (i + 1 < b.size() && b[i + 1] == '\n') i++;
      t.starts.push_back(i + 1);
    } else if (b[i] == '\n') {
      t.starts.push_back(i + 1);
    }
  }
}

int32_t text_lines(const text_rec &t) { return (int32_t)t.starts.size(); }

std::string text_line(const text_rec &t, int32_t n) {
  if (n < 0 || n >= text_lines(t)) return "";
  size_t from = t.starts[(size_t)n];
  size_t to = (size_t)n + 1 < t.starts.size() ? t.starts[(size_t)n + 1] : t.bytes.size();
  while (to > from && (t.bytes[to - 1] == '\n' || t.bytes[to - 1] == '\r')) to--;
  return t.bytes.substr(from, to - from);
}

// Length in bytes of the UTF-8 sequence at s[i], or 0 when it is none.
static size_t utf8_len(const std::string &s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut off by the end of the string counts as none, which keeps the loop below in
  // bounds.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; k++)
    if (((unsigned char)s[i + k] >> 6) != 2) return 0;
  return n;
}

int32_t units_of(const std::string &line, size_t byte_col) {
  if (byte_col > line.size()) byte_col = line.size();
  if (position_utf8) return (int32_t)byte_col;
  int32_t units = 0;
  for (size_t i = 0; i < byte_col;) {
    size_t n = utf8_len(line, i);
    // Four-byte sequences lie above U+FFFF and take a surrogate pair in UTF-16, hence two units.
    units += n == 4 ? 2 : 1;
    // A byte that is not UTF-8 still advances by one, or the loop would never end.
    i += n == 0 ? 1 : n;
  }
  return units;
}

size_t bytes_of(const std::string &line, int32_t units) {
  if (units <= 0) return 0;
  if (position_utf8) return (size_t)units < line.size() ? (size_t)units : line.size();
  size_t i = 0;
  int32_t u = 0;
  // A column inside a surrogate pair lands after the whole character: units 1 before a four-byte
  // sequence gives 4.
  while (i < line.size() && u < units) {
    size_t n = utf8_len(line, i);
    u += n == 4 ? 2 : 1;
    i += n == 0 ? 1 : n;
  }
  return i;
}

nlohmann::json text_position(const text_rec &t, int32_t line, size_t byte_col) {
  return {{"line", line}, {"character", units_of(text_line(t, line), byte_col)}};
}

nlohmann::json text_range(const text_rec &t, int32_t line, size_t from, size_t to) {
  std::string l = text_line(t, line);
  return {{"start", {{"line", line}, {"character", units_of(l, from)}}},
          {"end", {{"line", line}, {"character", units_of(l, to)}}}};
}

void text_locate(const text_rec &t, const nlohmann::json &pos, int32_t &line, size_t &byte_col) {
  line = pos.value("line", 0);
  int32_t ch = pos.value("character", 0);
  if (line < 0) line = 0;
  // A line past the end becomes the end of the last line, whatever the character.
  if (line >= text_lines(t)) {
    line = text_lines(t) - 1;
    byte_col = text_line(t, line).size();
    return;
  }
  byte_col = bytes_of(text_line(t, line), ch);
}

size_t text_offset(const text_rec &t, const nlohmann::json &pos) {
  int32_t line;
  size_t col;
  int32_t want = pos.value("line", 0);
  if (want >= text_lines(t)) return t.bytes.size();
  text_locate(t, pos, line, col);
  return t.starts[(size_t)line] + col;
}
