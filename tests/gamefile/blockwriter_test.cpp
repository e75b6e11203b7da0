/*   "blockwriter_test" : line reader, block writer and record arrays   */
#include "driver/run.h"
#include "filename/textfile.h"
#include "gamefile/blockwriter.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/gamedata.h"
#include "gamefile/fields.h"
#include "util/memory.h"

namespace {

std::string make_tempdir() {
  char tmpl[] = "/tmp/qgf_recfile_XXXXXX";
  char *d = mkdtemp(tmpl);
  EXPECT_NE(d, nullptr);
  return std::string(d) + "/";
}

long size_of(const std::string &name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

std::string contents(const std::string &name) {
  FILE *f = fopen(name.c_str(), "rb");
  std::string s;
  if (f == nullptr) return s;
  int c;
  while ((c = getc(f)) != EOF) s += static_cast<char>(c);
  fclose(f);
  return s;
}

// A stream holding the given bytes.
FILE *stream_of(const std::string &text) {
  FILE *f = tmpfile();
  fwrite(text.data(), 1, text.size(), f);
  rewind(f);
  return f;
}

// All lines readln returns in growing mode, until it returns null.
std::vector<std::string> all_lines(const std::string &text) {
  FILE *f = stream_of(text);
  std::vector<std::string> lines;
  char *s;
  while ((s = readln(f, nullptr, 0)) != nullptr) {
    lines.push_back(s);
    r_free(s);
  }
  fclose(f);
  return lines;
}

typedef std::vector<std::string> lines;

TEST(Readln, LineEndsAndEndOfInput) {
  struct {
    const char *text;
    lines want;
  } cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},   // last line without line end
      {"a\tb\n", {"a     b"}},               // a tab is five blanks
      {"before\n\x1a" "after\nmore\n", {"before"}},  // Ctrl-Z ends the input
      {"", {}},
  };
  for (const auto &c : cases) EXPECT_EQ(all_lines(c.text), c.want) << c.text;
}

TEST(Readln, NulInsideLineIsDropped) {
  EXPECT_EQ(all_lines(std::string("x\0y\n", 4)), (lines{"xy"}));
}

TEST(Readln, CtrlZStaysUnreadForEveryLaterCall) {
  FILE *f = stream_of("ab\x1a\ncd\n");
  char *s = readln(f, nullptr, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "ab");
  r_free(s);
  EXPECT_EQ(readln(f, nullptr, 0), nullptr);
  EXPECT_EQ(readln(f, nullptr, 0), nullptr);
  fclose(f);
}

TEST(Readln, GrowingModeReturnsLongLinesWhole) {
  std::string longline(5000, 'q');
  longline += "\t!";
  EXPECT_EQ(all_lines(longline + "\nnext\n"),
            (lines{longline.substr(0, 5000) + "     !", "next"}));
}

TEST(Readln, FixedModeCutsAndDropsTheRest) {
  FILE *f = stream_of("abcdefghijklmno\nsecond\nab\tc\n");
  char buff[11];
  EXPECT_STREQ(readln(f, buff, 10), "abcdefghij");
  EXPECT_STREQ(readln(f, buff, 10), "second");
  EXPECT_STREQ(readln(f, buff, 4), "ab  ");  // the tab stops at the limit
  EXPECT_EQ(readln(f, buff, 10), nullptr);
  fclose(f);
}

class BlockWriter : public testing::Test {
 protected:
  void SetUp() override {
    dir = make_tempdir();
    name = dir + "game.qgf";
    fc = init_file_context((dir + "game").c_str(), fQGF);
    bw_open(fc, fQGF);
  }
  void TearDown() override {
    bw_abort();
    release_file_context(&fc);
    remove(name.c_str());
    rmdir(dir.c_str());
  }
  // The file as written so far: until bw_close it has a temporary name.
  std::string written() {
    std::string found;
    if (DIR *d = opendir(dir.c_str())) {
      while (dirent *e = readdir(d))
        if (std::string(e->d_name).rfind(".game.qgf.", 0) == 0) found = dir + e->d_name;
      closedir(d);
    }
    return found;
  }
  std::string dir, name;
  fc_type fc = nullptr;
};

// The window holds 1092 records of 15 bytes (16380 bytes); the windows,
// which continue each other, reach the file in runs of up to 131072 bytes:
// eight windows, 131040 bytes, when the ninth is full.
TEST_F(BlockWriter, WindowsOf1092RecordsReachTheFileInRunsOfEight) {
  bw_setblock(0, 10000, 15);
  for (int32_t i = 0; i < 10000; i++) {
    if (i == 9828) {
      EXPECT_EQ(size_of(written()), 0) << "nine windows, none written yet";
    }
    uint8_t *slot = bw_getbuff(i);
    if (i == 9828) {
      EXPECT_EQ(size_of(written()), 8 * 1092 * 15);
    }
    memset(slot, i % 251, 15);
  }
  EXPECT_EQ(size_of(written()), 8 * 1092 * 15);
  bw_flush();
  EXPECT_EQ(size_of(written()), 150000);
  std::string got = contents(written());
  for (int32_t i : {0, 1091, 1092, 2183, 2184, 8735, 8736, 9827, 9828, 9999})
    EXPECT_EQ(static_cast<uint8_t>(got[i * 15 + 14]), i % 251) << i;
}

