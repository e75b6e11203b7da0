/*   "body_test" : command bodies as read back from the game file's command blocks   */
#include <gtest/gtest.h>

#include <cctype>

#include "../support/qgfc_run.h"

using namespace qgfc_test;

namespace {

struct cmd_view {
  int16_t actor, verb;
  std::vector<int16_t> cells;
};

// The command headers (block 5) with their token cells (block 12).
std::vector<cmd_view> commands(const std::vector<uint8_t> &q) {
  index_entry head = block(q, 5), tok = block(q, 12);
  std::vector<cmd_view> out;
  for (uint32_t i = 0; i < head.numrec; i++) {
    size_t at = head.file_offset + (size_t)i * head.recsize;
    uint32_t ptr = u32(q, at);
    int16_t size = i16(q, at + 4 + 2 * 5);
    cmd_view c{i16(q, at + 4), i16(q, at + 6), {}};
    for (int16_t k = 0; k < size; k++) c.cells.push_back(i16(q, tok.file_offset + 2 * (ptr + k)));
    out.push_back(c);
  }
  return out;
}

// The number on the summary line of level ("\tWarnings:  2"), or -1.
int count_of(const std::string &out, const char *level) {
  const std::string key = std::string("\t") + level + ":";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    size_t blanks = at + key.size(), digits = out.find_first_not_of(' ', blanks);
    if (digits > blanks && digits < out.size() && isdigit((unsigned char)out[digits]))
      return std::stoi(out.substr(digits));
  }
  return -1;
}

// Rooms 2, 3; nouns 300..302; variables 0, 1; flag 1; in the qgfc dialect
// properties weight 0, count 1 and object flag shiny 0.
const std::string objects =
    "ROOM [hall]\nHall\nEND_ROOM\nROOM [vault]\nVault\nEND_ROOM\n"
    "NOUN [lamp]\nlamp\nbrass\nA lamp\nEND_NOUN\n"
    "NOUN [key]\nkey\niron\nA key\nEND_NOUN\n"
    "NOUN [box]\nbox\nwooden\nA box\nEND_NOUN\n"
    "VARIABLE [v] [w]\nFLAG [lit]\n";
const std::string qgf_prelude =
    "VERSION QGFC\n" + objects +
    "PROP NOUN\n[weight]\n[count]\nEND_PROP\nOBJFLAG NOUN\n[shiny]\nEND_OBJFLAG\n";

struct body_case {
  bool qgf;
  std::string body;
  std::vector<int16_t> cells;
  int warnings;
};

