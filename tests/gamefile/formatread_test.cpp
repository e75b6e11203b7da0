/*   "formatread_test" : verifying game files, whole, cut and damaged   */
#include "gamefile/formatread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "filename/filename.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/optable.h"
#include "gamedata/verbs.h"
#include "gamefile/writer.h"
#include "util/memory.h"
#include "../support/game_tables.h"

namespace {

using namespace qgfc_test;

typedef std::vector<uint8_t> bytes;

// Stores the low 16 bits, low byte first, so negative values work too: -1 becomes 0xFF, 0xFF.
// Nothing checks the position; at + 1 must lie inside b.
void put16(bytes &b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const bytes &b, size_t at) {
  // The top byte is cast before the shift because a uint8_t is promoted to int, where a value of
  // 128 or more shifted by 24 would not fit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The index follows the 16-byte header and has 16 bytes per block: start at +0, size in bytes at
// +4, number of records at +8, record size at +12. The tests below patch these fields by the same
// arithmetic.
uint32_t block_offset(const bytes &b, int block) { return get32(b, 16 + 16 * block); }

// Description lines for write_descr, kept alive until the file is written.
struct lines_rec {
  std::vector<std::string> text;
  // These pointers lead into the strings of text, so they hold only as long as text is left
  // unchanged.
  std::vector<descr_line> ptrs;
};
void write_lines(descr_ptr *dp, lines_rec *keep, std::vector<std::string> lines) {
  keep->text = std::move(lines);
  // The old pointers refer to strings that the line above has just replaced, so the list is
  // rebuilt from scratch and closed with a null pointer, which marks the end for write_descr.
  keep->ptrs.clear();
  for (auto &l : keep->text) keep->ptrs.push_back(l.data());
  keep->ptrs.push_back(nullptr);
  write_descr(dp, keep->ptrs.data());
}

// Token streams of the two commands of the small game.
int16_t cmd0_tokens[] = {
    0, 2,                  // 0: AtLocation 2
    108,                   // 2: NOT
    22 + 2 * 8192,         // 3: Present NOUN
    1150, 8,               // 4: OnFailGoto 8
    1083, 1,               // 6: PrintMessage 1
    1097 + 8192, 3, 7,     // 8: SetVariableTo (var 3), 7
    1135 + 8192, -1,       // 11: PushStack TOS
    2004,                  // 13: DoneWithTurn
};
// 32000 is accepted as a jump to the end although the stream has only 3 cells. An ordinary target
// past the end, such as 4, is refused in DamageIsNamed.
int16_t cmd2_tokens[] = {1149, 32000, 2002};  // Goto end; QuitThisCMD

// Writes a small game with every kind of block through the game file writer
// and returns its bytes: two rooms, a noun, a creature, descriptions,
// messages, a question, a user string, commands (one a REDIRECT header), a
// user flag (so the full form), file names and the menu vocabulary.
bytes build_small_game() {
  char tmpl[] = "/tmp/qgf_formatread_XXXXXX";
  // Without a temporary directory the result is empty, which then fails the size check in
  // SmallGameVerifiesAndDecodes.
  if (mkdtemp(tmpl) == nullptr) return {};
  std::string dir = tmpl;
  fc_type fc = init_file_context((dir + "/game").c_str(), fQGF);

  // Whatever earlier tests left in the game model must not reach this file.
  gd.DVERB = gd.MAX_SUB = 0;
  gd.maxpix = gd.maxfont = gd.maxsong = 0;
  gd.numglobal = gd.num_prep = vb.num_comb = 0;
  gd.have_opt = 0;
  gd.oprop_cnt = 0;
  gd.num_nflags = gd.num_cflags = gd.num_rprops = gd.num_nprops = gd.num_cprops = 0;
  memset(gd.pix_name, 0, sizeof gd.pix_name);
  memset(gd.flag_noun, 0, sizeof gd.flag_noun);
  gd.intro_ptr = gd.title_ptr = gd.ins_ptr = {0, 0};
  verbs_reset();
  dict_reset();
  reinit_dict();
  empty_syntbl();
  word lamp = add_dict("lamp"), brass = add_dict("brass"), torch = add_dict("torch");
  word dwarf = add_dict("dwarf"), peer = add_dict("peer");
  // A word list is known by the position of its first entry, so vb.synptr has to be saved before
  // addsyn moves it on. The -1 closes the list.
  slist lamp_syns = vb.synptr;
  addsyn(torch);
  addsyn(-1);
  slist look_syns = vb.synptr;
  addsyn(peer);
  addsyn(-1);
  vb.synlist = zeroed<slist>(77);
  vb.synlist[19] = look_syns;

  // The references below are offsets into this block: Hall at 1, Cellar at 6, the lamp at 13, its
  // position text at 26, the dwarf at 39 and the picture name at 47. Changing one string shifts
  // all that follow it. Offset 0 is the empty string.
  static const char strings[] = "\0Hall\0Cellar\0A brass lamp\0on the floor\0A dwarf\0pic.gif";
  // The text is copied to allocated memory because r_free releases gd.static_str at the end.
  // sizeof counts the closing NUL, so the last string is terminated as well.
  gd.static_str = zeroed<char>(sizeof strings);
  memcpy(gd.static_str, strings, sizeof strings);
  gd.ss_size = gd.strptr = sizeof strings;

  // Rooms, nouns and creatures share one run of numbers: rooms 2 and 3, noun 4, creature 5. A
  // table index is the number minus the first of its kind, so gd.room[1] is room 3.
  gd.first_room = 2, gd.maxroom = 3;
  gd.first_noun = 4, gd.maxnoun = 4;
  gd.first_creat = 5, gd.maxcreat = 5;
  gd.room = zeroed<room_rec>(2);
  gd.noun = zeroed<noun_rec>(1);
  gd.creature = zeroed<creat_rec>(1);
  zeroed_descr_tables(2);
  gd.room[0].name = gd.static_str + 1;
  gd.room[0].path[0] = 3;
  // Exit values above exitmsg_base, set to 1000 further down, name a message: 1002 - 1000 = 2.
  gd.room[0].path[2] = 1002;  // east: message 2
  gd.room[1].name = gd.static_str + 6;
  gd.room[1].path[1] = 2;
  // A negative exit stands for a verb, stored as its negated dictionary number.
  gd.room[1].path[12] = static_cast<int16_t>(-peer);
  gd.noun[0].shortdesc = gd.static_str + 13;
  gd.noun[0].position = gd.static_str + 26;
  gd.noun[0].name = lamp;
  gd.noun[0].adj = brass;
  gd.noun[0].syns = lamp_syns;
  gd.noun[0].has_syns = 1;
  gd.noun[0].location = 2;
  gd.noun[0].light = 1;
  gd.noun[0].movable = 1;
  gd.noun[0].weight = 3;
  gd.creature[0].shortdesc = gd.static_str + 39;
  gd.creature[0].name = dwarf;
  gd.creature[0].location = 3;
  gd.creature[0].hostile = 1;
  gd.creature[0].gender = 2;

  gd.NUM_ERR = 1;
  gd.err_ptr = zeroed<descr_ptr>(1);
  gd.last_message = 2;
  gd.msg_ptr = zeroed<descr_ptr>(2);
  gd.MaxQuestion = 1;
  gd.quest_ptr = zeroed<descr_ptr>(1);
  gd.ans_ptr = zeroed<descr_ptr>(1);
  gd.MAX_USTR = 1;
  gd.userstr = zeroed<tline>(1);
  strcpy(gd.userstr[0], "a user string");
  gd.maxpict = 1;
  gd.pictlist = zeroed<char *>(1);
  gd.pictlist[0] = gd.static_str + 47;
  gd.vm_size = 1;
  gd.verbinfo = zeroed<verbentry_rec>(1);
  gd.verbinfo[0] = {peer, 0, 1};

  gd.last_cmd = 3;
  gd.command = zeroed<cmd_rec>(3);
  // The cell count is the array size in bytes divided by 2, here 28 / 2 = 14. The token arrays are
  // static, so releasing gd.command later must not extend to them.
  gd.command[0] = {1, peer, lamp, 0, 0, brass, 0, cmd0_tokens,
                static_cast<int16_t>(sizeof cmd0_tokens / 2)};
  // This header has no tokens, so the stream of command 2 follows that of command 0 directly and
  // starts at cell 14 of the token block.
  gd.command[1] = {-5, peer, 0, 0, 0, 0, 0, nullptr, 0};
  gd.command[2] = {2, 0, 0, 0, 0, 0, 0, cmd2_tokens, 3};

  gd.oflag_cnt = 1;
  gd.num_rflags = 1;
  gd.flagtable = zeroed<flagdef_rec>(1);
  // The first value is the start of the flag within gd.objflag and the fourth is a bit number. One
  // flag byte for each of the two rooms makes 2 bytes; byte 1 with bit 2 set, 0x04, turns the flag
  // on for room 3.
  gd.flagtable[0] = {0, -1, -1, 2, 0, 0};
  gd.objflag = zeroed<uint8_t>(2);
  gd.objflag[1] = 0x04;

  gd.aver = 16, gd.ver = 3;
  gd.exitmsg_base = 1000;
  gd.start_room = gd.treas_room = gd.resurrect_room = 2;
  gd.max_lives = 3;

  // The file has to be open before the descriptions go out, and their descr_ptr entries have to be
  // filled before qgf_write stores the tables that contain them.
  qgf_create(fc);
  lines_rec keep[8];
  write_lines(&gd.intro_ptr, &keep[0], {"Welcome."});
  write_lines(&gd.room_ptr[0], &keep[1], {"A bare hall.", "Stairs lead down."});
  write_lines(&gd.noun_ptr[0], &keep[2], {"It shines."});
  write_lines(&gd.creat_ptr[0], &keep[3], {"Short and angry."});
  // The doubled backslashes put two literal backslashes into the message; there is no newline in
  // it.
  write_lines(&gd.msg_ptr[0], &keep[4], {"You see \\nothing\\ special."});
  write_lines(&gd.msg_ptr[1], &keep[5], {"The wall is in the way."});
  write_lines(&gd.quest_ptr[0], &keep[6], {"What is the password?"});
  write_lines(&gd.ans_ptr[0], &keep[7], {"plugh"});
  write_lines(&gd.err_ptr[0], &keep[0], {"Huh?"});
  qgf_write();
  qgf_wclose();
  // The bytes are read after qgf_wclose and before the file is removed. rmdir works only on an
  // empty directory, so the file goes first.
  bytes file = file_bytes(dir + "/game.qgf");
  remove((dir + "/game.qgf").c_str());
  rmdir(dir.c_str());
  release_file_context(&fc);

  r_free(gd.room), r_free(gd.noun), r_free(gd.creature), r_free(gd.command), r_free(gd.cmd_ptr);
  // The model is global and shared with other tests, so released tables are set to null here and
  // below to keep later code from using or freeing them again.
  gd.room = nullptr, gd.noun = nullptr, gd.creature = nullptr, gd.command = nullptr, gd.cmd_ptr = nullptr;
  free_descr_tables();
  r_free(gd.err_ptr), r_free(gd.msg_ptr), r_free(gd.quest_ptr), r_free(gd.ans_ptr);
  gd.err_ptr = gd.msg_ptr = gd.quest_ptr = gd.ans_ptr = nullptr;
  r_free(gd.userstr), r_free(gd.pictlist), r_free(gd.verbinfo), r_free(gd.flagtable), r_free(gd.objflag);
  gd.userstr = nullptr, gd.pictlist = nullptr, gd.verbinfo = nullptr, gd.flagtable = nullptr;
  gd.objflag = nullptr;
  r_free(gd.static_str), r_free(vb.synlist);
  gd.static_str = nullptr, vb.synlist = nullptr;
  gd.intro_ptr = {0, 0};
  gd.NUM_ERR = gd.MAX_USTR = 0, gd.MaxQuestion = gd.last_message = 0, gd.maxpict = 0, gd.vm_size = 0;
  gd.last_cmd = 0, gd.oflag_cnt = 0, gd.num_rflags = 0;
  return file;
}

const bytes &small_game() {
  // The game is built on the first call and kept for the whole run, since building it overwrites
  // the global model. The tests share this one copy and have to duplicate it before changing
  // bytes.
  static bytes file = build_small_game();
  return file;
}

// Verifies a copy of exactly these bytes, so that any read past them is
// caught by the address sanitizer.
bool verify_copy(const bytes &b, std::string *error, qgf_image_rec *out = nullptr) {
  std::vector<uint8_t> copy(b.begin(), b.end());
  qgf_image_rec img;
  // An empty vector is passed as a null pointer with size 0, the case that the truncation test
  // starts with.
  bool ok = qgf_verify(&img, copy.empty() ? nullptr : copy.data(), static_cast<int32_t>(copy.size()));
  *error = ok ? "" : img.error;
  // The copied bytes are gone once this function returns, so callers should take only decoded
  // values such as counts from the result. FieldsOfWrittenRecords keeps its own copy because it
  // goes on to read records.
  if (out != nullptr) *out = img;
  return ok;
}

// Each record layout is described twice, by fields for reading and writing and by desc for names
// and places. The loop checks that entry i means the same in both, by one of three kinds: a global
// variable, a struct member at an offset, or an array with neither.
TEST(FormatRead, FieldNamesMatchTheSharedTables) {
  const record_desc_rec *all[] = {&rd_header, &rd_index, &rd_gameinfo, &rd_room,
                                  &rd_noun, &rd_creat, &rd_cmdhead, &rd_descptr,
                                  &rd_verbentry, &rd_flagrec, &rd_proprec};
  for (const record_desc_rec *rd : all) {
    int n = 0;
    while (rd->fields[n].ftype != FLD_END) n++;
    // This has to be an ASSERT: with differing lengths the loop below could index desc past its
    // end.
    ASSERT_EQ(rd->count, n) << rd->desc[0].name;
    for (int i = 0; i < n; i++) {
      const file_info &f = rd->fields[i];
      const field_desc_rec &d = rd->desc[i];
      if (d.var != nullptr) {
        EXPECT_EQ(f.ptr, d.var) << d.name;
      } else if (d.offset >= 0) {
        EXPECT_TRUE(f.dtype == DT_PLAIN || f.dtype == DT_WIDE) << d.name;
        EXPECT_EQ(f.offset, d.offset) << d.name;
      } else {
        EXPECT_TRUE(f.dtype == DT_DESCR_ARRAY || f.dtype == DT_LONG_ARRAY) << d.name;
      }
    }
  }
}

TEST(FormatRead, SmallGameVerifiesAndDecodes) {
  const bytes &file = small_game();
  // 560 bytes are the header and the index alone, 16 + 34 * 16, so a larger file has block
  // contents too.
  ASSERT_GT(file.size(), 560u);
  std::string error;
  qgf_image_rec img;
  ASSERT_TRUE(verify_copy(file, &error, &img)) << error;
  // The game has a user flag, which the reduced form cannot hold.
  EXPECT_FALSE(img.reduced);
  EXPECT_EQ(img.aver, 16);
  EXPECT_EQ(img.ver, 3);
  EXPECT_EQ(img.first[0], 2);
  EXPECT_EQ(img.count[0], 2);
  EXPECT_EQ(img.first[2], 5);
  EXPECT_EQ(img.nflags[0], 1);
  EXPECT_EQ(img.words, qgf_numrec(&img, QB_DICT));
}

// Stored fields read by the reading rules, from the writer's own records.
TEST(FormatRead, FieldsOfWrittenRecords) {
  std::vector<uint8_t> copy = small_game();
  std::string error;
  qgf_image_rec img;
  ASSERT_TRUE(qgf_verify(&img, copy.data(), static_cast<int32_t>(copy.size())));
  field_pos_rec room_f[MAX_RECORD_FIELDS], noun_f[MAX_RECORD_FIELDS];
  // field_layout turns a table into byte positions and flag masks and returns the number of
  // fields. Comparing that with count also shows that the arrays were large enough.
  ASSERT_EQ(field_layout(rd_room.fields, room_f, MAX_RECORD_FIELDS), rd_room.count);
  ASSERT_EQ(field_layout(rd_noun.fields, noun_f, MAX_RECORD_FIELDS), rd_noun.count);
  EXPECT_EQ(room_f[9].ftype, FLD_PATHS);
  // The 13 exits take 26 bytes from here, so exit 12 is at 42 + 24 = 66.
  EXPECT_EQ(room_f[9].pos, 42);
  EXPECT_EQ(room_f[15].pos, 78);  // seen: the first flag of the room
  // The run of flags starts with field 15 at bit 0, so field 20 is bit 5 and has mask 32. Field 21
  // starts on the next byte, 79, whatever bits are left over.
  EXPECT_EQ(room_f[20].mask, 32); // unused: bit 5
  EXPECT_EQ(room_f[21].pos, 79);
  // Record numbers count from 0, so record 1 is room 3, the cellar.
  const uint8_t *r1 = qgf_record(&img, QB_ROOM, 1);
  EXPECT_EQ(field_int(r1, 81, &room_f[9], 1), 2);      // south
  EXPECT_LT(field_int(r1, 81, &room_f[9], 12), 0);     // special: a verb, negated
  EXPECT_EQ(field_int(r1, 81, &room_f[3], 0), 6);      // "Cellar" in the static strings
  const uint8_t *n0 = qgf_record(&img, QB_NOUN, 0);
  // The noun fields are looked up by name, so inserting a field into the table does not shift what
  // is tested.
  int light = -1, movable = -1, weight = -1;
  for (int i = 0; i < rd_noun.count; i++) {
    if (strcmp(rd_noun.desc[i].name, "light") == 0) light = i;
    if (strcmp(rd_noun.desc[i].name, "movable") == 0) movable = i;
    if (strcmp(rd_noun.desc[i].name, "weight") == 0) weight = i;
  }
  EXPECT_EQ(field_int(n0, 90, &noun_f[light], 0), 1);
  EXPECT_EQ(field_int(n0, 90, &noun_f[movable], 0), 1);
  EXPECT_EQ(field_int(n0, 90, &noun_f[weight], 0), 3);
  // A record stored shorter than the table: the missing fields read as 0.
  EXPECT_EQ(field_int(n0, noun_f[weight].pos, &noun_f[weight], 0), 0);
  // The size argument decides what counts as stored. Ending the record right at the field gives 0
  // above; one byte more is enough to read 3.
  EXPECT_EQ(field_int(n0, noun_f[weight].pos + 1, &noun_f[weight], 0), 3);
}

TEST(FormatRead, FieldDecodingRules) {
  // The same bytes are read in several ways: 0xFE, 0xFF is -2 signed and 65534 unsigned. Bytes 2
  // to 5 make 0x80011170, which the unsigned 32-bit type reads as 0x00011170 with its top bit
  // cleared. Byte 6 is 5, so mask 4 finds a set bit and mask 2 a clear one.
  const uint8_t rec[] = {0xFE, 0xFF, 0x70, 0x11, 0x01, 0x80, 0x05, 0xA5};
  struct {
    int16_t ftype;
    int32_t pos;
    uint8_t mask;
    int32_t want;
  } cases[] = {
      {FLD_INT16, 0, 0, -2},          {FLD_SLIST, 0, 0, -2},
      {FLD_UINT16, 0, 0, 0xFFFE},     {FLD_INT32, 2, 0, static_cast<int32_t>(0x80011170u)},
      {FLD_UINT32, 2, 0, 0x00011170}, {FLD_BYTE, 6, 0, 5},
      {FLD_BOOL, 6, 4, 1},            {FLD_BOOL, 6, 2, 0},
      {FLD_CHAR, 7, 0, scramble_byte(0xA5)}, {FLD_CONFIG, 4, 0, 1},
  };
  for (const auto &c : cases) {
    // The mask matters for booleans only; the other cases leave it 0. A set flag reads as 1, not
    // as the mask value.
    field_pos_rec f = {c.ftype, c.pos, c.mask};
    EXPECT_EQ(field_int(rec, sizeof rec, &f, 0), c.want) << c.ftype << " at " << c.pos;
  }
}

// Every proper prefix of a game file is refused with a message that says
// what is missing.
TEST(FormatRead, EveryTruncationIsRefused) {
  const bytes &file = small_game();
  ASSERT_GT(file.size(), 560u);
  // Length 0 is included, the full length is not. Each length falls into one of four ranges: no
  // complete file id, no complete header, no complete index, or a block that is cut short.
  for (size_t len = 0; len < file.size(); len++) {
    std::string error;
    bytes cut(file.begin(), file.begin() + static_cast<long>(len));
    ASSERT_FALSE(verify_copy(cut, &error)) << len;
    std::string want;
    if (len < 4)
      want = "not a game file: " + std::to_string(len) + " bytes, too short for a file id";
    else if (len < 16)
      want = "truncated: the header needs 16 bytes, the file has " + std::to_string(len);
    else if (len < 560)
      want = "truncated: the index needs 560 bytes, the file has " + std::to_string(len);
    // Past the index, the message depends on which block the cut hits, so only its beginning is
    // compared. rfind with position 0 can match only at the start of the string.
    if (!want.empty())
      EXPECT_EQ(error, want) << len;
    else
      EXPECT_EQ(error.rfind("truncated: block ", 0), 0u) << len << ": " << error;
  }
}

// Damage of one kind each, and the message that names it.
TEST(FormatRead, DamageIsNamed) {
  const bytes &good = small_game();
  // The damage functions add record offsets to these starts: 81 bytes per room, 20 per command
  // header, 8 per description pointer, 2 per token cell. So rooms + 81 + 24 is the name of room 3,
  // and heads + 40 + 14 is the cell count of command 2.
  uint32_t rooms = block_offset(good, QB_ROOM), nouns = block_offset(good, QB_NOUN);
  uint32_t heads = block_offset(good, QB_CMDHEAD), msgs = block_offset(good, QB_MSG);
  uint32_t tokens = block_offset(good, QB_CMDTOKEN), info = block_offset(good, QB_GAMEINFO);
  uint32_t flags = block_offset(good, QB_FLAGTABLE);
  // Valid positions run from 0 to the count minus 1, so using a count itself as an offset or word
  // number gives the smallest value that must be refused.
  uint32_t nstatic = get32(good, 16 + 16 * QB_STATIC + 8);
  uint32_t nwords = get32(good, 16 + 16 * QB_DICT + 8);
  uint32_t ndescr = get32(good, 16 + 16 * QB_DESCR + 8);
  struct {
    const char *what;
    std::function<void(bytes &)> damage;
    std::string want;
  } cases[] = {
      {"file id", [](bytes &b) { b[0] = 0x59; },
       "not a game file: file id 0x51C1C759, expected 0x51C1C758"},
      {"line ends", [](bytes &b) { b[8] = 13; },
       "line-end check bytes are 13, 13 instead of 10, 13: the file was damaged by line-end "
       "translation"},
      {"version", [](bytes &b) { b[5] = 3; }, "unsupported format version 3, extension 0"},
      {"owner", [](bytes &b) { b[6] = 81; },
       "unknown version numbering: owners 82 and 81, expected 82 and 82"},
      {"reduced form with attributes",
       [](bytes &b) {
         // Entry 0 of the index describes the index itself. The reduced form has 30 entries, 30 *
         // 16 = 480 bytes, for blocks 0 to 29, so block 30 with its 2 flag bytes has no place in
         // it.
         b[5] = 1, b[7] = 7;
         put32(b, 16 + 8, 30), put32(b, 16 + 4, 480);
       },
       "reduced form, but block 30 (ObjFlag) is not empty"},
      {"block size", [](bytes &b) { put32(b, 16 + 16 * QB_ROOM + 8, 3); },
       "block 2 (Room(DA2)): size 162 is not 3 records of 81 bytes"},
      {"gap", [&](bytes &b) { put32(b, 16 + 16 * QB_STATIC, get32(b, 16 + 16 * QB_STATIC) + 1); },
       "block 13 (Static String) starts at byte " +
           std::to_string(block_offset(good, QB_STATIC) + 1) + ", expected " +
           std::to_string(block_offset(good, QB_STATIC))},
      {"trailing byte", [](bytes &b) { b.push_back(0); }, "1 bytes after the last block"},
      {"record size of values", [](bytes &b) {
         // This block holds no records in the small game, but its record size is checked all the
         // same.
         put32(b, 16 + 16 * QB_GLOBALNOUN + 12, 4);
       },
       "block 17 (Global Noun): records of 4 bytes, expected 2"},
      {"answers", [](bytes &b) {
         // One answer record less; the bytes move to the question block's end.
         put32(b, 16 + 16 * QB_ANS + 8, 0), put32(b, 16 + 16 * QB_ANS + 4, 0);
         // The question block grows from 8 to 16 bytes and the answer block start moves by the
         // same 8, so the blocks still join without a gap. Size and record size both become 16 to
         // fit the single question, which leaves the missing answer as the only thing to report.
         put32(b, 16 + 16 * QB_QUEST + 4, 16), put32(b, 16 + 16 * QB_QUEST + 12, 16);
         put32(b, 16 + 16 * QB_ANS, get32(b, 16 + 16 * QB_ANS) + 8);
       },
       "0 answers for 1 questions"},
      {"object flag counts", [&](bytes &b) { put16(b, info + 88, 2); },
       "block 30 (ObjFlag) holds 2 bytes, the object flag counts need 4"},
      {"room name", [&](bytes &b) { put32(b, rooms + 81 + 24, nstatic); },
       "room 3: name: static string offset " + std::to_string(nstatic) +
           " is not inside the static strings (" + std::to_string(nstatic) + " bytes)"},
      {"noun word", [&](bytes &b) { put16(b, nouns + 58, static_cast<int>(nwords)); },
       "noun 4: name: word " + std::to_string(nwords) + " is not in the dictionary (" +
           std::to_string(nwords) + " words)"},
      {"exit verb", [&](bytes &b) { put16(b, rooms + 81 + 42 + 24, -static_cast<int>(nwords)); },
       "room 3: path: word " + std::to_string(nwords) + " is not in the dictionary (" +
           std::to_string(nwords) + " words)"},
      {"word list", [&](bytes &b) { put16(b, nouns + 56, 999); },
       "noun 4: syns: word list 999 does not start inside the word lists (" +
           std::to_string(get32(good, 16 + 16 * QB_SYNTBL + 8)) + " entries)"},
      {"message text", [&](bytes &b) { put32(b, msgs + 8 + 4, ndescr); },
       "message 2: text (start " + std::to_string(get32(good, msgs + 8)) + ", size " +
           std::to_string(ndescr) + ") lies outside the description text (" +
           std::to_string(ndescr) + " bytes)"},
      {"message end", [&](bytes &b) { put32(b, msgs + 4, get32(b, msgs + 4) - 1); },
       "message 1: text (start " + std::to_string(get32(good, msgs)) + ", size " +
           std::to_string(get32(good, msgs + 4) - 1) + ") does not end with a NUL byte"},
      {"token stream", [&](bytes &b) { put16(b, heads + 40 + 14, 4); },
       "command 2: tokens 14..17 lie outside the command tokens (17 cells)"},
      {"unknown token", [&](bytes &b) { put16(b, tokens + 2 * 6, 999); },
       "command 0: cell 6 holds 999, which is no token"},
      {"token past the end", [&](bytes &b) { put16(b, tokens + 2 * 13, 1083); },
       "command 0: cell 13: PrintMessage runs past the end of the command's 14 cells"},
      {"stray mode", [&](bytes &b) { put16(b, tokens + 2 * 13, 2004 + 8192); },
       "command 0: cell 13: DoneWithTurn has modes for arguments it does not take"},
      {"jump into a token", [&](bytes &b) { put16(b, tokens + 2 * 5, 9); },
       "command 0: cell 4: OnFailGoto jumps to cell 9, which starts no token"},
      {"jump past the end", [&](bytes &b) { put16(b, tokens + 2 * 15, 4); },
       "command 2: cell 0: Goto jumps to cell 4, which starts no token"},
      {"flag index", [&](bytes &b) { put32(b, flags, 1); },
       "object flag 0: r 1 reaches past block 30 (ObjFlag, 2 entries)"},
      {"flag bit", [&](bytes &b) { b[flags + 12] = 8; },
       "object flag 0: rbit 8 is not a bit of a byte"},
  };
  for (const auto &c : cases) {
    // Each case starts from a fresh copy of the good file, so damage does not add up from one case
    // to the next.
    bytes b = good;
    c.damage(b);
    std::string error;
    EXPECT_FALSE(verify_copy(b, &error)) << c.what;
    // The full text is compared, so a change has to pass the checks that come before the intended
    // one; otherwise a different message turns up first.
    EXPECT_EQ(error, c.want) << c.what;
  }
}

// These cases mark the edges of the rules tested above. Cell 5 is the target of OnFailGoto: 14,
// one past the last cell, and 0 are both valid, while 9 is refused because it is an argument of
// the token at cell 8. A word of -1 in a command header is not looked up in the dictionary.
TEST(FormatRead, ValidVariationsPass) {
  const bytes &good = small_game();
  uint32_t tokens = block_offset(good, QB_CMDTOKEN);
  struct {
    const char *what;
    std::function<void(bytes &)> change;
  } cases[] = {
      {"jump to the end of the stream", [&](bytes &b) { put16(b, tokens + 2 * 5, 14); }},
      {"jump to the start", [&](bytes &b) { put16(b, tokens + 2 * 5, 0); }},
      {"word -1 for none", [&](bytes &b) { put16(b, block_offset(b, QB_CMDHEAD) + 8, -1); }},
  };
  for (const auto &c : cases) {
    bytes b = good;
    c.change(b);
    std::string error;
    EXPECT_TRUE(verify_copy(b, &error)) << c.what << ": " << error;
  }
}

}  // namespace
