/*   "linereader" : logical source lines, comment removal and line scanning   */
#include "source/linereader.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "diag/diag.h"
#include "source/definehook.h"
#include "source/preproc.h"
#include "source/scanner.h"
#include "source/srcfiles.h"
#include "switches/options.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

char *line = nullptr;
int16_t section_code = 0;

static char *litbuf = nullptr;  // the writable text behind litline

// A line buffer without length limit. Invariant: len + 10 <= size, so the
// terminator always fits.
struct textbuf_rec {
  char *text;
  size_t len;
  size_t size;
};

static void tb_start(textbuf_rec &b) {
  b.size = 128;
  b.len = 0;
  b.text = static_cast<char *>(rrealloc_table(nullptr, b.size));
}

// A buffer kept from line to line: emptied, not released.
static void tb_reuse(textbuf_rec &b) {
  if (b.text == nullptr) tb_start(b);
  b.len = 0;
}

// Steps of 128 bytes; a long line grows by half its size so that a
// megabyte line is not copied thousands of times.
static void tb_put(textbuf_rec &b, int c) {
  if (b.len + 11 > b.size) {
    size_t step = (b.size / 2) & ~static_cast<size_t>(127);
    b.size += step < 128 ? 128 : step;
    b.text = static_cast<char *>(rrealloc_table(b.text, b.size));
  }
  b.text[b.len++] = static_cast<char>(c);
}

// n bytes at once, under the same growth rule and invariant as tb_put.
static void tb_append(textbuf_rec &b, const uint8_t *p, size_t n) {
  while (b.len + n + 10 > b.size) {
    size_t step = (b.size / 2) & ~static_cast<size_t>(127);
    b.size += step < 128 ? 128 : step;
    b.text = static_cast<char *>(rrealloc_table(b.text, b.size));
  }
  memcpy(b.text + b.len, p, n);
  b.len += n;
}

static void tb_blanks(textbuf_rec &b, int n) {
  static const uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (; n > 8; n -= 8) tb_append(b, blanks, 8);
  if (n > 0) tb_append(b, blanks, static_cast<size_t>(n));
}

// The lines are built here, and both live in them until the next line is
// read: litline in lit_scratch, line in cooked_scratch unless it is the
// #DEFINE expansion of it, a block of its own (line_owned).
static textbuf_rec lit_scratch, cooked_scratch;
static bool line_owned = false;

void release_lines() {
  if (line && line_owned) r_free(line);
  line = litbuf = nullptr;
  litline = nullptr;
  line_owned = false;
}

constexpr size_t NO_SLASH = static_cast<size_t>(-1);

// A logical line being read. last_slash is the position in cooked of an
// open format-code backslash; slash_white says that only blanks followed it
// so far (a line end then continues the line); whitescan is set at the
// start of the line and at each opening backslash.
struct logline_rec {
  textbuf_rec &lit, &cooked;  // lit_scratch and cooked_scratch
  textbuf_rec unknown;  // unknown format code names, each NUL-terminated
  size_t last_slash;
  bool slash_white, whitescan;
  bool label_run;  // a byte copied unchanged was start_label
};

// What read_next_line knows of start_label in line: the character it
// looked for, and whether a byte copied unchanged was it. Other bytes reach
// the cooked line only as blanks, backslashes, 0xFF and bytes below 0x20,
// so for any other label character such a line holds no label start.
static char scanned_label = 0;
static bool scanned_label_seen = true;

bool line_may_hold_label() {
  if (line_owned) return true;  // a #DEFINE text may bring labels
  uint8_t c = static_cast<uint8_t>(start_label);
  if (scanned_label != start_label || c <= ' ' || c == '\\' || c == 0xFF)
    return true;
  return scanned_label_seen;
}

