/*   "symfile" : the labels of the game being dumped, from its symbol file   */
#include "tools/qgfdump/symfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gamefile/formatsym.h"
#include "symbol/symtab.h"
#include "tools/qgfdump/outtree.h"
#include "util/hash.h"
#include "util/memory.h"

// One label: the class of numbers it names (1 objects, 64 variables, else
// its type code), its number, and its text.
struct symlabel_rec {
  int16_t cls;
  int32_t number;
  int32_t order;  // position in the file: the first label of a number wins
  char *name;
  char *text;     // name made printable for the text dump
};

// Owned table of labels, in file order while loading and sorted by class, number and order once
// sym_load succeeds. find_label and sym_each depend on that sorting.
static symlabel_rec *labels = nullptr;
static bool labels_in_use = false;
static int32_t label_count = 0, label_cap = 0;

// Maps a type code to the class labels are stored and looked up under; 0 means the type has no
// labels. All object kinds share class 1, so a number labelled as a noun is also found when it is
// read as another object type. The tests run in order: numbers, times and defines are sorted out
// before the AGT_VAR bit is looked at, and that bit outweighs the other bits of a type.
static int label_class(int type) {
  if (type == AGT_NUM || type == AGT_TIME || type == AGT_DEFINE) return 0;  // numbers, times, defines
  if (type & AGT_VAR) return 64;
  if (type > 0 && type < AGT_VAR) return 1;
  return type;
}

// Only a dot after the last slash counts, so a dot in a directory name is left alone, and a name
// that starts with its only dot is kept whole. For "games/cave.qgf" the dot is at offset 10, so 10
// bytes are kept and the result is "games/cave.sym".
char *symfile_beside(const char *game_file) {
  const char *base = strrchr(game_file, '/');
  base = base != nullptr ? base + 1 : game_file;
  const char *dot = strrchr(base, '.');
  size_t keep = dot != nullptr && dot != base ? static_cast<size_t>(dot - game_file)
                                              : strlen(game_file);
  char *name = static_cast<char *>(rmalloc_table(keep + 5));
  memcpy(name, game_file, keep);
  // The 5 bytes include the terminating null, which is why keep + 5 were allocated.
  memcpy(name + keep, ".sym", 5);
  return name;
}

/* ------------------------------------------------------------------ */
/* A small JSON reader, for the members the symbol file has             */

struct jreader_rec {
  // The text has no terminating null, so each read through p must be preceded by a test against
  // end.
  const char *p, *end;
  const char *err;  // first fault found, or null
  bool too_long;    // a label longer than the compiler writes was read
};

// Keeps the first fault only, and moves p to the end so that each later take() fails and the loops
// and recursion above unwind by themselves. The message is stored by pointer and must outlive the
// reader; the callers pass literals.
static void fail(jreader_rec *j, const char *what) {
  if (j->err == nullptr) j->err = what;
  j->p = j->end;
}

static void skip_ws(jreader_rec *j) {
  while (j->p < j->end && (*j->p == ' ' || *j->p == '\n' || *j->p == '\r' || *j->p == '\t'))
    j->p++;
}

// Consumes c only when it is the next character after white space, so callers can use it to test
// for an optional comma or closing bracket. The white space is gone even when the answer is false.
static bool take(jreader_rec *j, char c) {
  skip_ws(j);
  if (j->p < j->end && *j->p == c) {
    j->p++;
    return true;
  }
  return false;
}

static int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The longest label the compiler keeps.
static const size_t MAX_LABEL = LABEL_MAX_CHARS;

