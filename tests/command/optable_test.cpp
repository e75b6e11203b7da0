/*   "optable_test" : token lookup and the consistency of the token table   */
#include "gamedata/optable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>

namespace {

// A token code with the table entry it must lead to and that entry's contents, so that a shifted
// table is caught as well as a wrong lookup.
struct lookup_case {
  int op;
  const opdef *want;
  const char *name;
  int argnum, arg1, arg2;
};

void expect_entry(const opdef *got, const lookup_case &c) {
  SCOPED_TRACE(c.op);
  // Compares addresses: the lookup must return the table's own entry, and illegal_def itself for a
  // code outside the tables.
  EXPECT_EQ(got, c.want);
  EXPECT_STREQ(got->opcode, c.name);
  EXPECT_EQ(got->argnum, c.argnum);
  EXPECT_EQ(got->arg1, c.arg1);
  EXPECT_EQ(got->arg2, c.arg2);
}

TEST(OptableTest, GetOpdefRangeBoundaries) {
  // The legal codes are 0..142, 1000..1160 and 2000..2004; each range is tried at its ends and
  // just beyond. For -1048, masking with 2047 would give 1000 and so GoToRoom, whereas the signed
  // remainder stays negative and is refused.
  const lookup_case cases[] = {
      {0, &cond_def[0], "AtLocation", 1, 8, 0},
      {7, &cond_def[7], "BetweenRooms", 2, 128, 128},
      {142, &cond_def[142], "ObjFlagOFF", 2, 56, 143},
      {143, &illegal_def, "ILLEGAL", 0, 0, 0},
      {999, &illegal_def, "ILLEGAL", 0, 0, 0},
      {1000, &act_def[0], "GoToRoom", 1, 8, 0},
      {1160, &act_def[160], "PopObjProp", 2, 56, 144},
      {1161, &illegal_def, "ILLEGAL", 0, 0, 0},
      {1999, &illegal_def, "ILLEGAL", 0, 0, 0},
      {2000, &end_def[0], "WinGame", 0, 0, 0},
      {2004, &end_def[4], "DoneWithTurn", 0, 0, 0},
      {2005, &illegal_def, "ILLEGAL", 0, 0, 0},
      {2047, &illegal_def, "ILLEGAL", 0, 0, 0},
      {-1, &illegal_def, "ILLEGAL", 0, 0, 0},
      // Masking instead of a signed remainder would turn this into 1000.
      {-1048, &illegal_def, "ILLEGAL", 0, 0, 0},
      // Statement words are not stored tokens.
      {8002, &illegal_def, "ILLEGAL", 0, 0, 0},
  };
  for (const lookup_case &c : cases) expect_entry(get_opdef(c.op), c);
}

TEST(OptableTest, GetOpdefIgnoresModeBitsOfStoredCell) {
  // The code is the cell's remainder by 2048. 0x6000 is 12 * 2048, so 0x6000 | 1160 leaves 1160,
  // and 0x1800 | 143 leaves 143, which is still just past the last condition.
  const lookup_case cases[] = {
      {2048 + 1000, &act_def[0], "GoToRoom", 1, 8, 0},
      {0x6000 | 1160, &act_def[160], "PopObjProp", 2, 56, 144},
      {0x7800 | 2004, &end_def[4], "DoneWithTurn", 0, 0, 0},
      {0x2000 | 142, &cond_def[142], "ObjFlagOFF", 2, 56, 143},
      {0x1800 | 143, &illegal_def, "ILLEGAL", 0, 0, 0},
  };
  for (const lookup_case &c : cases) expect_entry(get_opdef(c.op), c);
}

TEST(OptableTest, QgfcGetOpdefAddsStatementWords) {
  // Statement words 8000..8007 have to be recognized before the mode bits are removed: 8000 leaves
  // 1856, which lies in the gap after the actions. Other codes give the same entries as get_opdef.
  const lookup_case cases[] = {
      {8000, &psuedo_def[0], "next", 1, 128, 0},
      {8001, &psuedo_def[1], "prev", 1, 128, 0},
      {8002, &psuedo_def[2], "set", 2, 148, 128},
      {8007, &psuedo_def[7], "remainder", 2, 148, 128},
      {7999, &illegal_def, "ILLEGAL", 0, 0, 0},
      {8008, &illegal_def, "ILLEGAL", 0, 0, 0},
      {1000, &act_def[0], "GoToRoom", 1, 8, 0},
      {2048 + 2004, &end_def[4], "DoneWithTurn", 0, 0, 0},
      {-1, &illegal_def, "ILLEGAL", 0, 0, 0},
  };
  for (const lookup_case &c : cases) expect_entry(qgfc_get_opdef(c.op), c);
}

TEST(OptableTest, TableSizesAndCombiningTokens) {
  // A token's code is its position plus the start of its table, so an entry added or removed would
  // shift the codes after it.
  EXPECT_EQ(std::size(cond_def), 143u);
  EXPECT_EQ(std::size(act_def), 161u);
  EXPECT_EQ(std::size(end_def), 5u);
  EXPECT_EQ(std::size(psuedo_def), 8u);
  // NOT and OR are conditions, but AND sits among the actions, at 1000 + 132.
  const lookup_case cases[] = {
      {OP_NOT, &cond_def[108], "NOT", 0, 0, 0},
      {OP_OR, &cond_def[109], "OR", 0, 0, 0},
      {OP_AND, &act_def[132], "AND", 0, 0, 0},
  };
  for (const lookup_case &c : cases) expect_entry(get_opdef(c.op), c);
}

// Every argument field is set exactly for the arguments a token takes, with
// a code the argument checker knows: object kinds 1..63, scalar kinds
// 128..146, either optionally with the variable bit; plain variable 64.
bool valid_token_arg(int t) {
  // Removes the variable bit: 192 becomes 128, a scalar kind, and passes. Plain 64 becomes 0 and
  // is let through by its own test, while a true 0 is refused.
  int base = t & ~64;
  if (t < 0) return false;
  if (base == 0) return t == 64;
  return base < 64 || (base >= 128 && base <= 146);
}

// Checks one table and adds its names to a set shared between the calls, so a name used in two
// tables is found too. first_code serves just to show the token's code in a failure message.
void check_entries(const opdef *tab, size_t n, int first_code,
                   std::set<std::string> *names) {
  for (size_t i = 0; i < n; i++) {
    const opdef &d = tab[i];
    SCOPED_TRACE(first_code + static_cast<int>(i));
    ASSERT_NE(d.opcode, nullptr);
    std::string lower(d.opcode);
    for (char &ch : lower) ch = static_cast<char>(tolower(ch));
    EXPECT_TRUE(names->insert(lower).second) << "duplicate " << d.opcode;
    // A failed ASSERT leaves this function at once, so the rest of that table is not checked,
    // while the caller goes on with the next one.
    ASSERT_GE(d.argnum, 0);
    ASSERT_LE(d.argnum, 2);
    if (d.argnum >= 1)
      EXPECT_TRUE(valid_token_arg(d.arg1)) << d.arg1;
    else
      EXPECT_EQ(d.arg1, 0);
    if (d.argnum == 2)
      EXPECT_TRUE(valid_token_arg(d.arg2)) << d.arg2;
    else
      EXPECT_EQ(d.arg2, 0);
  }
}

// The compiler finds tokens by name without case, so a name may occur once.
TEST(OptableTest, EntriesWellFormedAndNamesUnique) {
  std::set<std::string> names;
  check_entries(cond_def, std::size(cond_def), 0, &names);
  check_entries(act_def, std::size(act_def), START_ACT, &names);
  check_entries(end_def, std::size(end_def), START_END, &names);
  // 143 conditions + 161 actions + 5 endings = 309, so no name was lost as a duplicate.
  EXPECT_EQ(names.size(), 309u);
  // Statement words are checked apart from the others, because they use argument code 148, which
  // valid_token_arg refuses. Their names must still differ from the 309 already collected.
  for (const opdef &d : psuedo_def) {
    SCOPED_TRACE(d.opcode);
    std::string lower(d.opcode);
    EXPECT_TRUE(names.insert(lower).second);
    // An empty second argument field means one argument, as for "next"; otherwise there are two,
    // as for "set".
    EXPECT_EQ(d.argnum, d.arg2 == 0 ? 1 : 2);
  }
}

}  // namespace
