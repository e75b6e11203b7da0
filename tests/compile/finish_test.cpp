/*   "finish_test" : completion of the game data after pass 2   */
#include <gtest/gtest.h>

#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/gamedata.h"

namespace {

// Runs the set-up of an empty game up to the end of pass 2.
void empty_game_through_pass2() {
  testing::internal::CaptureStdout();
  pass = 1;
  init();
  gameinit();
  pass = 2;
  testing::internal::GetCapturedStdout();
}

std::string finish_output() {
  testing::internal::CaptureStdout();
  finish_game();
  gd.no_auxsyn = false;  // set by finish_game; later suites build dictionaries
  return testing::internal::GetCapturedStdout();
}

TEST(FinishGame, StaticStringsThatPassTwoDidNotFillAreAnError) {
  empty_game_through_pass2();
  gd.strptr = gd.ss_size + 3;
  std::string out = finish_output();
  EXPECT_EQ(e_cnt[E_ERROR], 1);
  EXPECT_NE(out.find("Errors:    1"), std::string::npos) << out;
}

TEST(FinishGame, FoldsTheSignatureIntoSixteenBits) {
  const struct {
    int32_t before, after;
  } cases[] = {{0, 0}, {12, 12}, {-70000, 61072}, {-1, 65535},
               {65535, 65535}, {-65536, 0}};
  for (const auto &c : cases) {
    empty_game_through_pass2();
    gd.game_sig = c.before;
    finish_output();
    EXPECT_EQ(gd.game_sig, c.after) << c.before;
  }
}

TEST(FinishGame, SettlesRoomsAndSummary) {
  empty_game_through_pass2();
  std::string out = finish_output();
  // No rooms: the start room becomes the first room without a warning.
  EXPECT_EQ(gd.start_room, gd.first_room);
  EXPECT_EQ(gd.resurrect_room, gd.start_room);
  EXPECT_EQ(gd.have_meta, 0);
  EXPECT_EQ(gd.box_title, 0);
  EXPECT_EQ(out,
            "\nCompilation Complete.\n\tNotes:     0\n\tWarnings:  0\n"
            "\tErrors:    0\n\n");
}

}  // namespace
