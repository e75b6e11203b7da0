/*   "fields" : field-by-field record encoding of the game file   */
#pragma once
#include <cstddef>
#include <cstdint>

// Field type codes; 0 ends a table. Integers are stored little-endian.
enum {
  FLD_END = 0,
  FLD_INT16 = 1,     // 2 bytes; with DT_WIDE held in a 32-bit variable
  FLD_UINT16 = 2,    // 2 bytes, the low half of a 32-bit variable
  FLD_INT32 = 3,     // 4 bytes
  FLD_UINT32 = 4,    // 4 bytes; readers expect values below 2^31
  FLD_BYTE = 5,      // 1 byte
  FLD_VERSION = 6,   // 2 bytes: qgf_version[aver], +1 for a large game
  FLD_BOOL = 7,      // one bit, packed with its neighbours
  FLD_DESCR = 8,     // descr_ptr: start, size as 4 bytes each
  FLD_STRREF = 9,    // pointer into static_str, stored as its offset
  FLD_SLIST = 10,    // 2 bytes
  FLD_PATHS = 11,    // 13 exits of 2 bytes
  FLD_CMDREF = 12,   // 4 bytes
  FLD_DICTREF = 13,  // pointer into dictstr, stored as its offset
  FLD_TEXTLINE = 14, // 81-byte buffer: 80 scrambled bytes and a 0
  FLD_CHAR = 15,     // 1 scrambled byte
  FLD_CONFIG = 16,   // 1 byte: 0 off, 1 on, 2 not set
  FLD_COUNT = 17
};

// Placement codes: where the value of the current record lives.
enum {
  DT_PLAIN = 0,        // in the record, at offset
  DT_WIDE = 1,         // as DT_PLAIN; a FLD_INT16 held in 32 bits
  DT_DESCR_ARRAY = 2,  // in a separate descr_ptr array, one per record
  DT_LONG_ARRAY = 3    // in a separate array of 32-bit values
};

struct file_info {
  int16_t ftype;
  int16_t dtype;
  void *ptr;        // value of the current record (or the global itself)
  uint16_t offset;  // position in the in-memory record (DT_PLAIN, DT_WIDE)
};

extern const int16_t ft_leng[FLD_COUNT];    // bytes in the file per code

// Game text is stored with every byte XOR-ed with one mask, so the same
// call scrambles and unscrambles.
uint8_t scramble_byte(uint8_t c);
// Copies n bytes scrambled; the two ranges do not overlap.
void scramble_copy(void *dest, const void *src, size_t n);

int32_t compute_recsize(const file_info *fields);
void write_filerec(const file_info *fields, uint8_t *dest);
int32_t write_recarray(void *base, int32_t eltsize, int32_t numelts,
                       const file_info *fields, int32_t file_offset);
int32_t write_globalrec(const file_info *fields, int32_t file_offset);
int32_t write_recblock(void *base, int ftype, int32_t numrec,
                       int32_t file_offset);

// Reading side. Decodes one record stored in srcsize bytes at src into the
// places the entries' ptr members name; fields beyond the stored record read
// as zero bytes (a FLD_CONFIG field there keeps its value).
void read_filerec(const file_info *fields, const uint8_t *src,
                  int32_t srcsize);
// Game version id of a stored version code; sets ver from its size class.
int qgf_decode_version(int vercode);
