/*   "fields_test" : record field encoding and the reading rules   */
#include "gamefile/fields.h"
#include "../support/run_end.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamedata/gamedata.h"

namespace {

typedef std::vector<uint8_t> bytes;

// The buffer is 4 bytes longer than the record and starts out as 0xEE, so a byte that
// write_filerec skips shows up as 0xEE in the comparison, and a write of up to 4 bytes past the
// record still lands inside the vector. The last resize cuts the spare bytes off again.
bytes encode(const file_info *fields) {
  bytes out(static_cast<size_t>(compute_recsize(fields)) + 4, 0xEE);
  write_filerec(fields, out.data());
  out.resize(static_cast<size_t>(compute_recsize(fields)));
  return out;
}

// The table functions get a pointer and no length, so this entry has to close each table; without
// it they would read on past the array.
file_info end_entry() { return {FLD_END, DT_PLAIN, nullptr, 0}; }

// Booleans fill a flag byte from bit 0 up. The first eight values set bits 0, 2 and 7, which gives
// 0x85, and the ninth opens a second byte with 0x01. The integer then starts on a whole byte, so
// the size is 2 + 2 = 4.
TEST(FieldsEncode, NineBooleansThenIntPackIntoTwoFlagBytes) {
  uint8_t flags[9] = {1, 0, 1, 0, 0, 0, 0, 5, 1};  // any non-zero counts
  int16_t v = 0x1234;
  std::vector<file_info> t;
  for (auto &f : flags) t.push_back({FLD_BOOL, DT_PLAIN, &f, 0});
  t.push_back({FLD_INT16, DT_PLAIN, &v, 0});
  t.push_back(end_entry());
  EXPECT_EQ(compute_recsize(t.data()), 4);
  EXPECT_EQ(encode(t.data()), (bytes{0x85, 0x01, 0x34, 0x12}));
}

TEST(FieldsEncode, TrailingBooleansTakeOneByteWithHighBitsClear) {
  int32_t n = 7;
  uint8_t a = 1, b = 1, c = 1;
  file_info t[] = {{FLD_INT32, DT_PLAIN, &n, 0},
                   {FLD_BOOL, DT_PLAIN, &a, 0},
                   {FLD_BOOL, DT_PLAIN, &b, 0},
                   {FLD_BOOL, DT_PLAIN, &c, 0},
                   end_entry()};
  EXPECT_EQ(compute_recsize(t), 5);
  EXPECT_EQ(encode(t), (bytes{7, 0, 0, 0, 0x07}));
}

// The byte field ends the first run, so flag b goes to bit 0 of a new byte. If it joined flag a,
// the record would have 2 bytes and begin with 0x03.
TEST(FieldsEncode, BooleanRunAfterOtherFieldsStartsFreshByte) {
  uint8_t a = 1, b = 1, byte = 0x40;
  file_info t[] = {{FLD_BOOL, DT_PLAIN, &a, 0},
                   {FLD_BYTE, DT_PLAIN, &byte, 0},
                   {FLD_BOOL, DT_PLAIN, &b, 0},
                   end_entry()};
  EXPECT_EQ(compute_recsize(t), 3);
  EXPECT_EQ(encode(t), (bytes{0x01, 0x40, 0x01}));
}

TEST(FieldsEncode, IntegersAreLittleEndian) {
  int16_t minus2 = -2;
  int32_t big = 70000;
  int32_t wide = 70000;  // DT_WIDE keeps the low 16 bits
  slist sl = 300;
  int16_t path[13];
  for (int i = 0; i < 13; i++) path[i] = static_cast<int16_t>(i - 1);
  file_info t[] = {{FLD_INT16, DT_PLAIN, &minus2, 0},
                   {FLD_INT32, DT_PLAIN, &big, 0},
                   {FLD_INT16, DT_WIDE, &wide, 0},
                   {FLD_SLIST, DT_PLAIN, &sl, 0},
                   {FLD_PATHS, DT_PLAIN, path, 0},
                   end_entry()};
  // 70000 is 0x00011170, hence 112, 17, 1, 0 in full and 0x70, 0x11 for the wide field. 300 is
  // 0x012C, and the last pair is path[0], which is -1.
  bytes want = {254, 255, 112, 17, 1, 0, 0x70, 0x11, 0x2C, 0x01, 0xFF, 0xFF};
  for (int i = 1; i < 13; i++) {
    want.push_back(static_cast<uint8_t>(i - 1));
    want.push_back(0);
  }
  EXPECT_EQ(encode(t), want);
}

TEST(FieldsEncode, DescriptionsAndTextReferences) {
  descr_ptr d = {10, 70000};
  char block[] = "\0abc\0de";
  char *saved_static = gd.static_str;
  // A text reference is stored as its distance from gd.static_str, so the global has to point at
  // block while encode runs.
  gd.static_str = block;
  char *ref = block + 4 + 1;  // "de" is at offset 5
  char *none = nullptr;       // no string: the empty string at offset 0
  file_info t[] = {{FLD_DESCR, DT_PLAIN, &d, 0},
                   {FLD_STRREF, DT_PLAIN, &ref, 0},
                   {FLD_STRREF, DT_PLAIN, &none, 0},
                   end_entry()};
  EXPECT_EQ(encode(t), (bytes{10, 0, 0, 0, 112, 17, 1, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
  // block dies with this test, so the global must not keep pointing at it.
  gd.static_str = saved_static;
}

TEST(FieldsEncode, TextLineScramblesAllEightyBytes) {
  tline line;
  memset(line, 0, sizeof line);
  strcpy(line, "abc");
  file_info t[] = {{FLD_TEXTLINE, DT_PLAIN, line, 0}, end_entry()};
  bytes got = encode(t);
  ASSERT_EQ(got.size(), 81u);
  EXPECT_EQ(got[0], scramble_byte('a'));
  EXPECT_EQ(got[2], scramble_byte('c'));
  for (int i = 3; i < 80; i++) EXPECT_EQ(got[i], scramble_byte(0)) << i;
  EXPECT_NE(scramble_byte(0), 0);  // the bytes after the text are not left bare
  EXPECT_EQ(got[80], 0);
  // Scrambling is its own inverse, which lets one function serve both writing and reading.
  EXPECT_EQ(scramble_byte(scramble_byte('x')), 'x');
}

// The entry points at gd.aver only, yet the code also depends on gd.ver: 7 with 2 gives 8301, 7
// with 1 gives 8300. Both globals must therefore be set before encode and put back afterwards.
// 8301 is 0x206D and is stored as 0x6D, 0x20.
TEST(FieldsEncode, VersionCodeCarriesSizeClass) {
  int16_t saved_ver = gd.ver, saved_aver = gd.aver;
  struct {
    int16_t aver, ver;
    uint16_t code;
  } cases[] = {{7, 2, 8301}, {7, 1, 8300}, {16, 3, 20000},
               {4, 4, 3201}, {0, 1, 0},    {11, 3, 10000}};
  for (const auto &c : cases) {
    gd.aver = c.aver;
    gd.ver = c.ver;
    file_info t[] = {{FLD_VERSION, DT_PLAIN, &gd.aver, 0}, end_entry()};
    EXPECT_EQ(encode(t), (bytes{static_cast<uint8_t>(c.code),
                                static_cast<uint8_t>(c.code >> 8)}))
        << c.aver << "/" << c.ver;
  }
  gd.ver = saved_ver;
  gd.aver = saved_aver;
}

TEST(FieldsEncode, EveryCodeHasItsWidth) {
  // Widths missing from this list would be filled with 0, so a new field code with a real width
  // fails the loop until its width is added here.
  const int16_t want[FLD_COUNT] = {0, 2, 2, 4, 4, 1, 2, 0, 8, 4, 2, 26, 4, 4, 81, 1, 1};
  for (int i = 0; i < FLD_COUNT; i++) EXPECT_EQ(ft_leng[i], want[i]) << i;
}

TEST(FieldsEncodeDeathTest, UnknownFieldTypeEndsTheRun) {
  int16_t v = 0;
  // Codes 0 to 16 have a width in the table test above, so 17 is the first one past them.
  file_info t[] = {{17, DT_PLAIN, &v, 0}, end_entry()};
  uint8_t out[8];
  EXPECT_RUN_EXIT(write_filerec(t, out), testing::ExitedWithCode(1), "");
}

// qgf_decode_version hands back its result in two places: aver is the return value and ver is left
// in gd.ver. The mapping is not a plain inverse of the encoder, as code 0 decodes to 1/1 while the
// encoder also makes 0 from 0/1.
TEST(FieldsDecode, VersionCodes) {
  int16_t saved_ver = gd.ver;
  struct {
    int code, aver, ver;
  } cases[] = {{0, 1, 1},         {1800, 2, 1},     {1900, 3, 1},
               {2001, 3, 2},      {3200, 4, 1},     {3201, 4, 4},
               {3500, 5, 1},      {8200, 6, 1},     {8301, 7, 2},
               {8350, 7, 1},      {5000, 8, 1},     {5050, 9, 1},
               {5070, 10, 1},     {10000, 11, 3},   {10051, 12, 2},
               {15000, 13, 3},    {15500, 14, 3},   {16000, 15, 3},
               {20000, 16, 3},    {20001, 16, 2}};
  for (const auto &c : cases) {
    EXPECT_EQ(qgf_decode_version(c.code), c.aver) << c.code;
    EXPECT_EQ(gd.ver, c.ver) << c.code;
  }
  testing::internal::CaptureStdout();
  // An unknown code gives 0 and a warning on standard output; the run goes on.
  EXPECT_EQ(qgf_decode_version(4242), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: Unrecognize AGT version\n");
  gd.ver = saved_ver;
}

TEST(FieldsDecode, WrittenRecordReadsBack) {
  int16_t a = -2;
  int32_t b = 70000, w = -3;
  uint8_t f1 = 1, f2 = 0, f3 = 1, cfg = 1;
  descr_ptr d = {3, 9};
  file_info t[] = {{FLD_INT16, DT_PLAIN, &a, 0},  {FLD_BOOL, DT_PLAIN, &f1, 0},
                   {FLD_BOOL, DT_PLAIN, &f2, 0},  {FLD_BOOL, DT_PLAIN, &f3, 0},
                   {FLD_INT32, DT_PLAIN, &b, 0},  {FLD_INT16, DT_WIDE, &w, 0},
                   {FLD_DESCR, DT_PLAIN, &d, 0},  {FLD_CONFIG, DT_PLAIN, &cfg, 0},
                   end_entry()};
  bytes rec = encode(t);
  // Each target gets a value that differs from the stored one, so a field that read_filerec leaves
  // alone cannot pass by accident.
  a = 0, b = 0, w = 0, f1 = f3 = 0, f2 = 1, cfg = 0, d = {0, 0};
  read_filerec(t, rec.data(), static_cast<int32_t>(rec.size()));
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 70000);
  EXPECT_EQ(w, -3);  // sign-extended into 32 bits
  EXPECT_EQ(f1, 1);
  EXPECT_EQ(f2, 0);
  EXPECT_EQ(f3, 1);
  EXPECT_EQ(d.start, 3);
  EXPECT_EQ(d.size, 9);
  EXPECT_EQ(cfg, 1);
}

TEST(FieldsDecode, ShortRecordReadsZerosAndKeepsConfig) {
  int16_t a = 5, b = 5;
  uint8_t flag = 1, cfg = 1, cfg2 = 0;
  file_info t[] = {{FLD_INT16, DT_PLAIN, &a, 0},  {FLD_CONFIG, DT_PLAIN, &cfg2, 0},
                   {FLD_INT16, DT_PLAIN, &b, 0},  {FLD_BOOL, DT_PLAIN, &flag, 0},
                   {FLD_CONFIG, DT_PLAIN, &cfg, 0}, end_entry()};
  // The table puts a at byte 0, cfg2 at 2, b at 3, flag at 5 and cfg at 6. With 4 bytes stored, b
  // gets its low byte 7 and a zero high byte, flag reads as 0, and cfg keeps the 1 it had.
  const uint8_t stored[] = {9, 0, 2, 7};  // b is cut after its first byte
  read_filerec(t, stored, sizeof stored);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(cfg2, 0);  // a stored 2 leaves the reader's value
  EXPECT_EQ(b, 7);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(cfg, 1);
}

TEST(FieldsDecode, UnsignedTopBitIsClearedWithWarning) {
  uint32_t v = 0;
  file_info t[] = {{FLD_UINT32, DT_PLAIN, &v, 0}, end_entry()};
  // These bytes make 0x80000001; clearing the top bit leaves 1.
  const uint8_t stored[] = {1, 0, 0, 0x80};
  testing::internal::CaptureStdout();
  read_filerec(t, stored, sizeof stored);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: File value out of range\n");
  EXPECT_EQ(v, 1u);
}

}  // namespace
