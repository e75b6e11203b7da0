/*   "cmdorder_test" : ordering of commands by verb   */
#include "gamedata/cmdorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "util/memory.h"
#include "../support/game_tables.h"

namespace {

using qgfc_test::builtin_dictionary;

// One command header as a test writes it: actor, verb word, noun word.
struct hdr {
  int actor;
  const char *verb;
  const char *noun;
};

class CmdOrderTest : public ::testing::Test {
 protected:
  std::vector<cmd_rec> before;

  void SetUp() override {
    builtin_dictionary();
    ASSERT_EQ(search0_dict("drop"), 109);
    gd.aver = 16;
    gd.mars_fix = 0;
  }
  void TearDown() override {
    for (int32_t i = 0; i < gd.last_cmd; i++) r_free(gd.command[i].data);
    r_free(gd.command);
    gd.command = nullptr;
    gd.last_cmd = 0;
    gd.aver = 16;
    gd.mars_fix = 0;
  }
  // Fills command; every record gets a token stream of its own holding its
  // source index, so moved records can be recognised.
  void load(const std::vector<hdr> &hs) {
    gd.last_cmd = (int32_t)hs.size();
    gd.command = (cmd_rec *)rmalloc_table(hs.size() * sizeof(cmd_rec));
    for (size_t i = 0; i < hs.size(); i++) {
      cmd_rec c;
      memset(&c, 0, sizeof(c));
      c.actor = (int16_t)hs[i].actor;
      c.verbcmd = add_dict(hs[i].verb);
      c.nouncmd = add_dict(hs[i].noun);
      c.objcmd = -1;
      if (c.actor >= 0) {
        c.cmdsize = 1;
        c.data = (int16_t *)rmalloc(sizeof(int16_t));
        c.data[0] = (int16_t)i;
      }
      gd.command[i] = c;
    }
    before.assign(gd.command, gd.command + gd.last_cmd);
  }
  // Source indices of the records in their current order; each record must
  // still equal its source record field for field.
  std::vector<int> order() {
    std::unordered_map<const int16_t *, int> by_data;
    for (size_t j = 0; j < before.size(); j++)
      if (before[j].data != nullptr) by_data[before[j].data] = (int)j;
    std::vector<int> out;
    for (int32_t i = 0; i < gd.last_cmd; i++) {
      int k = -1;
      if (gd.command[i].data != nullptr) {
        k = by_data.at(gd.command[i].data);
      } else {
        for (size_t j = 0; j < before.size() && k < 0; j++)
          if (before[j].data == nullptr && memcmp(&before[j], &gd.command[i], sizeof(cmd_rec)) == 0)
            k = (int)j;
      }
      if (k < 0 || memcmp(&before[k], &gd.command[i], sizeof(cmd_rec)) != 0) k = -1;
      out.push_back(k);
    }
    return out;
  }
};

TEST_F(CmdOrderTest, VerbsInDictionaryOrder) {
  load({{1, "get", "lamp"}, {1, "drop", "lamp"}, {1, "get", "key"}});
  sort_cmd();
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 1}));
}

TEST_F(CmdOrderTest, CreatureCommandsGroupUnderDirAddr) {
  word jump = add_dict("jump");  // a game word, after all built-in words
  ASSERT_GT(jump, search0_dict("dir_addr"));
  load({{1, "jump", "any"},
        {5, "jump", "any"},     // troll, jump
        {1, "drop", "lamp"},
        {2, "get", "lamp"},     // anybody, get lamp
        {1, "any", "lamp"},
        {7, "drop", "key"},
        {1, "north", "any"}});
  sort_cmd();
  // any, north, drop, then the creature commands in source order, jump.
  EXPECT_EQ(order(), (std::vector<int>{4, 6, 2, 1, 3, 5, 0}));
}

TEST_F(CmdOrderTest, RedirectHeadersStayBehindTheirCommand) {
  load({{1, "drop", "lamp"},
        {1, "get", "lamp"},
        {-1, "drop", "key"},   // REDIRECT headers of get lamp
        {-5, "any", "key"},
        {1, "get", "key"},
        {6, "look", "any"},
        {-1, "north", "any"},  // REDIRECT of a creature command
        {1, "look", "any"}});
  sort_cmd();
  // get (word 33) before look before drop (109) before dir_addr (174).
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 7, 0, 5, 6}));
  // Records come back whole: actor, verb, data and size.
  EXPECT_EQ(gd.command[1].actor, -1);
  EXPECT_EQ(gd.command[1].verbcmd, search0_dict("drop"));
  EXPECT_EQ(gd.command[1].data, nullptr);
  EXPECT_EQ(gd.command[1].cmdsize, 0);
  EXPECT_EQ(gd.command[4].data[0], 7);
}

TEST_F(CmdOrderTest, LeadingRedirectWarnsAndSortsFirst) {
  ERR_LEVEL = 2;
  load({{1, "get", "lamp"}, {1, "any", "lamp"}});
  gd.command[0].actor = -1;
  r_free(gd.command[0].data);
  gd.command[0].data = nullptr;
  gd.command[0].cmdsize = 0;
  before[0] = gd.command[0];
  testing::internal::CaptureStdout();
  sort_cmd();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Warning: First command header is REDIRECT object!\n");
  EXPECT_EQ(order(), (std::vector<int>{0, 1}));  // key 0, ahead by position
}

TEST_F(CmdOrderTest, SourceOrderKeptUnlessQgfcDialect) {
  std::vector<hdr> hs = {{1, "drop", "lamp"}, {3, "get", "key"}, {1, "get", "lamp"}};
  struct {
    int aver;
    rbool alt_any;
    std::vector<int> expect;
  } cases[] = {{16, 1, {0, 1, 2}},   // alt_any keeps the source order
               {15, 0, {0, 1, 2}},   // ME/1.6 and older dialects too
               {7, 0, {0, 1, 2}},
               {16, 0, {2, 0, 1}}};  // get lamp, drop lamp, then the creature's
  for (auto &c : cases) {
    load(hs);
    gd.aver = (int16_t)c.aver;
    gd.mars_fix = c.alt_any;
    sort_cmd();
    EXPECT_EQ(order(), c.expect) << "aver " << c.aver << " alt_any " << (int)c.alt_any;
    TearDown();
  }
}

TEST_F(CmdOrderTest, MoreCommandsThanA16BitTag) {
  const char *verbs[] = {"drop", "get", "north"};
  std::vector<hdr> hs;
  for (int i = 0; i < 40000; i++) hs.push_back({1, verbs[(i * 7) % 3], "lamp"});
  load(hs);
  sort_cmd();
  // north (word 1), get (33), drop (109); each group in source order.
  std::vector<int> expect;
  for (const char *v : {"north", "get", "drop"})
    for (int i = 0; i < 40000; i++)
      if (strcmp(verbs[(i * 7) % 3], v) == 0) expect.push_back(i);
  EXPECT_EQ(order(), expect);
}

}  // namespace