TEST_F(BlockWriter, SlotsComeInPlaceOrAfterAFlush) {
  bw_setblock(100, 10, 4);  // window of 10 slots of 4 bytes
  uint8_t *s0 = bw_getbuff(0);
  memcpy(s0, "AAAA", 4);
  memcpy(bw_getbuff(1), "BBBB", 4);
  EXPECT_EQ(bw_getbuff(0), s0);  // still in the window: rewritten in place
  memcpy(s0, "aaaa", 4);
  memcpy(bw_getbuff(5), "FFFF", 4);  // a gap: the slots so far leave the window
  EXPECT_EQ(size_of(written()), 0) << "gathered until a flush";
  bw_flush();
  EXPECT_EQ(contents(written()).substr(100), "aaaaBBBB" + std::string(12, '\0') + "FFFF");
}

TEST_F(BlockWriter, RawWriteFlushesPendingSlotsAndKeepsTheBlock) {
  bw_setblock(0, 4, 2);
  memcpy(bw_getbuff(0), "ab", 2);
  bw_blockwrite("XYZ", 3, 8);
  bw_flush();
  EXPECT_EQ(contents(written()), std::string("ab\0\0\0\0\0\0XYZ", 11));
  memcpy(bw_getbuff(1), "cd", 2);
  bw_close();
  EXPECT_EQ(contents(name), std::string("abcd\0\0\0\0XYZ", 11));
}

// Writes are gathered while each continues the one before; one that goes
// elsewhere, or one larger than a gathered run, still lands at its offset,
// and a later write over earlier bytes wins.
TEST_F(BlockWriter, GatheredWritesLandAtTheirOffsets) {
  std::string big(300000, 'b');
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>('a' + i % 26);
  bw_blockwrite("0123", 4, 0);
  bw_blockwrite("4567", 4, 4);
  bw_blockwrite("zz", 2, 20);
  bw_blockwrite(big.data(), static_cast<int32_t>(big.size()), 22);
  bw_blockwrite("89", 2, 8);
  bw_blockwrite("XY", 2, 2);
  bw_close();
  std::string want = "01XY456789" + std::string(10, '\0') + "zz" + big;
  EXPECT_EQ(contents(name), want);
}

TEST_F(BlockWriter, AbortRemovesTheFile) {
  bw_setblock(0, 1, 100);
  memset(bw_getbuff(0), 'x', 100);
  bw_flush();
  ASSERT_EQ(size_of(written()), 100);
  EXPECT_EQ(size_of(name), -1) << "not under its own name while incomplete";
  bw_abort();
  EXPECT_EQ(written(), "");
  EXPECT_EQ(size_of(name), -1);
  bw_abort();  // a second removal finds nothing to do
}

// A write that fails ends the run naming the game file, and removes it.
TEST_F(BlockWriter, WriteFailureEndsTheRunAndRemovesTheFile) {
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = 1000;
        setrlimit(RLIMIT_FSIZE, &lim);
        opened_qgf = true;  // as the driver has it: the fatal path removes the file
        bw_setblock(0, 1, 2000);
        bw_getbuff(0);
        bw_flush();
      },
      testing::ExitedWithCode(1),
      "^Fatal error: Cannot write file " + name + ": File too large\\.\n$");
  EXPECT_EQ(written(), "");
  EXPECT_EQ(size_of(name), -1);
}