// A string as bytes; \u escapes above 255 are refused (the writer makes
// none). A string longer than max bytes is read as "" and marks the reader
// too_long. A new block, or null after a fault.
static char *read_string(jreader_rec *j, size_t max = SIZE_MAX) {
  if (!take(j, '"')) {
    fail(j, "a string expected");
    return nullptr;
  }
  size_t cap = 32, len = 0;
  char *s = static_cast<char *>(rmalloc_table(cap));
  bool bad = false;
  while (!bad && j->p < j->end && *j->p != '"') {
    // Unsigned, so that bytes from 0x80 up are not mistaken for control characters by the test
    // against 0x20 below.
    unsigned char c = static_cast<unsigned char>(*j->p++);
    if (c == '\\') {
      char e = j->p < j->end ? *j->p++ : 0;
      // The two strings run in parallel: 'n' is at index 5 of from, and index 5 of to is the
      // newline. The test for e != 0 is needed because strchr would otherwise match the
      // terminating null of from.
      const char *from = "\"\\/bfnrt", *to = "\"\\/\b\f\n\r\t";
      const char *at = e != 0 ? strchr(from, e) : nullptr;
      if (e == 'u') {
        int v = 0;
        for (int k = 0; k < 4; k++) {
          int h = j->p < j->end ? hexval(*j->p++) : -1;
          if (h < 0) bad = true;
          v = 16 * v + (h < 0 ? 0 : h);
        }
        // Zero is refused because the result is a null-terminated string, which a zero byte would
        // cut short.
        if (v > 255 || v == 0) bad = true;
        c = static_cast<unsigned char>(v);
      } else if (at != nullptr) {
        c = static_cast<unsigned char>(to[at - from]);
      } else {
        bad = true;
      }
    } else if (c < 0x20) {
      bad = true;
    }
    // Grows while one byte is still free, so the terminating null fits after the loop: with cap 32
    // the block doubles to 64 before the byte at index 31 is stored.
    if (len + 1 >= cap) s = static_cast<char *>(rrealloc_table(s, cap *= 2));
    s[len++] = static_cast<char>(c);
  }
  if (bad || j->p >= j->end || *j->p != '"') {
    r_free(s);
    fail(j, "a damaged string");
    return nullptr;
  }
  if (len > max) {
    // Refused once the whole file is read, so that damage is named first.
    r_free(s);
    j->too_long = true;
    s = static_cast<char *>(rmalloc_table(1));
    len = 0;
  }
  // Steps over the closing quote for a string that was too long as well, so that reading goes on
  // normally behind it.
  j->p++;
  s[len] = 0;
  return s;
}

// An integer that fits 32 bits.
static int32_t read_int(jreader_rec *j) {
  skip_ws(j);
  bool neg = j->p < j->end && *j->p == '-';
  if (neg) j->p++;
  int64_t v = 0;
  int digits = 0;
  for (; j->p < j->end && *j->p >= '0' && *j->p <= '9'; j->p++, digits++) {
    v = 10 * v + (*j->p - '0');
    // Tested after each digit, so v is at most INT32_MAX before the next multiplication and cannot
    // overflow 64 bits. The limit applies before the sign, so the lowest number accepted is
    // -2147483647. A fraction is not read: of "1.5" the ".5" is left over and makes the caller
    // fail.
    if (v > INT32_MAX) {
      fail(j, "a number out of range");
      return 0;
    }
  }
  if (digits == 0) fail(j, "a number expected");
  return static_cast<int32_t>(neg ? -v : v);
}

// Skips any value, nested at most a few levels.
static void skip_value(jreader_rec *j, int depth) {
  skip_ws(j);
  // The depth limit bounds the recursion, whatever the file holds. Callers already inside an
  // object start at 1 or 2.
  if (j->p >= j->end || depth > 16) {
    fail(j, "a value expected");
    return;
  }
  char c = *j->p;
  if (c == '"') {
    r_free(read_string(j));
  } else if (c == '{' || c == '[') {
    j->p++;
    char close = c == '{' ? '}' : ']';
    if (take(j, close)) return;
    do {
      if (c == '{') {
        r_free(read_string(j));
        if (!take(j, ':')) fail(j, "':' expected");
      }
      skip_value(j, depth + 1);
    } while (take(j, ','));
    if (!take(j, close)) fail(j, "a damaged object or list");
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    // Skipped numbers go through the same reader, so a fraction or a value beyond 32 bits makes
    // the file fail even in a member that is otherwise ignored.
    read_int(j);
  } else {
    static const char *const words[3] = {"true", "false", "null"};
    for (const char *w : words) {
      size_t n = strlen(w);
      if (static_cast<size_t>(j->end - j->p) >= n && memcmp(j->p, w, n) == 0) {
        j->p += n;
        return;
      }
    }
    fail(j, "a value expected");
  }
}

// Calls member(key) for each member of an object; member reads the value.
template <typename F>
static void read_object(jreader_rec *j, F member) {
  // Repeated keys are passed on as often as they occur, so member has to decide which one counts.
  // The key is freed once member returns; a callback that wants to keep it must copy it. After a
  // fault member is not called again.
  if (!take(j, '{')) {
    fail(j, "an object expected");
    return;
  }
  if (take(j, '}')) return;
  do {
    char *key = read_string(j);
    if (key == nullptr) return;
    if (!take(j, ':')) fail(j, "':' expected");
    if (j->err == nullptr) member(key);
    r_free(key);
  } while (j->err == nullptr && take(j, ','));
  if (!take(j, '}')) fail(j, "a damaged object");
}