// Closing backslash of a format code: the name since last_slash becomes the
// pair (13, code) or vanishes. Unknown names are reported once the whole
// line and its number are known.
static void close_format_code(logline_rec &r) {
  textbuf_rec &cooked = r.cooked;
  if (cooked.len == r.last_slash + 1) return;  // "\\": one literal backslash
  cooked.text[cooked.len] = 0;
  const char *name = cooked.text + r.last_slash + 1;
  uint8_t code = find_format_code(name);
  if (!code) {
    if (!r.unknown.text) tb_start(r.unknown);
    for (const char *p = name; *p; p++) tb_put(r.unknown, *p);
    tb_put(r.unknown, 0);
  }
  cooked.len = r.last_slash;
  if (code) {
    tb_put(cooked, 13);
    tb_put(cooked, code);
  }
}

static void put_backslash(logline_rec &r, bool bold, bool qgf) {
  tb_put(r.lit, '\\');
  if (bold) {
    tb_put(r.cooked, 0xFF);
  } else if (!qgf) {
    tb_put(r.cooked, '\\');
  } else if (r.last_slash == NO_SLASH) {
    r.last_slash = r.cooked.len;
    r.slash_white = r.whitescan = true;
    tb_put(r.cooked, '\\');
  } else {
    r.slash_white = false;
    close_format_code(r);
    r.last_slash = NO_SLASH;
  }
}

// Any byte but the line ends, end of file and Ctrl-Z.
static void put_byte(logline_rec &r, int c, bool bold, bool qgf) {
  if (r.whitescan && !is_blank(c) && !(c == '\\' && qgf && !bold))
    r.slash_white = r.whitescan = false;
  switch (c) {
    case 0:
    case 0xFF:
      tb_put(r.lit, ' ');
      tb_put(r.cooked, 13);
      tb_put(r.cooked, c == 0 ? 3 : 0xFF);
      break;
    case '\t':
      tb_blanks(r.lit, 5);
      tb_blanks(r.cooked, 5);
      break;
    case '\\':
      put_backslash(r, bold, qgf);
      break;
    default:
      if (c == static_cast<uint8_t>(start_label)) r.label_run = true;
      tb_put(r.lit, c);
      tb_put(r.cooked, c);
  }
}

// The bytes that put_byte copies unchanged into both buffers and that
// neither end a line nor the file.
struct plain_table_rec {
  bool plain[256];
};

static constexpr plain_table_rec make_plain_table() {
  plain_table_rec t{};
  for (int c = 0; c < 256; c++)
    t.plain[c] = c != '\r' && c != '\n' && c != 26 && c != 0 && c != 0xFF &&
                 c != '\t' && c != '\\';
  return t;
}

static constexpr plain_table_rec plain_table = make_plain_table();

static bool is_plain(uint8_t c) { return plain_table.plain[c]; }

// Whether any of the eight bytes of x may be one that is not plain: a
// control character, a backslash or 0xFF. Exact for "any byte below 0x20,
// equal to 0x5C or 0xFF"; the few plain control characters are then
// sorted out byte by byte.
static bool maybe_special(uint64_t x) {
  const uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  uint64_t below = (x - 0x20 * ones) & ~x & high;
  uint64_t bs = x ^ (0x5C * ones);
  uint64_t slash = (bs - ones) & ~bs & high;
  uint64_t ff = ~x;
  uint64_t full = (ff - ones) & ~ff & high;
  return (below | slash | full) != 0;
}

// Whether one of the eight bytes of x is c.
static bool has_byte(uint64_t x, uint8_t c) {
  const uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
  uint64_t v = x ^ (c * ones);
  return ((v - ones) & ~v & high) != 0;
}