TEST_F(BlockWriter, RecordArraysAndValueBlocks) {
  struct pair_rec {
    int16_t a;
    int32_t b;
  } recs[2] = {{1, 2}, {-1, 70000}};
  file_info t[] = {{FLD_INT16, DT_PLAIN, nullptr, offsetof(pair_rec, a)},
                   {FLD_INT32, DT_PLAIN, nullptr, offsetof(pair_rec, b)},
                   {FLD_END, DT_PLAIN, nullptr, 0}};
  EXPECT_EQ(write_recarray(recs, sizeof(pair_rec), 0, t, 0), 0);
  EXPECT_EQ(write_recarray(recs, sizeof(pair_rec), 2, t, 0), 12);
  EXPECT_EQ(write_recarray(nullptr, sizeof(pair_rec), 2, t, 12), 12);  // reserved
  char text[] = "hi";
  EXPECT_EQ(write_recblock(text, FLD_CHAR, 3, 24), 3);
  EXPECT_EQ(static_cast<uint8_t>(text[0]), scramble_byte('h'));  // scrambled in place
  int16_t vals[2] = {-2, 3};
  EXPECT_EQ(write_recblock(vals, FLD_INT16, 2, 27), 4);
  EXPECT_EQ(write_recblock(vals, FLD_INT16, 0, 99), 0);
  bw_close();
  std::string want("\x01\x00\x02\x00\x00\x00\xff\xff\x70\x11\x01\x00", 12);
  want += std::string(12, '\0');
  want += static_cast<char>(scramble_byte('h'));
  want += static_cast<char>(scramble_byte('i'));
  want += static_cast<char>(scramble_byte(0));
  want += std::string("\xfe\xff\x03\x00", 4);
  EXPECT_EQ(contents(name), want);
}

// An array of more records than one write takes, with booleans across a
// byte boundary and a value from a separate array: every record is stored
// as write_filerec encodes it, in order.
TEST_F(BlockWriter, LongRecordArrayMatchesRecordByRecordEncoding) {
  struct flag_rec {
    uint8_t flag[9];
    int16_t num;
  };
  const int32_t count = 3000;  // 24000 bytes: more than one write
  std::vector<flag_rec> recs(count);
  std::vector<int32_t> longs(count);
  for (int32_t i = 0; i < count; i++) {
    for (int b = 0; b < 9; b++) recs[i].flag[b] = static_cast<uint8_t>((i >> b) & 1);
    recs[i].num = static_cast<int16_t>(i * 7 - 5000);
    longs[i] = i * 100003;
  }
  std::vector<file_info> t;
  for (int b = 0; b < 9; b++)
    t.push_back({FLD_BOOL, DT_PLAIN, nullptr, static_cast<uint16_t>(offsetof(flag_rec, flag) + b)});
  t.push_back({FLD_INT16, DT_PLAIN, nullptr, offsetof(flag_rec, num)});
  t.push_back({FLD_INT32, DT_LONG_ARRAY, longs.data(), 0});
  t.push_back({FLD_END, DT_PLAIN, nullptr, 0});
  const int32_t rsize = compute_recsize(t.data());
  ASSERT_EQ(rsize, 8);
  std::string want(3, 'x');
  for (int32_t i = 0; i < count; i++) {
    std::vector<file_info> one = t;
    for (size_t k = 0; k + 2 < one.size(); k++) one[k].ptr = reinterpret_cast<uint8_t *>(&recs[i]) + one[k].offset;
    one[10].ptr = &longs[i];
    uint8_t rec[8];
    write_filerec(one.data(), rec);
    want.append(reinterpret_cast<char *>(rec), sizeof rec);
  }
  bw_blockwrite("xxx", 3, 0);
  EXPECT_EQ(write_recarray(recs.data(), sizeof(flag_rec), count, t.data(), 3), count * rsize);
  bw_close();
  EXPECT_EQ(contents(name), want);
}

TEST_F(BlockWriter, TextReferenceArraysStoreOffsets) {
  char *saved_static = gd.static_str;
  char block[] = "\0one\0two";
  gd.static_str = block;
  char *refs[3] = {block + 1, block + 5, block};
  EXPECT_EQ(write_recblock(refs, FLD_STRREF, 3, 0), 12);
  gd.static_str = saved_static;
  bw_close();
  EXPECT_EQ(contents(name), std::string("\x01\0\0\0\x05\0\0\0\0\0\0\0", 12));
}

TEST(BlockWriterDeathTest, UnsupportedValueTypeEndsTheRun) {
  int16_t v = 0;
  EXPECT_RUN_EXIT(write_recblock(&v, FLD_BOOL, 1, 0), testing::ExitedWithCode(1), "");
}

TEST(Openfile, MissingFileReportsOnlyWhenAsked) {
  std::string dir = make_tempdir();
  fc_type fc = init_file_context((dir + "game").c_str(), fNONE);
  testing::internal::CaptureStdout();
  EXPECT_EQ(openfile(fc, fTTL, nullptr, false), nullptr);
  EXPECT_EQ(openfile(fc, fINS, "No instructions%s here", false), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No instructions here\n");
  FILE *f = fopen((dir + "game.ttl").c_str(), "wb");
  fputs("Title\n", f);
  fclose(f);
  genfile g = openfile(fc, fTTL, "unused", true);
  ASSERT_NE(g, nullptr);
  char buff[20];
  EXPECT_STREQ(readln(g, buff, 19), "Title");
  readclose(g);
  remove((dir + "game.ttl").c_str());
  rmdir(dir.c_str());
  release_file_context(&fc);
}

}  // namespace
