/*   "formatread" : reading and verifying a game data file held in memory   */
#include "gamefile/formatread.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "gamedata/optable.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

/* ------------------------------------------------------------------ */
/* Field names, in the order of the shared tables                       */

#define MEMBER(rec, m, kind) {#m, kind, static_cast<int32_t>(offsetof(rec, m)), nullptr}
// Offset -1 marks a field that has a name for messages and lookups but no member of the record
// struct to point at.
#define ARRAY(name) {name, FK_PLAIN, -1, nullptr}
// A global's name without the record it lives in ("gd.aver" is "aver").
static constexpr const char *bare_name(const char *s) {
  // The tests run left to right and stop at the first mismatch, so a name shorter than three
  // characters is not read past its NUL. "gd.aver" gives "aver", while "old_base_verb" fails at
  // the first letter and comes back whole. Being constexpr, it can be used in the initializers of
  // the static tables.
  return s[0] == 'g' && s[1] == 'd' && s[2] == '.' ? s + 3 : s;
}
// Describes a global variable: the offset is -1 and the last member holds the variable's address
// instead. The name is the text of the argument with "gd." cut off, and check_gameinfo looks
// fields up by that short form.
#define GVAR(v, kind) {bare_name(#v), kind, -1, &(v)}
// Works on true arrays only; given a pointer it would divide the size of the pointer and yield a
// wrong count.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))

// Entry i here names field i of fi_header, because field_layout numbers its positions the same
// way. Adding, dropping or moving an entry in one table without the other makes every later name
// point at the wrong bytes.
static const field_desc_rec fd_header[] = {
    MEMBER(file_head_rec, fileid, FK_PLAIN),
    MEMBER(file_head_rec, ver_own, FK_PLAIN),
    MEMBER(file_head_rec, version, FK_PLAIN),
    MEMBER(file_head_rec, ext_own, FK_PLAIN),
    MEMBER(file_head_rec, extnum, FK_PLAIN),
    MEMBER(file_head_rec, eol_chk1, FK_PLAIN),
    MEMBER(file_head_rec, eol_chk2, FK_PLAIN),
    MEMBER(file_head_rec, res2, FK_PLAIN),
    MEMBER(file_head_rec, res1, FK_PLAIN),
};

// check_index reserves exactly four positions for this record, so a further field needs a larger
// array there too.
static const field_desc_rec fd_index[] = {
    MEMBER(index_rec, file_offset, FK_PLAIN),
    MEMBER(index_rec, blocksize, FK_PLAIN),
    MEMBER(index_rec, numrec, FK_PLAIN),
    MEMBER(index_rec, recsize, FK_PLAIN),
};

// These fields are separate globals rather than members of one struct, hence GVAR. check_gameinfo
// finds the ones it needs by name, so renaming a variable here also means changing the string it
// is looked up by.
static const field_desc_rec fd_gameinfo[] = {
    GVAR(gd.aver, FK_PLAIN),           GVAR(gd.game_sig, FK_PLAIN),
    GVAR(gd.debug_mode, FK_PLAIN),     GVAR(gd.freeze_mode, FK_PLAIN),
    GVAR(gd.milltime_mode, FK_PLAIN),  GVAR(gd.bold_mode, FK_PLAIN),
    GVAR(gd.have_meta, FK_PLAIN),      GVAR(gd.mars_fix, FK_PLAIN),
    GVAR(gd.intro_first, FK_PLAIN),    GVAR(gd.box_title, FK_PLAIN),
    GVAR(gd.score_mode, FK_PLAIN),     GVAR(gd.statusmode, FK_PLAIN),
    GVAR(gd.max_lives, FK_PLAIN),      GVAR(gd.max_score, FK_PLAIN),
    GVAR(gd.start_time, FK_PLAIN),     GVAR(gd.delta_time, FK_PLAIN),
    GVAR(gd.intro_ptr, FK_PLAIN),      GVAR(gd.title_ptr, FK_PLAIN),
    GVAR(gd.ins_ptr, FK_PLAIN),        GVAR(gd.treas_room, FK_OBJECT),
    GVAR(gd.start_room, FK_OBJECT),    GVAR(gd.resurrect_room, FK_OBJECT),
    GVAR(gd.first_room, FK_PLAIN),     GVAR(gd.first_noun, FK_PLAIN),
    GVAR(gd.first_creat, FK_PLAIN),    GVAR(gd.FLAG_NUM, FK_PLAIN),
    GVAR(gd.CNT_NUM, FK_PLAIN),        GVAR(gd.VAR_NUM, FK_PLAIN),
    GVAR(old_base_verb, FK_PLAIN),  GVAR(gd.PURE_ANSWER, FK_PLAIN),
    GVAR(gd.PURE_ROOMTITLE, FK_PLAIN), GVAR(gd.PURE_AND, FK_PLAIN),
    GVAR(gd.PURE_METAVERB, FK_PLAIN),  GVAR(gd.PURE_SYN, FK_PLAIN),
    GVAR(gd.PURE_NOUN, FK_PLAIN),      GVAR(gd.PURE_ADJ, FK_PLAIN),
    GVAR(gd.PURE_DUMMY, FK_PLAIN),     GVAR(gd.PURE_SUBNAME, FK_PLAIN),
    GVAR(gd.PURE_PROSUB, FK_PLAIN),    GVAR(gd.PURE_HOSTILE, FK_PLAIN),
    GVAR(gd.PURE_GETHOSTILE, FK_PLAIN), GVAR(gd.PURE_DISAMBIG, FK_PLAIN),
    GVAR(gd.PURE_ALL, FK_PLAIN),       GVAR(gd.irun_mode, FK_PLAIN),
    GVAR(gd.verboseflag, FK_PLAIN),    GVAR(gd.PURE_TIME, FK_PLAIN),
    GVAR(gd.PURE_OBJ_DESC, FK_PLAIN),  GVAR(gd.exitmsg_base, FK_PLAIN),
    GVAR(gd.PURE_GRAMMAR, FK_PLAIN),   GVAR(gd.TWO_CYCLE, FK_PLAIN),
    GVAR(gd.PURE_AFTER, FK_PLAIN),     GVAR(gd.min_ver, FK_PLAIN),
    GVAR(gd.font_status, FK_PLAIN),    GVAR(gd.num_rflags, FK_PLAIN),
    GVAR(gd.num_nflags, FK_PLAIN),     GVAR(gd.num_cflags, FK_PLAIN),
    GVAR(gd.num_rprops, FK_PLAIN),     GVAR(gd.num_nprops, FK_PLAIN),
    GVAR(gd.num_cprops, FK_PLAIN),
};

// The kind matters to check_records: an FK_WORD field is held to the dictionary's range unless its
// stored type already selects another check. FK_PLAIN does not exempt a field, since descriptions,
// string references, word lists and paths are recognised by their type in fi_room.
static const field_desc_rec fd_room[] = {
    ARRAY("help_ptr"),
    ARRAY("room_ptr"),
    ARRAY("special_ptr"),
    MEMBER(room_rec, name, FK_PLAIN),
    MEMBER(room_rec, flag_noun_bits, FK_PLAIN),
    MEMBER(room_rec, PIX_bits, FK_PLAIN),
    MEMBER(room_rec, replacing_word, FK_PLAIN),
    MEMBER(room_rec, replace_word, FK_WORD),
    MEMBER(room_rec, autoverb, FK_WORD),
    MEMBER(room_rec, path, FK_PLAIN),
    MEMBER(room_rec, key, FK_OBJECT),
    MEMBER(room_rec, points, FK_PLAIN),
    MEMBER(room_rec, light, FK_PLAIN),
    MEMBER(room_rec, pict, FK_PLAIN),
    MEMBER(room_rec, initdesc, FK_PLAIN),
    MEMBER(room_rec, seen, FK_PLAIN),
    MEMBER(room_rec, locked_door, FK_PLAIN),
    MEMBER(room_rec, end, FK_PLAIN),
    MEMBER(room_rec, win, FK_PLAIN),
    MEMBER(room_rec, killplayer, FK_PLAIN),
    MEMBER(room_rec, unused, FK_PLAIN),
    MEMBER(room_rec, oclass, FK_OBJECT),
};

