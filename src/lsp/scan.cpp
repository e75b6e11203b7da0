/*   "scan" : what a source file declares and uses, read line by line   */
#include "lsp/scan.h"

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <unordered_map>

#include "gamefile/formatsym.h"

// Reads a source text line by line as a small state machine and records its sections, label
// occurrences, included files and comment blocks. The first word of a line is looked up as a
// keyword, which decides whether a section starts, a label is declared or labels are merely used.
// Each occurrence carries the index of the section around it, and sections are stored in line
// order, so a line can later be traced back to its section by binary search.
key_type keyword_of(const std::string &word) {
  static const std::unordered_map<std::string, key_type> table = [] {
    std::unordered_map<std::string, key_type> m;
    // emplace keeps the first key when a spelling occurs twice.
    for (int k = 1; k < IllKey; k++) m.emplace(keyword_list[k], (key_type)k);
    return m;
  }();
  if (word.empty() || word.size() > 40) return IllKey;
  auto it = table.find(label_normal(word));
  return it == table.end() ? IllKey : it->second;
}

// The bodies of these sections are prose: quotes and comment marks in them mean nothing to the
// scanner, and brackets are recorded with the text flag.
bool is_text_section(key_type k) {
  switch (k) {
    case kRoomDescr: case kHelp: case kSpecial: case kNounDescr: case kText: case kPushDescr:
    case kPullDescr: case kTurnDescr: case kPlayDescr: case kCreatureDescr: case kTalkDescr:
    case kAskDescr: case kMessage: case kStandard: case kIntro: case kIntroduction: case kTitle:
    case kInstructions:
      return true;
    default:
      return false;
  }
}

bool is_section_head(key_type k) {
  if (is_text_section(k)) return true;
  switch (k) {
    case kRoom: case kNoun: case kCreature: case kCommand: case kAfter: case kVerb: case kVerbs:
    case kSynonyms: case kSubroutines: case kVocabulary: case kGlobalNouns: case kFlagNouns:
    case kObjflag: case kProp: case kStrings: case kPictures: case kSounds: case kFonts:
    case kRoomPix: case kConfig:
      return true;
    default:
      return false;
  }
}

bool is_direction(key_type k) { return k >= kNorth && k <= kOut; }

// Labels and keywords are both compared in this form, which is what makes their letter case
// irrelevant.
std::string label_normal(const std::string &s) {
  std::string r = s;
  for (char &c : r) c = (char)tolower((unsigned char)c);
  return r;
}

int32_t section_at(const scan_rec &s, int32_t line) {
  auto it = std::upper_bound(s.sections.begin(), s.sections.end(), line,
                             [](int32_t l, const section_rec &r) { return l < r.line; });
  if (it == s.sections.begin()) return -1;
  --it;
  return line <= it->end_line ? (int32_t)(it - s.sections.begin()) : -1;
}

// The position must not be past the end of s, or the unsigned subtraction wraps; the result of
// skip_blanks meets this.
static bool starts_ci(const std::string &s, size_t at, const char *word) {
  size_t n = strlen(word);
  return s.size() - at >= n && strncasecmp(s.c_str() + at, word, n) == 0;
}

static size_t skip_blanks(const std::string &s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
  return i;
}

// The end of the code part of a line: an in-line comment starts at "!" or
// ";" outside quotes and labels.
static size_t code_end(const std::string &s, size_t from) {
  // A quote or label that is never closed hides any later comment mark. For "a!b" in quotes, a
  // blank and then "! c", the result is 6, the second mark.
  bool quote = false, label = false;
  for (size_t i = from; i < s.size(); i++) {
    char c = s[i];
    if (quote) {
      if (c == '"') quote = false;
    } else if (label) {
      if (c == ']') label = false;
    } else if (c == '"') {
      quote = true;
    } else if (c == '[') {
      label = true;
    } else if (c == '!' || c == ';') {
      return i;
    }
  }
  return s.size();
}

// The first word of s at i: letters, digits, "_" and "-".
static std::string word_at(const std::string &s, size_t i, size_t &end) {
  end = i;
  while (end < s.size() && (isalnum((unsigned char)s[end]) || s[end] == '_' || s[end] == '-')) end++;
  return s.substr(i, end - i);
}

namespace {
// Holds references to the text and the result, so it must not outlive them. section is the index
// stamped on each occurrence, -1 outside sections.
struct scanner_rec {
  const text_rec &t;
  scan_rec &out;
  int32_t section = -1;