// The number of plain bytes at p, of at most avail; seen is set when one
// of them is label.
static int32_t plain_run(const uint8_t *p, int32_t avail, uint8_t label, bool &seen) {
  int32_t n = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: a byte below 0x20, a backslash or 0xFF stops
  // the fast scan at the first such byte.
  const __m128i ctl = _mm_set1_epi8(0x1F), bs = _mm_set1_epi8('\\'),
                ff = _mm_set1_epi8(static_cast<char>(0xFF)),
                lab = _mm_set1_epi8(static_cast<char>(label));
  __m128i found = _mm_setzero_si128();
  for (;;) {
    while (n + 16 <= avail) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n));
      __m128i hit = _mm_or_si128(
          _mm_cmpeq_epi8(_mm_min_epu8(x, ctl), x),
          _mm_or_si128(_mm_cmpeq_epi8(x, bs), _mm_cmpeq_epi8(x, ff)));
      __m128i is_label = _mm_cmpeq_epi8(x, lab);
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      if (mask != 0) {
        unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
        if (static_cast<unsigned>(_mm_movemask_epi8(is_label)) & ((1u << k) - 1))
          seen = true;
        n += static_cast<int32_t>(k);
        break;
      }
      found = _mm_or_si128(found, is_label);
      n += 16;
    }
    if (n + 16 > avail || !is_plain(p[n])) break;
    if (p[n] == label) seen = true;
    n++;  // a control character that is plain
  }
  if (_mm_movemask_epi8(found) != 0) seen = true;
#endif
  while (n + 8 <= avail) {
    uint64_t x;
    memcpy(&x, p + n, 8);
    if (maybe_special(x)) break;
    if (has_byte(x, label)) seen = true;
    n += 8;
  }
  for (; n < avail && is_plain(p[n]); n++)
    if (p[n] == label) seen = true;
  return n;
}

// One byte of a line as plain_line sees it: false when it ends the scan,
// with end set to the line end or to -1 for a byte that needs a rule. A
// label start counts only as a plain byte: one that needs a rule itself
// (an #OPTIONS choice of backslash, say) leaves the line to the full reader.
static inline bool plain_line_byte(const uint8_t *p, int32_t at, int32_t avail, uint8_t label,
                                   int32_t &tabs, bool &seen, int32_t &end) {
  uint8_t c = p[at];
  // A CR ends the line too, with the LF after it; where the block ends
  // behind it, whether an LF follows is not known here.
  if (c == '\n' || (c == '\r' && at + 1 < avail)) {
    end = at;
    return false;
  }
  if (c == '\t') {
    tabs++;
  } else if (!is_plain(c)) {
    end = -1;
    return false;
  } else if (c == label) {
    seen = true;
  }
  return true;
}

// The length of the line at p when the block holds all of it, up to its
// line end, in bytes that need no rule: plain ones, tabs (counted in tabs)
// and label starts among them (seen set); -1 for any other line.
static int32_t plain_line(const uint8_t *p, int32_t avail, uint8_t label, int32_t &tabs,
                          bool &seen) {
  int32_t n = 0, end = -1;
#ifdef __SSE2__
  // Sixteen bytes at a time; the candidates (bytes below 0x20, backslash,
  // 0xFF, label) are looked at one by one, the others need nothing.
  const __m128i ctl = _mm_set1_epi8(0x1F), bs = _mm_set1_epi8('\\'),
                ff = _mm_set1_epi8(static_cast<char>(0xFF)),
                lab = _mm_set1_epi8(static_cast<char>(label));
  for (; n + 16 <= avail; n += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, ctl), x), _mm_cmpeq_epi8(x, lab)),
        _mm_or_si128(_mm_cmpeq_epi8(x, bs), _mm_cmpeq_epi8(x, ff)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit)); mask != 0;
         mask &= mask - 1) {
      int32_t at = n + static_cast<int32_t>(__builtin_ctz(mask));
      if (!plain_line_byte(p, at, avail, label, tabs, seen, end)) return end;
    }
  }
#endif
  for (; n < avail; n++)
    if (!plain_line_byte(p, n, avail, label, tabs, seen, end)) return end;
  return -1;
}

// Consumes the line of n bytes at p, the read position, that plain_line
// measured, with its line end (LF, CR or CR LF); seen: it holds a label
// start. The line end is never read again: it becomes the terminator, so
// that the line can be shown in place like any other.
static char *end_plain_line(uint8_t *p, int32_t n, bool seen) {
  int32_t end_length = p[n] == '\r' && p[n + 1] == '\n' ? 2 : 1;
  p[n] = 0;
  scanned_label = start_label;
  scanned_label_seen = seen;
  lineno++;
  skip_bytes(n + end_length);
  return reinterpret_cast<char *>(p);
}