// The leading ARRAY entries have no counterpart in noun_rec, yet they must stay in place: they
// keep the names in step with the fields of fi_noun.
static const field_desc_rec fd_noun[] = {
    ARRAY("noun_ptr"),
    ARRAY("text_ptr"),
    ARRAY("turn_ptr"),
    ARRAY("push_ptr"),
    ARRAY("pull_ptr"),
    ARRAY("play_ptr"),
    MEMBER(noun_rec, shortdesc, FK_PLAIN),
    MEMBER(noun_rec, position, FK_PLAIN),
    MEMBER(noun_rec, syns, FK_PLAIN),
    MEMBER(noun_rec, name, FK_WORD),
    MEMBER(noun_rec, adj, FK_WORD),
    MEMBER(noun_rec, nearby_noun, FK_OBJECT),
    MEMBER(noun_rec, num_shots, FK_PLAIN),
    MEMBER(noun_rec, points, FK_PLAIN),
    MEMBER(noun_rec, weight, FK_PLAIN),
    MEMBER(noun_rec, size, FK_PLAIN),
    MEMBER(noun_rec, key, FK_OBJECT),
    MEMBER(noun_rec, initdesc, FK_PLAIN),
    MEMBER(noun_rec, pict, FK_PLAIN),
    MEMBER(noun_rec, location, FK_OBJECT),
    MEMBER(noun_rec, plural, FK_PLAIN),
    MEMBER(noun_rec, something_pos_near_noun, FK_PLAIN),
    MEMBER(noun_rec, has_syns, FK_PLAIN),
    MEMBER(noun_rec, pushable, FK_PLAIN),
    MEMBER(noun_rec, pullable, FK_PLAIN),
    MEMBER(noun_rec, turnable, FK_PLAIN),
    MEMBER(noun_rec, playable, FK_PLAIN),
    MEMBER(noun_rec, readable, FK_PLAIN),
    MEMBER(noun_rec, on, FK_PLAIN),
    MEMBER(noun_rec, closable, FK_PLAIN),
    MEMBER(noun_rec, open, FK_PLAIN),
    MEMBER(noun_rec, lockable, FK_PLAIN),
    MEMBER(noun_rec, locked, FK_PLAIN),
    MEMBER(noun_rec, edible, FK_PLAIN),
    MEMBER(noun_rec, wearable, FK_PLAIN),
    MEMBER(noun_rec, drinkable, FK_PLAIN),
    MEMBER(noun_rec, poisonous, FK_PLAIN),
    MEMBER(noun_rec, movable, FK_PLAIN),
    MEMBER(noun_rec, light, FK_PLAIN),
    MEMBER(noun_rec, shootable, FK_PLAIN),
    MEMBER(noun_rec, win, FK_PLAIN),
    MEMBER(noun_rec, unused, FK_PLAIN),
    MEMBER(noun_rec, isglobal, FK_PLAIN),
    MEMBER(noun_rec, related_name, FK_WORD),
    MEMBER(noun_rec, oclass, FK_OBJECT),
    MEMBER(noun_rec, flagnum, FK_PLAIN),
    MEMBER(noun_rec, seen, FK_PLAIN),
};

// Same scheme as the noun table, matched entry by entry with fi_creat.
static const field_desc_rec fd_creat[] = {
    ARRAY("creat_ptr"),
    ARRAY("talk_ptr"),
    ARRAY("ask_ptr"),
    MEMBER(creat_rec, shortdesc, FK_PLAIN),
    MEMBER(creat_rec, syns, FK_PLAIN),
    MEMBER(creat_rec, name, FK_WORD),
    MEMBER(creat_rec, adj, FK_WORD),
    MEMBER(creat_rec, location, FK_OBJECT),
    MEMBER(creat_rec, weapon, FK_OBJECT),
    MEMBER(creat_rec, points, FK_PLAIN),
    MEMBER(creat_rec, counter, FK_PLAIN),
    MEMBER(creat_rec, threshold, FK_PLAIN),
    MEMBER(creat_rec, timethresh, FK_PLAIN),
    MEMBER(creat_rec, timecounter, FK_PLAIN),
    MEMBER(creat_rec, pict, FK_PLAIN),
    MEMBER(creat_rec, initdesc, FK_PLAIN),
    MEMBER(creat_rec, has_syns, FK_PLAIN),
    MEMBER(creat_rec, groupmemb, FK_PLAIN),
    MEMBER(creat_rec, hostile, FK_PLAIN),
    MEMBER(creat_rec, unused, FK_PLAIN),
    MEMBER(creat_rec, isglobal, FK_PLAIN),
    MEMBER(creat_rec, gender, FK_PLAIN),
    MEMBER(creat_rec, oclass, FK_OBJECT),
    MEMBER(creat_rec, flagnum, FK_PLAIN),
    MEMBER(creat_rec, seen, FK_PLAIN),
};

// check_commands looks up "cmd_ptr" and "cmdsize" by name to find the token cells of a command;
// the FK_WORD fields are range-checked earlier, by check_records.
static const field_desc_rec fd_cmdhead[] = {
    ARRAY("cmd_ptr"),
    MEMBER(cmd_rec, actor, FK_PLAIN),
    MEMBER(cmd_rec, verbcmd, FK_WORD),
    MEMBER(cmd_rec, nouncmd, FK_WORD),
    MEMBER(cmd_rec, objcmd, FK_WORD),
    MEMBER(cmd_rec, prep, FK_WORD),
    MEMBER(cmd_rec, cmdsize, FK_PLAIN),
    MEMBER(cmd_rec, noun_adj, FK_WORD),
    MEMBER(cmd_rec, obj_adj, FK_WORD),
};

// The order is fixed: check_records takes position 0 as the start and position 1 as the size
// without looking up the names.
static const field_desc_rec fd_descptr[] = {
    MEMBER(descr_ptr, start, FK_PLAIN),
    MEMBER(descr_ptr, size, FK_PLAIN),
};

// Only the two FK_WORD fields are compared with the dictionary; objnum is marked plain.
static const field_desc_rec fd_verbentry[] = {
    MEMBER(verbentry_rec, verb, FK_WORD),
    MEMBER(verbentry_rec, prep, FK_WORD),
    MEMBER(verbentry_rec, objnum, FK_PLAIN),
};

// For rooms, nouns and creatures in turn, a base index into the object flag block and the bit used
// in that byte. check_attrdefs finds them by these exact names.
static const field_desc_rec fd_flagrec[] = {
    MEMBER(flagdef_rec, r, FK_PLAIN),    MEMBER(flagdef_rec, n, FK_PLAIN),
    MEMBER(flagdef_rec, c, FK_PLAIN),    MEMBER(flagdef_rec, rbit, FK_PLAIN),
    MEMBER(flagdef_rec, nbit, FK_PLAIN), MEMBER(flagdef_rec, cbit, FK_PLAIN),
};

// Base indexes as in the flag table, but into the object property block and without bit numbers,
// because a property takes a whole value.
static const field_desc_rec fd_proprec[] = {
    MEMBER(propdef_rec, r, FK_PLAIN),
    MEMBER(propdef_rec, n, FK_PLAIN),
    MEMBER(propdef_rec, c, FK_PLAIN),
};

