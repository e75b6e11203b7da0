/*   "writer_test" : layout of written game files   */
#include "driver/run.h"
#include "gamefile/writer.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "gamefile/fields.h"
#include "gamefile/format.h"
#include "util/failure.h"
#include "switches/options.h"
#include "util/host.h"
#include "util/memory.h"
#include "../support/game_tables.h"

namespace {

using namespace qgfc_test;

// Builds game files from global tables filled by hand and checks the bytes that reach the disk. A
// fixture test starts from an empty game, changes the tables it cares about, and runs create,
// write and close; descriptions go in between create and write. The file is then read back whole,
// its blocks are cut out through the index entries, and fields are compared at fixed offsets. The
// global tables outlive a test, so whatever a test allocates it frees and sets to null again. The
// two death tests run in a child process and check what is left in the directory.
typedef std::vector<uint8_t> bytes;

// Puts four bytes together, lowest first. The top byte is cast before the shift because 0x80 << 24
// would not fit in an int. Nothing checks the range, so at + 3 must lie inside b.
uint32_t u32(const bytes &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The cast restores the sign: bytes FB FF give 0xFFFB, which comes back as -5.
int16_t i16(const bytes &b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

// One index entry, its members in file order. The offset counts from the start of the file, not
// from the end of the index.
struct entry {
  uint32_t offset, blocksize, numrec, recsize;
};

entry index_entry(const bytes &file, int i) {
  // A 16-byte header comes first, then 16 bytes for each entry, so entry 11 starts at 16 + 176 =
  // 192.
  size_t at = 16 + 16 * static_cast<size_t>(i);
  return {u32(file, at), u32(file, at + 4), u32(file, at + 8), u32(file, at + 12)};
}

// Bytes of block i as its index entry places them.
bytes block(const bytes &file, int i) {
  // The entry is taken at its word: if it pointed past the end of the file, the iterators would be
  // out of range.
  entry e = index_entry(file, i);
  return bytes(file.begin() + e.offset, file.begin() + e.offset + e.blocksize);
}

// The tables of an empty game, as the set-up before pass 1 and the
// allocation between the passes leave them.
void setup_empty_game() {
  verbs_reset();
  dict_reset();
  reinit_dict();
  empty_syntbl();
  // These 77 zeroed list heads are the 77 records expected in block 15 and the count found at
  // offset 61 of the game information.
  vb.synlist = zeroed<slist>(77);
  // An empty range has its maximum one below its first number: 1 - 2 + 1 = 0 rooms. Nouns and
  // creatures follow the same rule.
  gd.first_room = 2, gd.maxroom = 1;
  gd.first_noun = 3, gd.maxnoun = 2;
  gd.first_creat = 3, gd.maxcreat = 2;
  gd.last_cmd = 0;
  gd.command = nullptr;
  gd.NUM_ERR = gd.DVERB = gd.MAX_SUB = gd.MAX_USTR = 0;
  gd.MaxQuestion = gd.last_message = 0;
  gd.maxpict = gd.maxpix = gd.maxfont = gd.maxsong = 0;
  gd.numglobal = gd.num_prep = vb.num_comb = 0;
  gd.vm_size = 0;
  gd.userstr = nullptr;
  // The static strings are never quite empty: one NUL stays at offset 0, and block 13 of an empty
  // game holds just that byte, scrambled.
  gd.static_str = zeroed<char>(1);
  gd.ss_size = gd.strptr = 1;
  // With no user flags or properties the file takes the reduced form; UserFlagSelectsFullForm
  // raises oflag_cnt to 1 to get the other one.
  gd.oflag_cnt = gd.oprop_cnt = 0;
  gd.num_rflags = gd.num_nflags = gd.num_cflags = 0;
  gd.num_rprops = gd.num_nprops = gd.num_cprops = 0;
  gd.have_opt = 0;
  gd.aver = 16;
  gd.ver = 3;
  gd.exitmsg_base = 1000;
}

// Gives each test its own temporary directory, a file context for "game" in it, and the tables of
// an empty game.
class GameFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a literal.
    char tmpl[] = "/tmp/qgf_writer_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    name = dir + "/game.qgf";
    fc = init_file_context((dir + "/game").c_str(), fQGF);
    setup_empty_game();
  }
  void TearDown() override {
    // Comes before the directory is removed, so that a test which stopped between create and close
    // leaves no temporary file in it. It also runs after a finished close or an earlier abort, and
    // must then do no harm.
    qgf_wabort();
    release_file_context(&fc);
    // The result is ignored, since not every test leaves a file. It must precede rmdir, which
    // removes only an empty directory.
    remove(name.c_str());
    rmdir(dir.c_str());
    r_free(gd.static_str);
    // The tables are global, so a pointer left behind here would lead the next test to freed
    // memory.
    gd.static_str = nullptr;
    r_free(vb.synlist);
    vb.synlist = nullptr;
    // The tests only read cmd_ptr; it is filled during the write, with the position of each
    // command's tokens.
    r_free(gd.cmd_ptr);
    gd.cmd_ptr = nullptr;
  }
  // Suits tests without description text. Those that have some make the three calls themselves,
  // because write_descr needs the created file and must be done before qgf_write. The file is read
  // only after the close, which gives it its final name.
  bytes write_game() {
    qgf_create(fc);
    qgf_write();
    qgf_wclose();
    return read_file();
  }
  bytes read_file() { return file_bytes(name); }
  std::string dir, name;
  fc_type fc = nullptr;
};

// Bytes per record, by block number. Option old_format shortens blocks 1, 3 and 4 only in the test
// that sets it; there they have 83, 87 and 56 bytes.
const uint32_t full_recsize[34] = {16, 100, 81, 90, 59, 20, 8, 8, 8, 8, 81, 1,
                                   2,  1,   2,  2,  2,  2,  2, 2, 1, 4, 1, 4,
                                   4,  4,   4,  6,  2,  2,  1, 4, 15, 12};

// Blocks in file order: the index, description text, command tokens, then
// the rest in index order.
const int file_order[34] = {0,  11, 12, 1,  2,  3,  4,  5,  6,  7,  8,  9,
                            10, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                            24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Every block follows the one before it without gaps, holds numrec x recsize
// bytes, and the last one ends the file.
void expect_layout(const bytes &file) {
  // The data starts at 16 + 34 * 16 = 560 in both forms: the reduced form declares 30 entries but
  // keeps the room for 34.
  uint32_t at = 16 + 34 * 16;
  // Starts at 1 because place 0 is the index itself, which lies before the data.
  for (int k = 1; k < 34; k++) {
    int i = file_order[k];
    entry e = index_entry(file, i);
    EXPECT_EQ(e.offset, at) << block_name[i];
    EXPECT_EQ(e.blocksize, e.numrec * e.recsize) << block_name[i];
    // Goes on from what the entry says, not from what was expected, so one misplaced block does
    // not make all later ones fail as well.
    at = e.offset + e.blocksize;
  }
  EXPECT_EQ(at, file.size());
}

TEST_F(GameFile, EmptyGameIsWrittenInReducedForm) {
  bytes file = write_game();
  // The entries are read without range checks, so the test stops here if the file cannot even hold
  // the header and the index.
  ASSERT_GE(file.size(), 560u);
  // Two bytes differ from the header of the full form: byte 5 is 1 here and 2 there, byte 7 is 7
  // here and 0 there.
  EXPECT_EQ(bytes(file.begin(), file.begin() + 16),
            (bytes{0x58, 0xC7, 0xC1, 0x51, 0x52, 0x01, 0x52, 0x07, 0x0A, 0x0D,
                   0, 0, 0, 0, 0, 0}));
  entry e0 = index_entry(file, 0);
  EXPECT_EQ(e0.offset, 16u);
  // 30 entries of 16 bytes. The loop below still reads all 34, as the last four keep their record
  // sizes even though they are not declared.
  EXPECT_EQ(e0.blocksize, 480u);
  EXPECT_EQ(e0.numrec, 30u);
  EXPECT_EQ(e0.recsize, 16u);
  for (int i = 0; i < 34; i++)
    EXPECT_EQ(index_entry(file, i).recsize, full_recsize[i]) << block_name[i];
  // Blocks 11 and 12 are both empty, so they share the offset where the data begins.
  EXPECT_EQ(index_entry(file, 11).offset, 560u);
  EXPECT_EQ(index_entry(file, 11).numrec, 0u);
  EXPECT_EQ(index_entry(file, 12).offset, 560u);
  expect_layout(file);

  struct {
    int block;
    uint32_t numrec;
  } counts[] = {{1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {10, 0},
                {13, 1}, {15, 77}, {18, 31}, {19, 1}, {22, 0}, {30, 0}};
  for (const auto &c : counts)
    EXPECT_EQ(index_entry(file, c.block).numrec, c.numrec) << block_name[c.block];
  // The dictionary blocks have no fixed size here; they must match the counters as they stand
  // after the write.
  EXPECT_EQ(index_entry(file, 20).numrec, static_cast<uint32_t>(dc.dictstrptr));
  EXPECT_EQ(index_entry(file, 21).numrec, static_cast<uint32_t>(dc.dp));
  // Empty user strings: block 13 starts where block 10 would have.
  EXPECT_EQ(index_entry(file, 13).offset, index_entry(file, 10).offset);
  EXPECT_EQ(block(file, 13), bytes{scramble_byte(0)});
}

TEST_F(GameFile, GameInfoRecordHoldsTheSettings) {
  // The settings get values that differ where it matters, so that a field written to the wrong
  // place shows up. 70000 does not fit in 16 bits and proves that the score takes four bytes.
  gd.game_sig = 0x1234;
  gd.max_lives = 3;
  gd.max_score = 70000;
  gd.start_room = 2;
  gd.resurrect_room = 1000;
  gd.FLAG_NUM = 0, gd.CNT_NUM = -1, gd.VAR_NUM = -1;
  gd.debug_mode = 1, gd.box_title = 1;
  gd.freeze_mode = gd.milltime_mode = gd.bold_mode = gd.have_meta = gd.mars_fix = 0;
  gd.intro_first = 0;
  gd.PURE_ANSWER = 1, gd.PURE_ALL = 2, gd.PURE_OBJ_DESC = 0, gd.PURE_GRAMMAR = 1;
  gd.TWO_CYCLE = 0, gd.PURE_AFTER = 1;
  // Has a bit above the low byte on purpose: of 0x105 only 0x05 is expected in the record.
  gd.font_status = 0x105;
  gd.num_cprops = 7;
  bytes info = block(write_game(), 1);
  ASSERT_EQ(info.size(), 100u);
  EXPECT_EQ(i16(info, 0), 20000);
  EXPECT_EQ(u32(info, 2), 0x1234u);
  // Neighbouring flags are packed into bits, the first in the lowest: bit 0 and bit 7 give 0x01 +
  // 0x80 = 0x81.
  EXPECT_EQ(info[6], 0x81);  // debug_mode bit 0, box_title bit 7
  EXPECT_EQ(i16(info, 9), 3);
  EXPECT_EQ(u32(info, 11), 70000u);
  EXPECT_EQ(i16(info, 45), 2);
  EXPECT_EQ(i16(info, 47), 1000);
  EXPECT_EQ(i16(info, 57), -1);
  EXPECT_EQ(i16(info, 61), 77);
  EXPECT_EQ(info[63], 1);   // PURE_ANSWER first of the switches
  EXPECT_EQ(info[76], 2);   // PURE_ALL last of them
  EXPECT_EQ(info[80], 0);   // PURE_OBJ_DESC
  EXPECT_EQ(i16(info, 81), 1000);
  EXPECT_EQ(info[83], 1);   // PURE_GRAMMAR
  EXPECT_EQ(info[84], 0x02);  // PURE_AFTER bit 1
  EXPECT_EQ(info[87], 0x05);  // low byte of font_status
  // The last two bytes of the 100-byte record, so this also shows that nothing before it has
  // shifted.
  EXPECT_EQ(i16(info, 98), 7);
  // The set-up does not touch font_status, so it would otherwise reach the tests that follow.
  gd.font_status = 0;
}

TEST_F(GameFile, ShortLayoutsOfOption_m) {
  compile_options m;
  m.old_format = true;
  // run_options points at a local variable and is set back to null right after the write, before m
  // goes out of scope.
  run_options = &m;
  bytes file = write_game();
  run_options = nullptr;
  EXPECT_EQ(index_entry(file, 1).recsize, 83u);
  EXPECT_EQ(index_entry(file, 3).recsize, 87u);
  EXPECT_EQ(index_entry(file, 4).recsize, 56u);
  EXPECT_EQ(block(file, 1).size(), 83u);
  expect_layout(file);
}

TEST_F(GameFile, UserFlagSelectsFullForm) {
  // One room, since 2 - 2 + 1 = 1. Its name has to point into static_str, because the file stores
  // a text as an offset into the static strings.
  gd.first_room = 2, gd.maxroom = 2;
  gd.room = zeroed<room_rec>(1);
  gd.room[0].name = gd.static_str;
  gd.help_ptr = zeroed<descr_ptr>(1);
  gd.room_ptr = zeroed<descr_ptr>(1);
  gd.special_ptr = zeroed<descr_ptr>(1);
  gd.first_noun = gd.first_creat = 3, gd.maxnoun = gd.maxcreat = 2;
  gd.oflag_cnt = 1;
  gd.num_rflags = 1;
  gd.flagtable = zeroed<flagdef_rec>(1);
  // Comes out as the 15 bytes checked below: 0 in four bytes, -1 twice in four bytes each, then 3
  // and two zero bytes.
  gd.flagtable[0] = {0, -1, -1, 3, 0, 0};
  gd.objflag = zeroed<uint8_t>(1);
  gd.objflag[0] = 0x08;
  bytes file = write_game();
  EXPECT_EQ(bytes(file.begin(), file.begin() + 16),
            (bytes{0x58, 0xC7, 0xC1, 0x51, 0x52, 0x02, 0x52, 0x00, 0x0A, 0x0D,
                   0, 0, 0, 0, 0, 0}));
  entry e0 = index_entry(file, 0);
  // 34 * 16 = 544, and with the 16-byte header that makes the 560 where the data starts.
  EXPECT_EQ(e0.blocksize, 544u);
  EXPECT_EQ(e0.numrec, 34u);
  expect_layout(file);
  EXPECT_EQ(block(file, 30), bytes{0x08});
  EXPECT_EQ(block(file, 32), (bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0xFF, 0xFF, 3, 0, 0}));
  // TearDown knows nothing of these tables, so the test frees them itself and clears the pointers.
  r_free(gd.room), r_free(gd.help_ptr), r_free(gd.room_ptr), r_free(gd.special_ptr);
  r_free(gd.flagtable), r_free(gd.objflag);
  gd.room = nullptr, gd.help_ptr = gd.room_ptr = gd.special_ptr = nullptr;
  gd.flagtable = nullptr, gd.objflag = nullptr;
}

TEST_F(GameFile, DescriptionsAreAppendedScrambled) {
  qgf_create(fc);
  // Lines are passed as pointers to writable char, hence arrays instead of literals. A null
  // pointer ends each list.
  char l1[] = "0123456789";
  char a[] = "ab", b[] = "c";
  descr_line first[] = {l1, nullptr};
  descr_line second[] = {a, b, nullptr};
  descr_line none[] = {nullptr};
  descr_ptr d1, d2, d3, d4;
  write_descr(&d1, nullptr);
  write_descr(&d2, first);   // 11 bytes with its NUL
  write_descr(&d3, second);
  write_descr(&d4, none);
  // Starts are offsets into the description text. A null list adds nothing; the first text takes
  // 10 + 1 bytes, the second 3 + 2 from offset 11, and the list without lines gets the current
  // end, 16, with size 0.
  EXPECT_EQ(d1.start, 0);
  EXPECT_EQ(d1.size, 0);
  EXPECT_EQ(d2.start, 0);
  EXPECT_EQ(d2.size, 11);
  EXPECT_EQ(d3.start, 11);
  EXPECT_EQ(d3.size, 5);
  EXPECT_EQ(d4.start, 16);
  EXPECT_EQ(d4.size, 0);
  EXPECT_STREQ(a, "ab");  // the caller's lines are left as they were
  qgf_write();
  qgf_wclose();
  bytes file = read_file();
  EXPECT_EQ(index_entry(file, 11).offset, 560u);
  EXPECT_EQ(index_entry(file, 11).numrec, 16u);
  // The command tokens follow the text directly: 560 + 16 = 576.
  EXPECT_EQ(index_entry(file, 12).offset, 576u);
  bytes text = block(file, 11);
  ASSERT_EQ(text.size(), 16u);
  // Sixteen bytes with the literal's own terminator, which stands for the NUL of the last line
  // "c".
  const char plain[] = "0123456789\0ab\0c";
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(text[i], scramble_byte(static_cast<uint8_t>(plain[i]))) << i;
  expect_layout(file);
}

// A description is one block: 65535 bytes is the most it may hold.
TEST_F(GameFile, DescriptionOf65535BytesIsWrittenWhole) {
  qgf_create(fc);
  // 65533 letters and their NUL, plus the NUL of an empty second line, make exactly 65535.
  std::string big(65533, 'w');
  char c[] = "";
  descr_line txt[] = {big.data(), c, nullptr};
  descr_ptr d;
  write_descr(&d, txt);
  EXPECT_EQ(d.start, 0);
  EXPECT_EQ(d.size, 65535);
  qgf_write();
  qgf_wclose();
  bytes text = block(read_file(), 11);
  ASSERT_EQ(text.size(), 65535u);
  EXPECT_EQ(text[65532], scramble_byte('w'));
  EXPECT_EQ(text[65533], scramble_byte(0));
  EXPECT_EQ(text[65534], scramble_byte(0));
}

// Descriptions of every size, small and near the block limit, written one
// after another: each lands at its own offset with its own bytes, however
// the writer groups them on their way to the file.
TEST_F(GameFile, ManyDescriptionsKeepTheirPlaces) {
  qgf_create(fc);
  // Sizes count the NUL. They lie on both sides of 32768 and reach the limit of 65535, with tiny
  // ones in between.
  const size_t sizes[] = {1, 7, 32767, 2, 32768, 1, 40000, 32766, 3, 65535,
                          16000, 16000, 16000, 5, 1, 60000, 1, 1};
  std::vector<std::string> texts;
  std::vector<descr_ptr> ptrs;
  for (size_t k = 0; k < sizeof sizes / sizeof sizes[0]; k++) {
    std::string t(sizes[k] - 1, 'a');  // the NUL is the last byte
    // The letter depends on both the position and the description, so shifted bytes or swapped
    // texts are noticed.
    for (size_t i = 0; i < t.size(); i++)
      t[i] = static_cast<char>('a' + (i * 7 + k * 3) % 26);
    texts.push_back(t);
  }
  for (std::string &t : texts) {
    descr_line txt[] = {t.data(), nullptr};
    descr_ptr d;
    write_descr(&d, txt);
    ptrs.push_back(d);
  }
  qgf_write();
  qgf_wclose();
  bytes text = block(read_file(), 11);
  int32_t at = 0;
  for (size_t k = 0; k < texts.size(); k++) {
    EXPECT_EQ(ptrs[k].start, at) << k;
    EXPECT_EQ(ptrs[k].size, static_cast<int32_t>(texts[k].size() + 1)) << k;
    // Runs one past the text to include the NUL, and stops at the first wrong byte so that one
    // shift does not print thousands of failures.
    for (size_t i = 0; i <= texts[k].size(); i++) {
      uint8_t want = scramble_byte(i < texts[k].size() ? static_cast<uint8_t>(texts[k][i]) : 0);
      if (text[at + i] != want) {
        ADD_FAILURE() << "description " << k << " byte " << i;
        break;
      }
    }
    at += ptrs[k].size;
  }
  EXPECT_EQ(text.size(), static_cast<size_t>(at));
}

// Token streams of many commands, some longer than any group the writer
// makes: every token at its command's position.
TEST_F(GameFile, ManyCommandTokenStreams) {
  // Includes empty streams, two lengths at 8191 and 8192, and one of 20000 tokens.
  const int16_t lens[] = {3, 0, 8000, 300, 9000, 1, 0, 8192, 8191, 2, 20000, 5};
  gd.last_cmd = sizeof lens / sizeof lens[0];
  gd.command = zeroed<cmd_rec>(gd.last_cmd);
  // Owns the tokens. The commands only point into it, so it has to live until the file is written.
  std::vector<std::vector<int16_t>> toks;
  for (int32_t i = 0; i < gd.last_cmd; i++) {
    std::vector<int16_t> t(lens[i]);
    // Command i uses the values from i * 1000 - 500 to i * 1000 + 496. These ranges do not
    // overlap, so a token from another command is recognised.
    for (int16_t j = 0; j < lens[i]; j++) t[j] = static_cast<int16_t>(i * 1000 + j % 997 - 500);
    toks.push_back(t);
  }
  for (int32_t i = 0; i < gd.last_cmd; i++)
    gd.command[i] = {1, 10, 0, 0, 0, 0, 0, toks[i].empty() ? nullptr : toks[i].data(), lens[i]};
  bytes file = write_game();
  bytes tok = block(file, 12);
  int32_t at = 0;
  for (int32_t i = 0; i < gd.last_cmd; i++) {
    // Positions count tokens, not bytes, hence the factor 2 in the comparison below. An empty
    // command has the same position as the next one: commands 1 and 2 are both at 3.
    EXPECT_EQ(gd.cmd_ptr[i], at) << i;
    for (int16_t j = 0; j < lens[i]; j++)
      if (i16(tok, 2 * (at + j)) != toks[i][j]) {
        ADD_FAILURE() << "command " << i << " token " << j;
        break;
      }
    at += lens[i];
  }
  EXPECT_EQ(tok.size(), 2u * at);
  expect_layout(file);
  r_free(gd.command);
  gd.command = nullptr;
}

TEST_F(GameFile, CommandTokensAndHeaders) {
  int16_t t1[5] = {1, 2, 3, 4, -5};
  int16_t t3[3] = {7, 8, 1000};
  gd.last_cmd = 3;
  gd.command = zeroed<cmd_rec>(3);
  // Each member has a value of its own, so that the header checks can tell where every one of them
  // went.
  gd.command[0] = {1, 10, 11, 12, 13, 14, 15, t1, 5};
  gd.command[1] = {-2, 20, 0, 0, -1, 0, 0, nullptr, 0};  // a REDIRECT header
  gd.command[2] = {300, 30, 0, 0, 0, 0, 0, t3, 3};
  bytes file = write_game();
  EXPECT_EQ(gd.cmd_ptr[0], 0);
  EXPECT_EQ(gd.cmd_ptr[1], 5);
  EXPECT_EQ(gd.cmd_ptr[2], 5);
  // 5 + 0 + 3 tokens. The command without tokens takes no room, so the third one also starts at 5.
  EXPECT_EQ(index_entry(file, 12).numrec, 8u);
  EXPECT_EQ(block(file, 12),
            (bytes{1, 0, 2, 0, 3, 0, 4, 0, 0xFB, 0xFF, 7, 0, 8, 0, 0xE8, 3}));
  bytes heads = block(file, 5);
  ASSERT_EQ(heads.size(), 60u);
  // Headers are 20 bytes long and begin with the token position; the second starts at 20, the
  // third at 40. The token count, last in the initializer, lies at offset 14, between 13 and 14 of
  // the source values.
  EXPECT_EQ(u32(heads, 0), 0u);
  EXPECT_EQ(i16(heads, 4), 1);
  EXPECT_EQ(i16(heads, 6), 10);
  EXPECT_EQ(i16(heads, 12), 13);
  EXPECT_EQ(i16(heads, 14), 5);
  EXPECT_EQ(i16(heads, 16), 14);
  EXPECT_EQ(i16(heads, 18), 15);
  EXPECT_EQ(i16(heads, 24), -2);
  EXPECT_EQ(i16(heads, 32), -1);
  EXPECT_EQ(u32(heads, 40), 5u);
  EXPECT_EQ(i16(heads, 44), 300);
  expect_layout(file);
  r_free(gd.command);
  gd.command = nullptr;
}

TEST_F(GameFile, ObjectRecordsPlaceEveryField) {
  gd.static_str = static_cast<char *>(rrealloc_table(gd.static_str, 8));
  // Offset 0 is the empty text, 1 is "hall" and 6 is "x"; the terminator of the literal is the
  // eighth byte.
  memcpy(gd.static_str, "\0hall\0x", 8);
  gd.strptr = gd.ss_size = 8;
  gd.first_room = 2, gd.maxroom = 2;
  gd.first_noun = 3, gd.maxnoun = 3;
  gd.first_creat = 4, gd.maxcreat = 4;
  gd.room = zeroed<room_rec>(1);
  gd.noun = zeroed<noun_rec>(1);
  gd.creature = zeroed<creat_rec>(1);
  zeroed_descr_tables(1);
  gd.room_ptr[0] = {5, 6};
  gd.special_ptr[0] = {7, 8};
  gd.room[0].name = gd.static_str + 1;
  gd.room[0].flag_noun_bits = 0x80000001u;
  // First and last exit. In the file they are at 42 and 42 + 2 * 12 = 66, which fixes the length
  // of the path array.
  gd.room[0].path[0] = 3;
  gd.room[0].path[12] = -4;
  gd.room[0].key = 3;
  gd.room[0].initdesc = 9;
  gd.room[0].unused = 1;
  gd.room[0].oclass = 4;
  gd.noun_ptr[0] = {1, 2};
  gd.play_ptr[0] = {3, 4};
  gd.noun[0].shortdesc = gd.static_str + 6;
  gd.noun[0].position = gd.static_str;
  gd.noun[0].syns = 5;
  gd.noun[0].location = 2;
  gd.noun[0].plural = 1;
  gd.noun[0].drinkable = 1;
  gd.noun[0].isglobal = 1;
  gd.noun[0].related_name = 6;
  gd.noun[0].oclass = 7;
  gd.noun[0].flagnum = 8;
  gd.noun[0].seen = 1;
  gd.creature[0].shortdesc = gd.static_str + 6;
  gd.creature[0].weapon = 3;
  gd.creature[0].initdesc = 2;
  gd.creature[0].isglobal = 1;
  gd.creature[0].has_syns = 1;
  gd.creature[0].gender = 2;
  gd.creature[0].oclass = -1;
  gd.creature[0].flagnum = 9;
  gd.creature[0].seen = 1;
  bytes file = write_game();
  expect_layout(file);

  bytes r = block(file, 2);
  ASSERT_EQ(r.size(), 81u);
  // A descr_ptr takes eight bytes, start before size. The room text is the second pair, so its
  // start is at 8; the special text is the third, so its size is at 20.
  EXPECT_EQ(u32(r, 8), 5u);
  EXPECT_EQ(u32(r, 20), 8u);
  EXPECT_EQ(u32(r, 24), 1u);  // "hall" in the static strings
  EXPECT_EQ(u32(r, 28), 0x80000001u);
  EXPECT_EQ(i16(r, 42), 3);
  EXPECT_EQ(i16(r, 66), -4);
  EXPECT_EQ(i16(r, 68), 3);
  EXPECT_EQ(i16(r, 76), 9);
  EXPECT_EQ(r[78], 0x20);  // unused is bit 5
  EXPECT_EQ(i16(r, 79), 4);

  bytes n = block(file, 3);
  ASSERT_EQ(n.size(), 90u);
  EXPECT_EQ(u32(n, 0), 1u);
  EXPECT_EQ(u32(n, 44), 4u);
  EXPECT_EQ(u32(n, 48), 6u);
  EXPECT_EQ(u32(n, 52), 0u);
  EXPECT_EQ(i16(n, 56), 5);
  EXPECT_EQ(i16(n, 78), 2);
  EXPECT_EQ(n[80], 0x01);  // plural
  EXPECT_EQ(n[81], 0x80);  // drinkable
  EXPECT_EQ(n[82], 0x40);  // isglobal
  EXPECT_EQ(i16(n, 83), 6);
  EXPECT_EQ(i16(n, 85), 7);
  EXPECT_EQ(i16(n, 87), 8);
  EXPECT_EQ(n[89], 0x01);

  bytes c = block(file, 4);
  ASSERT_EQ(c.size(), 59u);
  EXPECT_EQ(u32(c, 24), 6u);
  EXPECT_EQ(i16(c, 36), 3);
  EXPECT_EQ(i16(c, 50), 2);
  EXPECT_EQ(c[52], 0x11);  // has_syns bit 0, isglobal bit 4
  EXPECT_EQ(c[53], 2);
  EXPECT_EQ(i16(c, 54), -1);
  EXPECT_EQ(i16(c, 56), 9);
  EXPECT_EQ(c[58], 0x01);

  bytes s = block(file, 13);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[1], scramble_byte('h'));

  // static_str is left alone, as TearDown frees it.
  r_free(gd.room), r_free(gd.noun), r_free(gd.creature);
  gd.room = nullptr, gd.noun = nullptr, gd.creature = nullptr;
  free_descr_tables();
}

TEST_F(GameFile, UserStringsAndMessages) {
  gd.MAX_USTR = 2;
  gd.userstr = zeroed<tline>(2);
  strcpy(gd.userstr[1], "hi");
  gd.last_message = 1;
  gd.msg_ptr = zeroed<descr_ptr>(1);
  // 70000 is 0x11170, so the size is expected as the bytes 70 11 01 00.
  gd.msg_ptr[0] = {4, 70000};
  gd.MaxQuestion = 2;
  gd.quest_ptr = zeroed<descr_ptr>(2);
  gd.ans_ptr = zeroed<descr_ptr>(2);
  bytes file = write_game();
  expect_layout(file);
  EXPECT_EQ(index_entry(file, 10).numrec, 2u);
  bytes u = block(file, 10);
  // Two records of 81 bytes; the second string starts at 81. Its unused tail is expected as plain
  // zero, not scrambled.
  ASSERT_EQ(u.size(), 162u);
  EXPECT_EQ(u[81], scramble_byte('h'));
  EXPECT_EQ(u[161], 0);
  EXPECT_EQ(block(file, 7), (bytes{4, 0, 0, 0, 0x70, 0x11, 1, 0}));
  EXPECT_EQ(index_entry(file, 8).numrec, 2u);
  EXPECT_EQ(index_entry(file, 9).numrec, 2u);
  r_free(gd.userstr), r_free(gd.msg_ptr), r_free(gd.quest_ptr), r_free(gd.ans_ptr);
  gd.userstr = nullptr, gd.msg_ptr = gd.quest_ptr = gd.ans_ptr = nullptr;
}

TEST_F(GameFile, AbortRemovesTheFile) {
  qgf_create(fc);
  char l[] = "text";
  descr_line txt[] = {l, nullptr};
  descr_ptr d;
  write_descr(&d, txt);
  struct stat st;
  EXPECT_NE(stat(name.c_str(), &st), 0) << "only a complete file takes the name";
  qgf_wabort();
  EXPECT_NE(stat(name.c_str(), &st), 0);
  // rmdir fails on a directory that is not empty, which makes it the check for a leftover
  // temporary file.
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "the temporary file was left behind";
}

// The allocator prints its message on standard output; the child sends it
// to standard error, where the death test reads it.
TEST(GameFileDeathTest, DescriptionOver65535BytesEndsTheRun) {
  char tmpl[] = "/tmp/qgf_writer_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  fc_type fc = init_file_context((dir + "/game").c_str(), fQGF);
  // 65534 + 1 + 1 = 65536 bytes, one more than the limit.
  std::string big(65534, 'w');
  char c[] = "";
  descr_line txt[] = {big.data(), c, nullptr};
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        opened_qgf = true;
        qgf_create(fc);
        descr_ptr d;
        write_descr(&d, txt);
      },
      testing::ExitedWithCode(1),
      "^Memory allocation error: Over-sized structure requested\\.\n$");
  struct stat st;
  // Checked in the parent: the child has ended, but it worked in the same directory.
  EXPECT_NE(stat((dir + "/game.qgf").c_str(), &st), 0);
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "the temporary file was left behind";
  release_file_context(&fc);
}

// The same check for an end through fatal. The empty pattern accepts whatever message is printed;
// only the exit code and the directory count.
TEST(GameFileDeathTest, FatalErrorLeavesNoPartialFile) {
  char tmpl[] = "/tmp/qgf_writer_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  fc_type fc = init_file_context((dir + "/game").c_str(), fQGF);
  // What the driver does: a fatal error after the file was created.
  EXPECT_RUN_EXIT(
      {
        qgf_create(fc);
        opened_qgf = true;
        fatal("disk trouble");
      },
      testing::ExitedWithCode(1), "");
  struct stat st;
  EXPECT_NE(stat((dir + "/game.qgf").c_str(), &st), 0);
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "the temporary file was left behind";
  release_file_context(&fc);
}

}  // namespace
