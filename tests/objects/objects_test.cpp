/*   "objects_test" : rooms, nouns and creatures read back from the game file   */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "objfile.h"

using namespace qgfc_test;

namespace {

// One table entry. run_case feeds source to run_qgfc, compares the messages printed with diags,
// then hands the objects read back from the resulting game file to check. Since diags is compared
// as a complete list and defaults to empty, a case that leaves it out fails on any warning or
// error.
struct obj_case {
  const char *name;
  std::string source;
  // Runs last, after the run is known to have produced a game file. An ASSERT inside such a lambda
  // leaves only the lambda.
  std::function<void(const game_objects &)> check;
  std::vector<std::string> diags = {};  // expected warnings and errors
};

// The messages of the warnings and errors a run printed, in order.
std::vector<std::string> diagnostics(const std::string &out) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // rfind with position 0 matches only at the start of the line, so output that merely mentions
    // these words further in is skipped.
    if (l.rfind("Warning", 0) != 0 && l.rfind("Error", 0) != 0) continue;
    // Cutting at the first ": " drops whatever prefix stands before the message, so expected texts
    // don't depend on it. A message that contains ": " itself stays whole, and a line without one
    // is left out.
    size_t at = l.find(": ");
    if (at != std::string::npos) found.push_back(l.substr(at + 2));
  }
  return found;
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// obj_case. Without it, a failing parameter would be shown as raw bytes.
void PrintTo(const obj_case &c, std::ostream *os) { *os << c.name; }

// Copies the 13 exit slots into a vector so that one EXPECT_EQ compares and prints them together.
// The slot order is that of the keywords in exits_long_names: north first, up at index 8, special
// last.
std::vector<int16_t> path_of(const room_rec &r) {
  return std::vector<int16_t>(r.path, r.path + 13);
}

// Numbered rooms from..last, each named "Room n", without attributes.
std::string plain_rooms(int from, int last) {
  // Both ends are included: plain_rooms(3, 3) gives one room, and a first number above the last
  // gives an empty string. The exit cases append these rooms so that the numbers they lead to
  // exist.
  std::string s;
  for (int n = from; n <= last; n++)
    s += "ROOM " + std::to_string(n) + "\nRoom " + std::to_string(n) + "\nEND_ROOM\n";
  return s;
}

