/*   "fields" : field-by-field record encoding of the game file   */
#include "util/fields.h"

#include <cstring>

#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "util/host.h"
#include "util/recfile.h"
#include "util/report.h"

// The one mask of all game text in the file.
static const uint8_t SCRAMBLE_MASK = 0xA5;

static const int TEXTLINE_CHARS = 80;
static const int NUM_EXITS = 13;

// Bytes each field type takes in the file, indexed by its FLD_ code. The 26 is NUM_EXITS values of
// two bytes and the 81 is TEXTLINE_CHARS plus a terminator. Booleans do not use this table,
// because they are packed eight to a byte.
const int16_t ft_leng[FLD_COUNT] = {0, 2, 2, 4, 4, 1, 2, 0, 8,
                                    4, 2, 26, 4, 4, 81, 1, 1};

// The stored version code per aver.
static const int16_t qgf_version[17] = {0,    0,    1800,  2000,  3200,  3500,
                                        8200, 8300, 5000,  5050,  5070,  10000,
                                        10050, 15000, 15500, 16000, 20000};

// XOR with a fixed mask undoes itself, so the same function encodes and decodes.
uint8_t scramble_byte(uint8_t c) { return c ^ SCRAMBLE_MASK; }

static void scramble(void *buff, int32_t n) {
  uint8_t *p = static_cast<uint8_t *>(buff);
  for (int32_t i = 0; i < n; i++) p[i] = scramble_byte(p[i]);
}

// Numbers are stored low byte first whatever the host's byte order: 0x1234 becomes 34 12.
static void put16(uint8_t *q, uint32_t v) {
  q[0] = static_cast<uint8_t>(v);
  q[1] = static_cast<uint8_t>(v >> 8);
}

static void put32(uint8_t *q, uint32_t v) {
  for (int i = 0; i < 4; i++) q[i] = static_cast<uint8_t>(v >> (8 * i));
}

static uint32_t get16(const uint8_t *q) { return q[0] | (q[1] << 8); }

static uint32_t get32(const uint8_t *q) {
  // The top byte is widened to unsigned before the shift, so that a value of 128 or more is not
  // shifted into the sign bit of an int.
  return q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
}

// Offset of a string inside its text block; a missing string is the empty
// string at offset 0.
static uint32_t text_offset(const char *s, const char *block) {
  return s == nullptr || block == nullptr ? 0 : static_cast<uint32_t>(s - block);
}

// Keeps lookups in ft_leng within the table; FLD_END itself does not count as a field.
static bool known_type(int t) { return t > FLD_END && t < FLD_COUNT; }

// Must agree with the layout that write_filerec produces. A run of booleans is rounded up to whole
// bytes when another type or the end follows: three booleans and an FLD_INT16 take 1 + 2 = 3
// bytes, nine booleans alone take 2.
int32_t compute_recsize(const file_info *fields) {
  int32_t size = 0;
  int32_t bools = 0;
  for (const file_info *f = fields; f->ftype != FLD_END; f++) {
    if (f->ftype == FLD_BOOL) {
      bools++;
      continue;
    }
    size += (bools + 7) / 8;
    bools = 0;
    if (known_type(f->ftype)) size += ft_leng[f->ftype];
  }
  return size + (bools + 7) / 8;
}

// The low bit of the stored code marks ver 2 or 4. With aver 3 and ver 2 it is 2000 + 1 = 2001,
// which qgf_decode_version turns back into the same pair.
static uint16_t version_code() {
  int code = aver >= 0 && aver < 17 ? qgf_version[aver] : 0;
  if (ver == 2 || ver == 4) code++;
  return static_cast<uint16_t>(code);
}

