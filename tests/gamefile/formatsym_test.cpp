/*   "formatsym_test" : kind names of labels in the symbol file   */
#include "gamefile/formatsym.h"

#include <gtest/gtest.h>

namespace {

// Checks the translation between label type numbers and kind names in both directions. Several
// numbers can share a name, so the way back gives one number for the group: 1, 2 and 4 are all
// "object", which returns 1.
TEST(FormatSym, KindNamesAndBack) {
  struct {
    int dtype;
    const char *name;
    int back;  // sym_kind_code of the name
  } cases[] = {
      {1, "object", 1},        {2, "object", 1},         {4, "object", 1},
      {8, "room", 8},          {16, "noun", 16},         {32, "creature", 32},
      {64, "variable", 64},    {72, "variable", 64},     {192, "variable", 64},
      {128, "number", 128},    {129, "flag", 129},       {130, "question", 130},
      {131, "message", 131},   {132, "string", 132},     {133, "counter", 133},
      {134, "direction", 134}, {135, "subroutine", 135}, {136, "picture", 136},
      {137, "pix", 137},       {138, "font", 138},       {139, "song", 139},
      {140, "roomflag", 140},  {141, "time", 141},       {142, "stdmsg", 142},
      {143, "objflag", 143},   {144, "prop", 144},       {145, "exit", 145},
      {146, "roomflag/pix", 146}, {256, "define", 256},
      {0, "unknown", -1},      {147, "unknown", -1},     {300, "unknown", -1},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(sym_kind_name(c.dtype), c.name) << c.dtype;
    // Not a round trip for shared names: 72 gives "variable", which returns 64. The name "unknown"
    // is itself refused with -1.
    EXPECT_EQ(sym_kind_code(c.name), c.back) << c.name;
  }
  // Names are matched with their case, so the capital letter is enough to miss.
  EXPECT_EQ(sym_kind_code("Room"), -1);
  EXPECT_EQ(sym_kind_code(""), -1);
}

}  // namespace