/* ------------------------------------------------------------------ */
/* The symbol file                                                      */

struct symfile_rec {
  char *format;
  bool has_sig;
  int32_t sig;
  // Index 0 is rooms, 1 nouns and 2 creatures, the same order as first and count in the image.
  int32_t first[3], count[3];
  bool has_range[3];
  int32_t game_size;
  char *game_digest;  // 16 hexadecimal digits
};

// Takes ownership of name; sym_unload frees it together with the escaped text. The count before
// the insertion serves as the label's order. The table starts with 64 entries and doubles when
// full.
static void add_label(int cls, int32_t number, char *name) {
  if (label_count == label_cap) {
    label_cap = label_cap ? 2 * label_cap : 64;
    labels = static_cast<symlabel_rec *>(
        rrealloc_table(labels, static_cast<size_t>(label_cap) * sizeof *labels));
  }
  labels[label_count] = {static_cast<int16_t>(cls), number, label_count, name,
                         escape_text(name, static_cast<int32_t>(strlen(name)))};
  label_count++;
}

static void read_label(jreader_rec *j) {
  // Null also means "not seen yet": a second "label" or "kind" is skipped, so the first block is
  // not lost. Of repeated numbers the last one counts.
  char *name = nullptr, *kind = nullptr;
  int32_t number = 0;
  bool has_number = false;
  read_object(j, [&](const char *key) {
    if (strcmp(key, "label") == 0 && name == nullptr) {
      name = read_string(j, MAX_LABEL);
    } else if (strcmp(key, "kind") == 0 && kind == nullptr) {
      kind = read_string(j);
    } else if (strcmp(key, "number") == 0) {
      number = read_int(j);
      has_number = true;
    } else {
      skip_value(j, 1);
    }
  });
  int code = kind != nullptr ? sym_kind_code(kind) : -1;
  // Kind code 256 is the only one that may come without a number.
  if (j->err == nullptr && (name == nullptr || code < 0 || (code != 256 && !has_number)))
    fail(j, "a label without its name, kind or number");
  int cls = label_class(code);
  // The error test must come first, as cls means nothing when the kind was missing or unknown. A
  // label whose class is 0 is valid but can't be looked up, so its name is freed here instead of
  // being stored.
  if (j->err == nullptr && cls != 0)
    add_label(cls, number, name);
  else
    r_free(name);
  r_free(kind);
}

static void read_range(jreader_rec *j, symfile_rec *sf, int k) {
  // Records only that the member was present. A range without "first" or "count" keeps the zero
  // that sym_load put there.
  sf->has_range[k] = true;
  read_object(j, [&](const char *key) {
    if (strcmp(key, "first") == 0)
      sf->first[k] = read_int(j);
    else if (strcmp(key, "count") == 0)
      sf->count[k] = read_int(j);
    else
      skip_value(j, 2);
  });
}

static void read_symfile(jreader_rec *j, symfile_rec *sf) {
  static const char *const ranges[3] = {"rooms", "nouns", "creatures"};
  read_object(j, [&](const char *key) {
    // The return leaves only the callback for this member; read_object then goes on with the next
    // one.
    for (int k = 0; k < 3; k++)
      if (strcmp(key, ranges[k]) == 0) return read_range(j, sf, k);
    if (strcmp(key, "format") == 0 && sf->format == nullptr) {
      sf->format = read_string(j);
    } else if (strcmp(key, "signature") == 0) {
      sf->sig = read_int(j);
      sf->has_sig = true;
    } else if (strcmp(key, "game_size") == 0) {
      sf->game_size = read_int(j);
    } else if (strcmp(key, "game_digest") == 0 && sf->game_digest == nullptr) {
      sf->game_digest = read_string(j);
    } else if (strcmp(key, "labels") == 0) {
      if (!take(j, '[')) return fail(j, "a list of labels expected");
      if (take(j, ']')) return;
      // Labels go straight into the shared table, before the rest of the file has been checked. A
      // later refusal therefore has to empty the table, which refuse() does.
      do read_label(j);
      while (j->err == nullptr && take(j, ','));
      if (!take(j, ']')) fail(j, "a damaged list of labels");
    } else {
      skip_value(j, 1);
    }
  });
  skip_ws(j);
  if (j->err == nullptr && j->p != j->end) fail(j, "text after the end");
  if (j->err == nullptr && j->too_long)
    fail(j, "a label longer than the 65534 bytes the compiler writes");
  if (j->err == nullptr &&
      (sf->format == nullptr || strcmp(sf->format, symfile_format) != 0 || !sf->has_sig ||
       !sf->has_range[0] || !sf->has_range[1] || !sf->has_range[2]))
    fail(j, "no format, signature or object ranges");
}

