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
    gd.first_room = 2, gd.maxroom = 3;
    gd.first_noun = 4, gd.maxnoun = 5;
    gd.first_creat = 6, gd.maxcreat = 5;
    gd.num_rflags = 1, gd.num_nflags = 2, gd.num_cflags = 3;
    gd.num_rprops = 0, gd.num_nprops = 1, gd.num_cprops = 4;
    // flag 0: rooms bit 2 of byte 0, nouns bit 7 of byte 1; flag 1: nouns only
    flags[0] = {0, 3, -1, 2, 7, 0};
    flags[1] = {-1, 2, -1, 0, 5, 0};
    props[0] = {-1, 0, -1};
    gd.flagtable = flags;
    gd.proptable = props;
    gd.oflag_cnt = 2, gd.oprop_cnt = 1;
    memset(fbytes, 0, sizeof fbytes);
    memset(pslots, 0, sizeof pslots);
    gd.objflag = fbytes;
    gd.objprop = pslots;
  }
  void TearDown() override {
    gd.flagtable = nullptr, gd.proptable = nullptr;
    gd.objflag = nullptr, gd.objprop = nullptr;
    gd.oflag_cnt = gd.oprop_cnt = 0;
    gd.num_rflags = gd.num_nflags = gd.num_cflags = 0;
    gd.num_rprops = gd.num_nprops = gd.num_cprops = 0;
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

TEST(Descr, FreeTakesNullAndTheTextBlock) {
  free_descr(nullptr);
  descr_line *txt = static_cast<descr_line *>(rmalloc(2 * sizeof(descr_line)));
  txt[0] = rstrdup("line");
  txt[1] = nullptr;
  free_descr(txt);  // the text block at [0] goes with the array (ASan checks)
}

// A reset frees the tables (the ASan build reports a leak otherwise) and
// puts back every field, also those no parser touches again (intro_ptr was
// once left over from the last game) and the run's defaults.
TEST(GamedataReset, EveryFieldBackToItsInitialiser) {
  gd.last_cmd = 2;
  gd.command = static_cast<cmd_rec *>(rmalloc(2 * sizeof(cmd_rec)));
  gd.command[0].data = static_cast<int16_t *>(rmalloc(8));
  gd.command[1].data = nullptr;
  gd.room = static_cast<room_rec *>(rmalloc(sizeof(room_rec)));
  gd.static_str = static_cast<char *>(rmalloc(4));
  gd.intro_ptr = {5, 191}, gd.title_ptr = {7, 3}, gd.ins_ptr = {9, 4};
  gd.first_room = 2, gd.maxcreat = 40, gd.VAR_NUM = 7, gd.exitmsg_base = 3;
  gd.irun_mode = 0, gd.debug_mode = 0, gd.font_status = 3, gd.PURE_SIZE = 0;
  gd.flag_noun[4] = 9, gd.opt_data[2] = 1, gd.verflag = v_master;
  gamedata_reset();
  EXPECT_EQ(gd.command, nullptr);
  EXPECT_EQ(gd.room, nullptr);
  EXPECT_EQ(gd.static_str, nullptr);
  EXPECT_EQ(gd.last_cmd, 0);
  EXPECT_EQ(gd.intro_ptr.start, 0);
  EXPECT_EQ(gd.intro_ptr.size, 0);
  EXPECT_EQ(gd.title_ptr.size, 0);
  EXPECT_EQ(gd.ins_ptr.size, 0);
  EXPECT_EQ(gd.first_room, NO_OBJ);
  EXPECT_EQ(gd.maxcreat, 0);
  EXPECT_EQ(gd.VAR_NUM, -1);
  EXPECT_EQ(gd.exitmsg_base, 1000);
  EXPECT_EQ(gd.irun_mode, 2);
  EXPECT_EQ(gd.debug_mode, 1);
  EXPECT_EQ(gd.font_status, 0);
  EXPECT_EQ(gd.PURE_SIZE, 1);
  EXPECT_EQ(gd.flag_noun[4], 0);
  EXPECT_EQ(gd.opt_data[2], 0);
  EXPECT_EQ(gd.verflag, v_default);
}

TEST(Model, VersionNamesLineUpWithTheirIds) {
  EXPECT_STREQ(verstr[4], "SOGGY");
  EXPECT_STREQ(averstr[7], "1.83");
  EXPECT_STREQ(averstr[16], "Qgfc");
  EXPECT_STREQ(portstr, "DOS Version");
}

}  // namespace