// Objects are looked up by their game number through room_no, while the vectors in game_objects
// count from 0; with rooms starting at 2, g.rooms[0] is room 2.
const obj_case room_cases[] = {
    {"exits_long_names",
     "ROOM 2\nHub\nNORTH 3\nsouth 4\nEast 5\nwest 6\nnortheast 7\nnorthwest 8\n"
     "southeast 9\nsouthwest 10\nup 11\ndown 12\nenter 13\nexit 14\nspecial 15\n"
     "END_ROOM\n" + plain_rooms(3, 15),
     [](const game_objects &g) {
       // The source lists the keywords in slot order with targets 3 to 15, so slot i must hold i +
       // 3.
       EXPECT_EQ(path_of(g.room_no(2)),
                 (std::vector<int16_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
     }},
    {"exits_short_names",
     "ROOM 2\nHub\nN 15\ns 14\ne 13\nw 12\nne 11\nnw 10\nse 9\nsw 8\nu 7\nd 6\n"
     "IN 5\nout 4\nEND_ROOM\n" + plain_rooms(3, 15),
     [](const game_objects &g) {
       // Descending targets make a swapped pair of slots visible. IN and out land in the slots of
       // enter and exit, and special isn't given, so the last slot stays 0.
       EXPECT_EQ(path_of(g.room_no(2)),
                 (std::vector<int16_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 0}));
     }},
    // In-place texts become messages after the declared ones.
    {"message_exits",
     "MESSAGE 1\nHello.\nEND_MESSAGE\nROOM 2\nHall\nnorth \"A wall.\"\nsouth\n"
     "No way south.\nend_south\neast 1001\nwest 3\nEND_ROOM\n" + plain_rooms(3, 3),
     [](const game_objects &g) {
       EXPECT_EQ(g.exitmsg_base, 1000);
       // An exit above exitmsg_base is a message number plus that base. MESSAGE 1 is declared, so
       // the quoted north text becomes message 2 (1002) and the south text message 3 (1003). East
       // already gives 1001 for message 1, and west 3 is an ordinary room.
       EXPECT_EQ(path_of(g.room_no(2)),
                 (std::vector<int16_t>{1002, 1003, 1001, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
     }},
    {"verb_exits_qgfc",
     "VERSION QGFC\nROOM [hall]\nHall\nnorth yell\nsouth [cellar]\nEND_ROOM\n"
     "ROOM [cellar]\nCellar\nup [hall]\nEND_ROOM\n",
     [](const game_objects &g) {
       // Checked first because the exit holds the negated word number: with a word number of 0 the
       // next comparison would also accept an empty exit.
       ASSERT_GT(g.word_no("yell"), 0);
       EXPECT_EQ(g.room_no(2).path[0], -g.word_no("yell"));
       // Labels get room numbers in the order of their sections, here 2 and 3. The hall refers to
       // [cellar] before that section appears, so the label must also resolve forwards.
       EXPECT_EQ(g.room_no(2).path[1], 3);
       EXPECT_EQ(g.room_no(3).path[8], 2);
     }},
    // Flag nouns and room pictures: FLAGS takes both, PIX pictures only.
    {"flags_and_pix",
     "ROOM_PIX\n[p1] a.pcx\n[p2] b.pcx\n[p3] c.pcx\n[p4] d.pcx\nEND_ROOM_PIX\n"
     "ROOM 2\nHall\nFLAGS 3 1 32 35 [p2]\nPIX [p4] 1\nEND_ROOM\n"
     "ROOM 3\nCellar\nFLAGS 1\nFLAGS 2\nEND_ROOM\n",
     [](const game_objects &g) {
       // Flag nouns 1, 3 and 32 set bits 0, 2 and 31, which gives 0x80000005. The 35 isn't lost:
       // numbers above 32 count on into the pictures.
       EXPECT_EQ(g.room_no(2).flag_noun_bits, 0x80000005u);
       // 35 - 32 is picture 3 (bit 2), [p2] is bit 1, and the PIX line adds [p4] (bit 3) and 1
       // (bit 0), so all four low bits are set.
       EXPECT_EQ(g.room_no(2).PIX_bits, 0xFu);
       // A second FLAGS line adds to the first instead of replacing it: 1 gives bit 0 and 2 gives
       // bit 1.
       EXPECT_EQ(g.room_no(3).flag_noun_bits, 0x3u);
       EXPECT_EQ(g.room_no(3).PIX_bits, 0u);
     },
     {"Expect labels instead of numbers for room pixs."}},
    // A room that no section describes keeps the dialect defaults.
    {"unused_rooms",
     "ROOM 2\nHall\nEND_ROOM\nROOM 4\nAttic\nGAME_WIN\nEND_ROOM\n",
     [](const game_objects &g) {
       // The records run without gaps from the lowest to the highest room, so rooms 2 and 4 also
       // produce a record for 3. The count must hold before the lookups below make sense.
       ASSERT_EQ(g.rooms.size(), 3u);
       EXPECT_EQ(g.room_no(2).unused, 0);
       EXPECT_EQ(g.room_no(3).unused, 1);
       EXPECT_EQ(g.room_no(4).unused, 0);
       EXPECT_EQ(g.room_name, (std::vector<std::string>{"Hall", "", "Attic"}));
       EXPECT_EQ(g.room_no(3).win, 0);
       EXPECT_EQ(g.room_no(4).win, 1);
     }},
    // CLASS alone marks a room as a class and keeps the class it copied.
    {"room_class_heads",
     "ROOM 2\nHall\nEND_ROOM\nROOM DEFAULT\nclass 2\nEND_ROOM\n"
     "ROOM CLASS 3\nCave\nEND_ROOM\nROOM 4 LIKE 3\nGrotto\nEND_ROOM\n"
     "ROOM 5\nYard\nEND_ROOM\nROOM 6 LIKE 5\nLawn\nEND_ROOM\n"
     "ROOM 7 IS-A 5\nField\nEND_ROOM\nROOM CLASS 8 LIKE 5\nPark\nEND_ROOM\n"
     "ROOM 9 LIKE 8\nGarden\nEND_ROOM\n",
     [](const game_objects &g) {
       std::vector<int> classes;
       for (const room_rec &r : g.rooms) classes.push_back(r.oclass);
       // Rooms 2 to 9 in order. Room 2 precedes the DEFAULT section and has 0; rooms 3 and 5 take
       // class 2 from it. Room 4 is LIKE a class, so it gets 3, while room 6 copies a plain room
       // and only inherits its 2. IS-A gives room 7 the source itself, 5. Room 8 is a class but
       // keeps the copied 2, and room 9, LIKE that class, gets 8.
       EXPECT_EQ(classes, (std::vector<int>{0, 2, 3, 2, 2, 5, 2, 8}));
     }},
    {"room_fields",
     "ROOM 2\nHall\nKEY 300\nLIGHT 1\nPOINTS 7\nPICTURE 0\nGAME_END\nKILLPLAYER\n"
     "LOCKED_DOOR\nAUTOEXEC look\nROOM_SYNONYMS get fetch grab\nEND_ROOM\n"
     "ROOM 3\nCellar\nSCORE 4\nPLAYER_DEAD\nNO_KILLPLAYER\nGAME_END\nNOT_GAME_END\n"
     "END_ROOM\nNOUN 300\nkey\nbrass\nA key\nEND_NOUN\n",
     [](const game_objects &g) {
       const room_rec &r = g.room_no(2);
       // The noun section comes after the room, so a key may name a noun that is declared later.
       EXPECT_EQ(r.key, 300);
       EXPECT_EQ(r.light, 1);
       EXPECT_EQ(r.points, 7);
       EXPECT_EQ(r.end, 1);
       EXPECT_EQ(r.killplayer, 1);
       EXPECT_EQ(r.locked_door, 1);
       EXPECT_EQ(r.autoverb, g.word_no("look"));
       // The first word of ROOM_SYNONYMS is the one put in place of the others: fetch and grab are
       // replaced by get.
       EXPECT_EQ(r.replace_word, g.word_no("get"));
       EXPECT_EQ(g.words(r.replacing_word), (std::vector<std::string>{"fetch", "grab"}));
       const room_rec &c = g.room_no(3);
       // SCORE fills the same field as POINTS.
       EXPECT_EQ(c.points, 4);
       // PLAYER_DEAD set this and the later NO_KILLPLAYER took it back, so the last line wins;
       // GAME_END followed by NOT_GAME_END works the same way for end.
       EXPECT_EQ(c.killplayer, 0);
       EXPECT_EQ(c.end, 0);
       EXPECT_EQ(c.locked_door, 0);
     }},
};


// Three nouns around a NOUN DEFAULT section.
const std::string defaults_game =
    "ROOM 2\nHall\nEND_ROOM\n"
    "NOUN 300\nrock\ngrey\nA rock\nEND_NOUN\n"
    "NOUN DEFAULT\nsize 5\nOPEN\nlocation 2\nEND_NOUN\n"
    "NOUN 301\npebble\nsmall\nA pebble\nEND_NOUN\n"
    "NOUN 302 CLEAR\nboulder\nbig\nA boulder\nEND_NOUN\n"
    "NOUN 303\nstone\nflat\nA stone\nsize 7\nEND_NOUN\n";

// The first two cases share defaults_game and look at different nouns in it, so a change to that
// text affects both.
const obj_case noun_cases[] = {
    {"default_affects_later_only", defaults_game,
     [](const game_objects &g) {
       // Noun 300 stands before the DEFAULT section and must keep the built-in values: size 10,
       // not open, location 0.
       EXPECT_EQ(g.noun_no(300).size, 10);
       EXPECT_EQ(g.noun_no(300).open, 0);
       EXPECT_EQ(g.noun_no(300).location, 0);
       EXPECT_EQ(g.noun_no(301).size, 5);
       EXPECT_EQ(g.noun_no(301).open, 1);
       EXPECT_EQ(g.noun_no(301).location, 2);
       // The noun's own size 7 replaces the default 5, while OPEN still comes from the DEFAULT
       // section.
       EXPECT_EQ(g.noun_no(303).size, 7);
       EXPECT_EQ(g.noun_no(303).open, 1);
     }},
    {"clear_starts_from_dialect", defaults_game,
     [](const game_objects &g) {
       const noun_rec &n = g.noun_no(302);
       // CLEAR ignores the DEFAULT section, so the size is the built-in 10 and not 5, although the
       // noun comes after that section.
       EXPECT_EQ(n.size, 10);
       EXPECT_EQ(n.weight, 10);
       EXPECT_EQ(n.movable, 1);
       EXPECT_EQ(n.open, 0);
       EXPECT_EQ(n.location, 0);
       EXPECT_EQ(g.dict.at(n.name), "boulder");
       // The text lists run parallel to the nouns, counted from 0, so noun 302 has index 2.
       EXPECT_EQ(g.noun_short.at(2), "A boulder");
     }},
    // LIKE copies all but name, adjective and synonyms; a CLASS source or
    // IS-A makes the source the class.
    {"like_and_is_a",
     "ROOM 2\nHall\nEND_ROOM\n"
     "NOUN CLASS 300\nbox\nwooden\nA box\nsize 3\nlocation 2\nPOSITION on the floor\n"
     "END_NOUN\n"
     "NOUN 301 LIKE 300\ncrate\nbig\nA crate\nEND_NOUN\n"
     "NOUN 302\nball\nred\nA ball\nweight 4\nEND_NOUN\n"
     "NOUN 303 like 302\norb\nblue\nAn orb\nEND_NOUN\n"
     "NOUN 304 IS-A 302\ncube\ngreen\nA cube\nEND_NOUN\n"
     "NOUN CLASS 305 LIKE 301\nchest\niron\nA chest\nEND_NOUN\n",
     [](const game_objects &g) {
       EXPECT_EQ(g.noun_no(300).oclass, 0);  // a class itself has no class
       const noun_rec &crate = g.noun_no(301);
       // LIKE is enough to set the class here because noun 300 is declared as CLASS.
       EXPECT_EQ(crate.oclass, 300);
       EXPECT_EQ(crate.size, 3);
       EXPECT_EQ(crate.location, 2);
       // Index 1 is the crate, which has no POSITION line of its own; the text was copied from
       // noun 300.
       EXPECT_EQ(g.noun_position.at(1), "on the floor");
       EXPECT_EQ(g.dict.at(crate.name), "crate");
       EXPECT_EQ(g.dict.at(crate.adj), "big");
       EXPECT_EQ(g.words(crate.syns), (std::vector<std::string>{}));
       // Noun 302 is no class, so LIKE copies its weight but leaves the class at 0. IS-A with the
       // same source makes it 302.
       EXPECT_EQ(g.noun_no(303).oclass, 0);
       EXPECT_EQ(g.noun_no(303).weight, 4);
       EXPECT_EQ(g.noun_no(304).oclass, 302);
       EXPECT_EQ(g.noun_no(304).weight, 4);
       // Noun 305 copies the class 300 that the crate holds; being a class itself neither clears
       // it nor sets it to 301. Its size 3 comes down the same chain, from 300 through 301.
       EXPECT_EQ(g.noun_no(305).oclass, 300);
       EXPECT_EQ(g.noun_no(305).size, 3);
     }},
    // DEFAULT sections edit the default record, however often they come.
    {"repeated_default_sections",
     "NOUN 300\nlamp\nold\nA lamp\nweight 3\nEND_NOUN\n"
     "NOUN DEFAULT LIKE 300\nsize 4\nEND_NOUN\nNOUN DEFAULT\nREADABLE\nEND_NOUN\n"
     "NOUN 301\nbook\nred\nA book\nEND_NOUN\n",
     [](const game_objects &g) {
       const noun_rec &b = g.noun_no(301);
       // Weight 3 comes from the LIKE 300 of the first DEFAULT section, size 4 from its body and
       // READABLE from the second section. All three arrive only if the second section keeps what
       // the first one set.
       EXPECT_EQ(b.weight, 3);
       EXPECT_EQ(b.size, 4);
       EXPECT_EQ(b.readable, 1);
       EXPECT_EQ(g.noun_short.at(1), "A book");
       EXPECT_EQ(g.dict.at(b.name), "book");
     }},
    {"global_and_movable",
     "NOUN 300\nsky\nblue\nThe sky\nGLOBAL\nEND_NOUN\n"
     "NOUN 301\nsun\nbright\nThe sun\nGLOBAL\nMOVABLE\nEND_NOUN\n"
     "NOUN 302\nmoon\npale\nThe moon\nGLOBAL\nNOT_GLOBAL\nEND_NOUN\n",
     [](const game_objects &g) {
       EXPECT_EQ(g.noun_no(300).isglobal, 1);
       // GLOBAL also clears movable, which is 1 by default. A later MOVABLE line sets it again, so
       // the order of the two lines matters.
       EXPECT_EQ(g.noun_no(300).movable, 0);
       EXPECT_EQ(g.noun_no(301).isglobal, 1);
       EXPECT_EQ(g.noun_no(301).movable, 1);
       EXPECT_EQ(g.noun_no(302).isglobal, 0);
       // NOT_GLOBAL takes back only the global flag; movable stays as GLOBAL left it.
       EXPECT_EQ(g.noun_no(302).movable, 0);
     }},
    // The name line is one dictionary entry; its words are the synonyms
    // unless a NOUN_SYNONYMS line gives more.
    {"synonyms",
     "NOUN 300\nbrass lamp\nold\nA lamp\nEND_NOUN\n"
     "NOUN 301\nlantern\ntin\nA lantern\nNOUN_SYNONYMS light lamp\nEND_NOUN\n"
     "NOUN 302\nsword\nsharp\nA sword\nEND_NOUN\n",
     [](const game_objects &g) {
       const noun_rec &lamp = g.noun_no(300);
       EXPECT_EQ(g.dict.at(lamp.name), "brass lamp");
       EXPECT_EQ(g.words(lamp.syns), (std::vector<std::string>{"brass", "lamp"}));
       // has_syns tells a NOUN_SYNONYMS line from words split off the name: brass and lamp are
       // listed as synonyms here, yet the flag stays 0.
       EXPECT_EQ(lamp.has_syns, 0);
       const noun_rec &lantern = g.noun_no(301);
       EXPECT_EQ(g.words(lantern.syns), (std::vector<std::string>{"light", "lamp"}));
       EXPECT_EQ(lantern.has_syns, 1);
       // A name of one word adds no synonym, so the list is empty and doesn't repeat the name.
       EXPECT_EQ(g.words(g.noun_no(302).syns), (std::vector<std::string>{}));
     },
     {"Multiple words treated as one word."}},
    // Every flag pair, first the keyword for 1, then (in the next noun) the
    // keyword for 0 on top of a LIKE copy.
    {"flag_pairs",
     "NOUN 300\nthing\nodd\nA thing\nUNMOVABLE\nREADABLE\nCLOSABLE\nOPEN\nLOCKABLE\n"
     "LOCKED\nEDIBLE\nDRINKABLE\nPOISONOUS\nON\nPUSHABLE\nPULLABLE\nPLAYABLE\n"
     "TURNABLE\nIS_LIGHT\nGAME_WIN\nCAN_SHOOT\nWEARABLE\nPLURAL\nEND_NOUN\n"
     "NOUN 301 LIKE 300\nother\nodd\nAnother\nMOVEABLE\nUNREADABLE\nUNCLOSEABLE\n"
     "CLOSED\nUNLOCKABLE\nUNLOCKED\nINEDIBLE\nUNDRINKABLE\nNONPOISONOUS\nOFF\n"
     "NOT_PUSHABLE\nNOT_PULLABLE\nNOT_PLAYABLE\nNOT_TURNABLE\nNOT_IS_LIGHT\n"
     "NOT_GAME_WIN\nNOT_CAN_SHOOT\nUNWEARABLE\nSINGULAR\nEND_NOUN\n"
     "NOUN 302\nthird\nodd\nA third\nCLOSEABLE\nUNMOVEABLE\nEND_NOUN\n"
     "NOUN 303\nfourth\nodd\nA fourth\nOPENABLE\nUNOPENABLE\nOPENABLE\nEND_NOUN\n",
     [](const game_objects &g) {
       // Gathers the 19 flags in the order in which the source lists their keywords. A flag added
       // here needs its place in both expected lists and in nouns 300 and 301.
       auto pairs = [](const noun_rec &n) {
         return std::vector<int>{n.movable, n.readable,  n.closable,  n.open,
                                 n.lockable, n.locked,   n.edible,    n.drinkable,
                                 n.poisonous, n.on,      n.pushable,  n.pullable,
                                 n.playable, n.turnable, n.light,     n.win,
                                 n.shootable, n.wearable, n.plural};
       };
       // The first value is 0 because the list starts with UNMOVABLE, the one keyword of this noun
       // that clears its flag.
       EXPECT_EQ(pairs(g.noun_no(300)),
                 (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
       // Noun 301 starts as a copy of 300, so every value here is the opposite of the one copied
       // and must come from its own keyword. Starting from the defaults, a keyword without effect
       // could go unnoticed.
       EXPECT_EQ(pairs(g.noun_no(301)),
                 (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
       // Noun 302 covers the other spellings, CLOSEABLE and UNMOVEABLE.
       EXPECT_EQ(g.noun_no(302).closable, 1);
       EXPECT_EQ(g.noun_no(302).movable, 0);
       // OPENABLE writes the closable flag, not open, and the last of the three lines decides.
       EXPECT_EQ(g.noun_no(303).closable, 1);
     }},
    {"noun_fields",
     "VERSION QGFC\nROOM [hall]\nHall\nEND_ROOM\nFLAG_NOUNS\n[rflag] rope\nEND_FLAG_NOUNS\n"
     "NOUN [key]\nkey\nbrass\nA key\nEND_NOUN\n"
     "NOUN [safe]\nsafe\nsteel\nA safe\nlocation [hall]\nkey [key]\nweight 40\nsize 30\n"
     "points 5\nnum_shots 6\nrelated_name vault\nflag [rflag]\nPOSITION in the wall\n"
     "END_NOUN\n"
     "NOUN [gun]\ngun\nold\nA gun\nSCORE 2\nflag [newflag]\nEND_NOUN\n",
     [](const game_objects &g) {
       // Noun labels are numbered from 300 in the order of their sections: [key] is 300, [safe]
       // 301 and [gun] 302.
       const noun_rec &safe = g.noun_no(301);
       EXPECT_EQ(safe.location, 2);
       EXPECT_EQ(safe.key, 300);
       EXPECT_EQ(safe.weight, 40);
       EXPECT_EQ(safe.size, 30);
       EXPECT_EQ(safe.points, 5);
       EXPECT_EQ(safe.num_shots, 6);
       EXPECT_EQ(safe.related_name, g.word_no("vault"));
       // [rflag] is the first entry of FLAG_NOUNS, hence 1; the label that the gun introduces
       // follows as 2.
       EXPECT_EQ(safe.flagnum, 1);
       EXPECT_EQ(g.noun_position.at(1), "in the wall");
       EXPECT_EQ(g.noun_position.at(0), "");
       EXPECT_EQ(g.noun_no(302).points, 2);
       EXPECT_EQ(g.noun_no(302).flagnum, 2);  // declared by its FLAG line
     }},
};

const obj_case creature_cases[] = {
    {"gender_forms",
     "CREATURE 500\ncat\nblack\nA cat\nEND_CREATURE\n"
     "CREATURE 501\nqueen\nold\nA queen\nGENDER female\nEND_CREATURE\n"
     "CREATURE 502\nking\nold\nA king\nGENDER man\nEND_CREATURE\n"
     "CREATURE 503\nwitch\nold\nA witch\nWOMAN\nEND_CREATURE\n"
     "CREATURE 504\nwizard\nold\nA wizard\nMALE\nEND_CREATURE\n"
     "CREATURE 505\nrobot\ntin\nA robot\nMALE\nTHING\nEND_CREATURE\n"
     "CREATURE 506\nnun\nold\nA nun\nFEMALE\nGENDER bogus\nEND_CREATURE\n"
     "CREATURE 507\nmonk\nold\nA monk\nGENDER thing\nGENDER male\nEND_CREATURE\n",
     [](const game_objects &g) {
       std::vector<int> genders;
       for (const creat_rec &c : g.creats) genders.push_back(c.gender);
       // 0 is thing, 1 female and 2 male. Without a gender line a creature is a thing, as the cat
       // shows. The robot and the monk have two lines, of which the last counts. For the nun, the
       // invalid GENDER only gives the expected warning and leaves the 1 from FEMALE.
       EXPECT_EQ(genders, (std::vector<int>{0, 1, 2, 1, 2, 0, 1, 2}));
     },
     {"Invalid GENDER."}},
    {"creature_class_heads",
     "CREATURE CLASS 500\ncat\nblack\nA cat\nEND_CREATURE\n"
     "CREATURE 501 LIKE 500\nkitten\nsmall\nA kitten\nEND_CREATURE\n"
     "CREATURE 502\ndog\nbrown\nA dog\nEND_CREATURE\n"
     "CREATURE 503 LIKE 502\npuppy\nsmall\nA puppy\nEND_CREATURE\n"
     "CREATURE 504 IS-A 502\nwolf\ngrey\nA wolf\nEND_CREATURE\n",
     [](const game_objects &g) {
       std::vector<int> classes;
       for (const creat_rec &c : g.creats) classes.push_back(c.oclass);
       // As with nouns, LIKE sets the class only if the source is a class: the kitten gets 500,
       // the puppy 0, and IS-A gives the wolf 502.
       EXPECT_EQ(classes, (std::vector<int>{0, 500, 0, 0, 502}));
     }},
    {"creature_fields",
     "ROOM 2\nHall\nEND_ROOM\nNOUN 300\nsword\nsharp\nA sword\nEND_NOUN\n"
     "CREATURE 500\ntroll\nugly\nA troll\nlocation 2\nweapon 300\nHOSTILE\nGROUPMEMBER\n"
     "GLOBAL\npoints 9\nthreshold 5\ntime_thresh 8\nflag 4\nCREATURE_SYNONYMS beast\n"
     "END_CREATURE\n"
     "CREATURE 501 LIKE 500\nogre\nbig\nAn ogre\nFRIENDLY\nNOT_GROUPMEMBER\nNOT_GLOBAL\n"
     "threshhold 6\ntimethresh 2\nEND_CREATURE\n"
     "CREATURE 502\nelf\nfair\nAn elf\ntime_thres 1\nEND_CREATURE\n",
     [](const game_objects &g) {
       const creat_rec &t = g.creat_no(500);
       EXPECT_EQ(t.location, 2);
       EXPECT_EQ(t.weapon, 300);
       EXPECT_EQ(t.hostile, 1);
       EXPECT_EQ(t.groupmemb, 1);
       EXPECT_EQ(t.isglobal, 1);
       EXPECT_EQ(t.points, 9);
       EXPECT_EQ(t.threshold, 5);
       EXPECT_EQ(t.timethresh, 8);
       EXPECT_EQ(t.flagnum, 4);
       EXPECT_EQ(t.has_syns, 1);
       EXPECT_EQ(g.words(t.syns), (std::vector<std::string>{"beast"}));
       EXPECT_EQ(g.creat_short.at(0), "A troll");
       const creat_rec &o = g.creat_no(501);
       // Location and weapon aren't mentioned for the ogre, so they show that LIKE copied the
       // troll. The zeros below then prove that FRIENDLY and the NOT_ lines cleared copied ones.
       EXPECT_EQ(o.location, 2);
       EXPECT_EQ(o.weapon, 300);
       EXPECT_EQ(o.hostile, 0);
       EXPECT_EQ(o.groupmemb, 0);
       EXPECT_EQ(o.isglobal, 0);
       // The second spelling, threshhold, fills the same field, as do time_thresh, timethresh and
       // time_thres for timethresh.
       EXPECT_EQ(o.threshold, 6);
       EXPECT_EQ(o.timethresh, 2);
       // The troll's beast isn't copied, since synonyms belong to the creature that declares them.
       EXPECT_EQ(g.words(o.syns), (std::vector<std::string>{}));
       const creat_rec &e = g.creat_no(502);
       // The elf sets no threshold, so this is the built-in value.
       EXPECT_EQ(e.threshold, 3);
       EXPECT_EQ(e.timethresh, 1);
       EXPECT_EQ(e.oclass, 0);
     }},
};


// Builds an OBJFLAG section with the labels [f1] to [fn]; kinds may hold several names separated
// by spaces. The labels count from 1 and flagtable from 0, so [f9] is flagtable[8].
std::string flags_decl(const char *kinds, int n) {
  std::string s = std::string("OBJFLAG ") + kinds + "\n";
  for (int i = 1; i <= n; i++) s += "[f" + std::to_string(i) + "]\n";
  return s + "END_OBJFLAG\n";
}

const obj_case attr_cases[] = {
    // Eight flags to a byte, in declaration order.
    {"nine_noun_flags",
     flags_decl("NOUN", 9) + "ROOM 2\nHall\nEND_ROOM\n"
     "NOUN 300\nrock\ngrey\nA rock\n[f1]\n[f9]\n[f3]\nNOT [f3]\nEND_NOUN\n"
     "NOUN 301\nstick\nthin\nA stick\n[f8]\nEND_NOUN\n",
     [](const game_objects &g) {
       // Declared attributes switch the file to version 2 with a longer index;
       // reduced_form_without_attributes below checks the 1 and 30 of a game without them.
       EXPECT_EQ(g.version, 2);
       EXPECT_EQ(g.index_len, 34u);
       EXPECT_EQ(g.num_rflags, 0);
       // This counts bytes per noun, not flags: nine flags at eight to a byte need two.
       EXPECT_EQ(g.num_nflags, 2);
       ASSERT_EQ(g.flagtable.size(), 9u);
       EXPECT_EQ(g.flagtable[0].n, 0);
       EXPECT_EQ(g.flagtable[0].nbit, 0);
       EXPECT_EQ(g.flagtable[7].n, 0);
       EXPECT_EQ(g.flagtable[7].nbit, 7);
       EXPECT_EQ(g.flagtable[8].n, 1);
       EXPECT_EQ(g.flagtable[8].nbit, 0);
       // -1 marks a kind of object for which the flag isn't declared.
       EXPECT_EQ(g.flagtable[8].r, -1);
       EXPECT_EQ(g.flagtable[8].c, -1);
       // Two bytes per noun. For the rock, [f1] gives 0x01 in the first byte and [f9] 0x01 in the
       // second, while [f3] is set and taken back by NOT. For the stick, [f8] is bit 7 of the
       // first byte, 0x80.
       EXPECT_EQ(g.objflag, (std::vector<uint8_t>{0x01, 0x01, 0x80, 0x00}));
     }},
    // A flag of rooms and creatures: creature positions start behind all
    // rooms; a noun line with it changes nothing.
    {"room_and_creature_flags",
     flags_decl("ROOM CREATURE", 2) + "ROOM 2\nHall\nEND_ROOM\nROOM 3\nCellar\n[f1]\nEND_ROOM\n"
     "NOUN 300\nrock\ngrey\nA rock\n[f1]\nEND_NOUN\n"
     "CREATURE 500\ncat\nblack\nA cat\n[f2]\nEND_CREATURE\n",
     [](const game_objects &g) {
       EXPECT_EQ(g.num_rflags, 1);
       EXPECT_EQ(g.num_nflags, 0);
       EXPECT_EQ(g.num_cflags, 1);
       ASSERT_EQ(g.flagtable.size(), 2u);
       EXPECT_EQ(g.flagtable[0].r, 0);
       EXPECT_EQ(g.flagtable[0].n, -1);
       // Two rooms of one byte each come first, so creatures start at byte 2. Nouns take no space,
       // as their byte count is 0.
       EXPECT_EQ(g.flagtable[0].c, 2);
       EXPECT_EQ(g.flagtable[1].rbit, 1);
       EXPECT_EQ(g.flagtable[1].c, 2);
       EXPECT_EQ(g.flagtable[1].cbit, 1);
       // One byte each for room 2, room 3 with [f1] and the cat with [f2]. The [f1] line of the
       // rock leaves no trace.
       EXPECT_EQ(g.objflag, (std::vector<uint8_t>{0x00, 0x01, 0x02}));
     }},
    // DEFAULT slices are copied into later objects; CLEAR starts from 0.
    {"default_flags_and_props",
     flags_decl("NOUN", 2) + "PROP NOUN CREATURE\n[mass]\n[value]\nEND_PROP\n"
     "NOUN 300\nrock\ngrey\nA rock\n[mass] 7\n[value] 12\nEND_NOUN\n"
     "NOUN DEFAULT\n[f2]\n[mass] 1\nEND_NOUN\n"
     "NOUN 301 LIKE 300\npebble\ngrey\nA pebble\n[value] 3\nEND_NOUN\n"
     "NOUN 302\nstone\nflat\nA stone\nEND_NOUN\n"
     "NOUN 303 CLEAR\nboulder\nbig\nA boulder\n[f1]\nEND_NOUN\n"
     "CREATURE 500\ncat\nblack\nA cat\n[mass] 70\nEND_CREATURE\n",
     [](const game_objects &g) {
       EXPECT_EQ(g.num_nprops, 2);
       EXPECT_EQ(g.num_cprops, 2);
       ASSERT_EQ(g.proptable.size(), 2u);
       EXPECT_EQ(g.proptable[0].r, -1);
       EXPECT_EQ(g.proptable[0].n, 0);
       // Four nouns with two properties each fill slots 0 to 7, so the creatures begin at 8.
       EXPECT_EQ(g.proptable[0].c, 8);
       EXPECT_EQ(g.proptable[1].c, 9);
       // Pairs of mass and value. Noun 301 keeps the 7 of noun 300, not the default 1, and sets
       // its own 3. Noun 302 gets the default 1, noun 303 starts from 0 because of CLEAR, and the
       // cat, untouched by the noun defaults, has 70 and 0.
       EXPECT_EQ(g.objprop, (std::vector<int32_t>{7, 12, 7, 3, 1, 0, 0, 0, 70, 0}));
       // Only noun 302 has the default [f2], 0x02. Noun 301 copied its flags from noun 300, which
       // came before the DEFAULT section, and CLEAR leaves noun 303 with just its own [f1].
       EXPECT_EQ(g.objflag, (std::vector<uint8_t>{0x00, 0x00, 0x02, 0x01}));
     }},
    {"reduced_form_without_attributes", "ROOM 2\nHall\nEND_ROOM\n",
     [](const game_objects &g) {
       EXPECT_EQ(g.version, 1);
       EXPECT_EQ(g.index_len, 30u);
     }},
};

class ObjectCase : public testing::TestWithParam<obj_case> {};

// The two ASSERTs return from here before read_objects when the run failed or left no game file.
// Differing diagnostics don't stop the case, so the object checks still report.
void run_case(const obj_case &c) {
  run_result r = run_qgfc(c.source);
  ASSERT_EQ(r.rc, 0) << r.out;
  ASSERT_TRUE(r.has_qgf) << r.out;
  EXPECT_EQ(diagnostics(r.out), c.diags);
  c.check(read_objects(r.qgf));
}

TEST_P(ObjectCase, ReadBack) { run_case(GetParam()); }
// Passes the case name on as the test name. GoogleTest accepts only letters, digits and
// underscores there, and a name must be unique within its table.
auto case_name = [](const auto &info) { return std::string(info.param.name); };
// A table runs only through a line like this one, so a new array of cases needs its own, with a
// prefix not used by the others.
INSTANTIATE_TEST_SUITE_P(Rooms, ObjectCase, testing::ValuesIn(room_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Nouns, ObjectCase, testing::ValuesIn(noun_cases), case_name);
INSTANTIATE_TEST_SUITE_P(UserAttrs, ObjectCase, testing::ValuesIn(attr_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Creatures, ObjectCase, testing::ValuesIn(creature_cases),
                         case_name);

// 999 labelled rooms move behind 1000 and shift the exit-message base; a
// few thousand nouns with properties put the creature area past 32767 slots.
TEST(ObjectsLarge, ManyLabelledObjects) {
  // The sizes matter: (999 + 3000) * 12 puts the first creature property at slot 47988, beyond a
  // signed 16-bit number. Nine flags force a second byte per object.
  const int rooms = 999, nouns = 3000, creats = 5, props = 12;
  std::string src = "MESSAGE [wall]\nA wall.\nEND_MESSAGE\nOBJFLAG NOUN ROOM\n";
  for (int i = 0; i < 9; i++) src += "[f" + std::to_string(i) + "]\n";
  src += "END_OBJFLAG\nPROP ROOM NOUN CREATURE\n";
  for (int i = 0; i < props; i++) src += "[p" + std::to_string(i) + "]\n";
  src += "END_PROP\n";
  for (int i = 0; i < rooms; i++) {
    std::string n = std::to_string(i);
    // Each room leads north to the next one and the last back to [r0], so labels are resolved both
    // forwards and backwards.
    src += "ROOM [r" + n + "]\nRoom " + n + "\nnorth [r" + std::to_string((i + 1) % rooms) +
           "]\nsouth [wall]\n[f" + std::to_string(i % 9) + "]\nEND_ROOM\n";
  }
  for (int i = 0; i < nouns; i++) {
    std::string n = std::to_string(i);
    // Values are derived from i so that the loops below can compute them again. Noun 1000, for
    // example, lies in [r1], has size 0 and sets [p4] to 1000.
    src += "NOUN [n" + n + "]\nthing" + n + "\nsmall\nThing " + n + "\nlocation [r" +
           std::to_string(i % rooms) + "]\nsize " + std::to_string(i % 100) + "\n[f8]\n[p" +
           std::to_string(i % props) + "] " + n + "\nEND_NOUN\n";
  }
  for (int i = 0; i < creats; i++)
    src += "CREATURE [c" + std::to_string(i) + "]\ncat" + std::to_string(i) +
           "\nblack\nA cat\n[p0] " + std::to_string(100 + i) + "\nEND_CREATURE\n";
  src += "STARTING_ROOM [r0]\n";
  run_result r = run_qgfc(src);
  // Only the start of the output is shown on failure, to keep the report short for such a large
  // source.
  ASSERT_EQ(r.rc, 0) << r.out.substr(0, 2000);
  ASSERT_TRUE(r.has_qgf) << r.out.substr(0, 2000);
  EXPECT_EQ(diagnostics(r.out), std::vector<std::string>{});
  game_objects g = read_objects(r.qgf);
  ASSERT_EQ(g.rooms.size(), (size_t)rooms);
  ASSERT_EQ(g.nouns.size(), (size_t)nouns);
  // The rooms take 1001 to 1999, so the nouns start right behind them at 2000.
  EXPECT_EQ(g.first_room, 1001);
  EXPECT_EQ(g.first_noun, 2000);
  // With the base at 1000, as in message_exits, message 1 would be 1001 and collide with the first
  // room. At 2000 it becomes 2001, above every room number.
  EXPECT_EQ(g.exitmsg_base, 2000);
  for (int i = 0; i < rooms; i++) {
    const room_rec &rm = g.rooms[i];
    // ASSERT ends the test at the first mismatch, where EXPECT could print thousands of failures
    // with one cause.
    ASSERT_EQ(g.room_name[i], "Room " + std::to_string(i));
    ASSERT_EQ(rm.path[0], 1001 + (i + 1) % rooms) << i;
    ASSERT_EQ(rm.path[1], 2001) << i;
    ASSERT_EQ(rm.unused, 0) << i;
  }
  EXPECT_EQ(g.num_rflags, 2);
  EXPECT_EQ(g.num_nflags, 2);
  EXPECT_EQ(g.num_nprops, props);
  ASSERT_EQ(g.objflag.size(), (size_t)(rooms + nouns) * 2);
  // Property slots are laid out as all rooms, then all nouns, then all creatures, 12 per object:
  // nbase is 11988 and cbase 47988.
  const size_t nbase = (size_t)rooms * props, cbase = nbase + (size_t)nouns * props;
  ASSERT_EQ(g.objprop.size(), cbase + (size_t)creats * props);
  EXPECT_EQ(g.proptable[0].n, (int32_t)nbase);
  EXPECT_EQ(g.proptable[0].c, (int32_t)cbase);
  for (int i = 0; i < creats; i++) EXPECT_EQ(g.objprop[cbase + (size_t)i * props], 100 + i);
  EXPECT_EQ(g.flagtable[8].r, 1);
  // The labels count from 0 in this test, so [f8] is the ninth flag and sits in the second byte.
  // The rooms use bytes 0 to 1997, which puts that byte of the first noun at 1999.
  EXPECT_EQ(g.flagtable[8].n, rooms * 2 + 1);
  for (int i = 0; i < rooms; i++) {
    int f = i % 9;
    // Room 7 has 0x80 in its first byte and room 8 has 0x01 in its second. Comparing the whole
    // byte also shows that no other flag in it is set.
    ASSERT_EQ(g.objflag[2 * i + f / 8], 1 << (f % 8)) << i;
  }
  for (int i = 0; i < nouns; i++) {
    const noun_rec &n = g.nouns[i];
    ASSERT_EQ(g.dict.at(n.name), "thing" + std::to_string(i));
    ASSERT_EQ(g.noun_short[i], "Thing " + std::to_string(i));
    ASSERT_EQ(n.location, 1001 + i % rooms) << i;
    ASSERT_EQ(n.size, i % 100) << i;
    ASSERT_EQ(g.objflag[2 * rooms + 2 * i + 1], 0x01) << i;
    // Checks all 12 slots of a noun, so a value written to a wrong slot is noticed too: noun 25
    // must have 25 in slot 1 and 0 in the others.
    for (int p = 0; p < props; p++)
      ASSERT_EQ(g.objprop[nbase + (size_t)i * props + p], p == i % props ? i : 0) << i;
  }
}

}  // namespace
