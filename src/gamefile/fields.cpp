/*   "fields" : field-by-field record encoding of the game file   */
#include "gamefile/fields.h"

#include <cassert>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamefile/blockwriter.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

// The one mask of all game text in the file.
static const uint8_t SCRAMBLE_MASK = 0xA5;

// A stored text line is these 80 characters plus a closing 0, which gives the 81 in ft_leng and
// the size of the work buffer in read_filerec.
static const int TEXTLINE_CHARS = 80;
// Both directions of FLD_PATHS loop over this count, so the path array in memory needs at least 13
// elements, and the width 26 in ft_leng must stay twice this number.
static const int NUM_EXITS = 13;

// Indexed by field code, so the order must follow the enum in the header. FLD_BOOL has width 0
// because booleans take single bits, which each walker of a table counts for itself.
const int16_t ft_leng[FLD_COUNT] = {0, 2, 2, 4, 4, 1, 2, 0, 8,
                                    4, 2, 26, 4, 4, 81, 1, 1};

// The stored version code per aver.
static const int16_t qgf_version[17] = {0,    0,    1800,  2000,  3200,  3500,
                                        8200, 8300, 5000,  5050,  5070,  10000,
                                        10050, 15000, 15500, 16000, 20000};

uint8_t scramble_byte(uint8_t c) { return c ^ SCRAMBLE_MASK; }

// Works in place, so the buffer holds the scrambled form afterwards; a second call over the same
// bytes brings the text back.
static void scramble(void *buff, int32_t n) {
  uint8_t *p = static_cast<uint8_t *>(buff);
  for (int32_t i = 0; i < n; i++) p[i] = scramble_byte(p[i]);
}

void scramble_copy(void *dest, const void *src, size_t n) {
  uint8_t *d = static_cast<uint8_t *>(dest);
  const uint8_t *s = static_cast<const uint8_t *>(src);
  for (size_t i = 0; i < n; i++) d[i] = scramble_byte(s[i]);
}

// Keeps the low 16 bits and drops the rest, so negative values go out in two's complement: -2
// becomes the bytes FE FF.
static void put16(uint8_t *q, uint32_t v) {
  q[0] = static_cast<uint8_t>(v);
  q[1] = static_cast<uint8_t>(v >> 8);
}

static void put32(uint8_t *q, uint32_t v) {
  for (int i = 0; i < 4; i++) q[i] = static_cast<uint8_t>(v >> (8 * i));
}

static uint32_t get16(const uint8_t *q) { return q[0] | (q[1] << 8); }

// The top byte is widened to unsigned before its shift, since a value of 128 or more moved up 24
// places in a signed int would run into the sign bit.
static uint32_t get32(const uint8_t *q) {
  return q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
}

// Offset of a string inside its text block; a missing string is the empty
// string at offset 0.
static uint32_t text_offset(const char *s, const char *block) {
  return s == nullptr || block == nullptr ? 0 : static_cast<uint32_t>(s - block);
}

// Guards the lookups in ft_leng: the end code and codes outside the enum are refused, negative
// ones included.
static bool known_type(int t) { return t > FLD_END && t < FLD_COUNT; }

// Size of one stored record, by the same packing rule as write_filerec, make_plan and
// read_filerec. The four must agree, or records would overlap or be read from the wrong place.
int32_t compute_recsize(const file_info *fields) {
  int32_t size = 0;
  int32_t bools = 0;
  for (const file_info *f = fields; f->ftype != FLD_END; f++) {
    if (f->ftype == FLD_BOOL) {
      bools++;
      continue;
    }
    // A field that is not a boolean closes the run of booleans before it, rounding up to whole
    // bytes. Five booleans and then a FLD_INT16 take 1 + 2 = 3 bytes; with no booleans waiting,
    // the sum adds 0.
    size += (bools + 7) / 8;
    bools = 0;
    if (known_type(f->ftype)) size += ft_leng[f->ftype];
  }
  // Booleans at the very end of the table have no later field to close them, so they are counted
  // here.
  return size + (bools + 7) / 8;
}

