/*   "passes_test" : built-in dictionary, object layout and the checks between the passes   */
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/parser_words.h"
#include "../support/qgfc_run.h"

using namespace qgfc_test;

namespace {

// Offsets of the game information record.
const size_t INFO_FIRST_ROOM = 49, INFO_FIRST_NOUN = 51, INFO_FIRST_CREAT = 53,
             INFO_START_ROOM = 45, INFO_EXITMSG_BASE = 81;

// Builds n sections numbered from 1. The number is passed twice, so fmt may hold up to two %d; a
// section longer than 127 characters would be cut.
std::string repeat_sections(const char *fmt, int n) {
  std::string s;
  char buf[128];
  for (int i = 1; i <= n; i++) {
    snprintf(buf, sizeof buf, fmt, i, i);
    s += buf;
  }
  return s;
}
// Labels instead of numbers leave the choice of object numbers to the compiler, which the layout
// tests need.
std::string labelled_rooms(int n) {
  return repeat_sections("ROOM [r%d]\nChamber %d\nEND_ROOM\n", n);
}
std::string labelled_nouns(int n) {
  return repeat_sections("NOUN [n%d]\nthing%d\nold\nAn old thing\nEND_NOUN\n", n);
}

TEST(PassSetup, EmptySourceCarriesTheBuiltInDictionary) {
  run_result r = run_qgfc("");
  ASSERT_EQ(r.rc, 0) << r.out;
  ASSERT_TRUE(r.has_qgf) << r.out;
  std::vector<std::string> dict = dictionary(r.qgf);
  // An ASSERT, since the words below are fetched with an unchecked index.
  ASSERT_EQ(dict.size(), 216u);
  const std::pair<int, const char *> known[] = {
      {0, "any"}, {1, "north"}, {2, "n"}, {3, "south"}, {24, "go in"},
      {33, "get"}, {34, "exit"}, {109, "drop"}, {174, "dir_addr"}};
  for (auto [w, text] : known) EXPECT_EQ(dict[w], text) << "word " << w;
  for (const char *p : parser_words)
    EXPECT_NE(std::find(dict.begin(), dict.end(), p), dict.end()) << p;
  // All 216 are distinct.
  std::vector<std::string> sorted = dict;
  // Works on a copy, because adjacent_find sees only neighbours while the order in dict is itself
  // under test.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

  // The game's own synonym table holds only the empty list; one verb slot
  // per built-in verb; the static strings only the empty string.
  EXPECT_EQ(block(r.qgf, 19).numrec, 1u);
  EXPECT_EQ(block(r.qgf, 15).numrec, 77u);
  EXPECT_EQ(block(r.qgf, 13).numrec, 1u);
  EXPECT_EQ(block(r.qgf, 28).numrec, 0u);
}

// The first numbers are expected even for kinds without objects; the counts are those of the
// records in the file, gaps included.
struct layout_case {
  std::string source;
  int first_room, first_noun, first_creat;
  uint32_t rooms, nouns, creatures;
  int exitmsg_base;
};

TEST(PassSetup, LaysOutObjectRanges) {
  // Rooms 2 and 10 make nine records, so nouns follow at 11. 298 labelled rooms end at 299 and
  // leave 300 free; 299 end at 300 and push the nouns to 301. After 500 rooms, 600 nouns from 502
  // would run to 1101, so they move to 1001. 999 rooms from 2 would reach 1000, so they start at
  // 1001 and the exit message base rises to 2000.
  const layout_case cases[] = {
      // Numbered: the author's numbers stand, empty kinds follow them.
      {"", 2, 3, 3, 0, 0, 0, 1000},
      {"ROOM 2\nA\nEND_ROOM\nROOM 10\nB\nEND_ROOM\n", 2, 11, 11, 9, 0, 0, 1000},
      {"ROOM 2\nA\nEND_ROOM\nROOM 999\nB\nEND_ROOM\n", 2, 1001, 1001, 998, 0, 0,
       1000},
      {"NOUN 305\nlamp\nold\nA lamp\nEND_NOUN\nNOUN 300\nkey\nold\nA key\nEND_NOUN\n",
       2, 300, 306, 0, 6, 0, 1000},
      // Labelled: small games start nouns at 300 and creatures at 500.
      {labelled_rooms(10) + labelled_nouns(3), 2, 300, 500, 10, 3, 0, 1000},
      {labelled_rooms(298), 2, 300, 500, 298, 0, 0, 1000},
      // Larger ones pack the kinds, never across 1000.
      {labelled_rooms(299), 2, 301, 301, 299, 0, 0, 1000},
      {labelled_rooms(500) + labelled_nouns(600), 2, 1001, 1601, 500, 600, 0,
       1000},
      {labelled_rooms(998), 2, 1000, 1000, 998, 0, 0, 1000},
      {labelled_rooms(999), 1001, 2000, 2000, 999, 0, 0, 2000},
  };
  for (const layout_case &c : cases) {
    // Only the start of the source is shown, since some cases run to thousands of lines.
    SCOPED_TRACE("source starts:\n" + c.source.substr(0, 80));
    run_result r = run_qgfc(c.source);
    ASSERT_EQ(r.rc, 0) << r.out;
    ASSERT_TRUE(r.has_qgf) << r.out;
    EXPECT_EQ(i16(r.qgf, info(r.qgf, INFO_FIRST_ROOM)), c.first_room);
    EXPECT_EQ(i16(r.qgf, info(r.qgf, INFO_FIRST_NOUN)), c.first_noun);
    EXPECT_EQ(i16(r.qgf, info(r.qgf, INFO_FIRST_CREAT)), c.first_creat);
    EXPECT_EQ(block(r.qgf, 2).numrec, c.rooms);
    EXPECT_EQ(block(r.qgf, 3).numrec, c.nouns);
    EXPECT_EQ(block(r.qgf, 4).numrec, c.creatures);
    EXPECT_EQ(i16(r.qgf, info(r.qgf, INFO_EXITMSG_BASE)), c.exitmsg_base);
    // Without STARTING_ROOM the start room is the first room number, even in a game with no rooms.
    EXPECT_EQ(i16(r.qgf, info(r.qgf, INFO_START_ROOM)), c.first_room);
  }
}

TEST(PassSetup, PrintsShiftedRangesForManyRooms) {
  run_result r = run_qgfc(labelled_rooms(999));
  ASSERT_EQ(r.rc, 0) << r.out;
  // An empty kind prints as a range that ends one below its start, 2000..1999. The text is matched
  // in one piece, so the order of note and table and the column widths count too.
  EXPECT_NE(r.out.find("Note: More than 998 rooms; base for illegal direction "
                       "messages shifted.\n\n\nFirst Pass completed; ranges assigned:\n"
                       "  Rooms:    1001..1999 (999)\n"
                       "  Nouns:    2000..1999 (  0)\n"
                       "  Creatures:2000..1999 (  0)\n\n"),
            std::string::npos)
      << r.out;
}

TEST(PassSetup, WarnsAboutManyObjectsOnlyForMastersEdition) {
  const char *warning = "Warning: Too many objects for Master's Edition.\n";
  // 300 rooms run from 2 to 301, past the 300 where nouns of a small game begin; 298 end at 299
  // and draw no warning. The same 300 rooms without VERSION MASTERS must stay silent.
  run_result masters = run_qgfc("VERSION MASTERS\n" + labelled_rooms(300));
  EXPECT_NE(masters.out.find(warning), std::string::npos) << masters.out;
  EXPECT_NE(masters.out.find("  Rooms:      2..301 (300)\n"), std::string::npos);
  run_result plain = run_qgfc(labelled_rooms(300));
  EXPECT_EQ(plain.out.find(warning), std::string::npos) << plain.out;
  run_result small = run_qgfc("VERSION MASTERS\n" + labelled_rooms(298));
  EXPECT_EQ(small.out.find(warning), std::string::npos) << small.out;
}

// Numbers that no 16-bit exit or object value can hold end the run rather
// than wrap or drop messages.
TEST(PassSetup, RefusesNumbersPast32767) {
  // With the exit message base at 1000, message 31768 would need the value 32768, one more than 16
  // bits hold. Object 32767 fits by itself, but the empty kinds that follow it would start at
  // 32768.
  struct {
    const char *source, *message;
  } cases[] = {
      {"MESSAGE 31768\nHello\nEND_MESSAGE\n",
       "Fatal Error: Too many rooms and messages.\n"},
      {"NOUN 32767\nlamp\nold\nA lamp\nEND_NOUN\n",
       "Fatal Error: Too many objects; object numbers exceed 32767.\n"},
      {"ROOM 32767\nHall\nEND_ROOM\n",
       "Fatal Error: Too many objects; object numbers exceed 32767.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    run_result r = run_qgfc(c.source);
    EXPECT_EQ(r.rc, 1) << r.out;
    // A refused source must leave no game file behind, not even a partial one.
    EXPECT_FALSE(r.has_qgf);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // The largest message that passes: 1000 + 31767 is 32767. One written message still gives a
  // record for every number up to it.
  run_result fits = run_qgfc("MESSAGE 31767\nHello\nEND_MESSAGE\n");
  EXPECT_EQ(fits.rc, 0) << fits.out;
  EXPECT_TRUE(fits.has_qgf) << fits.out;
  EXPECT_EQ(block(fits.qgf, 7).numrec, 31767u);
}

// Objects that no section describes still get a complete record: the empty
// name and "no class".
TEST(PassSetup, CompletesUndescribedObjects) {
  // Room 3 and noun 6 are the gaps, each of them record 1 of its block, hence one recsize past the
  // start.
  run_result r = run_qgfc(
      "ROOM 2\nHall\nEND_ROOM\nROOM 4\nCellar\nEND_ROOM\n"
      "NOUN 5\nlamp\nold\nA lamp\nEND_NOUN\nNOUN 7\nkey\nold\nA key\nEND_NOUN\n");
  ASSERT_EQ(r.rc, 0) << r.out;
  ASSERT_TRUE(r.has_qgf) << r.out;
  index_entry rooms = block(r.qgf, 2), nouns = block(r.qgf, 3);
  ASSERT_EQ(rooms.numrec, 3u);
  ASSERT_EQ(nouns.numrec, 3u);
  size_t room3 = rooms.file_offset + rooms.recsize;  // room 3
  // Offset 0 in the static strings is the empty string.
  EXPECT_EQ(u32(r.qgf, room3 + 24), 0u);              // name
  // The shift binds before the &, so this takes bit 5 of the byte.
  EXPECT_EQ(r.qgf.at(room3 + 78) >> 5 & 1, 1);        // unused
  EXPECT_EQ(i16(r.qgf, room3 + 79), 0);               // oclass
  size_t noun6 = nouns.file_offset + nouns.recsize;  // noun 6
  EXPECT_EQ(u32(r.qgf, noun6 + 48), 0u);              // shortdesc
  EXPECT_EQ(u32(r.qgf, noun6 + 52), 0u);              // position
  // The default weight is not 0, so a record merely filled with zeros would fail here.
  EXPECT_EQ(i16(r.qgf, noun6 + 68), 10);              // weight
  EXPECT_EQ(i16(r.qgf, noun6 + 85), 0);               // oclass
}

// Title, instructions and menu come from the companion files when the
// source has none of its own.
TEST(PassSetup, ReadsCompanionFiles) {
  // The size is the second half of the pointer, 4 bytes after its start value.
  const size_t INFO_TITLE_SIZE = 27 + 4, INFO_INS_SIZE = 35 + 4;
  // A run without companion files sets the baseline, so that what the second run finds must come
  // from them.
  run_result bare = run_qgfc("");
  ASSERT_TRUE(bare.has_qgf) << bare.out;
  EXPECT_EQ(u32(bare.qgf, info(bare.qgf, INFO_TITLE_SIZE)), 0u);
  EXPECT_EQ(u32(bare.qgf, info(bare.qgf, INFO_INS_SIZE)), 0u);
  EXPECT_EQ(block(bare.qgf, 27).numrec, 0u);

  run_result r = run_qgfc("", {{"game.ttl", "The Game\nby Someone\n"},
                               {"game.ins", "Type words.\n"},
                               {"game.voc", "1 Look\n2 Take\n"}});
  ASSERT_TRUE(r.has_qgf) << r.out;
  EXPECT_NE(u32(r.qgf, info(r.qgf, INFO_TITLE_SIZE)), 0u);
  EXPECT_NE(u32(r.qgf, info(r.qgf, INFO_INS_SIZE)), 0u);
  // Look, Menu, Restart, Take, Undo.
  EXPECT_EQ(block(r.qgf, 27).numrec, 5u);
}

}  // namespace