// Encodes one non-boolean field at q.
static void encode_field(const file_info *f, uint8_t *q) {
  const void *p = f->ptr;
  switch (f->ftype) {
    case FLD_INT16:
      // DT_WIDE means the value is an int32_t in memory; the file still gets only its low 16 bits.
      if (f->dtype == DT_WIDE)
        put16(q, static_cast<uint32_t>(*static_cast<const int32_t *>(p)));
      else
        put16(q, static_cast<uint16_t>(*static_cast<const int16_t *>(p)));
      break;
    // Held as 32 bits in memory though only two bytes are stored; decode_field relies on the same
    // widths.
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
      put32(q, text_offset(*static_cast<char *const *>(p), static_str));
      break;
    case FLD_DICTREF:
      put32(q, text_offset(*static_cast<char *const *>(p), dictstr));
      break;
    case FLD_SLIST: put16(q, static_cast<uint16_t>(*static_cast<const slist *>(p))); break;
    case FLD_PATHS: {
      const int16_t *path = static_cast<const int16_t *>(p);
      for (int i = 0; i < NUM_EXITS; i++)
        put16(q + 2 * i, static_cast<uint16_t>(path[i]));
      break;
    }
    case FLD_TEXTLINE:
      // The text is scrambled in the output, not in the source, so the record in memory stays
      // readable. The closing zero is stored unscrambled.
      memcpy(q, p, TEXTLINE_CHARS);
      scramble(q, TEXTLINE_CHARS);
      q[TEXTLINE_CHARS] = 0;
      break;
  }
}

void write_filerec(const file_info *fields, uint8_t *dest) {
  // mask is the bit for the next boolean; 1 means no byte is partly filled. Booleans true, false,
  // true give the byte 5 and leave mask at 8, so a following field of another type first steps
  // past that byte.
  uint8_t mask = 1;
  uint8_t *q = dest;
  for (const file_info *f = fields; f->ftype != FLD_END; f++) {
    if (!known_type(f->ftype)) fatal("Unreconized field type");
    if (mask != 1 && f->ftype != FLD_BOOL) {
      q++;
      mask = 1;
    }
    if (f->ftype == FLD_BOOL) {
      // The byte is cleared when its first bit is due, since the bits are ORed in and old buffer
      // contents would otherwise show through.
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
    encode_field(f, q);
    q += ft_leng[f->ftype];
  }
}

// Such a field walks an array of its own: the caller sets its ptr beforehand, and it is not placed
// by offset inside the base record.
static bool array_placed(const file_info *f) {
  return f->dtype == DT_DESCR_ARRAY || f->dtype == DT_LONG_ARRAY;
}

// Returns the number of bytes the array takes in the file, numelts times the record size. The ptr
// members of fields are changed along the way and end up one element past the last, so
// array-placed ones must be set again before another call.
int32_t write_recarray(void *base, int32_t eltsize, int32_t numelts,
                       file_info *fields, int32_t file_offset) {
  if (numelts == 0) return 0;
  int32_t rsize = compute_recsize(fields);
  bw_setblock(file_offset, numelts, rsize);
  uint8_t *rec = static_cast<uint8_t *>(base);
  if (base != nullptr)
    for (file_info *f = fields; f->ftype != FLD_END; f++)
      if (!array_placed(f)) f->ptr = rec + f->offset;
  for (int32_t i = 0; i < numelts; i++) {
    uint8_t *slot = bw_getbuff(i);
    // With no base, the slots are still requested in order but nothing is encoded into them.
    if (base == nullptr) continue;
    write_filerec(fields, slot);
    for (file_info *f = fields; f->ftype != FLD_END; f++) {
      // The array-placed fields advance by their own element size, the others by the size of the
      // whole record in memory.
      int32_t step = f->dtype == DT_DESCR_ARRAY ? 8
                     : f->dtype == DT_LONG_ARRAY ? 4
                                                 : eltsize;
      f->ptr = static_cast<uint8_t *>(f->ptr) + step;
    }
  }
  return numelts * rsize;
}

// Unlike write_recarray, this uses the ptr of each field as it stands, so all of them must be set
// beforehand.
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
  // Zero marks a type that cannot be written as a plain array; write_recblock ends the run on it.
  return 0;
}