// Each descriptor ties the stored layout (fi_...) to the names and kinds (fd_...). The count comes
// from the name table, and check_records uses it to stay inside that table should the layout be
// longer.
const record_desc_rec rd_header = {fi_header, fd_header, COUNT(fd_header)};
const record_desc_rec rd_index = {fi_index, fd_index, COUNT(fd_index)};
const record_desc_rec rd_gameinfo = {fi_gameinfo, fd_gameinfo, COUNT(fd_gameinfo)};
const record_desc_rec rd_room = {fi_room, fd_room, COUNT(fd_room)};
const record_desc_rec rd_noun = {fi_noun, fd_noun, COUNT(fd_noun)};
const record_desc_rec rd_creat = {fi_creat, fd_creat, COUNT(fd_creat)};
const record_desc_rec rd_cmdhead = {fi_cmdhead, fd_cmdhead, COUNT(fd_cmdhead)};
const record_desc_rec rd_descptr = {fi_descptr, fd_descptr, COUNT(fd_descptr)};
const record_desc_rec rd_verbentry = {fi_verbentry, fd_verbentry, COUNT(fd_verbentry)};
const record_desc_rec rd_flagrec = {fi_flagrec, fd_flagrec, COUNT(fd_flagrec)};
const record_desc_rec rd_proprec = {fi_proprec, fd_proprec, COUNT(fd_proprec)};

// Element type of a value block (one FLD_* code), or FLD_END for the blocks
// of records (0 to 9, 27, 32, 33), which use the record tables.
static const int16_t qgf_block_type[QGF_NUM_BLOCKS] = {
    FLD_END,     FLD_END,     FLD_END,     FLD_END,     FLD_END,
    FLD_END,     FLD_END,     FLD_END,     FLD_END,     FLD_END,
    FLD_TEXTLINE, FLD_CHAR,   FLD_INT16,   FLD_CHAR,    FLD_INT16,
    FLD_SLIST,   FLD_INT16,   FLD_INT16,   FLD_INT16,   FLD_INT16,
    FLD_CHAR,    FLD_DICTREF, FLD_BYTE,    FLD_STRREF,  FLD_STRREF,
    FLD_STRREF,  FLD_STRREF,  FLD_END,     FLD_SLIST,   FLD_SLIST,
    FLD_BYTE,    FLD_INT32,   FLD_END,     FLD_END};

