/*   "gamedata_test" : attribute access functions of the game data model   */
#include "gamedata/gamedata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diag/diag.h"
#include "util/memory.h"

namespace {

// Rooms 2..3, nouns 4..5, no creatures (the range 6..5); one flag byte per
// room and two per noun, one property per noun.
class ObjAttrs : public testing::Test {
 protected:
  void SetUp() override {
    first_room = 2, maxroom = 3;
    first_noun = 4, maxnoun = 5;
    first_creat = 6, maxcreat = 5;
    num_rflags = 1, num_nflags = 2, num_cflags = 3;
    num_rprops = 0, num_nprops = 1, num_cprops = 4;
    // flag 0: rooms bit 2 of byte 0, nouns bit 7 of byte 1; flag 1: nouns only
    flags[0] = {0, 3, -1, 2, 7, 0};
    flags[1] = {-1, 2, -1, 0, 5, 0};
    props[0] = {-1, 0, -1};
    flagtable = flags;
    proptable = props;
    oflag_cnt = 2, oprop_cnt = 1;
    memset(fbytes, 0, sizeof fbytes);
    memset(pslots, 0, sizeof pslots);
    objflag = fbytes;
    objprop = pslots;
  }
  void TearDown() override {
    flagtable = nullptr, proptable = nullptr;
    objflag = nullptr, objprop = nullptr;
    oflag_cnt = oprop_cnt = 0;
    num_rflags = num_nflags = num_cflags = 0;
    num_rprops = num_nprops = num_cprops = 0;
  }
  std::vector<uint8_t> bytes_now() { return {fbytes, fbytes + 6}; }
  flagdef_rec flags[2];
  propdef_rec props[1];
  uint8_t fbytes[6];
  int32_t pslots[2];
};

TEST_F(ObjAttrs, SizesCountNoNegativeRange) {
  EXPECT_EQ(objextsize(0), 2 * 1 + 2 * 2);  // the empty creature range adds 0
  EXPECT_EQ(objextsize(1), 2 * 1);
}

TEST_F(ObjAttrs, KindLookupsAndInvalidKind) {
  EXPECT_EQ(num_oattrs(0, true), 1);
  EXPECT_EQ(num_oattrs(1, false), 1);
  EXPECT_EQ(num_oattrs(2, true), 3);
  int bit = -9;
  EXPECT_EQ(lookup_objflag(0, 1, &bit), 3);
  EXPECT_EQ(bit, 7);
  EXPECT_EQ(lookup_objprop(0, 2), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(num_oattrs(3, true), 0);
  EXPECT_EQ(lookup_objflag(0, -1, &bit), -1);
  EXPECT_EQ(lookup_objprop(0, 7), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "INT ERROR: Invalid object type.\n"
            "INT ERROR: Invalid object type.\n"
            "INT ERROR: Invalid object type.\n");
}

TEST_F(ObjAttrs, FlagsOfEachObjectLiveInTheirOwnByte) {
  EXPECT_EQ(op_objflag(1, 3, 0), 1);  // room 3: byte 1, bit 2
  EXPECT_EQ(fbytes[1], 0x04);
  EXPECT_EQ(op_objflag(1, 5, 0), 1);  // noun 5: byte 3 + 2, bit 7
  EXPECT_EQ(fbytes[5], 0x80);
  EXPECT_EQ(op_objflag(2, 4, 0), 0);
  EXPECT_EQ(op_objflag(3, 4, 1), 1);  // noun 4: byte 2, bit 5
  EXPECT_EQ(fbytes[2], 0x20);
  EXPECT_EQ(op_objflag(0, 3, 0), 0);
  EXPECT_EQ(fbytes[1], 0);
  // Not defined for rooms, or no object of any kind: nothing changes.
  EXPECT_EQ(op_objflag(1, 2, 1), 0);
  EXPECT_EQ(op_objflag(1, 6, 0), 0);
  EXPECT_EQ(op_objflag(1, 1000, 0), 0);
  EXPECT_EQ(bytes_now(), (std::vector<uint8_t>{0, 0, 0x20, 0, 0, 0x80}));
}

TEST_F(ObjAttrs, PropertiesStoreAndRead) {
  EXPECT_EQ(op_objprop(1, 5, 0, 70000), 70000);
  EXPECT_EQ(pslots[1], 70000);
  EXPECT_EQ(op_objprop(2, 5, 0, 0), 70000);
  EXPECT_EQ(op_objprop(2, 4, 0, 0), 0);
  EXPECT_EQ(op_objprop(1, 2, 0, 9), 0);  // rooms have no property 0
  EXPECT_EQ(op_objprop(1, 0, 0, 9), 0);
  EXPECT_EQ(pslots[0], 0);
}

TEST(SimpleFlag, OperationsOnOneBit) {
  struct {
    uint8_t before;
    int ofs, op;
    uint8_t after;
    rbool result;
  } cases[] = {{0x00, 3, 1, 0x08, 1}, {0xFF, 3, 0, 0xF7, 0},
               {0x5A, 1, 2, 0x5A, 1}, {0x5A, 0, 2, 0x5A, 0},
               {0x5A, 7, 3, 0xDA, 1}, {0xDA, 7, 3, 0x5A, 0}};
  for (const auto &c : cases) {
    uint8_t b = c.before;
    EXPECT_EQ(op_simpflag(&b, c.ofs, c.op), c.result);
    EXPECT_EQ(b, c.after) << int(c.before) << " " << c.ofs << " " << c.op;
  }
}

TEST(CalcIndex, UndefinedBaseAndLargeTables) {
  EXPECT_EQ(calcindex(500, 2, 9, -1), -1);
  EXPECT_EQ(calcindex(7, 2, 3, 10), 25);
  // Attribute arrays of large games pass the 16-bit range.
  EXPECT_EQ(calcindex(1002, 2, 40, 5), 40005);
}

TEST(Descr, ReadBackIsNeverAvailableAndFreeTakesNull) {
  EXPECT_EQ(read_descr(0, 10), nullptr);
  free_descr(nullptr);
  descr_line *txt = static_cast<descr_line *>(rmalloc(2 * sizeof(descr_line)));
  txt[0] = rstrdup("line");
  txt[1] = nullptr;
  free_descr(txt);  // the text block at [0] goes with the array (ASan checks)
}

// init_flags resets the process switches; the switches with a home of their
// own (the command line's defaults, the dialect, the pass set-up) it leaves.
TEST(InitFlags, ResetsTheProcessSwitches) {
  ERR_LEVEL = 0, irun_mode = 2, bold_mode = 1, debug_mode = 1;
  no_auxsyn = true, font_status = 3;
  descr_maxmem = 9;
  init_flags();
  EXPECT_EQ(ERR_LEVEL, 2);
  EXPECT_EQ(font_status, 0);
  EXPECT_EQ(descr_maxmem, 0);
  EXPECT_EQ(gamepath, nullptr);
  EXPECT_EQ(irun_mode, 2);
  EXPECT_EQ(bold_mode, 1);
  EXPECT_EQ(debug_mode, 1);
  EXPECT_TRUE(no_auxsyn);
  irun_mode = 0, bold_mode = 0, debug_mode = 0, no_auxsyn = false;
}

TEST(Model, VersionNamesLineUpWithTheirIds) {
  EXPECT_STREQ(verstr[4], "SOGGY");
  EXPECT_STREQ(averstr[7], "1.83");
  EXPECT_STREQ(averstr[16], "Qgfc");
  EXPECT_STREQ(portstr, "DOS Version");
}

}  // namespace