// An aver outside 0 to 16 is stored as 0. The codes in the table are all even, so the 1 added for
// ver 2 or 4 can be told apart on reading: aver 11 with ver 2 goes out as 10001, and
// qgf_decode_version gets both values back.
static uint16_t version_code() {
  int code = gd.aver >= 0 && gd.aver < 17 ? qgf_version[gd.aver] : 0;
  if (gd.ver == 2 || gd.ver == 4) code++;
  return static_cast<uint16_t>(code);
}

// Encodes one non-boolean value of type ftype, held at p, at q.
static inline void encode_value(int ftype, int dtype, const void *p, uint8_t *q) {
  switch (ftype) {
    case FLD_INT16:
      // The placement code decides how many bytes are read from memory; the file gets 2 bytes
      // either way.
      if (dtype == DT_WIDE)
        put16(q, static_cast<uint32_t>(*static_cast<const int32_t *>(p)));
      else
        put16(q, static_cast<uint16_t>(*static_cast<const int16_t *>(p)));
      break;
    case FLD_UINT16: put16(q, *static_cast<const uint32_t *>(p)); break;
    case FLD_INT32:
    case FLD_UINT32:
    case FLD_CMDREF: put32(q, *static_cast<const uint32_t *>(p)); break;
    case FLD_BYTE:
    case FLD_CONFIG: *q = *static_cast<const uint8_t *>(p); break;
    case FLD_CHAR: *q = scramble_byte(*static_cast<const uint8_t *>(p)); break;
    case FLD_VERSION: put16(q, version_code()); break;
    case FLD_DESCR: {
      const descr_ptr *d = static_cast<const descr_ptr *>(p);
      put32(q, static_cast<uint32_t>(d->start));
      put32(q + 4, static_cast<uint32_t>(d->size));
      break;
    }
    case FLD_STRREF:
      put32(q, text_offset(*static_cast<char *const *>(p), gd.static_str));
      break;
    case FLD_DICTREF:
      put32(q, text_offset(*static_cast<char *const *>(p), dc.dictstr));
      break;
    case FLD_SLIST: put16(q, static_cast<uint16_t>(*static_cast<const slist *>(p))); break;
    case FLD_PATHS: {
      const int16_t *path = static_cast<const int16_t *>(p);
      for (int i = 0; i < NUM_EXITS; i++)
        put16(q + 2 * i, static_cast<uint16_t>(path[i]));
      break;
    }
    // The 80 characters are scrambled after the copy, so the source stays as it was. The closing 0
    // is set last and is stored unscrambled.
    case FLD_TEXTLINE:
      memcpy(q, p, TEXTLINE_CHARS);
      scramble(q, TEXTLINE_CHARS);
      q[TEXTLINE_CHARS] = 0;
      break;
  }
}

// Encodes one record from the ptr members alone; offsets and array placements play no part here,
// so this suits tables of globals. A mask other than 1 means that a byte of booleans is still open
// at q.
void write_filerec(const file_info *fields, uint8_t *dest) {
  uint8_t mask = 1;
  uint8_t *q = dest;
  for (const file_info *f = fields; f->ftype != FLD_END; f++) {
    if (!known_type(f->ftype)) fatal("Unreconized field type");
    // Steps past a partly filled byte of booleans. After exactly eight of them mask is already 1
    // again and q has moved on, so no byte is skipped twice.
    if (mask != 1 && f->ftype != FLD_BOOL) {
      q++;
      mask = 1;
    }
    if (f->ftype == FLD_BOOL) {
      // The first boolean of a byte clears it, so dest need not hold zeros beforehand, unlike the
      // buffer given to encode_records.
      if (mask == 1) *q = 0;
      if (*static_cast<const uint8_t *>(f->ptr) != 0) *q |= mask;
      if (mask == 128) {
        q++;
        mask = 1;
      } else {
        mask <<= 1;
      }
      continue;
    }
    encode_value(f->ftype, f->dtype, f->ptr, q);
    q += ft_leng[f->ftype];
  }
}