// Cell values: mode m of the first argument adds m * 8192, of the second
// m * 2048 (1 variable or stack, 2 NOUN, 3 OBJECT).
const body_case body_cases[] = {
    {true, "Present NOUN\n", {16406}, 0},
    {false, "NOT Present [lamp]\n", {108, 22, 300}, 0},
    {false, "NOT NOT Present [lamp]\n", {108, 22, 300}, 1},
    {false, "  present , [lamp]\n", {22, 300}, 0},
    {false, "[lit]\n", {66, 1}, 0},
    {false, "Present [lamp]\nOR Present [key]\nAND\nGoToRoom [hall]\n",
     {22, 300, 109, 22, 301, 1132, 1000, 2}, 0},
    // AND with no OR before it is warned about and still stored.
    {false, "Present [lamp]\nAND\n", {22, 300, 1132}, 1},
    {false, "BetweenRooms [v] 3\n", {7 + 8192, 0, 3}, 0},
    {false, "BetweenRooms 3 3\n", {7, 3, 3}, 0},
    {false, "DoneWithTurn\nGoToRoom [hall]\nGoToRoom [vault]\n",
     {2004, 1000, 2, 1000, 3}, 0},
    {false, "QuitThisCMD\nGoToRoom [hall]\nGoToRoom [vault]\n", {2002}, 1},
    {false, "PrintMessage \"Hi.\"\n", {1083, 1}, 0},

    // Assignments to variables.
    {false, "set [v] 7\n", {1097, 0, 7}, 0},
    {false, "add [v] [w]\n", {1098 + 2048, 0, 1}, 0},
    {false, "set 3 7\n", {1097, 3, 7}, 1},
    {true, "subtract [v] NOUN\n", {1099 + 4096, 0}, 0},
    {false, "multiply [v] 2\ndivide [v] 3\nremainder [w] 4\n",
     {1118, 0, 2, 1119, 0, 3, 1120, 1, 4}, 0},
    // Assignments to properties.
    {true, "add [box].[count] 1\n",
     {1135, 1, 1159, 302, 1, 1137, 1160, 302, 1}, 0},
    {true, "set [lamp].[weight] [key].[weight]\n", {1159, 301, 0, 1160, 300, 0}, 0},
    {true, "set [lamp].[weight] NOUN\n", {1135 + 8192 * 2, 1160, 300, 0}, 0},
    {true, "set NOUN.[weight] 5\n", {1135, 5, 1160 + 16384, 0}, 0},
    {true, "multiply NOUN.[weight] 2\n",
     {1135, 2, 1159 + 16384, 0, 1139, 1160 + 16384, 0}, 0},
    {true, "add [v] [lamp].[count]\n", {1159, 300, 1, 1098 + 2048, 0, -1}, 0},
    // Property references of token arguments.
    {true, "Present [lamp].[weight]\n", {1159, 300, 0, 22 + 8192, -1}, 0},
    {true, "NOT Present [lamp].[weight]\n", {1159, 300, 0, 108, 22 + 8192, -1}, 0},
    {true, "ObjFlagON [lamp].[shiny]\n", {141, 300, 0}, 0},
    {true, "ObjFlagON [lamp].[weight].[shiny]\n", {1159, 300, 0, 141 + 8192, -1, 0}, 0},
    {true, "PushObjProp [lamp].[count]\n", {1159, 300, 1}, 0},

    // Gates and jumps.
    {true, "1 Present [lamp]\nGoToRoom [hall]\n1 Present [key]\nGoToRoom [vault]\n",
     {1150, 6, 22, 300, 1000, 2, 1150, 12, 22, 301, 1000, 3}, 0},
    {true, "1 Present [lamp]\n2 Present [key]\n1 Present [box]\n",
     {1150, 8, 22, 300, 1150, 8, 22, 301, 1150, 12, 22, 302}, 0},
    // Gate 2 opened inside 3 becomes the innermost: meeting 3 again closes it.
    {true, "1 Present [lamp]\n3 Present [key]\n2 Present [box]\n3 GoToRoom [hall]\n",
     {1150, 16, 22, 300, 1150, 12, 22, 301, 1150, 12, 22, 302, 1150, 16, 1000, 2}, 1},
    {true, "1 Present [lamp]\nnext 1\n1 Present [key]\n",
     {1150, 6, 22, 300, 1149, 6, 1150, 10, 22, 301}, 0},
    {true, "next 0\n", {1149, 32000}, 0},
    {true, "prev 0\n", {1149, 0}, 0},
    {true, "Present [key]\n1 Present [lamp]\nprev 1\n",
     {22, 301, 1150, 8, 22, 300, 1149, 2}, 0},
    {true, "QuitThisCMD\nGoToRoom [hall]\n1 GoToRoom [vault]\n", {2002, 1150, 5, 1000, 3}, 1},
    {true, "- Present [lamp]\n& GoToRoom [hall]\n", {22, 300, 1000, 2}, 0},

    // Both passes read the same lines: a message section after the first
    // argument, and one on a line that is never reached.
    {false, "ChangeDescr [lamp]\nIt glows.\nEND_ChangeDescr\nGoToRoom [hall]\n",
     {1027, 300, 1, 1000, 2}, 0},
    // The word before the label is passed over in pass 1 as in pass 2.
    {false, "ChangeDescr junk [lamp]\nIt glows.\nEND_ChangeDescr\nGoToRoom [hall]\n",
     {1027, 300, 1, 1000, 2}, 0},
    {true, "QuitThisCMD\nPrintMessage\nGoToRoom [hall]\nEND_PrintMessage\n1 GoToRoom [vault]\n",
     {2002, 1150, 5, 1000, 3}, 1},
};

TEST(CommandBodyTest, TokenCells) {
  for (const body_case &c : body_cases) {
    SCOPED_TRACE(c.body);
    std::string src = (c.qgf ? qgf_prelude : objects) + "COMMAND get lamp\n" + c.body +
                      "END_COMMAND\n";
    run_result r = run_qgfc(src);
    ASSERT_TRUE(r.has_qgf) << r.out;
    EXPECT_EQ(count_of(r.out, "Warnings"), c.warnings) << r.out;
    std::vector<cmd_view> cmds = commands(r.qgf);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].cells, c.cells);
  }
}