// A scan that take_plain_descline made of a line it left to nextline, so
// that read_plain_line does not repeat it; nothing reads in between.
struct prescan_rec {
  const uint8_t *at;
  int32_t n, tabs;
  bool seen;
};
static prescan_rec prescan = {nullptr, 0, 0, false};

// The common line, one that plain_line accepts without tabs, read without
// the byte rules: litline is the line in the block itself (its line end,
// consumed, becomes the terminator) and line one copy of it.
static bool read_plain_line() {
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t tabs = 0, n;
  bool seen = false;
  if (avail > 0 && prescan.at == p) {
    n = prescan.n;
    tabs = prescan.tabs;
    seen = prescan.seen;
  } else {
    n = plain_line(p, avail, static_cast<uint8_t>(start_label), tabs, seen);
  }
  prescan.at = nullptr;
  if (n < 0 || tabs != 0) return false;
  litline = litbuf = end_plain_line(p, n, seen);
  tb_reuse(cooked_scratch);
  tb_append(cooked_scratch, p, static_cast<size_t>(n) + 1);
  line = cooked_scratch.text;
  return true;
}

// Takes the plain bytes at the read position of the current block, as
// put_byte would one by one, and the line feed after them when it ends the
// line (ended); returns whether it took any byte.
static bool take_plain_run(logline_rec &r, bool &ended) {
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t n = plain_run(p, avail, static_cast<uint8_t>(start_label), r.label_run);
  if (n > 0) {
    if (r.whitescan) {
      for (int32_t i = 0; i < n; i++)
        if (!is_blank(p[i])) {
          r.slash_white = r.whitescan = false;
          break;
        }
    }
    tb_append(r.lit, p, static_cast<size_t>(n));
    tb_append(r.cooked, p, static_cast<size_t>(n));
  }
  ended = n < avail && p[n] == '\n' && !r.slash_white;
  if (ended) n++;
  if (n == 0) return false;
  skip_bytes(n);
  return true;
}

// A CR, an LF or a CR LF pair ends a physical line; Ctrl-Z ends the file
// for good.
static bool read_next_line() {
  release_lines();
  if (fileptr == 0) return false;
  check_cancel();
  if (read_plain_line()) return true;
  tb_reuse(lit_scratch);
  tb_reuse(cooked_scratch);
  logline_rec r{lit_scratch, cooked_scratch, {}, NO_SLASH, false, true, false};
  const bool bold = bold_mode;
  const bool qgf = verflag == v_qgf;
  bool any = false;   // a byte of this logical line was read
  bool phys = false;  // bytes since the last line end
  int c;
  for (;;) {
    bool ended;
    if (take_plain_run(r, ended)) {
      any = true;
      if (ended) {
        c = '\n';
        lineno++;
        phys = false;
        break;
      }
      phys = true;
      continue;
    }
    c = nextchar();
    if (c < 0 || c == 26) break;
    any = true;
    if (c != '\r' && c != '\n') {
      phys = true;
      put_byte(r, c, bold, qgf);
      continue;
    }
    lineno++;
    phys = false;
    if (!r.slash_white) break;
    if (c == '\r') killchar('\n');
    tb_put(r.lit, '\n');
    if (r.last_slash != NO_SLASH) r.cooked.len = r.last_slash;
    r.last_slash = NO_SLASH;
  }
  if (c == '\r') killchar('\n');
  if (c == 26) markeof(26);
  if (!any) {
    if (r.unknown.text) r_free(r.unknown.text);
    return false;
  }
  // The last line of a file may lack its line end; it still has a number.
  if (c != '\r' && c != '\n' && phys) lineno++;
  lit_scratch.text[lit_scratch.len] = 0;
  litline = litbuf = lit_scratch.text;
  cooked_scratch.text[cooked_scratch.len] = 0;
  line = cooked_scratch.text;
  scanned_label = start_label;
  scanned_label_seen = r.label_run;
  if (r.unknown.text) {
    for (size_t i = 0; i < r.unknown.len; i += strlen(r.unknown.text + i) + 1)
      format_code(r.unknown.text + i);
    r_free(r.unknown.text);
  }
  if (r.last_slash != NO_SLASH)
    reporterror(PASS_1, E_WARNING, "Unmatched '\\'.", nullptr);
  return true;
}

