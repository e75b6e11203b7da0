/*   "linereader" : logical source lines, comment removal and line scanning   */
#include "source/linereader.h"

#include <cstring>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "diag/detail.h"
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

linereader_rec lr;

// A line buffer without length limit. Invariant: len + 10 <= size, so the
// terminator always fits.
struct textbuf_rec {
  char *text;
  size_t len;
  size_t size;
};

// A scan that take_plain_descline made of a line it left to nextline, so
// that read_plain_line does not repeat it; nothing reads in between.
struct prescan_rec {
  const uint8_t *at;
  int32_t n, tabs, label_at;
  bool not_descline;  // the line is none that take_plain_descline takes
};

// The characters at which comment removal has something to do outside
// quotes and labels; rebuilt when the delimiters change.
struct stop_table_rec {
  bool stop[256];
  char quote, label;
  bool built;
};

// A section or text block being read (reader_state_rec::open_blocks).
struct open_block_rec {
  const char *name;   // as given to nextline
  // The head line, trimmed (a section) or the block's word: in short_head
  // when it fits (the common section head, copied without a string's
  // bookkeeping), else in head.
  std::string head;
  char short_head[64];
  int32_t short_len = -1;  // -1: the head is head
  std::string file;   // as opened
  // Where file was copied from: the name stays while srcfiles counts no
  // change of file.
  const char *file_src = nullptr;
  int32_t file_gen = -1;
  int32_t line, column, end_column;
  bool text;
};

constexpr int32_t LABEL_UNKNOWN = -2;

// The reader's own state besides the lines it hands out.
struct reader_state_rec {
  char *litbuf = nullptr;  // the writable text behind litline
  // The lines are built here, and both live in them until the next line is
  // read: litline in lit_scratch, line in cooked_scratch unless it is the
  // #DEFINE expansion of it, a block of its own (line_owned).
  textbuf_rec lit_scratch{}, cooked_scratch{};
  bool line_owned = false;
  // What read_next_line knows of start_label in line: the character it
  // looked for, and whether a byte copied unchanged was it. Other bytes
  // reach the cooked line only as blanks, backslashes, 0xFF and bytes below
  // 0x20, so for any other label character such a line holds no label
  // start.
  char scanned_label = 0;
  bool scanned_label_seen = true;
  prescan_rec prescan{};
  stop_table_rec stops{};
  // Where litline stands for a tab of the line as written: the offset of
  // each run of five blanks that replaced one, in order.
  std::vector<int32_t> lit_tabs;
  // litline holds neither a tab nor a line break: its columns are those of
  // the line as written.
  bool lit_plain = false;
  // Comment removal would keep line as it is (a plain line without any
  // comment mark, see is_comment_mark).
  bool comment_free = false;
  // Where the first start_label stands in line as read: its offset, -1 for
  // none, LABEL_UNKNOWN when the line was not scanned for it.
  int32_t label_at = LABEL_UNKNOWN;
  // The sections and text blocks being read, outermost first: each is
  // opened by the first nextline of its name and closed when nextline ends
  // it; a top-level read closes all. A block opened inside another is a
  // text block.
  // The first open_count records are the open blocks; the rest are kept so
  // that the next block reuses their strings' room.
  std::vector<open_block_rec> open_blocks;
  size_t open_count = 0;
  const char *top_name = nullptr;  // the innermost open block's name, if any
};
static reader_state_rec rs;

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


constexpr int32_t TAB_BLANKS = 5;

// The column of the line as written of a column of litline (both from 1),
// or 0 where there is none: inside a tab's blanks, or on a continued line.
static int32_t written_column(int32_t lit_column) {
  if (litline == nullptr || lit_column <= 0) return 0;
  int32_t off = lit_column - 1, shift = 0;
  if (memchr(litline, '\n', static_cast<size_t>(off)) != nullptr) return 0;
  for (int32_t t : rs.lit_tabs) {
    if (t >= off) break;
    if (off < t + TAB_BLANKS) return 0;
    shift += TAB_BLANKS - 1;
  }
  return lit_column - shift;
}

