/*   "cmdhead_game_test" : command headers as read back from the game file   */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../support/qgfc_run.h"

using namespace qgfc_test;

namespace {

// One record of block 5, without its token position and size.
struct head_rec {
  // headers() fills these members by position from byte offsets 4, 6, 8, 10, 12, 16 and 18 of a
  // 20-byte record, and expect_headers() builds its records in the same order, so a reordered
  // member means changing both.
  int16_t actor, verb, noun, obj, prep, noun_adj, obj_adj;
  bool operator==(const head_rec &o) const {
    return std::tie(actor, verb, noun, obj, prep, noun_adj, obj_adj) ==
           std::tie(o.actor, o.verb, o.noun, o.obj, o.prep, o.noun_adj, o.obj_adj);
  }
};

// Lets a failed search in expect_headers print the wanted record as numbers.
std::ostream &operator<<(std::ostream &os, const head_rec &h) {
  return os << "{" << h.actor << " " << h.verb << " " << h.noun << " " << h.obj
            << " " << h.prep << " " << h.noun_adj << " " << h.obj_adj << "}";
}

std::vector<head_rec> headers(const std::vector<uint8_t> &q) {
  index_entry b = block(q, 5);
  // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal form.
  EXPECT_EQ(b.recsize, 20u);
  std::vector<head_rec> out;
  for (uint32_t i = 0; i < b.numrec; i++) {
    // With 20-byte records the third one (i = 2) starts 40 bytes into the block, so its verb is at
    // byte 46 of the block.
    size_t at = b.file_offset + (size_t)i * b.recsize;
    out.push_back({i16(q, at + 4), i16(q, at + 6), i16(q, at + 8), i16(q, at + 10),
                   i16(q, at + 12), i16(q, at + 16), i16(q, at + 18)});
  }
  return out;
}

// Headers are stored in verb order, not source order: compare as sets.
void expect_headers(const std::vector<uint8_t> &q,
                    std::vector<std::vector<const char *>> want_words,
                    const std::vector<int16_t> &actors) {
  std::vector<std::string> dict = dictionary(q);
  // Turns expected text into the stored number: an empty text is 0, "-" is -1, anything else is
  // its index in the game's dictionary. A word that is not there fails the test and yields the
  // dictionary's size, one past the last index.
  auto word = [&](const char *s) -> int16_t {
    if (*s == 0) return 0;
    if (std::string(s) == "-") return -1;
    auto it = std::find(dict.begin(), dict.end(), s);
    EXPECT_NE(it, dict.end()) << s;
    return (int16_t)(it - dict.begin());
  };
  std::vector<head_rec> want;
  for (size_t i = 0; i < want_words.size(); i++) {
    const auto &v = want_words[i];
    want.push_back({actors[i], word(v[0]), word(v[1]), word(v[2]), word(v[3]),
                    word(v[4]), word(v[5])});
  }
  std::vector<head_rec> got = headers(q);
  // The count catches surplus records, the loop below missing ones.
  EXPECT_EQ(got.size(), want.size());
  for (const head_rec &h : want)
    EXPECT_NE(std::find(got.begin(), got.end(), h), got.end()) << h;
}

const std::string objects =
    "ROOM [hall]\nThe hall\nEND_ROOM\n"
    "NOUN [lamp]\nlamp\nbrass\nA brass lamp\nLOCATION [hall]\nEND_NOUN\n"
    "NOUN [red_ball]\nball\nred\nA red ball\nEND_NOUN\n"
    "NOUN [blue_ball]\nball\nblue\nA blue ball\nEND_NOUN\n"
    "NOUN [box]\nbox\nwooden\nA wooden box\nEND_NOUN\n"
    "NOUN [gun]\ngun\nold\nAn old gun\nEND_NOUN\n"
    "CREATURE [troll]\ntroll\ngreen\nA green troll\nEND_CREATURE\n";

std::string commands(const std::vector<std::string> &heads) {
  std::string s;
  for (const std::string &h : heads) s += "COMMAND " + h + "\nDoneWithTurn\nEND_COMMAND\n";
  return s;
}

// Fields in order: verb, noun, object, preposition, noun and object adjective.
TEST(CmdHeadGame, StoresHeaderWordsInTheClassicDialects) {
  // The eleven commands give twelve records, because RedirectTo stores a header of its own, with
  // actor -1. Among the others a named troll gives actor 500, anybody gives 2 and no actor gives
  // 1. A header can be turned round: for "fire gun at troll" the troll is the noun and the gun the
  // object, joined by "with".
  run_result r = run_qgfc(objects + commands({"get lamp", "troll, wait", "anybody, yell",
                                              "put red ball in box", "turn on lamp",
                                              "fire gun at troll", "look in to box",
                                              "get out of box", "list exits", "take all"}) +
                          "COMMAND get ball\nRedirectTo drop $noun$\nEND_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  EXPECT_NE(r.out.find("Note in game.agt line 44: Adjective 'red' will be ignored.\n"
                       " >> COMMAND put red ball in box\n"),
            std::string::npos)
      << r.out;
  expect_headers(r.qgf,
                 {{"get", "lamp", "", "", "", ""},
                  {"wait", "", "", "", "", ""},
                  {"yell", "", "", "", "", ""},
                  {"put", "ball", "box", "in", "", ""},
                  {"turn", "lamp", "", "on", "", ""},
                  {"fire", "troll", "gun", "with", "", ""},
                  {"look", "", "box", "into", "", ""},
                  {"get", "", "box", "from", "", ""},
                  {"listexit", "", "", "", "", ""},
                  {"get", "all", "", "", "", ""},
                  {"get", "ball", "", "", "", ""},
                  {"drop", "noun", "", "", "", ""}},
                 {1, 500, 2, 1, 1, 1, 1, 1, 1, 1, 1, -1});
}