static int by_number(const void *a, const void *b) {
  const symlabel_rec *x = static_cast<const symlabel_rec *>(a);
  const symlabel_rec *y = static_cast<const symlabel_rec *>(b);
  if (x->cls != y->cls) return x->cls < y->cls ? -1 : 1;
  if (x->number != y->number) return x->number < y->number ? -1 : 1;
  // qsort does not keep equal elements in order, so the file position decides between labels of
  // the same number. This puts the first label in the file at the front of its run, where
  // find_label looks.
  return (x->order > y->order) - (x->order < y->order);
}

// The signature stored in the game information record.
static int32_t game_signature(const qgf_image_rec *img) {
  // Finds the field by name in the record description, so its offset isn't fixed here. The result
  // is -1 when the record has no such field.
  const record_desc_rec *rd = qgf_block_records(QB_GAMEINFO);
  field_pos_rec pos[MAX_RECORD_FIELDS];
  int n = field_layout(rd->fields, pos, MAX_RECORD_FIELDS);
  for (int f = 0; f < n && f < rd->count; f++)
    if (strcmp(rd->desc[f].name, "game_sig") == 0)
      return field_int(qgf_record(img, QB_GAMEINFO, 0), img->index[QB_GAMEINFO].recsize,
                       &pos[f], 0);
  return -1;
}

// Far beyond the symbol file of any game the compiler can make.
static const off_t MAX_SYMFILE = 256 << 20;

// The whole symbol file, or null with errno set (0 with *why set when the
// file is refused). Only a regular file of bounded size is read: a FIFO
// must not block the dump, nor a device feed it without end.
static uint8_t *read_whole(const char *name, size_t *len, const char **why) {
  *why = nullptr;
  // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse it.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  uint8_t *buf = nullptr;
  size_t n = 0;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (S_ISDIR(st.st_mode))
    err = EISDIR;
  else if (!S_ISREG(st.st_mode))
    *why = "not a regular file";
  else if (st.st_size > MAX_SYMFILE)
    *why = "larger than any symbol file can be";
  else {
    // The size is fixed here: a file that grows meanwhile is read only up to want, and one that
    // shrinks ends the loop early with the bytes it had. The extra byte keeps the request above
    // zero for an empty file.
    size_t want = static_cast<size_t>(st.st_size);
    buf = static_cast<uint8_t *>(rmalloc_table(want + 1));
    while (n < want) {
      ssize_t got = read(fd, buf + n, want - n);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) err = errno;
      if (got <= 0) break;
      n += static_cast<size_t>(got);
    }
  }
  close(fd);
  if (err != 0 || *why != nullptr) {
    r_free(buf);
    // Set last, because close and r_free may change errno. It becomes 0 when *why holds the
    // reason.
    errno = err;
    return nullptr;
  }
  *len = n;
  return buf;
}

// Also drops the labels that were stored before the fault was found.
static void refuse(const char *name, const char *why) {
  fprintf(stderr, "qgfdump: warning: %s: %s; dumping without labels\n", name, why);
  sym_unload();
}