// A long run of resolved "next" jumps compacts the pending list; the jumps
// still pending across the compaction keep their targets.
TEST(CommandBodyTest, NextJumpsSurviveCompaction) {
  const int runs = 30;
  std::string body = "1 Present [lamp]\nnext 1\n2 next 2\n";
  for (int i = 0; i < runs; i++) body += "3 next 3\n";
  body += "3 GoToRoom [vault]\n2 GoToRoom [hall]\n1 GoToRoom [hall]\n";
  run_result r = run_qgfc(qgf_prelude + "COMMAND get lamp\n" + body + "END_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;

  // Cell indexes: gate 1 at 0, next 1 at 4, gate 2 at 6, next 2 at 8, the
  // run of gate 3 lines from 10 on, then the three closing gates.
  const int16_t run0 = 10, last3 = run0 + 4 * runs, last2 = last3 + 4, last1 = last2 + 4,
                end = last1 + 4;
  std::vector<int16_t> want = {1150, last1, 22, 300, 1149, last1, 1150, last2, 1149, last2};
  for (int i = 0; i < runs; i++) {
    int16_t next3 = (int16_t)(run0 + 4 * (i + 1));  // the next gate 3 line
    want.insert(want.end(), {1150, next3, 1149, next3});
  }
  want.insert(want.end(), {1150, last2, 1000, 3, 1150, last1, 1000, 2, 1150, end, 1000, 2});
  EXPECT_EQ(commands(r.qgf).at(0).cells, want);
}

TEST(CommandBodyTest, RedirectHeadersAndXRedirect) {
  run_result r = run_qgfc(qgf_prelude +
                          "COMMAND get lamp\nRedirectTo drop lamp\n1 RedirectTo drop key\n"
                          "2 RedirectTo drop box\nEND_COMMAND\n"
                          // Never reached: makes no command record.
                          "COMMAND get key\nQuitThisCMD\nRedirectTo drop lamp\nEND_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  std::vector<cmd_view> cmds = commands(r.qgf);
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[0].cells,
            (std::vector<int16_t>{1062, 1150, 9, 1152, 2, 1150, 9, 1152, 3}));
  for (int i = 1; i <= 3; i++) {
    EXPECT_LT(cmds[i].actor, 0) << i;
    EXPECT_TRUE(cmds[i].cells.empty()) << i;
  }
  EXPECT_EQ(cmds[4].cells, (std::vector<int16_t>{2002}));
}

// A COMMAND body starts with BeforeCommand, an AFTER body with AfterCommand,
// except under the verb "after".
TEST(CommandBodyTest, AfterSectionsStartEveryBodyWithItsCycle) {
  run_result r = run_qgfc(qgf_prelude +
                          "COMMAND get lamp\nPresent [lamp]\nEND_COMMAND\n"
                          "AFTER get lamp\nGoToRoom [hall]\nEND_AFTER\n"
                          "COMMAND after\nGoToRoom [vault]\nEND_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  std::vector<std::string> dict = dictionary(r.qgf);
  std::vector<std::pair<std::string, std::vector<int16_t>>> got;
  for (const cmd_view &c : commands(r.qgf)) got.push_back({dict.at(c.verb), c.cells});
  std::vector<std::pair<std::string, std::vector<int16_t>>> want = {
      {"get", {110, 22, 300}}, {"get", {111, 1000, 2}}, {"after", {1000, 3}}};
  EXPECT_EQ(got, want);
}

// In the qgfc dialect commands are grouped by verb; each REDIRECT header
// stays behind its command.
TEST(CommandBodyTest, CommandsOrderedByVerb) {
  run_result r = run_qgfc(qgf_prelude +
                          "COMMAND get lamp\nRedirectTo drop lamp\nEND_COMMAND\n"
                          "COMMAND drop lamp\nGoToRoom [vault]\nEND_COMMAND\n"
                          "COMMAND get key\nGoToRoom [hall]\nEND_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  std::vector<std::string> dict = dictionary(r.qgf);
  std::vector<cmd_view> cmds = commands(r.qgf);
  ASSERT_EQ(cmds.size(), 4u);
  const char *verbs[] = {"get", "drop", "get", "drop"};
  const int16_t actors[] = {1, -1, 1, 1};
  const std::vector<int16_t> cells[] = {{1062}, {}, {1000, 2}, {1000, 3}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dict.at(cmds[i].verb), verbs[i]);
    EXPECT_EQ(cmds[i].actor, actors[i]);
    EXPECT_EQ(cmds[i].cells, cells[i]);
  }
}

}  // namespace