// Record arrays go to the file in chunks of at most CHUNK_BYTES, each
// encoded in one buffer and written with one call.
static const int32_t CHUNK_BYTES = 16384;

// One field of a record array, resolved once for the whole array: where
// its value lies in the current record and how far on the next one is,
// and where it goes in the stored record (for a boolean, byte and bit).
struct field_plan {
  const uint8_t *src;
  int32_t step;
  int32_t at;
  int16_t ftype;
  int16_t dtype;
  uint8_t mask;
};

// Fills plan from fields with the layout write_filerec produces; returns
// the number of entries.
static int32_t make_plan(const file_info *fields, const uint8_t *base,
                         int32_t eltsize, field_plan *plan) {
  int32_t n = 0;
  int32_t at = 0;
  uint8_t mask = 1;
  for (const file_info *f = fields; f->ftype != FLD_END; f++, n++) {
    if (!known_type(f->ftype)) fatal("Unreconized field type");
    field_plan *e = &plan[n];
    e->ftype = f->ftype;
    e->dtype = f->dtype;
    // Separate arrays start at ptr and advance by their own element size, 8 for a descr_ptr and 4
    // for a 32-bit value. Their ptr must be set before the plan is made, because base and offset
    // are ignored for them.
    if (f->dtype == DT_DESCR_ARRAY || f->dtype == DT_LONG_ARRAY) {
      e->src = static_cast<const uint8_t *>(f->ptr);
      e->step = f->dtype == DT_DESCR_ARRAY ? 8 : 4;
    } else {
      e->src = base + f->offset;
      e->step = eltsize;
    }
    if (mask != 1 && f->ftype != FLD_BOOL) {
      at++;
      mask = 1;
    }
    // The position is noted after an open byte of booleans was closed and before this field's own
    // width is added. For nine booleans in a row, the first eight get at 0 with masks 1 to 128,
    // and the ninth gets at 1 with mask 1.
    e->at = at;
    e->mask = mask;
    if (f->ftype != FLD_BOOL) {
      at += ft_leng[f->ftype];
    } else if (mask == 128) {
      at++;
      mask = 1;
    } else {
      mask <<= 1;
    }
  }
  return n;
}

// Encodes numrec records at dest, which holds zeros, and moves the plan on
// to the record after them.
static void encode_records(field_plan *plan, int32_t nplan, int32_t rsize,
                           int32_t numrec, uint8_t *dest) {
  field_plan *end = plan + nplan;
  for (int32_t r = 0; r < numrec; r++, dest += rsize) {
    for (field_plan *e = plan; e < end; e++) {
      if (e->ftype == FLD_BOOL) {
        // Bits are only ever set here, never cleared, which is why dest has to be zeroed first.
        if (*e->src != 0) dest[e->at] |= e->mask;
      } else {
        encode_value(e->ftype, e->dtype, e->src, dest + e->at);
      }
      // The advance is kept in the plan between calls, so chunks must be encoded in record order,
      // each record once.
      e->src += e->step;
    }
  }
}

static size_t count_fields(const file_info *fields) {
  size_t n = 0;
  while (fields[n].ftype != FLD_END) n++;
  return n;
}