bool sym_load(const char *name, bool named, const qgf_image_rec *img) {
  // Old labels go first, so after any failure none are in use.
  sym_unload();
  size_t len = 0;
  const char *refused = nullptr;
  uint8_t *data = read_whole(name, &len, &refused);
  if (data == nullptr && refused != nullptr) {
    char why[100];
    snprintf(why, sizeof why, "not a symbol file (%s)", refused);
    refuse(name, why);
    return false;
  }
  if (data == nullptr) {
    // A missing file is normal when the name was only derived from the game's, hence the silence.
    // Other errors, such as a lack of permission, are reported in both cases.
    if (named || errno != ENOENT)
      fprintf(stderr, "qgfdump: warning: cannot read %s: %s; dumping without labels\n", name,
              strerror(errno));
    return false;
  }
  jreader_rec j = {reinterpret_cast<const char *>(data),
                   reinterpret_cast<const char *>(data) + len, nullptr, false};
  symfile_rec sf;
  memset(&sf, 0, sizeof sf);
  read_symfile(&j, &sf);
  // The text can go now: read_string made copies, and j.err points to a literal.
  r_free(data);
  r_free(sf.format);
  char digest[17];
  snprintf(digest, sizeof digest, "%016llx",
           (unsigned long long)qgf_digest(FNV_BASIS, img->data, (size_t)img->size));
  // The compiler always writes the digest; a file written by hand may
  // leave it out and is then matched by signature and ranges alone.
  bool same_file = sf.game_digest == nullptr ||
                   (sf.game_size == img->size && strcmp(sf.game_digest, digest) == 0);
  r_free(sf.game_digest);
  char why[200];
  int32_t sig = game_signature(img);
  // The checks run from the broadest mismatch to the narrowest, so the warning names the most
  // telling reason: damage, then signature, object ranges, and last the digest.
  if (j.err != nullptr) {
    snprintf(why, sizeof why, "not a symbol file (%s)", j.err);
    refuse(name, why);
    return false;
  }
  if (sf.sig != sig) {
    snprintf(why, sizeof why, "symbols of another game (signature %d, the game file's is %d)",
             sf.sig, sig);
    refuse(name, why);
    return false;
  }
  // The first number is compared only when there are objects of that kind; for an empty range it
  // has no meaning.
  for (int k = 0; k < 3; k++)
    if (sf.count[k] != img->count[k] || (sf.count[k] > 0 && sf.first[k] != img->first[k])) {
      refuse(name, "symbols of another game (its rooms, nouns or creatures differ)");
      return false;
    }
  if (!same_file) {
    refuse(name, "symbols of another build of the game (the game file's size or digest differs)");
    return false;
  }
  if (label_count > 0) qsort(labels, static_cast<size_t>(label_count), sizeof *labels, by_number);
  // Set only after sorting. It is true even for a file without a single label.
  labels_in_use = true;
  return true;
}

bool sym_in_use() { return labels_in_use; }

// May be called at any time, also twice in a row. Pointers handed out by sym_label and
// sym_label_text become invalid.
void sym_unload() {
  labels_in_use = false;
  for (int32_t i = 0; i < label_count; i++) {
    r_free(labels[i].name);
    r_free(labels[i].text);
  }
  r_free(labels);
  labels = nullptr;
  label_count = label_cap = 0;
}

// The entry of the label of number v read as type; null for none.
static const symlabel_rec *find_label(int type, int32_t v) {
  int cls = label_class(type);
  if (cls == 0) return nullptr;
  // Binary search for the first entry of a run of equal numbers. With (1,2), (1,2), (1,5), (64,3)
  // and a search for (1,2), hi goes from 4 to 2, 1 and 0, and entry 0 is the label that came first
  // in the file.
  int32_t lo = 0, hi = label_count;
  while (lo < hi) {  // the first entry not below (cls, v)
    int32_t mid = lo + (hi - lo) / 2;
    const symlabel_rec &m = labels[mid];
    if (m.cls < cls || (m.cls == cls && m.number < v))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < label_count && labels[lo].cls == cls && labels[lo].number == v) return &labels[lo];
  return nullptr;
}

// The text belongs to the table and must not be freed by the caller.
const char *sym_label(int type, int32_t v) {
  const symlabel_rec *l = find_label(type, v);
  return l != nullptr ? l->name : nullptr;
}

const char *sym_label_text(int type, int32_t v) {
  const symlabel_rec *l = find_label(type, v);
  return l != nullptr ? l->text : nullptr;
}

// Visits a number with several labels once, at the first entry of its run. Object kinds share a
// class, so asking for one of them visits all labelled objects. visit must not load or unload
// symbols, as the table is being walked.
void sym_each(int type, void (*visit)(void *ctx, int32_t number), void *ctx) {
  int cls = label_class(type);
  if (cls == 0) return;
  for (int32_t i = 0; i < label_count; i++)
    if (labels[i].cls == cls && (i == 0 || labels[i - 1].cls != cls ||
                                 labels[i - 1].number != labels[i].number))
      visit(ctx, labels[i].number);
}