// litline with its tabs put back.
static std::string written_text() {
  std::string s;
  if (litline == nullptr) return s;
  size_t from = 0, n = strlen(litline);
  for (int32_t t : rs.lit_tabs) {
    if (static_cast<size_t>(t) + TAB_BLANKS > n) break;
    s.append(litline + from, static_cast<size_t>(t) - from);
    s += '\t';
    from = static_cast<size_t>(t) + TAB_BLANKS;
  }
  s.append(litline + from, n - from);
  return s;
}

// Set before any line is read (the reports of the diagnostics channel ask).
[[maybe_unused]] static const bool written_hook_set =
    (written_line_hook = {written_column, written_text, [] { return static_cast<const char *>(lr.line); }},
     true);

void release_lines() {
  if (rs.line_owned && lr.line) r_free(lr.line);
  lr.line = rs.litbuf = nullptr;
  litline = nullptr;
  rs.line_owned = false;
  rs.lit_plain = false;
  rs.comment_free = false;
  rs.label_at = LABEL_UNKNOWN;
}

void linereader_reset() {
  release_lines();
  r_free(rs.lit_scratch.text);
  r_free(rs.cooked_scratch.text);
  lr = linereader_rec{};
  rs = reader_state_rec{};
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


bool line_may_hold_label() {
  if (rs.line_owned) return true;  // a #DEFINE text may bring labels
  uint8_t c = static_cast<uint8_t>(sc.start_label);
  if (rs.scanned_label != sc.start_label || c <= ' ' || c == '\\' || c == 0xFF)
    return true;
  return rs.scanned_label_seen;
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
      rs.lit_tabs.push_back(static_cast<int32_t>(r.lit.len));
      tb_blanks(r.lit, TAB_BLANKS);
      tb_blanks(r.cooked, TAB_BLANKS);
      break;
    case '\\':
      put_backslash(r, bold, qgf);
      break;
    default:
      if (c == static_cast<uint8_t>(sc.start_label)) r.label_run = true;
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
// The bytes come in order, so label_at becomes the first label start's;
// a label of -1 matches no byte.
static inline bool plain_line_byte(const uint8_t *p, int32_t at, int32_t avail, int label,
                                   int32_t &tabs, int32_t &label_at, int32_t &end) {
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
  } else if (c == label && label_at < 0) {
    label_at = at;
  }
  return true;
}

// Whether c may be a byte at which comment removal changes a line that
// holds only plain bytes: a comment start, "(" of "(*" or a quote. The two
// runs "!" to "*" and ";" to ">" hold all but the quote; their other bytes
// only send a line through comment removal, which then keeps it as it is.
static bool is_comment_mark(uint8_t c) {
  return (c >= '!' && c <= '*') || (c >= ';' && c <= '>') ||
         c == static_cast<uint8_t>(sc.start_quote);
}

// The length of the line at p when the block holds all of it, up to its
// line end, in bytes that need no rule: plain ones, tabs (counted in tabs)
// and label starts among them (label_at: the offset of the first, else left
// at -1); -1 for any other line. With want_marks, marks is set when the
// line holds a comment mark, and the label starts are found by a mask of
// their own instead of one by one.
template <bool want_marks>
[[gnu::always_inline]] static inline int32_t plain_line(const uint8_t *p, int32_t avail,
                                                       uint8_t label, int32_t &tabs,
                                                       int32_t &label_at, bool &marks) {
  int32_t n = 0, end = -1;
#ifdef __SSE2__
  // Sixteen bytes at a time; the candidates (bytes below 0x20, backslash,
  // 0xFF, label; for a code line no label, but all from 0x80 up) are looked
  // at one by one, the others need nothing. A byte plus one (wrapping) is
  // at most 0x20 just for 0xFF and those below 0x20.
  const __m128i one = _mm_set1_epi8(1), ctl = _mm_set1_epi8(0x20), bs = _mm_set1_epi8('\\'),
                lab = _mm_set1_epi8(static_cast<char>(label));
  // The runs of is_comment_mark, each moved to start at -128 for one
  // signed compare with its end.
  const __m128i m_bang = _mm_set1_epi8(static_cast<char>(0x80 - '!')),
                m_bang_end = _mm_set1_epi8(static_cast<char>(-128 + ('*' - '!' + 1))),
                m_semi = _mm_set1_epi8(static_cast<char>(0x80 - ';')),
                m_semi_end = _mm_set1_epi8(static_cast<char>(-128 + ('>' - ';' + 1))),
                m_quote = _mm_set1_epi8(sc.start_quote);
  auto hits = [&](int32_t at) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
    __m128i hit;
    if constexpr (want_marks) {
      // A signed compare: the bytes from 0x80 up come along with the
      // control characters, and all but 0xFF are then passed as plain ones
      // (rare in a code line).
      hit = _mm_or_si128(_mm_cmpgt_epi8(ctl, x), _mm_cmpeq_epi8(x, bs));
    } else {
      __m128i up = _mm_add_epi8(x, one);
      hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(up, ctl), up),
                         _mm_or_si128(_mm_cmpeq_epi8(x, bs), _mm_cmpeq_epi8(x, lab)));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  // The first label start among the bytes of the block at at that keep
  // selects, unless one came before.
  auto note_label = [&](int32_t at, unsigned keep) {
    if (label_at >= 0) return;
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lab))) & keep;
    if (m != 0) label_at = at + static_cast<int32_t>(__builtin_ctz(m));
  };
  auto mark_hits = [&](int32_t at) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
    __m128i m = _mm_or_si128(
        _mm_or_si128(_mm_cmpgt_epi8(m_bang_end, _mm_add_epi8(x, m_bang)),
                     _mm_cmpgt_epi8(m_semi_end, _mm_add_epi8(x, m_semi))),
        _mm_cmpeq_epi8(x, m_quote));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
  };
  unsigned passed_marks = 0;  // of the blocks passed whole
  for (;;) {
    // The blocks without a candidate, in a loop of their own.
    unsigned mask = 0;
    while (n + 16 <= avail && (mask = hits(n)) == 0) {
      if constexpr (want_marks) {
        passed_marks |= mark_hits(n);
        note_label(n, ~0u);
      }
      n += 16;
    }
    if (mask == 0) break;
    unsigned mark_mask = 0;
    if constexpr (want_marks) mark_mask = mark_hits(n);
    for (; mask != 0; mask &= mask - 1) {
      int32_t at = n + static_cast<int32_t>(__builtin_ctz(mask));
      if (!plain_line_byte(p, at, avail, want_marks ? -1 : label, tabs, label_at, end)) {
        if constexpr (want_marks) {
          unsigned before = (1u << (at - n)) - 1;
          if (passed_marks != 0 || (mark_mask & before) != 0) marks = true;
          if (end >= 0) note_label(n, before);
        }
        return end;
      }
    }
    if constexpr (want_marks) note_label(n, ~0u);
    passed_marks |= mark_mask;
    n += 16;
  }
  if (passed_marks != 0) marks = true;
