/*   "formatread" : reading and verifying a game data file held in memory   */
#pragma once
#include <cstdint>

#include "gamefile/format.h"

// What a field of a record means beyond its encoding; the verifier checks
// word fields against the dictionary, the dump names objects.
enum field_kind : int16_t {
  FK_PLAIN,
  FK_WORD,    // dictionary index: -1 and 0 mean none
  FK_OBJECT   // object number: 0 nothing, 1 the player, 1000 worn
};

// Name and meaning of one entry of a shared field table, in table order.
// offset is the entry's in-memory offset (DT_PLAIN entries of record
// tables), var the global it stands for (game information); both are only
// there to prove that the names match the table.
struct field_desc_rec {
  const char *name;
  field_kind kind;
  int32_t offset;   // -1: not a record member
  const void *var;  // null: not a global
};

// The field tables of the record blocks with their names.
struct record_desc_rec {
  const file_info *fields;
  const field_desc_rec *desc;
  int count;  // entries of fields before its end
};

extern const record_desc_rec rd_header, rd_index, rd_gameinfo, rd_room,
    rd_noun, rd_creat, rd_cmdhead, rd_descptr, rd_verbentry, rd_flagrec,
    rd_proprec;

// Where a field sits in a stored record.
struct field_pos_rec {
  int16_t ftype;
  int32_t pos;   // byte offset from the start of the record
  uint8_t mask;  // the bit of a FLD_BOOL; 0 for other types
};

const int MAX_RECORD_FIELDS = 64;

// Stored position of every entry of a field table, in order; returns the
// number of entries (at most max).
int field_layout(const file_info *fields, field_pos_rec *out, int max);

// A field is stored when it starts inside the record (the reading rules make
// fields past a shorter stored record read as zero bytes).
bool field_stored(const field_pos_rec *f, int32_t recsize);

// Integer value of a field of the record at rec (recsize bytes stored): part
// k of a FLD_PATHS (exit k) or FLD_DESCR (0 start, 1 size) field. INT16,
// SLIST and PATHS are sign-extended; UINT32 has its top bit cleared; BOOL
// gives 0 or 1; VERSION the stored code; CHAR the unscrambled byte.
int32_t field_int(const uint8_t *rec, int32_t recsize, const field_pos_rec *f,
                  int k);

// The record table of a record block, or null.
const record_desc_rec *qgf_block_records(int block);

// A game file held whole in memory, with what the verifier decoded from its
// header, index and game information.
struct qgf_image_rec {
  const uint8_t *data;
  int32_t size;
  file_head_rec head;
  index_rec index[QGF_NUM_BLOCKS];
  bool reduced;          // the form without the four attribute blocks
  int16_t aver, ver;     // decoded game version id and size class
  uint16_t version_code; // as stored
  int32_t first[3];      // first number of rooms, nouns, creatures
  int32_t count[3];      // records of blocks 2, 3, 4
  int16_t exitmsg_base;
  int32_t nflags[3], nprops[3];  // attribute bytes and slots per object
  int32_t words;         // dictionary words
  char error[200];       // what is wrong, when qgf_verify fails
};

// Checks the whole file before anything is shown: header, index, layout of
// the blocks, counts, and every offset and reference inside the blocks
// (texts, dictionary words, word lists, token streams, attribute indexes).
// On failure fills error and returns false. Reads nothing outside data.
bool qgf_verify(qgf_image_rec *img, const uint8_t *data, int32_t size);

// Bytes of the header and the index together.
const int32_t QGF_INDEX_END = QGF_HEADER_SIZE + QGF_NUM_BLOCKS * 16;
// The first check of qgf_verify, before a file is read whole: header and
// index from the first head_len bytes (all of them, or the first
// QGF_INDEX_END), and the blocks they announce against file_size, the length
// of the whole file. Fails as qgf_verify would on the whole file.
bool qgf_check_layout(qgf_image_rec *img, const uint8_t *head, int32_t head_len,
                      int64_t file_size);

// Accessors of a verified image. A block's records or values; i must be
// below the block's numrec.
const uint8_t *qgf_block(const qgf_image_rec *img, int block);
int32_t qgf_numrec(const qgf_image_rec *img, int block);
const uint8_t *qgf_record(const qgf_image_rec *img, int block, int32_t i);
// Value i of a value block, sign-extended from its width (1 byte unsigned).
int32_t qgf_value(const qgf_image_rec *img, int block, int32_t i);
// Unscrambled byte i of a text block (11, 13, 20).
uint8_t qgf_text_byte(const qgf_image_rec *img, int block, int32_t i);