  // Every label of line n between bytes from and to; the first one (or
  // every one) declares a label of kind when kind is given.
  void labels(int32_t n, const std::string &l, size_t from, size_t to, const char *kind,
              bool all_declare, bool text = false) {
    // Quoted brackets are skipped in code lines; in prose the quote marks are ignored, so labels
    // between them are found.
    bool quote = false;
    bool first = true;
    for (size_t i = from; i < to; i++) {
      if (l[i] == '"' && !text) quote = !quote;
      if (quote || l[i] != '[') continue;
      size_t close = l.find(']', i + 1);
      if (close == std::string::npos || close > to) break;
      // An empty pair of brackets is no label and does not use up the place of the first one.
      if (close > i + 1) {
        occ_rec o;
        o.name = label_normal(l.substr(i + 1, close - i - 1));
        o.line = n;
        // The range covers the name without its brackets: for "[Box]" at byte 5, col is 6 and end
        // is 9, one past the name.
        o.col = (uint32_t)(i + 1);
        o.end = (uint32_t)close;
        o.section = section;
        o.text = text;
        if (kind != nullptr && (first || all_declare)) {
          o.decl = true;
          o.kind = kind;
        }
        out.occs.push_back(std::move(o));
        first = false;
      }
      i = close;
    }
  }
};
}  // namespace

// The kind an object section's head declares.
static const char *head_kind(key_type k) {
  // Serves both head lines and body lines. Null means that the section declares nothing, so its
  // labels are recorded as uses.
  switch (k) {
    case kRoom: return "room";
    case kNoun: return "noun";
    case kCreature: return "creature";
    case kMessage: return "message";
    case kObjflag: return "objflag";
    case kProp: return "prop";
    case kSubroutines: return "subroutine";
    case kStrings: return "string";
    case kPictures: return "picture";
    case kSounds: return "song";
    case kFonts: return "font";
    case kRoomPix: return "pix";
    case kFlagNouns: return "roomflag";
    default: return nullptr;
  }
}

