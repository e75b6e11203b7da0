/*   "forms" : the GNU and JSON texts of a diagnostic, JSON strings, the JSON sink   */
#include "diag/forms.h"

#include <cstdio>

// Builds the GNU and JSON texts of a diag_rec as strings; only the two json_sink methods write
// anything, and they write to diags. On the JSON side every text value passes through json_string,
// which escapes line ends and other control bytes, so an object stays on one line. On the GNU side
// the head, option tag, caret line and notes are separate pieces, and gnu_notes builds its lines
// with gnu_head. The table below is indexed by diag_level, so its order must follow the enum's.
const char *const gnu_level_word[E_LEVELS] = {"note", "warning", "error", "fatal error"};

// The length of the UTF-8 sequence at s (n bytes left), or 0 if none is.
static size_t utf8_length(const unsigned char *s, size_t n) {
  // Reads the first byte before looking at n, so the caller must have at least one byte left.
  unsigned char c = s[0];
  // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. A stray
  // continuation byte such as 0x80 fits none of them and gives 0.
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  for (size_t i = 1; i < len; i++)
    if ((s[i] & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
  if (len == 2 && c < 0xC2) return 0;
  // After 0xE0 a second byte below 0xA0 would spell a value that fits in two bytes; after 0xED one
  // from 0xA0 up would be a surrogate.
  if (len == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))) return 0;
  if (len == 4 && ((c == 0xF0 && s[1] < 0x90) || c > 0xF4 || (c == 0xF4 && s[1] >= 0x90)))
    return 0;
  return len;
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    char buf[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else if (c >= 0x80) {
      size_t len = utf8_length(p + i, n - i);
      if (len == 0) {
        snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
        i++;
      } else {
        out.append(reinterpret_cast<const char *>(p + i), len);
        i += len;
      }
      // i is already past the sequence; the i++ below would drop a byte.
      continue;
    } else {
      out += static_cast<char>(c);
    }
    i++;
  }
  out += '"';
  return out;
}

std::string caret_line(const std::string &source, int32_t column, int32_t end_column,
                       size_t limit) {
  if (column <= 0 || static_cast<size_t>(column) > source.size() ||
      static_cast<size_t>(column) > limit)
    return "";
  size_t start = static_cast<size_t>(column - 1);
  // Columns count from 1 and the end is exclusive. For "ab", a tab and "cd" with columns 4 and 6,
  // start is 3 and end 5: the result is the indent, two blanks, the tab and "^~". An unknown end
  // marks one byte.
  size_t end = end_column > column ? static_cast<size_t>(end_column - 1) : start + 1;
  if (end > source.size()) end = source.size();
  if (end > limit) end = limit;
  // A control byte is echoed as \xHH: four columns.
  auto width = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F ? 4 : 1;
  };
  std::string out = "    ";
  for (size_t i = 0; i < start; i++) {
    char c = source[i];
    if (c == '\n' || c == '\r') return "";
    if (c == '\t') out += '\t';
    else out.append(static_cast<size_t>(width(c)), ' ');
  }
  out += '^';
  // A control byte at the start fills its four columns as "^~~~".
  out.append(static_cast<size_t>(width(source[start]) - 1), '~');
  for (size_t i = start + 1; i < end && source[i] != '\n' && source[i] != '\r'; i++)
    out.append(static_cast<size_t>(width(source[i])), '~');
  return out;
}

std::string gnu_head(const std::string &file, int32_t line, int32_t column, diag_level level) {
  char buf[48];
  if (file.empty()) return std::string("qgfc: ") + gnu_level_word[level] + ": ";
  if (column > 0)
    snprintf(buf, sizeof buf, ":%ld:%ld: ", static_cast<long>(line), static_cast<long>(column));
  else
    snprintf(buf, sizeof buf, ":%ld: ", static_cast<long>(line));
  return file + buf + gnu_level_word[level] + ": ";
}