TEST(CmdHeadGame, StoresAdjectivesAndMissingWordsInTheQgfcDialect) {
  // In this dialect -1 marks a missing word, while 0 in an adjective field belongs to a noun or
  // object given without one. So "get ball" has noun adjective 0, but -1 for preposition, object
  // and object adjective.
  run_result r = run_qgfc("VERSION QGFC\nPREPOSITION in.front.of\n" + objects +
                          commands({"wait", "put blue ball in wooden box",
                                    "green troll, get lamp", "get ball",
                                    "put lamp in.front.of troll"}) +
                          "COMMAND talk to green troll\n"
                          "RedirectTo tell troll about $noun$\nEND_COMMAND\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  expect_headers(r.qgf,
                 {{"wait", "-", "-", "-", "-", "-"},
                  {"put", "ball", "box", "in", "blue", "wooden"},
                  {"get", "lamp", "-", "-", "", "-"},
                  {"get", "ball", "-", "-", "", "-"},
                  {"put", "lamp", "troll", "in front of", "", ""},
                  {"tell", "troll", "-", "-", "green", "-"},
                  {"tell", "troll", "noun", "about", "", ""}},
                 {1, 1, 500, 1, 1, 1, -1});
  EXPECT_NE(r.out.find("Errors:    0"), std::string::npos) << r.out;
}

// Flag nouns and room pictures are taken as written, whether their lists
// declare them by label or by number.
TEST(CmdHeadGame, FlagNounsAndRoomPicturesByLabelOrNumber) {
  // Both forms must lead to the same headers, so one expected list serves them. The numbered form
  // leaves a gap between 1 and 3.
  const char *lists[] = {
      "FLAG_NOUNS\n[wet] water\n[dry] sand\nEND_FLAG_NOUNS\n"
      "ROOM_PIX\n[dawn] dawn.gif sunrise\nEND_ROOM_PIX\n",
      "FLAG_NOUNS\n1 water\n3 sand\nEND_FLAG_NOUNS\n"
      "ROOM_PIX\n2 dawn.gif sunrise\nEND_ROOM_PIX\n",
  };
  for (const char *l : lists) {
    SCOPED_TRACE(l);
    run_result r = run_qgfc(std::string("ROOM 2\nThe hall\nEND_ROOM\n") + l +
                            commands({"get water", "drop sand", "look sunrise"}));
    ASSERT_TRUE(r.has_qgf) << r.out;
    expect_headers(r.qgf,
                   {{"get", "water", "", "", "", ""},
                    {"drop", "sand", "", "", "", ""},
                    {"look", "sunrise", "", "", "", ""}},
                   {1, 1, 1});
  }
}

}  // namespace
