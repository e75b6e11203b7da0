/*   "descr_test" : description, message and string-list texts in the game file   */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/qgfc_run.h"

using namespace qgfc_test;

namespace {

// Compiles small game sources with run_qgfc and checks the bytes of the game file that comes out.
// A record in one block holds a pointer or offset into a text block, so the helpers find the
// record through block(), read its numbers, then fetch and unscramble the text they lead to.
// Descriptions are followed into block 11, user strings into block 10 and static strings into
// block 13. The first test walks a table of places and expected lines, while the other two check
// string lists, truncation and numbering.
typedef std::vector<std::string> lines;

// Where a descr_ptr lies: record rec of block blk, field offset ofs.
struct place {
  // Block number as taken by block(), which gives the file offset and record size used to find the
  // pointer.
  int blk;
  // Both count from 0, and ofs is in bytes. The cellar's description {2, 1, 8} lies one record
  // size plus 8 bytes into block 2.
  uint32_t rec, ofs;
};

// The position at is relative to the start of the block, not of the file. A range running past the
// end of the file makes q.at throw, so a bad pointer fails the test instead of reading stray
// memory.
std::string unscrambled(const std::vector<uint8_t> &q, int blk, uint32_t at, uint32_t n) {
  index_entry b = block(q, blk);
  std::string s;
  for (uint32_t i = 0; i < n; i++) s += (char)scramble_byte(q.at(b.file_offset + at + i));
  return s;
}

// The text a descr_ptr points at, one string per line; "<none>" when the
// pointer says there is no text.
lines text_at(const std::vector<uint8_t> &q, place p) {
  index_entry b = block(q, p.blk);
  size_t at = b.file_offset + p.rec * b.recsize + p.ofs;
  // A pointer takes eight bytes: the start of the text within block 11, then its length in bytes,
  // NULs included.
  uint32_t start = u32(q, at), size = u32(q, at + 4);
  // Must come before raw.back(), which is undefined on an empty string. It also keeps a missing
  // text apart from an empty line, which has size 1 and gives {""}.
  if (size == 0) return {"<none>"};
  std::string raw = unscrambled(q, 11, start, size);
  EXPECT_EQ(raw.back(), '\0') << "every line ends with a NUL";
  lines res;
  // Each step jumps just past the next NUL, so empty lines survive. The bytes "a", NUL, NUL, "b",
  // NUL give i = 0, 2, 3 and the lines "a", "" and "b"; i = 5 then ends the loop.
  for (size_t i = 0; i < raw.size(); i = raw.find('\0', i) + 1) res.push_back(raw.c_str() + i);
  return res;
}

// A string of the static string area named by a FLD_STRREF value.
std::string static_at(const std::vector<uint8_t> &q, int blk, uint32_t rec) {
  // The list blocks read here have records of four bytes, each an offset into the static string
  // area.
  uint32_t ofs = u32(q, block(q, blk).file_offset + 4 * rec);
  // For block 13 numrec serves as the length of the area in bytes.
  std::string area = unscrambled(q, 13, 0, block(q, 13).numrec);
  return ofs < area.size() ? std::string(area.c_str() + ofs) : "<bad offset>";
}

const char *const texts_source = R"(#DEFINE [where] the [kind] hall
#DEFINE [kind] great
ROOM [hall]
Hall
END_ROOM
ROOM [cellar]
Cellar
END_ROOM
NOUN [lamp]
lamp
brass
A brass lamp
END_NOUN
CREATURE [troll]
troll
green
A green troll
END_CREATURE
VARIABLE [score]
FLAG [lit]
COUNTER [clock]
ROOM_DESCR [cellar]
You are in [where], [lamp].

  ! Not a comment; #var[score]# turns, $flag[lit]$, #cnt[clock]#.
END_ROOM_DESCR
HELP [hall]
help
END_HELP
SPECIAL [hall]
special
END_SPECIAL
NOUN_DESCR [lamp]
noun $open[lamp]$ $on[lamp]$ $locked[lamp]$
END_NOUN_DESCR
PUSH_DESCR [lamp]
push
END_PUSH_DESCR
PLAY_DESCR [lamp]
play
END_PLAY_DESCR
PULL_DESCR [lamp]
pull
END_PULL
TURN_DESCR [lamp]
turn
END_TURN_DESCR
TEXT [lamp]
text
END_TEXT
CREATURE_DESCR [troll]
creature
END_CREATURE_DESCR
TALK_DESCR [troll]
talk
END_TALK
ASK_DESCR [troll]
ask
END_ASK_DESCR
MESSAGE 2
second message [late]
END_DESCR
#DEFINE [late] soon
MESSAGE 1
first message [late]
END_MESSAGE
STANDARD 3
kept
END_STANDARD
STANDARD 3
dropped
END_STANDARD
QUESTION 1 What is $str[answer]$?
QUESTION 2
QUESTION 3 $str[answer]$ or #var[score]#?
ANSWER 1  forty-two
ANSWER 3 #cnt[clock]#
INTRODUCTION
intro
END_INTRO
TITLE
title
END_TITLE
INSTRUCTIONS
instructions
END_INSTRUCTIONS
STRINGS
[answer] word
END_STRINGS
)";