// Without a base the records are written as zeros.
int32_t write_recarray(void *base, int32_t eltsize, int32_t numelts,
                       const file_info *fields, int32_t file_offset) {
  // An empty array writes nothing and adds nothing to the size returned, and the division by
  // numelts-dependent chunk sizes below is never reached.
  if (numelts == 0) return 0;
  int32_t rsize = compute_recsize(fields);
  assert(rsize > 0);
  field_plan *plan = nullptr;
  block_guard<field_plan> plan_guard{plan};
  int32_t nplan = 0;
  if (base != nullptr) {
    plan = static_cast<field_plan *>(
        rmalloc_table((count_fields(fields) + 1) * sizeof(field_plan)));
    nplan = make_plan(fields, static_cast<const uint8_t *>(base), eltsize, plan);
  }
  // A chunk holds whole records. With 81-byte records, 16384 / 81 gives 202 records, or 16362
  // bytes; a record of 16384 bytes or more goes out one at a time.
  int32_t per_chunk = rsize < CHUNK_BYTES ? CHUNK_BYTES / rsize : 1;
  if (per_chunk > numelts) per_chunk = numelts;
  // Each chunk is encoded in the writer's gathered run, or where a chunk is
  // more than a run holds, in a buffer of its own.
  uint8_t *chunk = nullptr;
  block_guard<uint8_t> chunk_guard{chunk};
  for (int32_t i = 0; i < numelts; i += per_chunk) {
    int32_t n = numelts - i < per_chunk ? numelts - i : per_chunk;
    // Room handed out has to be filled before the next call of the writer, so each chunk is fully
    // encoded before the loop asks for another.
    uint8_t *room = bw_reserve(file_offset + i * rsize, n * rsize);
    // Allocated at most once, for a full chunk; later chunks are the same size or, for the last
    // one, shorter, so the buffer can be used again.
    if (room == nullptr && chunk == nullptr)
      chunk = static_cast<uint8_t *>(
          rmalloc_table(static_cast<size_t>(per_chunk) * static_cast<size_t>(rsize)));
    uint8_t *dest = room != nullptr ? room : chunk;
    // Booleans are OR-ed into these bytes, and without a base this is all that gives the records
    // their zeros.
    memset(dest, 0, static_cast<size_t>(n) * static_cast<size_t>(rsize));
    if (plan != nullptr) encode_records(plan, nplan, rsize, n, dest);
    if (room == nullptr) bw_blockwrite(chunk, n * rsize, file_offset + i * rsize);
  }
  return numelts * rsize;
}

// The record is encoded straight into slot 0 of a one-record block and reaches the file at the
// writer's next flush. The size returned lets the caller work out where the next data goes.
int32_t write_globalrec(const file_info *fields, int32_t file_offset) {
  int32_t size = compute_recsize(fields);
  bw_setblock(file_offset, 1, size);
  write_filerec(fields, bw_getbuff(0));
  return size;
}

// In-memory element size of a plain array of ftype values: text references
// are pointers, whatever their width in the file.
static int32_t element_size(int ftype) {
  switch (ftype) {
    case FLD_INT16:
    case FLD_SLIST: return 2;
    case FLD_INT32: return 4;
    case FLD_STRREF:
    case FLD_DICTREF: return static_cast<int32_t>(sizeof(char *));
  }
  // Zero marks a type that has no plain-array form here; write_recblock turns it into a fatal
  // error.
  return 0;
}

// Encodes n values of a plain array of ftype at q, one loop per type.
static void encode_values(int ftype, const uint8_t *src, int32_t n, uint8_t *q) {
  switch (ftype) {
    case FLD_INT16:
    case FLD_SLIST: {
      const int16_t *v = reinterpret_cast<const int16_t *>(src);
      for (int32_t i = 0; i < n; i++) put16(q + 2 * i, static_cast<uint16_t>(v[i]));
      break;
    }
    case FLD_INT32: {
      const uint32_t *v = reinterpret_cast<const uint32_t *>(src);
      for (int32_t i = 0; i < n; i++) put32(q + 4 * i, v[i]);
      break;
    }
    case FLD_STRREF:
    case FLD_DICTREF: {
      // The block is picked once for the whole array, as both reference types are stored alike, as
      // 4-byte offsets.
      const char *block = ftype == FLD_STRREF ? gd.static_str : dc.dictstr;
      char *const *v = reinterpret_cast<char *const *>(src);
      for (int32_t i = 0; i < n; i++) put32(q + 4 * i, text_offset(v[i], block));
      break;
    }
  }
}

