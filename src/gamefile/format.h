/*   "format" : layout of the game data file, shared by writer and readers   */
#pragma once
#include <cstdint>

#include "gamefile/fields.h"

// Header values that identify the format.
const uint32_t QGF_FILEID = 0x51C1C758;
const uint8_t QGF_VER_OWN = 82;
const uint8_t QGF_VERSION = 2;          // all 34 blocks
const uint8_t QGF_VERSION_REDUCED = 1;  // the first 30 blocks are all that count
const uint8_t QGF_EXT_OWN = 82;
const uint8_t QGF_EXTNUM = 0;
const uint8_t QGF_EXTNUM_REDUCED = 7;

struct file_head_rec {
  uint32_t fileid;
  uint32_t res1;
  int16_t res2;
  uint8_t eol_chk1;  // 10: detects line-end translation
  uint8_t eol_chk2;  // 13
  uint8_t ver_own;
  uint8_t version;
  uint8_t ext_own;
  uint8_t extnum;
};

struct index_rec {
  uint32_t file_offset;  // from the start of the file
  uint32_t blocksize;    // always numrec x recsize
  uint32_t numrec;
  uint32_t recsize;
};

// Block numbers, in index order.
enum qgf_block {
  QB_INDEX, QB_GAMEINFO, QB_ROOM, QB_NOUN, QB_CREAT, QB_CMDHEAD, QB_ERR,
  QB_MSG, QB_QUEST, QB_ANS, QB_USTR, QB_DESCR, QB_CMDTOKEN, QB_STATIC,
  QB_SUBNAME, QB_SYNLIST, QB_PIXNAME, QB_GLOBALNOUN, QB_FLAGNOUN, QB_SYNTBL,
  QB_DICTSTR, QB_DICT, QB_OPT, QB_PICTFILE, QB_PIXFILE, QB_FONTFILE,
  QB_SONGFILE, QB_VERBINFO, QB_COMB, QB_PREP, QB_OBJFLAG, QB_OBJPROP,
  QB_FLAGTABLE, QB_PROPTABLE,
  QGF_NUM_BLOCKS
};
const int QGF_NUM_BLOCKS_REDUCED = 30;  // blocks a reduced-form reader knows
const int32_t QGF_HEADER_SIZE = 16;
const int OLD_BASE_VERB = 77;           // built-in verbs of the format

extern const char *const block_name[QGF_NUM_BLOCKS];

// The game information record stores the number of built-in verbs.
extern int16_t old_base_verb;

// Field tables of the record kinds, in stored order; they never change.
// fi_gameinfo points at the globals themselves; the array entries of the
// other tables (DT_DESCR_ARRAY, DT_LONG_ARRAY) are set in a copy per write.
extern const file_info fi_header[];
extern const file_info fi_index[];
extern const file_info fi_gameinfo[];
extern const file_info fi_room[];
extern const file_info fi_noun[];
extern const file_info fi_creat[];
extern const file_info fi_cmdhead[];
extern const file_info fi_verbentry[];
extern const file_info fi_descptr[];
extern const file_info fi_tline[];
extern const file_info fi_flagrec[];
extern const file_info fi_proprec[];

// The earlier revision's game information, noun and creature records
// (option "-m"): the same fields up to exitmsg_base, and up to oclass.
extern const file_info fi_gameinfo_08[];
extern const file_info fi_noun_08[];
extern const file_info fi_creat_08[];

// The three record layouts that differ between the revisions.
struct qgf_layout_rec {
  const file_info *gameinfo;
  const file_info *noun;
  const file_info *creat;
};
extern const qgf_layout_rec qgf_layout_full, qgf_layout_08;