#endif
  for (; n < avail; n++) {
    if (!plain_line_byte(p, n, avail, label, tabs, label_at, end)) return end;
    if (want_marks && is_comment_mark(p[n])) marks = true;
  }
  return -1;
}

// Consumes the line of n bytes at p, the read position, that plain_line
// measured, with its line end (LF, CR or CR LF); seen: it holds a label
// start. The line end is never read again: it becomes the terminator, so
// that the line can be shown in place like any other.
static char *end_plain_line(uint8_t *p, int32_t n, bool seen) {
  int32_t end_length = p[n] == '\r' && p[n + 1] == '\n' ? 2 : 1;
  p[n] = 0;
  rs.scanned_label = sc.start_label;
  rs.scanned_label_seen = seen;
  lineno++;
  skip_bytes(n + end_length);
  return reinterpret_cast<char *>(p);
}


// tb_append of the n bytes at p into an empty b, of avail readable ones:
// a short line as one or two blocks of sixteen bytes, what follows its n
// bytes being left over in b.
static void copy_line(textbuf_rec &b, const uint8_t *p, int32_t n, int32_t avail) {
#ifdef __SSE2__
  if (n <= 32 && avail >= 32 && b.size >= 32) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(b.text), lo);
    if (n > 16) {
      __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(b.text + 16), hi);
    }
    b.len = static_cast<size_t>(n);
    return;
  }