// Writes numrec values of a plain array of ftype (held eltsize apart) in
// chunks, without the field table write_recarray walks for every record.
static void write_values(const uint8_t *base, int ftype, int32_t eltsize,
                         int32_t numrec, int32_t file_offset) {
  int32_t width = ft_leng[ftype];
  // For 2-byte values this is 8192 per chunk, for 4-byte values 4096. An array of 10000 FLD_INT16
  // values goes out as 8192 values at file_offset and 1808 at file_offset + 16384.
  int32_t per_chunk = CHUNK_BYTES / width;
  if (per_chunk > numrec) per_chunk = numrec;
  for (int32_t i = 0; i < numrec; i += per_chunk) {
    int32_t n = numrec - i < per_chunk ? numrec - i : per_chunk;
    // A chunk is at most CHUNK_BYTES, which a gathered run always holds.
    uint8_t *room = bw_reserve(file_offset + i * width, n * width);
    assert(room != nullptr);
    // Memory and file advance by different amounts: a text reference takes a pointer's size in
    // memory but 4 bytes in the file.
    encode_values(ftype, base + static_cast<size_t>(i) * static_cast<size_t>(eltsize), n, room);
  }
}

int32_t write_recblock(void *base, int ftype, int32_t numrec,
                       int32_t file_offset) {
  if (numrec == 0) return 0;
  // Single bytes have the same form in memory and in the file, so they skip the encoding loops and
  // go out in one write. For FLD_CHAR the caller's own array is scrambled and stays so after the
  // call; a caller that still needs the text must unscramble it.
  if ((ftype == FLD_BYTE || ftype == FLD_CHAR) && base != nullptr) {
    if (ftype == FLD_CHAR) scramble(base, numrec);
    bw_blockwrite(base, numrec, file_offset);
    return numrec;
  }
  int32_t eltsize = ftype == FLD_BYTE || ftype == FLD_CHAR ? 1 : element_size(ftype);
  if (eltsize == 0) fatal("Invalid argument to write_recblock.");
  if (base != nullptr) {
    write_values(static_cast<const uint8_t *>(base), ftype, eltsize, numrec, file_offset);
    return numrec * ft_leng[ftype];
  }
  // Reached without a base, where write_recarray uses this one-entry table just for the record
  // size and writes zeros. For FLD_CHAR too these are plain zero bytes, not scrambled ones.
  file_info one[2] = {{static_cast<int16_t>(ftype), DT_PLAIN, nullptr, 0},
                      {FLD_END, DT_PLAIN, nullptr, 0}};
  return write_recarray(base, eltsize, numrec, one, file_offset);
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

int qgf_decode_version(int vercode) {
  // The low bit carries the size class and is masked off before the lookup. gd.ver is set even
  // when the code then proves unknown: 3201 gives ver 4 and returns 4, while 15001 gives ver 2 and
  // returns 13.
  if (vercode & 1)
    gd.ver = vercode == 3201 ? 4 : 2;
  else
    gd.ver = vercode >= 10000 ? 3 : 1;
  switch (vercode & ~1) {
    case 0: return 1;
    case 1800: return 2;
    // 1900 and 8350 are accepted on reading although version_code never produces them.
    case 1900:
    case 2000: return 3;
    case 3200: return 4;
    case 3500: return 5;
    case 8200: return 6;
    case 8300:
    case 8350: return 7;
    case 5000: return 8;
    case 5050: return 9;
    case 5070: return 10;
    case 10000: return 11;
    case 10050: return 12;
    case 15000: return 13;
    case 15500: return 14;
    case 16000: return 15;
    case 20000: return 16;
  }
  agtwarn("Unrecognize AGT version", 0);
  return 0;
}

// Reverse of encode_value for one field; q must hold the full stored width, which read_filerec
// ensures by padding a cut field.
static void decode_field(const file_info *f, const uint8_t *q) {
  void *p = f->ptr;
  switch (f->ftype) {
    case FLD_INT16: {
      // Passing through int16_t keeps the sign when the target is 32 bits wide: FE FF reads as -2,
      // not 65534.
      int16_t v = static_cast<int16_t>(get16(q));
      if (f->dtype == DT_WIDE)
        *static_cast<int32_t *>(p) = v;
      else
        *static_cast<int16_t *>(p) = v;
      break;
    }
    case FLD_UINT16: *static_cast<uint32_t *>(p) = get16(q); break;
    case FLD_INT32:
    case FLD_CMDREF: *static_cast<uint32_t *>(p) = get32(q); break;
    case FLD_UINT32: {
      uint32_t v = get32(q);
      // The top bit is dropped after the warning, so a stored 0x80000005 is taken as 5.
      if (v & 0x80000000u) {
        agtwarn("File value out of range", 0);
        v &= 0x7FFFFFFFu;
      }
      *static_cast<uint32_t *>(p) = v;
      break;
    }
    case FLD_BYTE: *static_cast<uint8_t *>(p) = *q; break;
    case FLD_CONFIG:
      // A stored 2 means not set, so the variable keeps the value it had before the read.
      if (*q != 2) *static_cast<uint8_t *>(p) = *q;
      break;
    case FLD_CHAR: *static_cast<uint8_t *>(p) = scramble_byte(*q); break;
    case FLD_VERSION:
      *static_cast<int16_t *>(p) =
          static_cast<int16_t>(qgf_decode_version(static_cast<int>(get16(q))));
      break;
    case FLD_DESCR: {
      descr_ptr *d = static_cast<descr_ptr *>(p);
      d->start = static_cast<int32_t>(get32(q));
      d->size = static_cast<int32_t>(get32(q + 4));
      break;
    }
    // The text block must be in place before records that refer to it are decoded, since the
    // pointer is built from its address. A string stored as missing comes back as the start of the
    // block, not as null.
    case FLD_STRREF: *static_cast<char **>(p) = gd.static_str + get32(q); break;
    case FLD_DICTREF: *static_cast<char **>(p) = dc.dictstr + get32(q); break;
    case FLD_SLIST: *static_cast<slist *>(p) = static_cast<slist>(get16(q)); break;
    case FLD_PATHS: {
      int16_t *path = static_cast<int16_t *>(p);
      for (int i = 0; i < NUM_EXITS; i++)
        path[i] = static_cast<int16_t>(get16(q + 2 * i));
      break;
    }
    case FLD_TEXTLINE: {
      uint8_t *s = static_cast<uint8_t *>(p);
      for (int i = 0; i < TEXTLINE_CHARS; i++) s[i] = scramble_byte(q[i]);
      s[TEXTLINE_CHARS] = 0;
      break;
    }
  }
}

void read_filerec(const file_info *fields, const uint8_t *src,
                  int32_t srcsize) {
  static const uint8_t zeros[81] = {0};
  uint8_t mask = 1;
  int32_t pos = 0;
  for (const file_info *f = fields; f->ftype != FLD_END; f++) {
    if (!known_type(f->ftype)) fatal("Unreconized field type");
    if (mask != 1 && f->ftype != FLD_BOOL) {
      pos++;
      mask = 1;
    }
    if (f->ftype == FLD_BOOL) {
      uint8_t byte = pos < srcsize ? src[pos] : 0;
      *static_cast<uint8_t *>(f->ptr) = (byte & mask) != 0;
      if (mask == 128) {
        pos++;
        mask = 1;
      } else {
        mask <<= 1;
      }
      continue;
    }
    int32_t width = ft_leng[f->ftype];
    // Older records can be shorter than the table. If srcsize is 10 and a 4-byte field starts at
    // 8, its two stored bytes become the low half and the upper half is zero.
    if (pos + width <= srcsize) {
      decode_field(f, src + pos);
    } else if (f->ftype != FLD_CONFIG) {
      // A field cut by the end of the stored record reads as zero bytes.
      uint8_t part[81];
      memcpy(part, zeros, sizeof part);
      if (pos < srcsize) memcpy(part, src + pos, static_cast<size_t>(srcsize - pos));
      decode_field(f, part);
    }
    // The position advances even past the end of the record, so all later fields are treated as
    // missing too.
    pos += width;
  }
}