// Whether the text at p (n bytes before a line feed) begins with "end_" in
// any case: the only lines that section_end can take.
static bool may_end_section(const uint8_t *p, int32_t n) {
  return n >= 4 && (p[0] | 0x20) == 'e' && (p[1] | 0x20) == 'n' && (p[2] | 0x20) == 'd' &&
         p[3] == '_';
}

bool take_plain_descline(const char **text, int32_t *len) {
  if (fileptr == 0 || comment_mode) return false;
  check_cancel();
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t tabs = 0;
  bool label = false;
  int32_t n = plain_line(p, avail, static_cast<uint8_t>(start_label), tabs, label);
  if (n < 0 || label) {
    prescan = {avail > 0 ? p : nullptr, n, tabs, label};
    return false;
  }
  int32_t i = 0;
  while (i < n && is_blank(p[i])) i++;
  if (i < n && (p[i] == static_cast<uint8_t>(start_keyword) || may_end_section(p + i, n - i))) {
    prescan = {p, n, tabs, label};
    return false;
  }
  release_lines();
  line = end_plain_line(p, n, false);
  *len = n;
  if (tabs != 0) {
    // A tab stands for five blanks in both texts, which are then the same.
    tb_reuse(lit_scratch);
    for (int32_t k = 0; k < n; k++) {
      int32_t run = k;
      while (k < n && p[k] != '\t') k++;
      tb_append(lit_scratch, p + run, static_cast<size_t>(k - run));
      if (k < n) tb_blanks(lit_scratch, 5);
    }
    lit_scratch.text[lit_scratch.len] = 0;
    line = lit_scratch.text;
    *len = static_cast<int32_t>(lit_scratch.len);
  }
  litline = litbuf = line;
  *text = line;
  return true;
}

static bool is_comment_char(char c) {
  return c == '!' || c == ';' || c == '*' || c == '>';
}

// Copies the last rule's result for the character at *src onto *dst.
static void copy_plain(char *&dst, const char *&src) {
  if (*src != 13) {
    *dst++ = *src++;
    return;
  }
  if (static_cast<uint8_t>(src[1]) == 0xFF) {
    *dst++ = static_cast<char>(0xFF);
  } else {
    reporterror(PASS_1, E_ERROR, "Format code found outside of quote.", nullptr);
    *dst++ = ' ';
  }
  src += src[1] ? 2 : 1;
}

// In-place removal of comments from line. Quoted text runs to the last
// end_quote of the line; label text is never a comment.
// The characters at which comment removal has something to do outside
// quotes and labels; rebuilt when the delimiters change.
struct stop_table_rec {
  bool stop[256];
  char quote, label;
  bool built;
};
static stop_table_rec stops;

static const bool *stop_table() {
  if (!stops.built || stops.quote != start_quote || stops.label != start_label) {
    for (int c = 0; c < 256; c++) stops.stop[c] = false;
    const char chars[] = {0, 13, '(', '!', ';', '*', '>', start_quote, start_label};
    for (char c : chars) stops.stop[static_cast<uint8_t>(c)] = true;
    stops.quote = start_quote;
    stops.label = start_label;
    stops.built = true;
  }
  return stops.stop;
}

// Keeps the bytes from src up to end: moved down to dst once something
// before them was removed, left in place until then.
static void keep_run(char *&dst, const char *&src, const char *end) {
  size_t n = static_cast<size_t>(end - src);
  if (dst != src) memmove(dst, src, n);
  dst += n;
  src = end;
}