#endif
  tb_append(b, p, static_cast<size_t>(n));
}

// The common line, one that plain_line accepts without tabs, read without
// the byte rules: litline is the line in the block itself (its line end,
// consumed, becomes the terminator) and line one copy of it.
// With code (a line to go through comment removal), it notes whether that
// would keep the line as it is (comment_free).
static bool read_plain_line(bool code) {
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t tabs = 0, n, label_at = -1;
  bool marks = true;
  if (avail > 0 && rs.prescan.at == p) {
    n = rs.prescan.n;
    tabs = rs.prescan.tabs;
    label_at = rs.prescan.label_at;
  } else if (code) {
    marks = false;
    n = plain_line<true>(p, avail, static_cast<uint8_t>(sc.start_label), tabs, label_at, marks);
  } else {
    n = plain_line<false>(p, avail, static_cast<uint8_t>(sc.start_label), tabs, label_at, marks);
  }
  rs.prescan.at = nullptr;
  if (n < 0 || tabs != 0) return false;
  rs.comment_free = !marks;
  rs.label_at = label_at;
  rs.lit_tabs.clear();
  rs.lit_plain = true;
  litline = rs.litbuf = end_plain_line(p, n, label_at >= 0);
  tb_reuse(rs.cooked_scratch);
  copy_line(rs.cooked_scratch, p, n + 1, avail);
  lr.line = rs.cooked_scratch.text;
  return true;
}