// One row of the table: what names the row in a failure message, and text is compared with the
// result of text_at for where.
struct text_case {
  const char *what;
  place where;
  lines text;
};

// Rooms 2 and 3, noun 300 and creature 500: record 0 of each kind but
// the cellar (record 1).
const text_case text_cases[] = {
    {"room", {2, 1, 8},
     {"You are in the great hall, [lamp].", "",
      "  ! Not a comment; #var0# turns, $flag1$, #cnt0#."}},
    {"room without text", {2, 0, 8}, {"<none>"}},
    {"help", {2, 0, 0}, {"help"}},
    {"special", {2, 0, 16}, {"special"}},
    {"noun", {3, 0, 0}, {"noun $open300$ $on300$ $locked300$"}},
    {"text", {3, 0, 8}, {"text"}},
    {"turn", {3, 0, 16}, {"turn"}},
    {"push", {3, 0, 24}, {"push"}},
    {"pull", {3, 0, 32}, {"pull"}},
    {"play", {3, 0, 40}, {"play"}},
    {"creature", {4, 0, 0}, {"creature"}},
    {"talk", {4, 0, 8}, {"talk"}},
    {"ask", {4, 0, 16}, {"ask"}},
    // A define before its #DEFINE line is an unknown label.
    {"message 1", {7, 0, 0}, {"first message soon"}},
    {"message 2", {7, 1, 0}, {"second message [late]"}},
    {"standard 3, first text kept", {6, 2, 0}, {"kept"}},
    {"standard 1", {6, 0, 0}, {"<none>"}},
    {"question 1", {8, 0, 0}, {"What is $str1$?"}},
    {"question 2, empty", {8, 1, 0}, {""}},
    {"answer 1", {9, 0, 0}, {"forty-two"}},
    {"answer 2", {9, 1, 0}, {"<none>"}},
    // An unquoted text keeps the "$" or "#" that begins it.
    {"question 3", {8, 2, 0}, {"$str1$ or #var0#?"}},
    {"answer 3", {9, 2, 0}, {"#cnt0#"}},
    {"intro", {1, 0, 19}, {"intro"}},
    {"title", {1, 0, 27}, {"title"}},
    {"instructions", {1, 0, 35}, {"instructions"}},
};

TEST(DescrFile, TextsReachTheirPointers) {
  run_result r = run_qgfc(texts_source);
  ASSERT_EQ(r.rc, 0) << r.out;
  ASSERT_TRUE(r.has_qgf) << r.out;
  const std::string dup = "Warning in game.agt line 70: Duplicate STANDARD Message.\n >> STANDARD 3\n";
  // If the warning is found, the second search starts one character later, so it succeeds only
  // when the warning was printed twice.
  size_t at = r.out.find(dup);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(dup, at + 1), std::string::npos) << "reported once";
  EXPECT_NE(r.out.find("Warnings:  1\n"), std::string::npos) << r.out;
  // Numbers left out still get a record: STANDARD 3 alone makes three, and records 0 and 1 stay
  // without text.
  EXPECT_EQ(block(r.qgf, 6).numrec, 3u);
  EXPECT_EQ(block(r.qgf, 7).numrec, 2u);
  EXPECT_EQ(block(r.qgf, 8).numrec, 3u);
  for (const text_case &c : text_cases) EXPECT_EQ(text_at(r.qgf, c.where), c.text) << c.what;

  // Texts lie in the block in the order in which they were read: the room
  // text first, then the help text.
  uint32_t size = 0;
  // Each line costs its length plus one NUL. The cellar's three lines take 35 + 1 + 50 = 86 bytes.
  for (const std::string &l : text_cases[0].text) size += (uint32_t)l.size() + 1;
  index_entry room = block(r.qgf, 2);
  // The cellar is record 1, hence one recsize, and its description pointer sits 8 bytes into the
  // record. The help pointer checked last is at offset 0 of record 0, and its text must start
  // where the cellar's ends, at 86.
  size_t cellar = room.file_offset + room.recsize + 8;
  EXPECT_EQ(u32(r.qgf, cellar), 0u);
  EXPECT_EQ(u32(r.qgf, cellar + 4), size);
  EXPECT_EQ(u32(r.qgf, room.file_offset), size);
}