// The blocks in file order.
static const int8_t qgf_file_order[QGF_NUM_BLOCKS] = {
    0,  11, 12, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Gives the record descriptor of a block, or null if it holds plain values. qgf_verify relies on
// the null to choose between check_records and check_values, so a new record block needs a case
// here. Messages, questions, answers and standard messages share one descriptor, as each is just a
// start and size of text.
const record_desc_rec *qgf_block_records(int block) {
  switch (block) {
    case QB_INDEX: return &rd_index;
    case QB_GAMEINFO: return &rd_gameinfo;
    case QB_ROOM: return &rd_room;
    case QB_NOUN: return &rd_noun;
    case QB_CREAT: return &rd_creat;
    case QB_CMDHEAD: return &rd_cmdhead;
    case QB_ERR:
    case QB_MSG:
    case QB_QUEST:
    case QB_ANS: return &rd_descptr;
    case QB_VERBINFO: return &rd_verbentry;
    case QB_FLAGTABLE: return &rd_flagrec;
    case QB_PROPTABLE: return &rd_proprec;
  }
  return nullptr;
}

/* ------------------------------------------------------------------ */
/* Field decoding                                                       */

static uint32_t get16(const uint8_t *q) { return q[0] | (q[1] << 8); }

// Lowest byte first: 01 02 00 00 gives 0x0201, or 513. The top byte is made unsigned before the
// shift, because 128 or more shifted by 24 does not fit a signed int.
static uint32_t get32(const uint8_t *q) {
  return q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
}

// Turns a field list into byte positions inside a stored record and returns how many were written,
// at most max. Neighbouring FLD_BOOL fields are packed into one byte, lowest bit first: ten in a
// row from byte 0 take masks 1 to 128 at byte 0, then masks 1 and 2 at byte 1. Other fields
// advance by the length in ft_leng.
int field_layout(const file_info *fields, field_pos_rec *out, int max) {
  uint8_t mask = 1;
  int32_t pos = 0;
  int n = 0;
  for (const file_info *f = fields; f->ftype != FLD_END && n < max; f++) {
    // A mask other than 1 means the current byte is partly filled with bits; a non-bool field
    // starts at the next whole byte. After exactly eight bools the mask is back at 1 and pos has
    // already moved on, so no byte is skipped twice.
    if (mask != 1 && f->ftype != FLD_BOOL) {
      pos++;
      mask = 1;
    }
    field_pos_rec &o = out[n++];
    o.ftype = f->ftype;
    o.pos = pos;
    o.mask = 0;
    if (f->ftype == FLD_BOOL) {
      o.mask = mask;
      // The eighth bit completes the byte, so the next bool opens a new one.
      if (mask == 128) {
        pos++;
        mask = 1;
      } else {
        mask = static_cast<uint8_t>(mask << 1);
      }
    } else if (f->ftype > FLD_END && f->ftype < FLD_COUNT) {
      // Types outside the range of ft_leng are given a position but take no room, which also keeps
      // the table lookup in bounds.
      pos += ft_leng[f->ftype];
    }
  }
  return n;
}

// Records may be shorter than the full layout, and a field starting at or past recsize is then
// absent. Only the first byte is tested: a field cut off in the middle still counts as stored.
bool field_stored(const field_pos_rec *f, int32_t recsize) { return f->pos < recsize; }

// Decodes one field of a record into an int32_t. k selects an element where the field holds
// several: the k-th exit of FLD_PATHS (2 bytes each), or start (0) and size (1) of FLD_DESCR (4
// bytes each). Other types ignore k.
int32_t field_int(const uint8_t *rec, int32_t recsize, const field_pos_rec *f,
                  int k) {
  uint8_t b[8];
  int32_t at = f->pos;
  if (f->ftype == FLD_PATHS) at += 2 * k;
  if (f->ftype == FLD_DESCR) at += 4 * k;
  // Bytes at or past recsize become 0, so a short record is never read beyond its end. With
  // recsize 8, a 4-byte field at position 6 gets its two low bytes from the record and zeros for
  // the rest.
  for (int i = 0; i < 8; i++) b[i] = at + i < recsize ? rec[at + i] : 0;
  switch (f->ftype) {
    case FLD_BOOL: return (b[0] & f->mask) != 0;
    case FLD_INT16:
    case FLD_SLIST:
    // The cast extends the sign, so FF FF reads as -1, which check_word accepts; the unsigned
    // 16-bit types below give 65535 for the same bytes.
    case FLD_PATHS: return static_cast<int16_t>(get16(b));
    case FLD_UINT16:
    case FLD_VERSION: return static_cast<int32_t>(get16(b));
    // The top bit is dropped to keep the result from going negative: 0x80000005 reads as 5. Code
    // that needs all 32 bits, as check_header does for the file id, must call get32 instead.
    case FLD_UINT32: return static_cast<int32_t>(get32(b) & 0x7FFFFFFFu);
    case FLD_INT32:
    case FLD_CMDREF:
    case FLD_STRREF:
    case FLD_DICTREF:
    case FLD_DESCR: return static_cast<int32_t>(get32(b));
    case FLD_BYTE:
    case FLD_CONFIG: return b[0];
    // Characters are stored scrambled and have to pass through scramble_byte before they are
    // compared or shown.
    case FLD_CHAR: return scramble_byte(b[0]);
  }
  return 0;
}

/* ------------------------------------------------------------------ */
/* Accessors                                                            */

const uint8_t *qgf_block(const qgf_image_rec *img, int block) {
  return img->data + img->index[block].file_offset;
}

// The cast cannot turn negative once check_block_shapes has refused counts above 0x7FFFFFFF;
// before that the raw index entry should be used.
int32_t qgf_numrec(const qgf_image_rec *img, int block) {
  return static_cast<int32_t>(img->index[block].numrec);
}

// Neither block nor i is checked, so the caller keeps i below qgf_numrec. Widening i to size_t
// first keeps the product from wrapping at 32 bits on a 64-bit host.
const uint8_t *qgf_record(const qgf_image_rec *img, int block, int32_t i) {
  return qgf_block(img, block) + static_cast<size_t>(i) * img->index[block].recsize;
}

// Reads an entry of a value block by its width in the index: single bytes are unsigned, 2 and 4
// byte values signed, and other widths give 0. Text is not unscrambled here; that takes
// qgf_text_byte.
int32_t qgf_value(const qgf_image_rec *img, int block, int32_t i) {
  const uint8_t *p = qgf_record(img, block, i);
  switch (img->index[block].recsize) {
    case 1: return p[0];
    case 2: return static_cast<int16_t>(get16(p));
    case 4: return static_cast<int32_t>(get32(p));
  }
  return 0;
}

// Indexes by byte, which equals the record number because check_block_shapes holds text blocks to
// the element width of their type.
uint8_t qgf_text_byte(const qgf_image_rec *img, int block, int32_t i) {
  return scramble_byte(qgf_block(img, block)[i]);
}

/* ------------------------------------------------------------------ */
/* Verification                                                         */

__attribute__((format(printf, 2, 3))) static bool fail(qgf_image_rec *img,
                                                       const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // A message longer than the buffer is cut off but still ends in a NUL.
  vsnprintf(img->error, sizeof img->error, fmt, ap);
  va_end(ap);
  // The result is the same for each call, so a check can report and give up in one statement,
  // "return fail(...)".
  return false;
}

// Returns the index of an exactly matching name, or -1. The same index serves for the positions
// from field_layout. Several callers use it as a subscript at once, so the names they pass must
// exist in the table.
static int find_field(const record_desc_rec *rd, const char *name) {
  for (int i = 0; i < rd->count; i++)
    if (strcmp(rd->desc[i].name, name) == 0) return i;
  return -1;
}

// What a record of a block is called in messages, and its first number.
static const char *record_label(int block, int32_t *first,
                                const qgf_image_rec *img) {
  *first = 0;
  // The first number makes messages count as the game does: rooms, nouns and creatures start at
  // the numbers read from the file, messages and questions at 1, commands at 0. With a first room
  // of 2, record 3 is reported as room 5. check_gameinfo must have filled img->first beforehand.
  switch (block) {
    case QB_GAMEINFO: return "game information";
    case QB_ROOM: *first = img->first[0]; return "room";
    case QB_NOUN: *first = img->first[1]; return "noun";
    case QB_CREAT: *first = img->first[2]; return "creature";
    case QB_CMDHEAD: return "command";
    case QB_ERR: *first = 1; return "standard message";
    case QB_MSG: *first = 1; return "message";
    case QB_QUEST: *first = 1; return "question";
    case QB_ANS: *first = 1; return "answer";
    case QB_VERBINFO: return "menu entry";
    case QB_FLAGTABLE: return "object flag";
    case QB_PROPTABLE: return "object property";
  }
  return block_name[block];
}

// Verification state beyond the image: where the last terminator of each
// text and word list block lies, so that every reference before it ends.
struct verify_rec {
  qgf_image_rec *img;
  // Each is -1 if its block holds no terminator, and then the range tests refuse every reference
  // into that block.
  int32_t last_nul_static, last_nul_dict, last_zero_syn;
  // The record or value being checked, named in messages only when one
  // fails (so that the check of each costs no formatting).
  const char *label;  // record kind, or null for value `number` of block
  // Read by where() only while label is null; check_records leaves it alone.
  int block;
  int32_t number;
  bool numbered;      // the label takes the number
  // Filled by where() and overwritten by its next call, so the text must be used before then.
  char where[80];
  // Shared by all description checks of one verification, so that an overlap is found even between
  // different blocks. qgf_verify allocates and frees it.
  uint8_t *text_used;  // one bit per byte of description text: some text holds it
};

// Builds the name of the current record or value from what check_records or check_values last
// stored in v. The result points into v and is not to be freed.
static const char *where(verify_rec *v) {
  if (v->label == nullptr)
    snprintf(v->where, sizeof v->where, "block %d (%s) entry %d", v->block, block_name[v->block],
             v->number);
  else if (v->numbered)
    snprintf(v->where, sizeof v->where, "%s %d", v->label, v->number);
  else
    snprintf(v->where, sizeof v->where, "%s", v->label);
  return v->where;
}

// Scans from the end for the last 0 and returns its index, or -1 if the block is empty or has
// none. A string or list starting at or before it is sure to end inside the block. If a 10-byte
// text has its last NUL at 7, offset 7 is a valid empty string, while 8 and 9 would run off the
// end.
static int32_t last_terminator(const qgf_image_rec *img, int block) {
  for (int32_t i = qgf_numrec(img, block) - 1; i >= 0; i--) {
    // Text must be unscrambled before the comparison with 0; word list entries are compared as
    // stored.
    bool text = qgf_block_type[block] == FLD_CHAR;
    if ((text ? qgf_text_byte(img, block, i) : qgf_value(img, block, i)) == 0) return i;
  }
  return -1;
}

// Accepts a description if it lies inside the text block, ends in a NUL and claims no byte claimed
// before. Success leaves its bytes marked in text_used, so calling this twice for one text fails
// on the second call. A size of 0 passes with any start from 0 up to the block's length and marks
// nothing.
static bool check_descr(verify_rec *v, const char *field, int32_t start,
                        int32_t size) {
  qgf_image_rec *img = v->img;
  int64_t n = qgf_numrec(img, QB_DESCR);
  // The sum is formed in 64 bits: a start and a size of 2,000,000,000 each would overflow an
  // int32_t. Once this test has passed, start + size fits, and the later lines can use plain
  // 32-bit sums.
  if (start < 0 || size < 0 || static_cast<int64_t>(start) + size > n)
    return fail(img, "%s: %s (start %d, size %d) lies outside the description text (%lld bytes)",
                where(v), field, start, size, static_cast<long long>(n));
  // Only the final byte is required to be 0; NUL bytes earlier in the text are not refused.
  if (size > 0 && qgf_text_byte(img, QB_DESCR, start + size - 1) != 0)
    return fail(img, "%s: %s (start %d, size %d) does not end with a NUL byte",
                where(v), field, start, size);
  // The compiler writes each text once, for one place: texts that share
  // bytes are refused (so the work of showing them all stays that of the
  // file's size). Each byte is marked once, or the check ends.
  for (int32_t i = start; i < start + size; i++) {
    // One bit per byte of text: byte 13 is bit 5 (mask 32) of text_used[1].
    uint8_t bit = static_cast<uint8_t>(1u << (i & 7));
    if (v->text_used[i >> 3] & bit)
      return fail(img, "%s: %s (start %d, size %d) shares bytes with another text; a game file holds each text once",
                  where(v), field, start, size);
    v->text_used[i >> 3] |= bit;
  }
  return true;
}

// The limit is the last NUL rather than the block's length, so an accepted offset has a terminator
// at or after it. Negative values are refused, so there is no offset that stands for "no string".
static bool check_strref(verify_rec *v, const char *field, int32_t off) {
  if (off < 0 || off > v->last_nul_static)
    return fail(v->img, "%s: %s: static string offset %d is not inside the static strings (%d bytes)",
                where(v), field, off, qgf_numrec(v->img, QB_STATIC));
  return true;
}

// -1 passes although it is no dictionary index; other values must lie in 0 to words - 1.
// img->words is set by check_gameinfo, which therefore has to run first.
static bool check_word(verify_rec *v, const char *field, int32_t w) {
  if (w < -1 || w >= v->img->words)
    return fail(v->img, "%s: %s: word %d is not in the dictionary (%d words)",
                where(v), field, w, v->img->words);
  return true;
}

// A list may start on the last zero itself and is then empty; starting later would leave it
// without an end.
static bool check_slist(verify_rec *v, const char *field, int32_t s) {
  if (s < 0 || s > v->last_zero_syn)
    return fail(v->img, "%s: %s: word list %d does not start inside the word lists (%d entries)",
                where(v), field, s, qgf_numrec(v->img, QB_SYNTBL));
  return true;
}

// The header and index read only the first 560 bytes of data; size is the
// length of the whole file.
static bool check_header(qgf_image_rec *img, int64_t size) {
  const uint8_t *d = img->data;
  // The id needs four bytes, so this length is tested before the first read. The full header
  // length is tested only after the id, which lets a short file of another kind be reported as no
  // game file instead of a truncated one.
  if (size < 4)
    return fail(img, "not a game file: %lld bytes, too short for a file id",
                static_cast<long long>(size));
  uint32_t id = get32(d);
  if (id != QGF_FILEID)
    return fail(img, "not a game file: file id 0x%08X, expected 0x%08X", id, QGF_FILEID);
  if (size < QGF_HEADER_SIZE)
    return fail(img, "truncated: the header needs %d bytes, the file has %lld",
                QGF_HEADER_SIZE, static_cast<long long>(size));
  field_pos_rec pos[MAX_RECORD_FIELDS];
  // v and pos share the numbering of fd_header, which is why find_field can pick values out of v
  // below.
  int n = field_layout(rd_header.fields, pos, MAX_RECORD_FIELDS);
  uint32_t v[MAX_RECORD_FIELDS];
  for (int i = 0; i < n; i++)
    v[i] = pos[i].ftype == FLD_UINT32 ? get32(d + pos[i].pos)
                                      : static_cast<uint32_t>(field_int(d, QGF_HEADER_SIZE, &pos[i], 0));
  file_head_rec &h = img->head;
  h.fileid = v[find_field(&rd_header, "fileid")];
  h.ver_own = static_cast<uint8_t>(v[find_field(&rd_header, "ver_own")]);
  h.version = static_cast<uint8_t>(v[find_field(&rd_header, "version")]);
  h.ext_own = static_cast<uint8_t>(v[find_field(&rd_header, "ext_own")]);
  h.extnum = static_cast<uint8_t>(v[find_field(&rd_header, "extnum")]);
  h.eol_chk1 = static_cast<uint8_t>(v[find_field(&rd_header, "eol_chk1")]);
  h.eol_chk2 = static_cast<uint8_t>(v[find_field(&rd_header, "eol_chk2")]);
  h.res2 = static_cast<int16_t>(v[find_field(&rd_header, "res2")]);
  h.res1 = v[find_field(&rd_header, "res1")];
  // 10 and 13 are line feed and carriage return. A transfer that converts line ends changes these
  // bytes, and the test notices it before damaged data is read further.
  if (h.eol_chk1 != 10 || h.eol_chk2 != 13)
    return fail(img, "line-end check bytes are %d, %d instead of 10, 13: the file was damaged by line-end translation",
                h.eol_chk1, h.eol_chk2);
  if (h.ver_own != QGF_VER_OWN || h.ext_own != QGF_EXT_OWN)
    return fail(img, "unknown version numbering: owners %d and %d, expected %d and %d",
                h.ver_own, h.ext_own, QGF_VER_OWN, QGF_EXT_OWN);
  // Version and extension are accepted only as a matching pair; the version of one form with the
  // extension of the other is refused. The reduced flag set here decides the entry count in
  // check_index and which blocks must be empty in check_block_shapes.
  if (h.version == QGF_VERSION && h.extnum == QGF_EXTNUM)
    img->reduced = false;
  else if (h.version == QGF_VERSION_REDUCED && h.extnum == QGF_EXTNUM_REDUCED)
    img->reduced = true;
  else
    return fail(img, "unsupported format version %d, extension %d", h.version, h.extnum);
  return true;
}

// Reads the whole index, then proves that the blocks fill the file exactly. The accessors take
// offsets and sizes from img->index on trust, so they depend on this check.
static bool check_index(qgf_image_rec *img, int64_t size) {
  const int32_t index_end = QGF_HEADER_SIZE + QGF_NUM_BLOCKS * 16;
  if (size < index_end)
    return fail(img, "truncated: the index needs %d bytes, the file has %lld",
                index_end, static_cast<long long>(size));
  field_pos_rec pos[4];
  // One layout serves for each entry, since entries all have the same 16-byte form.
  field_layout(rd_index.fields, pos, 4);
  int fo = find_field(&rd_index, "file_offset"), fb = find_field(&rd_index, "blocksize");
  int fn = find_field(&rd_index, "numrec"), fr = find_field(&rd_index, "recsize");
  for (int b = 0; b < QGF_NUM_BLOCKS; b++) {
    const uint8_t *e = img->data + QGF_HEADER_SIZE + 16 * b;
    index_rec &x = img->index[b];
    // Raw values: an offset or size with its top bit set is out of range.
    x.file_offset = get32(e + pos[fo].pos);
    x.blocksize = get32(e + pos[fb].pos);
    x.numrec = get32(e + pos[fn].pos);
    x.recsize = get32(e + pos[fr].pos);
  }
  const index_rec &e0 = img->index[0];
  uint32_t want = img->reduced ? QGF_NUM_BLOCKS_REDUCED : QGF_NUM_BLOCKS;
  // Entry 0 describes the index itself: it must start right behind the header and have 16-byte
  // entries, and its count must fit the form the header announced.
  if (e0.file_offset != static_cast<uint32_t>(QGF_HEADER_SIZE) || e0.recsize != 16 ||
      e0.numrec != want)
    return fail(img, "index entry 0 (offset %u, %u entries of %u bytes) does not describe the index of the %s form",
                e0.file_offset, e0.numrec, e0.recsize, img->reduced ? "reduced" : "full");
  for (int b = 0; b < QGF_NUM_BLOCKS; b++) {
    const index_rec &x = img->index[b];
    // The product is taken in 64 bits; 65536 records of 65536 bytes would wrap to 0 in 32 bits and
    // match an empty block.
    if (static_cast<uint64_t>(x.numrec) * x.recsize != x.blocksize)
      return fail(img, "block %d (%s): size %u is not %u records of %u bytes", b,
                  block_name[b], x.blocksize, x.numrec, x.recsize);
  }
  // The index always spans all 34 entries, whatever entry 0 counts.
  uint64_t at = index_end;
  // Starts at 1 because the first block in file order is the index, and the running position
  // already lies behind it.
  for (int k = 1; k < QGF_NUM_BLOCKS; k++) {
    int b = qgf_file_order[k];
    const index_rec &x = img->index[b];
    // Requiring the exact position rules out both gaps and overlaps. The index ends at byte 560,
    // so block 11 starts there; if it has 100 bytes, block 12 must start at 660.
    if (x.file_offset != at)
      return fail(img, "block %d (%s) starts at byte %u, expected %llu", b, block_name[b],
                  x.file_offset, static_cast<unsigned long long>(at));
    at += x.blocksize;
    // Tested after each block, so the first one that runs past the end is the one named. The cast
    // of size is sound because size is at least index_end here.
    if (at > static_cast<uint64_t>(size))
      return fail(img, "truncated: block %d (%s) ends at byte %llu, the file has %lld", b,
                  block_name[b], static_cast<unsigned long long>(at),
                  static_cast<long long>(size));
  }
  // Together with the test in the loop this makes the blocks end exactly at the end of the file.
  if (at != static_cast<uint64_t>(size))
    return fail(img, "%llu bytes after the last block",
                static_cast<unsigned long long>(size) - at);
  return true;
}

// Fixes the widths and counts that later code takes for granted. It reads only the index, not the
// contents of the blocks.
static bool check_block_shapes(qgf_image_rec *img) {
  for (int b = 1; b < QGF_NUM_BLOCKS; b++) {
    const index_rec &x = img->index[b];
    int t = qgf_block_type[b];
    // A value block must have exactly the width of its element type, even if it is empty. Record
    // blocks are free to differ, as field_int fills missing fields with zeros.
    if (t != FLD_END && x.recsize != static_cast<uint32_t>(ft_leng[t]))
      return fail(img, "block %d (%s): records of %u bytes, expected %d", b, block_name[b],
                  x.recsize, ft_leng[t]);
    // Records of 0 bytes pass the size test in check_index with any count, since the product is 0
    // either way. Without this line such a block could claim billions of records in an empty
    // space.
    if (t == FLD_END && x.numrec > 0 && x.recsize == 0)
      return fail(img, "block %d (%s): %u records of 0 bytes", b, block_name[b], x.numrec);
    // Counts and numbers are 16-bit or 32-bit signed values in the game.
    if (x.numrec > 0x7FFFFFFFu)
      return fail(img, "block %d (%s): %u records", b, block_name[b], x.numrec);
  }
  struct {
    int block;
    uint32_t want;
  } fixed[] = {{QB_GAMEINFO, 1}, {QB_FLAGNOUN, 31}};
  // With exactly one game information record, check_gameinfo can read record 0 without testing for
  // an empty block.
  for (const auto &f : fixed)
    if (img->index[f.block].numrec != f.want)
      return fail(img, "block %d (%s) holds %u records, expected %u", f.block,
                  block_name[f.block], img->index[f.block].numrec, f.want);
  const index_rec *x = img->index;
  // Questions and answers are separate blocks of equal length.
  if (x[QB_ANS].numrec != x[QB_QUEST].numrec)
    return fail(img, "%u answers for %u questions", x[QB_ANS].numrec, x[QB_QUEST].numrec);
  if (x[QB_OPT].numrec != 0 && x[QB_OPT].numrec != 14)
    return fail(img, "block %d (%s) holds %u bytes, expected 0 or 14", QB_OPT,
                block_name[QB_OPT], x[QB_OPT].numrec);
  if (x[QB_PIXNAME].numrec != x[QB_PIXFILE].numrec || x[QB_PIXNAME].numrec > 31)
    return fail(img, "%u room picture names for %u room picture files", x[QB_PIXNAME].numrec,
                x[QB_PIXFILE].numrec);
  // The verb list must cover the built-in verbs plus one entry for each subroutine name. The sum
  // is 64-bit so that a huge subroutine count cannot wrap to a small one.
  if (x[QB_SYNLIST].numrec < static_cast<uint64_t>(OLD_BASE_VERB) + x[QB_SUBNAME].numrec)
    return fail(img, "block %d (%s) holds %u verbs, fewer than the %d built-in ones and %u subroutines",
                QB_SYNLIST, block_name[QB_SYNLIST], x[QB_SYNLIST].numrec, OLD_BASE_VERB,
                x[QB_SUBNAME].numrec);
  // The reduced form counts fewer blocks, but all the index entries are present and read, so the
  // surplus ones have to be empty.
  if (img->reduced)
    for (int b = QGF_NUM_BLOCKS_REDUCED; b < QGF_NUM_BLOCKS; b++)
      if (x[b].numrec != 0)
        return fail(img, "reduced form, but block %d (%s) is not empty", b, block_name[b]);
  return true;
}

// Reads the game information record and fills in the object ranges, attribute counts, version and
// word count of img. Later checks use these values, so it must come before them and after
// check_block_shapes.
static bool check_gameinfo(qgf_image_rec *img) {
  const record_desc_rec *rd = &rd_gameinfo;
  field_pos_rec pos[MAX_RECORD_FIELDS];
  int n = field_layout(rd->fields, pos, MAX_RECORD_FIELDS);
  const uint8_t *rec = qgf_record(img, QB_GAMEINFO, 0);
  int32_t rs = static_cast<int32_t>(img->index[QB_GAMEINFO].recsize);
  // Looks a field up by name; a name that is unknown or beyond the layout gives 0, as does a field
  // past the end of a short record.
  auto value = [&](const char *name) {
    int i = find_field(rd, name);
    return i >= 0 && i < n ? field_int(rec, rs, &pos[i], 0) : 0;
  };
  // field_int drops the top bit of FLD_UINT32 fields, so a value that has it set is announced
  // here. The test needs all four bytes in the record. It only warns: verification continues with
  // the reduced value.
  for (int i = 0; i < n; i++)
    if (pos[i].ftype == FLD_UINT32 && pos[i].pos + 4 <= rs && (rec[pos[i].pos + 3] & 0x80))
      agtwarn("File value out of range", 0);
  // The version is picked up from gd.ver after the decoding call, so the global is saved first and
  // restored afterwards. Verifying a file thus leaves the caller's gd.ver as it was.
  int16_t saved_ver = gd.ver;
  img->version_code = static_cast<uint16_t>(value("aver"));
  img->aver = static_cast<int16_t>(qgf_decode_version(img->version_code));
  img->ver = gd.ver;
  gd.ver = saved_ver;
  const char *firsts[3] = {"first_room", "first_noun", "first_creat"};
  const char *flags[3] = {"num_rflags", "num_nflags", "num_cflags"};
  const char *props[3] = {"num_rprops", "num_nprops", "num_cprops"};
  const char *kinds[3] = {"rooms", "nouns", "creatures"};
  int64_t flagbytes = 0, propslots = 0;
  for (int k = 0; k < 3; k++) {
    img->first[k] = value(firsts[k]);
    // Adding k relies on the room, noun and creature blocks having consecutive numbers in that
    // order.
    img->count[k] = qgf_numrec(img, QB_ROOM + k);
    img->nflags[k] = value(flags[k]);
    img->nprops[k] = value(props[k]);
    // The highest object number must not exceed 32767: first 300 with 200 objects ends at 499 and
    // passes. A kind without objects has no range, so its first number is not tested.
    if (img->count[k] > 0 &&
        (img->first[k] < 0 || img->first[k] + static_cast<int64_t>(img->count[k]) - 1 > 32767))
      return fail(img, "%s %d..%lld do not fit the object numbers", kinds[k], img->first[k],
                  static_cast<long long>(img->first[k]) + img->count[k] - 1);
    if (img->nflags[k] < 0 || img->nprops[k] < 0)
      return fail(img, "negative attribute counts for %s", kinds[k]);
    // Each object has its own run of flag bytes and property values. Ten rooms with 2 flag bytes
    // and twenty nouns with 3 need 20 + 60 = 80 bytes, and without creatures the flag block must
    // hold exactly 80.
    flagbytes += static_cast<int64_t>(img->nflags[k]) * img->count[k];
    propslots += static_cast<int64_t>(img->nprops[k]) * img->count[k];
  }
  if (flagbytes != qgf_numrec(img, QB_OBJFLAG))
    return fail(img, "block %d (%s) holds %d bytes, the object flag counts need %lld", QB_OBJFLAG,
                block_name[QB_OBJFLAG], qgf_numrec(img, QB_OBJFLAG), static_cast<long long>(flagbytes));
  if (propslots != qgf_numrec(img, QB_OBJPROP))
    return fail(img, "block %d (%s) holds %d values, the object property counts need %lld",
                QB_OBJPROP, block_name[QB_OBJPROP], qgf_numrec(img, QB_OBJPROP),
                static_cast<long long>(propslots));
  img->exitmsg_base = static_cast<int16_t>(value("exitmsg_base"));
  // The dictionary has one entry per word, so its entry count is the upper limit for word numbers
  // in check_word.
  img->words = qgf_numrec(img, QB_DICT);
  return true;
}

// Every reference held in the records of one record block.
static bool check_records(verify_rec *v, int block) {
  qgf_image_rec *img = v->img;
  const record_desc_rec *rd = qgf_block_records(block);
  field_pos_rec pos[MAX_RECORD_FIELDS];
  int n = field_layout(rd->fields, pos, MAX_RECORD_FIELDS);
  // Names and positions are read with the same index, so the loop may not go beyond the shorter of
  // the two tables.
  if (n > rd->count) n = rd->count;
  int32_t rs = static_cast<int32_t>(img->index[block].recsize);
  int32_t first;
  const char *label = record_label(block, &first, img);
  for (int32_t r = 0; r < qgf_numrec(img, block); r++) {
    const uint8_t *rec = qgf_record(img, block, r);
    v->label = label;
    // There is just one game information record, so a number in its messages would say nothing.
    v->numbered = block != QB_GAMEINFO;
    v->number = first + r;
    for (int i = 0; i < n; i++) {
      const field_pos_rec *f = &pos[i];
      const field_desc_rec *d = &rd->desc[i];
      // An absent field would decode as 0 and could be refused as a bad reference, for example
      // when there are no static strings at all. Skipping it lets shorter records pass.
      if (!field_stored(f, rs)) continue;
      int32_t x = field_int(rec, rs, f, 0);
      bool ok = true;
      // The stored type is tried before the kind: an FK_WORD field stored as a word list is
      // checked as a list, not as a single word.
      if (f->ftype == FLD_DESCR)
        ok = check_descr(v, d->name, x, field_int(rec, rs, f, 1));
      else if (f->ftype == FLD_STRREF)
        ok = check_strref(v, d->name, x);
      else if (f->ftype == FLD_SLIST)
        ok = check_slist(v, d->name, x);
      else if (d->kind == FK_WORD)
        ok = check_word(v, d->name, x);
      else if (f->ftype == FLD_PATHS)
        for (int k = 0; k < 13 && ok; k++) {
          // In the extended dialect a negative exit is the negated word of a verb.
          int32_t e = field_int(rec, rs, f, k);
          // An exit of -5 is checked as word 5. Exits of 0 and above are not words and are not
          // tested here.
          if (e < 0) ok = check_word(v, d->name, -e);
        }
      if (!ok) return false;
    }
    // Here start and size are two separate fields instead of one FLD_DESCR, so the loop above does
    // not see them as a text; they are checked as a pair afterwards.
    if (rd == &rd_descptr &&
        !check_descr(v, "text", field_int(rec, rs, &pos[0], 0), field_int(rec, rs, &pos[1], 0)))
      return false;
  }
  return true;
}

// Every value of a value block that refers into another block.
static bool check_values(verify_rec *v, int block) {
  qgf_image_rec *img = v->img;
  for (int32_t i = 0; i < qgf_numrec(img, block); i++) {
    int32_t x = qgf_value(img, block, i);
    // A null label makes where() name the block and entry number instead of a record.
    v->label = nullptr;
    v->block = block;
    v->number = i;
    bool ok = true;
    // Blocks without a case pass through unchanged. The command tokens, for one, have their own
    // check in check_commands.
    switch (block) {
      case QB_SUBNAME:
      case QB_PIXNAME:
      case QB_GLOBALNOUN:
      case QB_FLAGNOUN: ok = check_word(v, "value", x); break;
      case QB_SYNTBL:
        // Stricter than check_word: -1 is refused inside a word list. 0 is accepted, being the
        // value that ends a list.
        if (x < 0 || x >= img->words)
          return fail(img, "%s: word %d is not in the dictionary (%d words)", where(v), x, img->words);
        break;
      case QB_SYNLIST:
      case QB_COMB:
      case QB_PREP: ok = check_slist(v, "value", x); break;
      case QB_PICTFILE:
      case QB_PIXFILE:
      case QB_FONTFILE:
      case QB_SONGFILE: ok = check_strref(v, "value", x); break;
      case QB_DICT:
        // Besides this range test, offsets must rise strictly and follow a NUL. With "a" and "ox"
        // stored one after the other, the offsets are 0 and 2; an offset of 3 is refused because
        // byte 2 is "o" and not a NUL. Entry 0 has no predecessor and skips the comparison.
        if (x < 0 || x > v->last_nul_dict)
          return fail(img, "%s: word offset %d is not inside the dictionary text (%d bytes)",
                      where(v), x, qgf_numrec(img, QB_DICTSTR));
        // Words are stored once each, in word order, so no text is shown
        // for more than one word.
        if ((i > 0 && x <= qgf_value(img, block, i - 1)) ||
            (x > 0 && qgf_text_byte(img, QB_DICTSTR, x - 1) != 0))
          return fail(img, "%s: word offset %d does not start a word after word %d; the dictionary holds each word once, in word order",
                      where(v), x, i - 1);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// The token stream of one command: every cell a token of the table with its
// argument cells inside the stream, and jumps to a token or to the end.
static bool check_tokens(qgf_image_rec *img, int32_t cmd, int32_t base, int32_t n) {
  // One mark per cell, plus one for the position just past the end, which is a legal jump target.
  // Two passes are needed since a jump can go forward to a token that the first pass has not
  // reached yet.
  uint8_t *start = static_cast<uint8_t *>(rmalloc_table(static_cast<size_t>(n) + 1));
  memset(start, 0, static_cast<size_t>(n) + 1);
  bool ok = true;
  for (int32_t ip = 0; ip < n && ok;) {
    int32_t cell = qgf_value(img, QB_CMDTOKEN, base + ip);
    const opdef *op = get_opdef(cell);
    // The mode of the first argument sits in bits 13 and 14, that of the second in bits 11 and 12.
    // A cell of 8197 (8192 + 5) has mode 1 for the first and 0 for the second.
    int m1 = (cell >> 13) & 3, m2 = (cell >> 11) & 3;
    if (op == &illegal_def) {
      // Errors in this loop break instead of returning, so that the marks are freed at the end; ok
      // is then false and the second pass does not run.
      ok = fail(img, "command %d: cell %d holds %d, which is no token", cmd, ip, cell);
      break;
    }
    if ((op->argnum < 1 && m1 != 0) || (op->argnum < 2 && m2 != 0)) {
      ok = fail(img, "command %d: cell %d: %s has modes for arguments it does not take", cmd, ip,
                op->opcode);
      break;
    }
    // Modes 0 and 1 put the argument into a cell of its own, modes 2 and 3 use none. With two
    // arguments, m1 = 0 and m2 = 2 the token takes 2 cells. The count is at least 1, so the loop
    // always moves on.
    int32_t cells = 1 + (op->argnum >= 1 && m1 < 2) + (op->argnum >= 2 && m2 < 2);
    // Tested before the token is marked and stepped over, so argument cells are never taken from
    // the next command.
    if (ip + cells > n) {
      ok = fail(img, "command %d: cell %d: %s runs past the end of the command's %d cells", cmd,
                ip, op->opcode, n);
      break;
    }
    start[ip] = 1;
    ip += cells;
  }
  start[n] = 1;
  for (int32_t ip = 0; ip < n && ok;) {
    int32_t cell = qgf_value(img, QB_CMDTOKEN, base + ip);
    const opdef *op = get_opdef(cell);
    int m1 = (cell >> 13) & 3, m2 = (cell >> 11) & 3;
    // Only a target given in mode 0 can be checked, as it stands literally in the next cell. The
    // first pass has shown that this cell belongs to the command.
    if (is_jump_op(cell & OP_CODE_MASK) && m1 == 0) {
      int32_t t = qgf_value(img, QB_CMDTOKEN, base + ip + 1);
      // Targets count from the start of the command, so base is not added. The value 32000 is let
      // through without being a cell number. The range is tested before start[t] is read, and t
      // equal to n is fine because of the extra mark.
      if (t != 32000 && (t < 0 || t > n || !start[t]))
        ok = fail(img, "command %d: cell %d: %s jumps to cell %d, which starts no token", cmd, ip,
                  op->opcode, t);
    }
    // Must stay the same length formula as in the first pass, or this loop would read argument
    // cells as tokens.
    ip += 1 + (op->argnum >= 1 && m1 < 2) + (op->argnum >= 2 && m2 < 2);
  }
  r_free(start);
  return ok;
}

// The token streams follow one another in command order, without gaps or
// shared cells, as the compiler writes them; so each cell is checked once.
static bool check_commands(qgf_image_rec *img) {
  field_pos_rec pos[MAX_RECORD_FIELDS];
  field_layout(rd_cmdhead.fields, pos, MAX_RECORD_FIELDS);
  int fp = find_field(&rd_cmdhead, "cmd_ptr"), fs = find_field(&rd_cmdhead, "cmdsize");
  int32_t rs = static_cast<int32_t>(img->index[QB_CMDHEAD].recsize);
  int32_t total = qgf_numrec(img, QB_CMDTOKEN);
  int64_t next = 0;  // where the next command's tokens must start
  for (int32_t i = 0; i < qgf_numrec(img, QB_CMDHEAD); i++) {
    const uint8_t *rec = qgf_record(img, QB_CMDHEAD, i);
    int32_t p = field_int(rec, rs, &pos[fp], 0), n = field_int(rec, rs, &pos[fs], 0);
    // p and n are added in 64 bits, so two large values cannot wrap to a sum that seems to fit.
    if (p < 0 || n < 0 || static_cast<int64_t>(p) + n > total)
      return fail(img, "command %d: tokens %d..%d lie outside the command tokens (%d cells)", i,
                  p, p + n - 1, total);
    // If command 0 has 5 cells, command 1 must start at cell 5. A command without tokens still has
    // to state the current position, and the next one then states the same.
    if (p != next)
      return fail(img, "command %d: tokens start at cell %d, not at cell %lld where the tokens of the commands before it end; each command has its own cells, in command order",
                  i, p, static_cast<long long>(next));
    if (!check_tokens(img, i, p, n)) return false;
    next += n;
  }
  // Cells left over would belong to no command and would have gone unchecked.
  if (next != total)
    return fail(img, "block %d (%s): %lld cells after the tokens of the last command", QB_CMDTOKEN,
                block_name[QB_CMDTOKEN], static_cast<long long>(total - next));
  return true;
}

// Attribute definitions point inside the attribute arrays for every object
// of their kind.
static bool check_attrdefs(qgf_image_rec *img, int block) {
  // One routine serves both tables: flags are counted in bytes and have bit numbers, properties
  // are counted in values and have none.
  bool isflag = block == QB_FLAGTABLE;
  const record_desc_rec *rd = qgf_block_records(block);
  field_pos_rec pos[MAX_RECORD_FIELDS];
  field_layout(rd->fields, pos, MAX_RECORD_FIELDS);
  int32_t rs = static_cast<int32_t>(img->index[block].recsize);
  int32_t size = qgf_numrec(img, isflag ? QB_OBJFLAG : QB_OBJPROP);
  const char *base_names[3] = {"r", "n", "c"}, *bit_names[3] = {"rbit", "nbit", "cbit"};
  for (int32_t i = 0; i < qgf_numrec(img, block); i++) {
    const uint8_t *rec = qgf_record(img, block, i);
    for (int k = 0; k < 3; k++) {
      int32_t b = field_int(rec, rs, &pos[find_field(rd, base_names[k])], 0);
      int32_t stride = isflag ? img->nflags[k] : img->nprops[k];
      // A base of -1 means the attribute is not defined for that kind of object; with no objects
      // of the kind there is nothing to reach. Either way the bit number is left untested too.
      if (b == -1 || img->count[k] == 0) continue;
      // Checking the last object is enough, as the stride is never negative. With base 2, ten
      // rooms and 3 flag bytes per room, the last index is 2 + 9 * 3 = 29, so the block needs at
      // least 30 bytes.
      int64_t last = b + static_cast<int64_t>(img->count[k] - 1) * stride;
      if (b < 0 || last >= size)
        return fail(img, "%s %d: %s %d reaches past block %d (%s, %d entries)",
                    isflag ? "object flag" : "object property", i, base_names[k], b,
                    isflag ? QB_OBJFLAG : QB_OBJPROP, block_name[isflag ? QB_OBJFLAG : QB_OBJPROP],
                    size);
      if (isflag) {
        int32_t bit = field_int(rec, rs, &pos[find_field(rd, bit_names[k])], 0);
        // 7 is the highest bit of a byte.
        if (bit > 7)
          return fail(img, "object flag %d: %s %d is not a bit of a byte", i, bit_names[k], bit);
      }
    }
  }
  return true;
}

// Checks the header and index alone, so that the start of a file is enough to judge its layout.
// file_size is the length of the whole file, head_len that of the part in memory. On success
// img->index is filled, but the accessors must not be used for blocks beyond head_len. On failure
// img->error holds the reason.
bool qgf_check_layout(qgf_image_rec *img, const uint8_t *head, int32_t head_len,
                      int64_t file_size) {
  memset(img, 0, sizeof *img);
  // A file shorter than the index has to be given whole; check_header and check_index then report
  // what it lacks.
  int64_t want = file_size < QGF_INDEX_END ? file_size : QGF_INDEX_END;
  if (head_len < want) return fail(img, "truncated: the file has %d bytes", head_len);
  img->data = head;
  img->size = head_len;
  return check_header(img, file_size) && check_index(img, file_size);
}

// Checks a complete file in memory and fills img for the accessors. img keeps the pointer to data
// and makes no copy, so data must outlive it. On false, img->error tells the first problem found,
// and the other members may be only partly filled.
bool qgf_verify(qgf_image_rec *img, const uint8_t *data, int32_t size) {
  memset(img, 0, sizeof *img);
  img->data = data;
  img->size = size;
  // The order matters, as each step relies on the ones before: the index gives the offsets, the
  // shapes give widths and counts, and only then can the game information record be read.
  if (!check_header(img, size) || !check_index(img, size) || !check_block_shapes(img) ||
      !check_gameinfo(img))
    return false;
  // The extra byte covers the remainder of the division and keeps the size above 0 for a file
  // without descriptions: 9 bytes of text need 9 / 8 + 1 = 2.
  size_t used_bytes = static_cast<size_t>(qgf_numrec(img, QB_DESCR)) / 8 + 1;
  // The initializers follow the member order of verify_rec, so a member inserted there must be
  // inserted here as well.
  verify_rec v = {img, last_terminator(img, QB_STATIC), last_terminator(img, QB_DICTSTR),
                  last_terminator(img, QB_SYNTBL),
                  nullptr, 0, 0, false, "", static_cast<uint8_t *>(rmalloc_table(used_bytes))};
  memset(v.text_used, 0, used_bytes);
  bool ok = true;
  for (int b = 0; b < QGF_NUM_BLOCKS && ok; b++) {
    // The index has been checked already, and the two attribute tables are left to check_attrdefs
    // below, which compares them with the object counts.
    if (b == QB_INDEX || b == QB_FLAGTABLE || b == QB_PROPTABLE) continue;
    ok = qgf_block_records(b) != nullptr ? check_records(&v, b) : check_values(&v, b);
  }
  // Freed before the result is looked at, so success and failure both release it; the checks that
  // follow do not use v.
  r_free(v.text_used);
  return ok && check_commands(img) && check_attrdefs(img, QB_FLAGTABLE) &&
         check_attrdefs(img, QB_PROPTABLE);
}