// Takes the plain bytes at the read position of the current block, as
// put_byte would one by one, and the line feed after them when it ends the
// line (ended); returns whether it took any byte.
static bool take_plain_run(logline_rec &r, bool &ended) {
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t n = plain_run(p, avail, static_cast<uint8_t>(sc.start_label), r.label_run);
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
static bool read_next_line(bool code) {
  release_lines();
  if (sf.fileptr == 0) return false;
  check_cancel();
  if (read_plain_line(code)) return true;
  rs.lit_tabs.clear();
  tb_reuse(rs.lit_scratch);
  tb_reuse(rs.cooked_scratch);
  logline_rec r{rs.lit_scratch, rs.cooked_scratch, {}, NO_SLASH, false, true, false};
  const bool bold = gd.bold_mode;
  const bool qgf = gd.verflag == v_qgf;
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
  rs.lit_scratch.text[rs.lit_scratch.len] = 0;
  litline = rs.litbuf = rs.lit_scratch.text;
  rs.cooked_scratch.text[rs.cooked_scratch.len] = 0;
  lr.line = rs.cooked_scratch.text;
  rs.scanned_label = sc.start_label;
  rs.scanned_label_seen = r.label_run;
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

// Whether the line of n bytes at p, taken as plain bytes, is none that
// take_plain_descline leaves to nextline for its first non-blank.
[[gnu::always_inline]] static inline bool plain_descline_start(const uint8_t *p, int32_t n) {
  int32_t i = 0;
  if (n > 0 && p[0] <= ' ')  // a byte above the blank is none
    while (i < n && is_blank(p[i])) i++;
  return !(i < n && (p[i] == static_cast<uint8_t>(sc.start_keyword) || may_end_section(p + i, n - i)));
}

bool take_plain_descline(const char **text, int32_t *len) {
  if (sf.fileptr == 0 || pp.comment_mode) return false;
  check_cancel();
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  int32_t tabs = 0, label_at = -1, n;
  bool marks = false;
  if (avail > 0 && rs.prescan.at == p) {
    n = rs.prescan.n;
    tabs = rs.prescan.tabs;
    label_at = rs.prescan.label_at;
  } else {
    n = plain_line<false>(p, avail, static_cast<uint8_t>(sc.start_label), tabs, label_at, marks);
  }
  if (n < 0 || label_at >= 0) {
    rs.prescan = {avail > 0 ? p : nullptr, n, tabs, label_at, true};
    return false;
  }
  if (!plain_descline_start(p, n)) {
    rs.prescan = {p, n, tabs, label_at, true};
    return false;
  }
  rs.prescan.at = nullptr;
  release_lines();
  lr.line = end_plain_line(p, n, false);
  *len = n;
  rs.lit_tabs.clear();
  if (tabs != 0) {
    // A tab stands for five blanks in both texts, which are then the same.
    tb_reuse(rs.lit_scratch);
    for (int32_t k = 0; k < n; k++) {
      int32_t run = k;
      const void *tab = memchr(p + k, '\t', static_cast<size_t>(n - k));
      k = tab != nullptr ? static_cast<int32_t>(static_cast<const uint8_t *>(tab) - p) : n;
      tb_append(rs.lit_scratch, p + run, static_cast<size_t>(k - run));
      if (k < n) {
        rs.lit_tabs.push_back(static_cast<int32_t>(rs.lit_scratch.len));
        tb_blanks(rs.lit_scratch, TAB_BLANKS);
      }
    }
    rs.lit_scratch.text[rs.lit_scratch.len] = 0;
    lr.line = rs.lit_scratch.text;
    *len = static_cast<int32_t>(rs.lit_scratch.len);
  }
  litline = rs.litbuf = lr.line;
  rs.lit_plain = tabs == 0;
  *text = lr.line;
  return true;
}

// Hands the offset of each line feed of the avail bytes at p to take, in
// order, up to the first byte that is a candidate of plain_line (below
// 0x20, 0xFF, backslash or label) other than a line feed, or up to the
// first line feed that take refuses.
template <class take_fn>
[[gnu::always_inline]] static inline void scan_desclines(const uint8_t *p, int32_t avail,
                                                         uint8_t label, take_fn &take) {
  int32_t n = 0;
#ifdef __SSE2__
  // Thirty-two bytes at a time. A signed compare takes the bytes from 0x80
  // up along with the control characters: those but 0xFF and label are
  // plain.
  const __m128i ctl = _mm_set1_epi8(0x20), bs = _mm_set1_epi8('\\'),
                lab = _mm_set1_epi8(static_cast<char>(label));
  auto hits = [&](int32_t at) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
    return _mm_or_si128(_mm_cmpgt_epi8(ctl, x),
                        _mm_or_si128(_mm_cmpeq_epi8(x, bs), _mm_cmpeq_epi8(x, lab)));
  };
  for (; n + 32 <= avail; n += 32) {
    __m128i lo = hits(n), hi = hits(n + 16);
    if (_mm_movemask_epi8(_mm_or_si128(lo, hi)) == 0) continue;
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(lo)) |
                    static_cast<uint32_t>(_mm_movemask_epi8(hi)) << 16;
    for (; mask != 0; mask &= mask - 1) {
      int32_t at = n + static_cast<int32_t>(__builtin_ctz(mask));
      uint8_t c = p[at];
      if (c == '\n') {
        if (!take(at)) return;
      } else if (c < 0x80 || c == 0xFF || c == label) {
        return;
      }
    }
  }
#endif
  for (; n < avail; n++) {
    uint8_t c = p[n];
    if (c == '\n') {
      if (!take(n)) return;
    } else if (c < 0x20 || c == 0xFF || c == '\\' || c == label) {
      return;
    }
  }
}

// take_plain_descline into a run of one line.
static bool take_one_descline(const char **text, size_t *size, bool *more) {
  const char *line;
  int32_t len;
  if (!take_plain_descline(&line, &len)) return false;
  *text = line;
  *size = static_cast<size_t>(len) + 1;
  *more = true;
  return true;
}

