/*   "sarif" : the run's diagnostics as a SARIF 2.1.0 log   */
#include "diag/sarif.h"

#include <map>
#include <vector>

#include "diag/catalog.h"
#include "diag/forms.h"
#include "util/version.h"

// Collects the diagnostics of a run and turns them into one SARIF text. report keeps a copy,
// trimmed of line ends, before it hands the untouched diagnostic to the inner sink. sarif_log
// later goes through the kept list twice: first to give each distinct name a rule and an index,
// then to write the results that refer to those indexes. Places go through physical, which escapes
// the file name and has region convert byte columns to code points when the source line is at
// hand.
void sarif_sink::report(const diag_rec &d) {
  kept.push_back(d);
  // The allocator's message ends with its line end.
  while (!kept.back().message.empty() && kept.back().message.back() == '\n')
    kept.back().message.pop_back();
  inner.report(d);
}

// SARIF has no level above "error", so a fatal error is reported as one too.
static const char *sarif_level(diag_level l) {
  return l == E_NOTE ? "note" : l == E_WARNING ? "warning" : "error";
}

// A file name as a URI reference: relative to cwd where it lies in it,
// else a file URI; bytes other than the unreserved ones and "/" escaped.
static std::string file_uri(const std::string &file, const std::string &cwd) {
  std::string path = file, prefix;
  if (!path.empty() && path[0] == '/') {
    // The closing slash keeps a cwd of "/w" from matching "/work/x.agt". With "/w", the file "/w/a
    // b.agt" becomes "a%20b.agt"; with an empty cwd, every absolute name becomes a file URI.
    std::string dir = cwd.empty() || cwd.back() == '/' ? cwd : cwd + "/";
    if (!dir.empty() && path.compare(0, dir.size(), dir) == 0)
      path = path.substr(dir.size());
    else
      prefix = "file://";
  }
  std::string out = prefix;
  // The bytes are taken as unsigned so that c >> 4 stays within 0 to 15 as an index into hex. A
  // colon is escaped too, so the start of a relative name cannot be read as a URI scheme.
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A byte column of source as a column of Unicode code points (SARIF's
// unit): each UTF-8 sequence, and each byte that starts none, counts one.
static int32_t code_point_column(const std::string &source, int32_t column) {
  // An unknown column is returned as it is, as is one more than one past the end. Exactly one past
  // the end is converted, since an exclusive end column may stand there.
  if (column <= 0 || source.empty() || static_cast<size_t>(column - 1) > source.size())
    return column;
  int32_t n = 1;
  for (size_t i = 0; i < static_cast<size_t>(column - 1); n++) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence must end before the column to count as whole, which also keeps the reads below
    // inside source. For the bytes C3 A9 20 78, byte column 4 gives 3: the two-byte letter and the
    // blank are counted before it.
    bool whole = i + len <= static_cast<size_t>(column - 1);
    for (size_t k = 1; whole && k < len; k++)
      whole = (static_cast<unsigned char>(source[i + k]) & 0xC0) == 0x80;
    i += whole ? len : 1;
  }
  return n;
}

static std::string region(int32_t line, int32_t column, int32_t end_column,
                          const std::string *source) {
  std::string out = "\"region\": {\"startLine\": " + std::to_string(line);
  if (column > 0) {
    int32_t c = source ? code_point_column(*source, column) : column;
    out += ", \"startColumn\": " + std::to_string(c);
    // An unknown end column is 0 and fails this test, so endColumn is left out.
    if (end_column > column) {
      int32_t e = source ? code_point_column(*source, end_column) : end_column;
      out += ", \"endColumn\": " + std::to_string(e);
    }
  }
  return out + "}";
}

static std::string physical(const std::string &file, int32_t line, int32_t column,
                            int32_t end_column, const std::string *source,
                            const std::string &cwd) {
  std::string out = "\"physicalLocation\": {\"artifactLocation\": {\"uri\": " +
                    json_string(file_uri(file, cwd)) + "}";
  // SARIF lines start at 1, so without a known line the location names only the file.
  if (line > 0) out += ", " + region(line, column, end_column, source);
  return out + "}";
}

std::string sarif_log(const std::vector<diag_rec> &kept, const std::string &cwd) {
  std::map<std::string, size_t> rule_index;
  std::vector<std::string> rules;
  for (const diag_rec &d : kept) {
    std::string name = d.name.empty() ? "unnamed" : d.name;
    // The first diagnostic of a name makes its rule. Names in the order b, a, b give rules b and
    // a, and the results then carry the indexes 0, 1, 0.
    if (rule_index.count(name) != 0) continue;
    rule_index[name] = rules.size();
    // For a name the catalog does not have, the rule takes the message and level of this first
    // diagnostic.
    const diag_kind_rec *k = diag_kind_named(name.c_str());
    std::string r = "{\"id\": " + json_string(name);
    r += ", \"shortDescription\": {\"text\": " + json_string(k ? k->text : d.message) + "}";
    r += ", \"defaultConfiguration\": {\"level\": \"" +
         std::string(sarif_level(k ? k->level : d.level)) + "\"}}";
    rules.push_back(r);
  }
  std::string out =
      "{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\", \"version\": \"2.1.0\", "
      "\"runs\": [{\"tool\": {\"driver\": {\"name\": \"qgfc\", \"version\": ";
  out += json_string(program_version);
  out += ", \"rules\": [";
  for (size_t i = 0; i < rules.size(); i++) out += (i ? ", " : "") + rules[i];
  out += "]}}, \"columnKind\": \"unicodeCodePoints\", \"results\": [";
  for (size_t i = 0; i < kept.size(); i++) {
    const diag_rec &d = kept[i];
    // Must give the same name as the first loop; a name not in the map would be inserted with
    // index 0 and point at the wrong rule.
    std::string name = d.name.empty() ? "unnamed" : d.name;
    std::string r = "{\"ruleId\": " + json_string(name);
    r += ", \"ruleIndex\": " + std::to_string(rule_index[name]);
    // This is the level of this occurrence, which may differ from the rule's default level.
    r += ", \"level\": \"" + std::string(sarif_level(d.level)) + "\"";
    r += ", \"message\": {\"text\": " + json_string(d.message) + "}";
    if (!d.file.empty()) {
      // Without a source line the pointer is null, and the columns are written as byte columns.
      const std::string *src = !d.has_source ? nullptr : d.written.empty() ? &d.source : &d.written;
      r += ", \"locations\": [{" + physical(d.file, d.line, d.column, d.end_column, src, cwd) + "}]";
    }
    if (!d.notes.empty()) {
      r += ", \"relatedLocations\": [";
      for (size_t k = 0; k < d.notes.size(); k++) {
        const diag_note_rec &n = d.notes[k];
        r += k ? ", " : "";
        r += "{\"id\": " + std::to_string(k);
        // A hint without a place of its own is at its diagnostic's.
        bool own = !n.file.empty();
        const std::string &file = own ? n.file : d.file;
        if (!file.empty()) {
          // The kept source is the text of d's line, so it can only convert columns of hints that
          // borrow d's place.
          const std::string *src =
              own || !d.has_source ? nullptr : d.written.empty() ? &d.source : &d.written;
          r += ", " + physical(file, own ? n.line : d.line, own ? n.column : d.column,
                               own ? n.end_column : d.end_column, src, cwd);
        }
        r += ", \"message\": {\"text\": " + json_string(n.message) + "}}";
      }
      r += "]";
    }
    out += (i ? ", " : "") + r + "}";
  }
  out += "]}]}\n";
  return out;
}