static void strip_comments() {
  // Up to the first character that needs a rule, the line stays as it is;
  // so does each run of such characters later on.
  const bool *stop = stop_table();
  const char *src = line;
  while (!stop[static_cast<uint8_t>(*src)]) src++;
  char *dst = line + (src - line);
  bool in_label = false;
  while (*src) {
    if (in_label) {
      const char *run = src;
      while (*run != 0 && *run != end_label && *run != 13) run++;
      keep_run(dst, src, run);
      if (*src == 0) break;
      if (*src == end_label) in_label = false;
      copy_plain(dst, src);
    } else if (*src == start_quote) {
      const char *close = strrchr(src + 1, end_quote);
      const char *stop = close ? close : src + strlen(src);
      keep_run(dst, src, stop);
      if (close) copy_plain(dst, src);
    } else if (*src == start_label) {
      in_label = true;
      copy_plain(dst, src);
    } else if (src[0] == '(' && src[1] == '*') {
      const char *close = strstr(src + 2, "*)");
      *dst++ = ' ';
      if (!close) {
        reporterror(PASS_1, E_WARNING, "Unterminated comment.", nullptr);
        break;
      }
      src = close + 2;
    } else if (is_comment_char(*src)) {
      break;
    } else {
      copy_plain(dst, src);
      const char *run = src;
      while (!stop[static_cast<uint8_t>(*run)]) run++;
      keep_run(dst, src, run);
    }
  }
  *dst = 0;
}

// qgf::strncasecmp(a, b, n) == 0, inline: the names of end lines are
// compared on every line that begins with "e".
static bool same_nocase(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (lower(a[i]) != lower(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

static bool match_section_class(const char *s);

// End line of section sectname at start (on "end_")?
static bool section_end(const char *start, const char *sectname) {
  if ((*start | 0x20) != 'e') return false;  // most lines: no "end_"
  if (!same_nocase(start, "end_", 4)) return false;
  const char *name = start + 4;
  size_t n = strlen(sectname);
  if (!same_nocase(name, sectname, n) && !match_section_class(name))
    reporterror(PASS_1, E_WARNING, "Nonstandard section end directive '%s'.", start);
  section_code = 0;
  return true;
}

bool nextline(int raw, const char *sectname) {
  for (;;) {
    if (!read_next_line()) {
      if (sectname)
        reporterror(PASS_1, E_FATAL, "Section %s continues past end of file.", sectname);
      if (fileptr > 0 && popfile()) continue;
      if (nextfile()) continue;
      check_comment_closed();
      return false;
    }
    char *start = litbuf;
    while (is_blank(*start)) start++;
    if (raw == 0 && !*start) continue;
    if (*start == start_keyword) {
      lineptr = start;
      if (p_preproc()) continue;
    }
    if (comment_mode) continue;
    if (raw != 1 && *start != start_label && is_comment_char(*start)) continue;
    if (sectname && section_end(start, sectname)) return false;
    // Without a define the expansion would be an exact copy.
    char *first_label = define_hook.expand_changed != nullptr && line_may_hold_label()
                            ? strchr(line, start_label)
                            : nullptr;
    if (first_label != nullptr) {
      char *expanded = define_hook.expand_changed(line, first_label);
      if (expanded != nullptr) {
        if (line_owned) r_free(line);
        line = expanded;
        line_owned = true;
      }
    }
    lineptr = line;
    if (raw == 1) return true;
    strip_comments();
    if (raw == 0 && blankline(line)) continue;
    lineptr = line;
    return true;
  }
}

void linereader_begin_pass() {
  section_code = 0;
  prescan.at = nullptr;  // its block may be a new file's at the same address
}

void set_section_class(int n) {
  if (n != 1) internal_error("INTERNAL ERROR: Invalid section class.");
  section_code = 1;
}

// In a description-class section, "message..." and "descr" close any kind.
static bool match_section_class(const char *s) {
  if (section_code != 1) return false;
  return same_nocase(s, "message", 7) || same_nocase(s, "descr", 6);
}