bool take_plain_desclines(const char **text, size_t *size, bool *more) {
  if (sf.fileptr == 0 || pp.comment_mode) return false;
  uint8_t *p = nullptr;
  int32_t avail = buffered_bytes(&p);
  // The line that stopped the run before.
  if (avail > 0 && rs.prescan.at == p)
    return !rs.prescan.not_descline && take_one_descline(text, size, more);
  // The lines ended by a line feed and free of any byte with a rule, label
  // starts and tabs included, go in one scan of the block; each is taken
  // at its line feed, which becomes its NUL. The first line that is not
  // such stops the run and is noted for the next reader.
  const uint8_t label = static_cast<uint8_t>(sc.start_label);
  int32_t start = 0, last = 0, count = 0;
  int32_t next_len = -1;  // of the line for nextline that stopped the run
  // The line from start ends at the line feed at at: taken, or not one.
  auto take = [&](int32_t at) {
    if (!plain_descline_start(p + start, at - start)) {
      next_len = at - start;
      return false;
    }
    check_cancel();
    p[at] = 0;
    last = start;
    start = at + 1;
    count++;
    return true;
  };
  scan_desclines(p, avail, label, take);
  uint8_t *stop = p + start;
  if (next_len >= 0) {
    rs.prescan = {stop, next_len, 0, -1, true};
  } else {
    // A byte with a rule, or the block's end, within the line.
    int32_t tabs = 0, label_at = -1;
    bool marks = false;
    int32_t n = plain_line<false>(stop, avail - start, label, tabs, label_at, marks);
    bool other = n < 0 || label_at >= 0 || !plain_descline_start(stop, n);
    rs.prescan = {start < avail ? stop : nullptr, n, tabs, label_at, other};
  }
  if (count == 0) return !rs.prescan.not_descline && take_one_descline(text, size, more);
  release_lines();
  rs.scanned_label = sc.start_label;
  rs.scanned_label_seen = false;
  lineno += count;
  skip_bytes(start);
  rs.lit_tabs.clear();
  litline = rs.litbuf = lr.line = reinterpret_cast<char *>(p + last);
  rs.lit_plain = true;
  *text = reinterpret_cast<const char *>(p);
  *size = static_cast<size_t>(start);
  *more = rs.prescan.at == nullptr || !rs.prescan.not_descline;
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

static const bool *stop_table() {
  if (!rs.stops.built || rs.stops.quote != sc.start_quote || rs.stops.label != sc.start_label) {
    for (int c = 0; c < 256; c++) rs.stops.stop[c] = false;
    const char chars[] = {0, 13, '(', '!', ';', '*', '>', sc.start_quote, sc.start_label};
    for (char c : chars) rs.stops.stop[static_cast<uint8_t>(c)] = true;
    rs.stops.quote = sc.start_quote;
    rs.stops.label = sc.start_label;
    rs.stops.built = true;
  }
  return rs.stops.stop;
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
  const char *src = lr.line;
  while (!stop[static_cast<uint8_t>(*src)]) src++;
  char *dst = lr.line + (src - lr.line);
  bool in_label = false;
  while (*src) {
    if (in_label) {
      const char *run = src;
      while (*run != 0 && *run != sc.end_label && *run != 13) run++;
      keep_run(dst, src, run);
      if (*src == 0) break;
      if (*src == sc.end_label) in_label = false;
      copy_plain(dst, src);
    } else if (*src == sc.start_quote) {
      const char *close = strrchr(src + 1, sc.end_quote);
      const char *stop = close ? close : src + strlen(src);
      keep_run(dst, src, stop);
      if (close) copy_plain(dst, src);
    } else if (*src == sc.start_label) {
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

// qgf::strncasecmp(a, b, n) == 0 for n at most strlen(b) + 1, inline: the
// names of end lines are compared on every end line. A NUL of a before the
// end of b ends the comparison unequal.
static bool same_nocase(const char *a, const char *b, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (lower_table.low[static_cast<uint8_t>(a[i])] != lower_table.low[static_cast<uint8_t>(b[i])])
      return false;
  return true;
}

// same_nocase(a, b, strlen(b)), in one pass over b.
static bool begins_nocase(const char *a, const char *b) {
  for (; *b != 0; a++, b++)
    if (lower_table.low[static_cast<uint8_t>(*a)] != lower_table.low[static_cast<uint8_t>(*b)])
      return false;
  return true;
}

static bool match_section_class(const char *s);
static bool read_line_of(int raw, const char *sectname);

// End line of section sectname at start (on "end_")?
static bool section_end(const char *start, const char *sectname) {
  // Most lines fail at the first byte; a NUL fails each test.
  if ((start[0] | 0x20) != 'e' || (start[1] | 0x20) != 'n' || (start[2] | 0x20) != 'd' ||
      start[3] != '_')
    return false;
  // A nonstandard end is reported in pass 1 only; pass 2, in which the
  // report would be dropped with the details of this line (none), need not
  // compare the name.
  const char *name = start + 4;
  if (pass == PASS_1 && !begins_nocase(name, sectname) && !match_section_class(name)) {
    about_word(start, word_length(start));
    hint_open_block();
    reporterror(PASS_1, E_WARNING, "Nonstandard section end directive '%s'.", start);
  }
  lr.section_code = 0;
  return true;
}


static bool same_name(const char *a, const char *b) {
  return a == b || (strlen(a) == strlen(b) && same_nocase(a, b, strlen(a)));
}

// set_place past its common case.
[[gnu::noinline]] static void set_place_mapped(open_block_rec &b, const char *s, size_t n) {
  bool whole = true;
  int32_t col = word_column(litline, lr.line, s, n, &whole);
  b.column = written_column(col);
  b.end_column = b.column > 0 && whole ? written_column(col + static_cast<int32_t>(n)) : 0;
  if (b.end_column != 0 && b.end_column <= b.column) b.column = b.end_column = 0;
}

// The columns of the line as written of the n bytes at s in line.
static inline void set_place(open_block_rec &b, const char *s, size_t n) {
  // The common head: litline as written, and line (of the same length,
  // being no expansion) the same text up to the word's end, so that the
  // word stands at the same offset in both.
  if (rs.lit_plain && !rs.line_owned && litline == rs.litbuf && n > 0 && lr.line != nullptr) {
    size_t off = static_cast<size_t>(s - lr.line);
    if (lr.line == litline || memcmp(litline, lr.line, off + n) == 0) {
      b.column = static_cast<int32_t>(off + 1);
      b.end_column = static_cast<int32_t>(off + 1 + n);
      return;
    }
  }
  set_place_mapped(b, s, n);
}

// The current line heads a block named name. Part of begin_other_block,
// kept out of begin_block, which runs on every line of a section.
[[gnu::always_inline]] static inline void open_block(const char *name) {
  if (rs.open_count == rs.open_blocks.size()) rs.open_blocks.emplace_back();
  open_block_rec &b = rs.open_blocks[rs.open_count];
  b.name = name;
  const char *file = srcpath != nullptr ? srcpath : (srcname != nullptr ? srcname : "");
  if (file != b.file_src || sf.file_changes != b.file_gen) {
    b.file.assign(file);
    b.file_src = file;
    b.file_gen = sf.file_changes;
  }
  b.line = lineno;
  b.column = b.end_column = 0;
  b.text = rs.open_count > 0;
  rs.open_count++;
  rs.top_name = name;
  const char *text = lr.line != nullptr ? lr.line : "";
  if (!b.text) {
    const char *s = text;
    while (is_blank(*s)) s++;
    const char *e = s + strlen(s);
    while (e > s && is_blank(e[-1])) e--;
    // Quoted in a note, cut as an echoed text is.
    size_t n = static_cast<size_t>(e - s);
    if (n <= sizeof b.short_head) {
      memcpy(b.short_head, s, n);
      b.short_len = static_cast<int32_t>(n);
    } else {
      b.short_len = -1;
      b.head.assign(s, n);
      if (n > DIAG_TEXT_CAP) b.head = diag_cut(b.head);
    }
    set_place(b, s, n);
  } else {
    // The word that opened the block, as written.
    size_t n = strlen(name);
    b.short_len = -1;
    b.head.assign(name);
    for (const char *s = text; *s != 0; s++)
      if (same_nocase(s, name, n) && !is_wordchar(s[n]) && (s == text || !is_wordchar(s[-1]))) {
        b.head.assign(s, n);
        set_place(b, s, n);
        break;
      }
  }
}

void hint_open_block() {
  if (rs.open_count == 0) return;
  const open_block_rec &b = rs.open_blocks[rs.open_count - 1];
  diag_hint_rec h;
  const std::string head =
      b.short_len >= 0 ? std::string(b.short_head, static_cast<size_t>(b.short_len)) : b.head;
  if (b.text) {
    h.message = "the text of " + head + " begins here";
  } else {
    std::string end = "END_";
    for (const char *s = b.name; *s != 0; s++)
      end += *s >= 'a' && *s <= 'z' ? static_cast<char>(*s - 'a' + 'A') : *s;
    h.message = head + " begins here; is " + end + " missing?";
  }
  h.file = b.file;
  h.line = b.line;
  h.column = b.column;
  h.end_column = b.end_column;
  diag_hint(std::move(h));
}

// begin_block past its common case, the block open already under the same
// name pointer.
[[gnu::noinline]] static void begin_other_block(const char *sectname) {
  if (rs.open_count == 0 || !same_name(rs.open_blocks[rs.open_count - 1].name, sectname))
    open_block(sectname);
}

void begin_block(const char *sectname) {
  if (rs.top_name != sectname || sectname == nullptr) begin_other_block(sectname);
}

bool nextline(int raw, const char *sectname) {
  if (sectname == nullptr) {
    rs.open_count = 0;
    rs.top_name = nullptr;
  } else {
    begin_block(sectname);
  }
  bool more = read_line_of(raw, sectname);
  if (!more && sectname != nullptr && rs.open_count > 0 &&
      same_name(rs.open_blocks[rs.open_count - 1].name, sectname)) {
    rs.open_count--;
    rs.top_name = rs.open_count > 0 ? rs.open_blocks[rs.open_count - 1].name : nullptr;
  }
  return more;
}

// nextline without the record of open blocks.
static bool read_line_of(int raw, const char *sectname) {
  for (;;) {
    if (!read_next_line(raw != LINE_TEXT)) {
      if (sectname) {
        hint_open_block();
        reporterror(PASS_1, E_FATAL, "Section %s continues past end of file.", sectname);
      }
      if (sf.fileptr > 0 && popfile()) continue;
      if (nextfile()) continue;
      check_comment_closed();
      return false;
    }
    char *start = rs.litbuf;
    if (static_cast<uint8_t>(*start) <= ' ')  // a byte above the blank is none
      while (is_blank(*start)) start++;
    if (raw == LINE_CODE && !*start) continue;
    if (*start == sc.start_keyword) {
      sc.lineptr = start;
      if (p_preproc()) continue;
      rs.label_at = LABEL_UNKNOWN;  // the directive reader had the line
    }
    if (pp.comment_mode) continue;
    if (raw != LINE_TEXT && *start != sc.start_label && is_comment_char(*start)) continue;
    if (sectname && section_end(start, sectname)) return false;
    // Without a define the expansion would be an exact copy.
    char *first_label = nullptr;
    if (define_hook.expand_changed != nullptr) {
      if (rs.label_at >= 0)
        first_label = lr.line + rs.label_at;
      else if (rs.label_at == LABEL_UNKNOWN && line_may_hold_label())
        first_label = strchr(lr.line, sc.start_label);
    }
    if (first_label != nullptr) {
      char *expanded = define_hook.expand_changed(lr.line, first_label);
      if (expanded != nullptr) {
        if (rs.line_owned) r_free(lr.line);
        lr.line = expanded;
        rs.line_owned = true;
      }
    }
    sc.lineptr = lr.line;
    if (raw == LINE_TEXT) return true;
    // The line stays as it is; where the mode drops blank lines, a blank
    // one went above.
    if (rs.comment_free && !rs.line_owned) return true;
    strip_comments();
    if (raw == LINE_CODE && blankline(lr.line)) continue;
    sc.lineptr = lr.line;
    return true;
  }
}

void linereader_begin_pass() {
  lr.section_code = 0;
  rs.prescan.at = nullptr;  // its block may be a new file's at the same address
}

void set_section_class(int n) {
  if (n != 1) internal_error("INTERNAL ERROR: Invalid section class.");
  lr.section_code = 1;
}

// In a description-class section, "message..." and "descr" close any kind.
static bool match_section_class(const char *s) {
  if (lr.section_code != 1) return false;
  return same_nocase(s, "message", 7) || same_nocase(s, "descr", 6);
}

