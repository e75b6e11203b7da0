/*   "text" : a source text with its lines, and editor positions in it   */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A file's bytes and where each line starts. A line ends at LF, CR or
// CR LF, as the compiler and the protocol both count them.
struct text_rec {
  std::string bytes;
  std::vector<size_t> starts;  // offset of each line's first byte
};

void text_set(text_rec &t, std::string bytes);
int32_t text_lines(const text_rec &t);
// The bytes of line n (0-based) without its end; empty past the end.
std::string text_line(const text_rec &t, int32_t n);

// How the client counts characters in a line: UTF-16 code units (the
// protocol's default) or bytes (UTF-8, when the client offers it).
extern bool position_utf8;

// Column of a byte offset within a line, in the client's units; bytes that
// are not UTF-8 count one unit each.
int32_t units_of(const std::string &line, size_t byte_col);
// Byte offset within a line of a column in the client's units (clamped to
// the line's length).
size_t bytes_of(const std::string &line, int32_t units);

// A protocol Position for a byte column of line n.
nlohmann::json text_position(const text_rec &t, int32_t line, size_t byte_col);
// A protocol Range over bytes [from, to) of line n.
nlohmann::json text_range(const text_rec &t, int32_t line, size_t from, size_t to);
// The byte offset in the whole text of a protocol Position.
size_t text_offset(const text_rec &t, const nlohmann::json &pos);
// The line and byte column of a protocol Position.
void text_locate(const text_rec &t, const nlohmann::json &pos, int32_t &line, size_t &byte_col);