void scan_text(const text_rec &t, scan_rec &out) {
  out = scan_rec{};
  scanner_rec sc{t, out};
  // TOP is outside sections, BODY inside one, NESTED in an attribute's own text, COMMENT in a
  // hidden block. before_comment lets a block sit inside a section and return to it.
  enum { TOP, BODY, NESTED, COMMENT } state = TOP, before_comment = TOP;
  int32_t comment_from = 0;
  int32_t body_line = 0;  // lines of the current section's body read so far
  // Points into out.sections, which may move when it grows; this holds because a section is added
  // only while cur is null.
  section_rec *cur = nullptr;
  int32_t lines = text_lines(t);

  auto close_section = [&](int32_t end, bool closed) {
    cur->end_line = end;
    cur->closed = closed;
    cur = nullptr;
    sc.section = -1;
    state = TOP;
  };

  for (int32_t n = 0; n < lines; n++) {
    std::string l = text_line(t, n);
    size_t b = skip_blanks(l, 0);
    if (state == COMMENT) {
      if (starts_ci(l, b, "#END_COMMENT")) {
        out.comments.push_back({comment_from, n});
        state = before_comment;
      }
      continue;
    }
    // Directives are recognised in every state except COMMENT, even amid prose, and do not count
    // as body lines.
    if (b < l.size() && l[b] == '#') {
      size_t we;
      std::string d = word_at(l, b + 1, we);
      size_t rest = skip_blanks(l, we);
      if (strcasecmp(d.c_str(), "include") == 0) {
        size_t e = rest;
        while (e < l.size() && l[e] != ' ' && l[e] != '\t') e++;
        if (e > rest) out.includes.push_back({l.substr(rest, e - rest), n});
      } else if (strcasecmp(d.c_str(), "comment") == 0 && rest >= l.size()) {
        before_comment = state;
        comment_from = n;
        state = COMMENT;
      } else if (strcasecmp(d.c_str(), "define") == 0) {
        size_t close = l.find(']', rest);
        if (rest < l.size() && l[rest] == '[' && close != std::string::npos)
          sc.labels(n, l, rest, close + 1, "define", false);
      }
      continue;
    }
    if (state == NESTED) {
      // Any END_ word ends the nested text; which keyword it names is not compared.
      if (starts_ci(l, b, "END_")) state = BODY;
      else sc.labels(n, l, 0, l.size(), nullptr, false, true);
      continue;
    }
    if (state == BODY && is_text_section(cur->key)) {
      if (starts_ci(l, b, "END_")) {
        close_section(n, true);
        continue;
      }
      if (cur->name_line < 0 && cur->key == kMessage && b < l.size()) cur->name_line = n;
      sc.labels(n, l, 0, l.size(), nullptr, false, true);
      continue;
    }
    if (b >= l.size() || strchr("!;*>", l[b]) != nullptr) continue;  // blank or comment
    size_t end = code_end(l, b);
    size_t we;
    std::string w = word_at(l, b, we);
    key_type k = keyword_of(w);
    if (state == BODY) {
      if (starts_ci(l, b, "END_")) {
        close_section(n, true);
        continue;
      }
      bool object = cur->key == kRoom || cur->key == kNoun || cur->key == kCreature;
      // A section head where none belongs: the section's end line is
      // missing; the new head starts a section of its own.
      bool stray = (object || cur->key == kCommand || cur->key == kAfter) &&
                   (k == kRoom || k == kNoun || k == kCreature || k == kCommand || k == kAfter ||
                    k == kMessage || (is_text_section(k) && k != kSpecial && k != kText)) &&
                   !(object && k == kSpecial);
      if (stray) {
        close_section(n - 1, false);
      } else {
        body_line++;
        if (object) {
          bool head_default = strncasecmp(cur->head.c_str(), "default", 7) == 0;
          // In a NOUN the third line that is neither blank, comment nor directive becomes
          // name_line, in a ROOM the first. A head starting with "default" has no such lines, so
          // attributes follow at once.
          int32_t head_lines = head_default ? 0 : cur->key == kRoom ? 1 : 3;
          if (body_line <= head_lines) {
            if (body_line == head_lines) cur->name_line = n;
            // Name, adjective, short description: words, not labels.
            sc.labels(n, l, 0, l.size(), nullptr, false, true);
            continue;
          }
          size_t after = skip_blanks(l, we);
          // With nothing after the keyword but perhaps a comment, the value is the text on the
          // following lines.
          if ((is_direction(k) || k == kSpecial || k == kInitial || k == kPosition) &&
              after >= end) {
            state = NESTED;  // a text up to END_<keyword>
            continue;
          }
          sc.labels(n, l, b, end, nullptr, false);
        } else {
          const char *kind = head_kind(cur->key);
          // On an OBJFLAG or PROP line every label is declared, elsewhere only the first.
          sc.labels(n, l, b, end, kind, cur->key == kObjflag || cur->key == kProp);
        }
        continue;
      }
    }
    // A top-level line.
    if (is_section_head(k)) {
      section_rec s;
      s.key = k;
      s.keyword = w;
      s.line = s.end_line = n;
      size_t h = skip_blanks(l, we);
      s.head = l.substr(h, end > h ? end - h : 0);
      while (!s.head.empty() && (s.head.back() == ' ' || s.head.back() == '\t')) s.head.pop_back();
      out.sections.push_back(s);
      cur = &out.sections.back();
      sc.section = (int32_t)out.sections.size() - 1;
      state = BODY;
      body_line = 0;
      // Other sections that declare labels do so in their body lines, not in the head.
      bool declares = k == kRoom || k == kNoun || k == kCreature || k == kMessage;
      // Remembered so that the head's first label can be found again; a head without labels leaves
      // cur->label as it was.
      size_t first_occ = out.occs.size();
      sc.labels(n, l, we, end, declares ? head_kind(k) : nullptr, false);
      // NOUN [x] LIKE [y]: only x is declared; x's name is the section's.
      if (out.occs.size() > first_occ) cur->label = out.occs[first_occ].name;
      continue;
    }
    switch (k) {
      case kFlag: sc.labels(n, l, we, end, "flag", true); break;
      case kVariable: sc.labels(n, l, we, end, "variable", true); break;
      case kCounter: sc.labels(n, l, we, end, "counter", true); break;
      case kQuestion: sc.labels(n, l, we, end, "question", false); break;
      case kLabel: {
        // LABEL [name] type number
        size_t close = l.find(']', we);
        // The word after the bracket replaces this default only if it is a known kind: "LABEL
        // [lamp] noun 5" declares a noun.
        std::string kind = "number";
        if (close != std::string::npos) {
          size_t te;
          std::string type = word_at(l, skip_blanks(l, close + 1), te);
          type = label_normal(type);
          if (sym_kind_code(type.c_str()) >= 0) kind = type;
        }
        sc.labels(n, l, we, end, kind.c_str(), false);
        break;
      }
      default: sc.labels(n, l, we, end, nullptr, false); break;
    }
  }
  // A section still open at the end of the text reaches to the last line and is marked unclosed.
  if (cur != nullptr) close_section(lines - 1, false);
  if (state == COMMENT) out.comments.push_back({comment_from, lines - 1});
}