std::string gnu_option_tag(const diag_rec &d, bool made_error) {
  if (d.name.empty()) return "";
  // Tested before the level, so a promoted warning shows -Werror= whatever level d carries. An
  // error that was not promoted gets no tag, even with a name.
  if (made_error) return " [-Werror=" + d.name + "]";
  if (d.level == E_WARNING || d.level == E_NOTE) return " [-W" + d.name + "]";
  return "";
}

std::string gnu_notes(const diag_rec &d) {
  std::string out;
  for (const diag_note_rec &n : d.notes) {
    // A note without a file takes d's whole place, and its own line and column are ignored. If d
    // has no file either, the head is "qgfc: note: ".
    if (!n.file.empty())
      out += gnu_head(n.file, n.line, n.column, E_NOTE);
    else
      out += gnu_head(d.file, d.line, d.column, E_NOTE);
    out += n.message;
    out += '\n';
  }
  return out;
}

static std::string json_number_or_null(int32_t n) {
  return n > 0 ? std::to_string(n) : std::string("null");
}

static std::string json_text_or_null(const std::string &s) {
  return s.empty() ? std::string("null") : json_string(s);
}

std::string json_diag(const diag_rec &d) {
  std::string out = "{\"name\": " + json_text_or_null(d.name);
  out += ", \"level\": " + json_string(gnu_level_word[d.level]);
  out += ", \"message\": " + json_string(d.message);
  out += ", \"file\": " + json_text_or_null(d.file);
  out += ", \"line\": " + json_number_or_null(d.line);
  out += ", \"column\": " + json_number_or_null(d.column);
  out += ", \"end_column\": " + json_number_or_null(d.end_column);
  // Only a missing source gives null; a source line that is known but empty gives "". The written
  // text is preferred when it is not empty.
  out += ", \"source\": " +
         (d.has_source ? json_string(d.written.empty() ? d.source : d.written) : "null");
  // Here 0 is a real value, outside the passes, so it is not turned into null.
  out += ", \"pass\": " + std::to_string(d.pass);
  out += ", \"notes\": [";
  for (size_t i = 0; i < d.notes.size(); i++) {
    const diag_note_rec &n = d.notes[i];
    if (i > 0) out += ", ";
    // Unlike in gnu_notes, a note without a place of its own keeps null here instead of taking
    // d's.
    out += "{\"message\": " + json_string(n.message);
    out += ", \"file\": " + json_text_or_null(n.file);
    out += ", \"line\": " + json_number_or_null(n.line);
    out += ", \"column\": " + json_number_or_null(n.column);
    out += ", \"end_column\": " + json_number_or_null(n.end_column) + "}";
  }
  out += "]}";
  return out;
}

std::string json_summary(int32_t notes, int32_t warnings, int32_t errors, int32_t fatals,
                         const char *game_file, int status) {
  std::string out = "{\"summary\": {\"notes\": " + std::to_string(notes);
  out += ", \"warnings\": " + std::to_string(warnings);
  out += ", \"errors\": " + std::to_string(errors);
  out += ", \"fatal_errors\": " + std::to_string(fatals);
  out += ", \"game_file\": " + (game_file != nullptr ? json_string(game_file) : std::string("null"));
  out += ", \"status\": " + std::to_string(status) + "}}";
  return out;
}

void json_sink::report(const diag_rec &d) {
  // d is const, so the trimming is done on a copy; a line end left in would show as \n inside the
  // message value.
  if (d.origin == D_ALLOC) {
    // The allocator's message ends with its line end.
    diag_rec m = d;
    while (!m.message.empty() && m.message.back() == '\n') m.message.pop_back();
    fprintf(diags, "%s\n", json_diag(m).c_str());
    return;
  }
  fprintf(diags, "%s\n", json_diag(d).c_str());
}

void json_sink::finished(const diag_counts_rec &c, const std::string &game_file, int status) {
  fprintf(diags, "%s\n",
          json_summary(c.notes, c.warnings, c.errors, c.fatals,
                       game_file.empty() ? nullptr : game_file.c_str(), status)
              .c_str());
}
