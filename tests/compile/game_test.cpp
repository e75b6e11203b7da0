/*   "game_test" : directives and dialects as seen in the game information record   */
#include <gtest/gtest.h>

#include "../support/qgfc_run.h"

using namespace qgfc_test;

namespace {

// Offsets and encodings of the game information record.
enum field_kind { I16, U32, BYTE, BIT };
struct field {
  const char *name;
  size_t offset;
  field_kind kind;
  int bit;  // for BIT
};
const field f_aver{"aver", 0, I16, 0}, f_sig{"game_sig", 2, U32, 0},
    f_debug{"debug_mode", 6, BIT, 0}, f_freeze{"freeze_mode", 6, BIT, 1},
    f_milltime{"milltime_mode", 6, BIT, 2}, f_bold{"bold_mode", 6, BIT, 3},
    f_intro_first{"intro_first", 6, BIT, 6}, f_box{"box_title", 6, BIT, 7},
    f_score_mode{"score_mode", 7, BYTE, 0}, f_status{"statusmode", 8, BYTE, 0},
    f_lives{"max_lives", 9, I16, 0}, f_max_score{"max_score", 11, U32, 0},
    f_start_time{"start_time", 15, I16, 0}, f_delta{"delta_time", 17, I16, 0},
    f_treas{"treas_room", 43, I16, 0}, f_start{"start_room", 45, I16, 0},
    f_resurrect{"resurrect_room", 47, I16, 0},
    f_pure_answer{"PURE_ANSWER", 63, BYTE, 0},
    f_roomtitle{"PURE_ROOMTITLE", 64, BYTE, 0},
    f_two_cycle{"TWO_CYCLE", 84, BIT, 0}, f_pure_after{"PURE_AFTER", 84, BIT, 1};

int64_t read_field(const std::vector<uint8_t> &q, const field &f) {
  size_t at = info(q, f.offset);
  switch (f.kind) {
    case I16: return i16(q, at);
    case U32: return u32(q, at);
    case BYTE: return q.at(at);
    case BIT: return q.at(at) >> f.bit & 1;
  }
  return -1;
}

struct expect {
  field f;
  int64_t value;
};
struct info_case {
  std::string source;
  std::vector<expect> expected;
};

const std::string rooms_ab = "ROOM [a]\nHall\nEND_ROOM\nROOM [b]\nCellar\nEND_ROOM\n";

const info_case info_cases[] = {
    // The dialect defaults of a later VERSION override earlier directives.
    {"MAX_LIVES 2\nVERSION QGFC\n", {{f_lives, 1}, {f_aver, 20000}}},
    {"VERSION QGFC\nMAX_LIVES 2\n", {{f_lives, 2}}},
    {"MAX_LIVES -1\n", {{f_lives, 1}}},
    {"", {{f_lives, 3}, {f_start_time, 1200}, {f_delta, 5}, {f_aver, 20000},
          {f_pure_answer, 1}, {f_debug, 1}}},
    {"STATUS_LINE 2\n", {{f_status, 4}}},
    {"STATUS_LINE 4\n", {{f_status, 1}}},
    {"STATUS_OPTION 5\nSCORE_OPTION 8\n", {{f_status, 5}, {f_score_mode, 8}}},
    {"MAXIMUM_SCORE 250\n", {{f_max_score, 250}}},
    // Without MAXIMUM_SCORE the points of every object add up.
    {"ROOM [a]\nHall\nPOINTS 3\nEND_ROOM\nNOUN [n]\nlamp\nold\nA lamp\nPOINTS 4\n"
     "END_NOUN\nCREATURE [c]\ntroll\ngreen\nA troll\nPOINTS 5\nEND_CREATURE\n",
     {{f_max_score, 12}}},
    // The clock: HOURS is on a 12-hour dial, PM_TIME adds 1200.
    {"HOURS 3\nMINUTES 30\nPM_TIME\n", {{f_start_time, 1530}}},
    {"PM_TIME\nMINUTES 30\nHOURS 3\n", {{f_start_time, 1530}}},
    {"MINUTES 30\nAM_TIME\nHOURS 3\n", {{f_start_time, 330}}},
    {"STARTING_TIME 845\nHOURS 11\n", {{f_start_time, 1145}}},
    {"RANDOM_TIME 7\n", {{f_delta, 7}}},
    {"DELTA_TIME 9\n", {{f_delta, 9}}},
    {"FREEZE\nMILITARY_TIME\nINTRO_FIRST\nNO_DEBUG\n",
     {{f_freeze, 1}, {f_milltime, 1}, {f_intro_first, 1}, {f_debug, 0}}},
    {"TITLE_BOX\n", {{f_box, 1}}},
    {"NO_TITLE_BOX\n", {{f_box, 0}}},
    // Dialect defaults.
    {"VERSION 1.83\n",
     {{f_aver, 8300}, {f_lives, 1}, {f_start_time, 0}, {f_delta, 0},
      {f_two_cycle, 1}, {f_pure_after, 0}, {f_bold, 1}, {f_intro_first, 1}}},
    {"VERSION CLASSIC\n", {{f_aver, 3500}, {f_box, 0}, {f_roomtitle, 2}}},
    {"VERSION GAGS\n", {{f_aver, 0}}},
    {"VERSION MASTERS\n", {{f_aver, 16000}, {f_box, 1}, {f_roomtitle, 0}}},
    {"VERSION QGFC\n",
     {{f_aver, 20000}, {f_pure_answer, 0}, {f_lives, 1}, {f_two_cycle, 0}}},
    {"VERSION QGFC\nAFTER get\nEND_AFTER\n", {{f_two_cycle, 1}}},
    {"VERSION 2.0\nMAX_LIVES 4\n", {{f_aver, 20000}, {f_lives, 4}}},
    // Without VERSION the object layout decides the title switches.
    {"", {{f_box, 0}, {f_roomtitle, 1}}},
    {"ROOM [a]\nHall\nEND_ROOM\n", {{f_box, 1}, {f_roomtitle, 0}}},
    {"ROOM 2\nHall\nEND_ROOM\n", {{f_box, 0}, {f_roomtitle, 1}}},
    // Rooms named by labels; the resurrection room follows the start room.
    {rooms_ab + "STARTING_ROOM [b]\nTREASURE_ROOM [a]\n",
     {{f_start, 3}, {f_treas, 2}, {f_resurrect, 3}}},
    {rooms_ab + "RESURRECTION_ROOM [a]\n",
     {{f_start, 2}, {f_resurrect, 2}}},
    // The special labels of the own dialect carry the final ranges.
    {"VERSION QGFC\n" + rooms_ab + "STARTING_ROOM [qgfc:last room]\n",
     {{f_start, 3}}},
    // Every operand adds to the signature.
    {"MAX_LIVES 5\nDELTA_TIME 7\n", {{f_sig, 12}}},
    // 70000 passes 65536 and is folded to its negative, then back into
    // 16 bits: 65536 - 4464.  The option keeps the low 16 bits.
    {"MAXIMUM_SCORE 70000\n", {{f_sig, 61072}, {f_max_score, 4464}}},
};

TEST(GameInfoRecord, CarriesDirectiveValues) {
  for (const info_case &c : info_cases) {
    SCOPED_TRACE("source:\n" + c.source);
    run_result r = run_qgfc(c.source);
    ASSERT_EQ(r.rc, 0) << r.out;
    ASSERT_TRUE(r.has_qgf) << r.out;
    ASSERT_EQ(block(r.qgf, 1).recsize, 100u);
    for (const expect &e : c.expected)
      EXPECT_EQ(read_field(r.qgf, e.f), e.value) << e.f.name;
  }
}

}  // namespace