int32_t write_recblock(void *base, int ftype, int32_t numrec,
                       int32_t file_offset) {
  if (numrec == 0) return 0;
  if ((ftype == FLD_BYTE || ftype == FLD_CHAR) && base != nullptr) {
    // Scrambled in place: after the call the caller's buffer no longer holds plain text.
    if (ftype == FLD_CHAR) scramble(base, numrec);
    bw_blockwrite(base, numrec, file_offset);
    return numrec;
  }
  // Bytes and characters get this far only when base is null.
  int32_t eltsize = ftype == FLD_BYTE || ftype == FLD_CHAR ? 1 : element_size(ftype);
  if (eltsize == 0) fatal("Invalid argument to write_recblock.");
  // A table of one field at offset 0 lets write_recarray treat each array element as a record.
  file_info one[2] = {{static_cast<int16_t>(ftype), DT_PLAIN, nullptr, 0},
                      {FLD_END, DT_PLAIN, nullptr, 0}};
  return write_recarray(base, eltsize, numrec, one, file_offset);
}

/* ------------------------------------------------------------------ */
/* Reading                                                              */

int qgf_decode_version(int vercode) {
  // Sets the global ver as well as returning the aver number. An odd code gives ver 4 for 3201 and
  // 2 otherwise; an even one gives 3 from 10000 up and 1 below.
  if (vercode & 1)
    ver = vercode == 3201 ? 4 : 2;
  else
    ver = vercode >= 10000 ? 3 : 1;
  // With the low bit cleared, 1900 and 8350 are also accepted, as equals of 2000 and 8300, though
  // version_code does not produce them.
  switch (vercode & ~1) {
    case 0: return 1;
    case 1800: return 2;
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

// The mirror of encode_field: a change to the width or memory type of a field must be made in
// both.
static void decode_field(const file_info *f, const uint8_t *q) {
  void *p = f->ptr;
  switch (f->ftype) {
    case FLD_INT16: {
      // Going through int16_t keeps the sign, so a stored 0xFFFF becomes -1 in a wide field too.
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
      // The top bit is dropped with a warning: 0x80000005 is read as 5.
      if (v & 0x80000000u) {
        agtwarn("File value out of range", 0);
        v &= 0x7FFFFFFFu;
      }
      *static_cast<uint32_t *>(p) = v;
      break;
    }
    case FLD_BYTE: *static_cast<uint8_t *>(p) = *q; break;
    case FLD_CONFIG:
      // A stored 2 leaves the setting in memory as it was.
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
    // The stored offset becomes a pointer here, so static_str, like dictstr below, must already
    // point at its block, and the block must not move afterwards.
    case FLD_STRREF: *static_cast<char **>(p) = static_str + get32(q); break;
    case FLD_DICTREF: *static_cast<char **>(p) = dictstr + get32(q); break;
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
      // The terminator is set here rather than taken from the file, so the string ends even if the
      // stored byte is not zero.
      s[TEXTLINE_CHARS] = 0;
      break;
    }
  }
}

// Follows the same bit packing as write_filerec, but accepts a record shorter than the field
// table: booleans beyond srcsize read as false.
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
    if (pos + width <= srcsize) {
      decode_field(f, src + pos);
    } else if (f->ftype != FLD_CONFIG) {
      // A field cut by the end of the stored record reads as zero bytes.
      uint8_t part[81];
      memcpy(part, zeros, sizeof part);
      // Whatever bytes remain are kept: an FLD_INT32 at position 6 of an 8-byte record takes its
      // low two bytes from the file and its high two as zero.
      if (pos < srcsize) memcpy(part, src + pos, static_cast<size_t>(srcsize - pos));
      decode_field(f, part);
    }
    // pos moves on even past the end, so the fields after a cut one are treated as missing too.
    pos += width;
  }
}