// The user-string block: one 80-character line per string.
std::string ustr(const std::vector<uint8_t> &q, uint32_t n) {
  // Strings lie 81 bytes apart: 80 scrambled characters and a closing byte that is a plain 0,
  // checked below without unscrambling. String 1 thus starts at byte 81.
  std::string s = unscrambled(q, 10, 81 * n, 80);
  EXPECT_EQ(q.at(block(q, 10).file_offset + 81 * n + 80), 0) << n;
  // Going through c_str() drops what follows the first NUL, so a short string compares without its
  // padding.
  return s.c_str();
}

TEST(DescrFile, StringLists) {
  // One string fits exactly and the other is one character too long; its last letter differs, so a
  // wrong cut would show.
  const std::string s80(80, 'a'), s81 = std::string(80, 'b') + "c";
  const std::string source = "STRINGS\n[s80] " + s80 + "\n[s81] " + s81 +
                             "\n[greeting] Hello there\nEND_STRINGS\n"
                             "PICTURES\n[map] map.pcx\n[plan] plan.pcx ignored\nEND_PICTURES\n"
                             "ROOM_PIX\n[hallpix] hall.pcx Hall\nEND_ROOM_PIX\n"
                             "FONTS\n[big] big.fnt\nEND_FONTS\n"
                             "SOUNDS\n[boom] boom.wav\nEND_SOUNDS\n";
  // Both long strings are single words, so the switch changes just the greeting, which is cut
  // after its first word unless LONG_STRING is given.
  for (bool long_string : {false, true}) {
    SCOPED_TRACE(long_string ? "LONG_STRING" : "one word");
    run_result r = run_qgfc((long_string ? "LONG_STRING\n" : "") + source);
    ASSERT_TRUE(r.has_qgf) << r.out;
    EXPECT_NE(r.out.find("Warning in game.agt line " + std::to_string(3 + long_string) +
                         ": User string longer than 80 characters; truncated.\n"),
              std::string::npos)
        << r.out;
    // One warning in total also means that the extra word after plan.pcx is dropped silently.
    EXPECT_NE(r.out.find("Warnings:  1\n"), std::string::npos) << r.out;
    ASSERT_EQ(block(r.qgf, 10).numrec, 3u);
    EXPECT_EQ(ustr(r.qgf, 0), s80);
    EXPECT_EQ(ustr(r.qgf, 1), std::string(80, 'b'));
    EXPECT_EQ(ustr(r.qgf, 2), long_string ? "Hello there" : "Hello");

    ASSERT_EQ(block(r.qgf, 23).numrec, 2u);
    EXPECT_EQ(static_at(r.qgf, 23, 0), "map.pcx");
    EXPECT_EQ(static_at(r.qgf, 23, 1), "plan.pcx");
    ASSERT_EQ(block(r.qgf, 24).numrec, 1u);
    EXPECT_EQ(static_at(r.qgf, 24, 0), "hall.pcx");
    ASSERT_EQ(block(r.qgf, 16).numrec, 1u);
    // Block 16 holds a 16-bit dictionary number for the room picture's name, and the word is
    // stored in lower case although the source says "Hall".
    EXPECT_EQ(dictionary(r.qgf).at(i16(r.qgf, block(r.qgf, 16).file_offset)), "hall");
    EXPECT_EQ(static_at(r.qgf, 25, 0), "big.fnt");
    EXPECT_EQ(static_at(r.qgf, 26, 0), "boom.wav");
  }
}

// Room pictures declared by number size the list like labels do.
TEST(DescrFile, NumberedRoomPictures) {
  // Number 2 is declared before number 1, so the checks below tell placing by number from placing
  // in order of appearance.
  run_result r = run_qgfc("ROOM_PIX\n2 cellar.pcx cellar\n1 hall.pcx hall\nEND_ROOM_PIX\n");
  ASSERT_TRUE(r.has_qgf) << r.out;
  EXPECT_NE(r.out.find("Warnings:  0\n\tErrors:    0\n"), std::string::npos) << r.out;
  ASSERT_EQ(block(r.qgf, 24).numrec, 2u);
  EXPECT_EQ(static_at(r.qgf, 24, 0), "hall.pcx");
  EXPECT_EQ(static_at(r.qgf, 24, 1), "cellar.pcx");
  ASSERT_EQ(block(r.qgf, 16).numrec, 2u);
  size_t names = block(r.qgf, 16).file_offset;
  EXPECT_EQ(dictionary(r.qgf).at(i16(r.qgf, names)), "hall");
  // Names are two bytes each, so the second one is at names + 2.
  EXPECT_EQ(dictionary(r.qgf).at(i16(r.qgf, names + 2)), "cellar");
}

}  // namespace
