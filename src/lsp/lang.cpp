/*   "lang" : tokens and keywords as an editor shows them   */
#include "lsp/lang.h"

#include <cctype>
#include <strings.h>

#include "gamefile/formatsym.h"
#include "gamedata/typecodes.h"

// Turns the compiler's token tables and keyword list into the names, descriptions and label kinds
// an editor shows. The token half joins four definition arrays into one list ordered by code; name
// lookup searches that list, and argument types are translated into display text or into label
// kinds. The keyword half answers from hand-written tables: one for descriptions, others for which
// keywords may stand at the top level or inside a section. The tables are function-local statics
// built on first use and handed out by reference, so results that point into them stay valid for
// the rest of the run.
const std::vector<token_entry_rec> &all_tokens() {
  static const std::vector<token_entry_rec> list = [] {
    std::vector<token_entry_rec> v;
    // A condition's code is its own index, and LAST_COND is itself a valid code, hence the
    // inclusive bound.
    for (int i = 0; i <= LAST_COND; i++) v.push_back({&cond_def[i], i});
    // The remaining arrays count from zero while their codes start at a base, so entry 0 here gets
    // code START_ACT and the last one LAST_ACT. An entry's position in the joined list need not
    // equal its code.
    for (int i = 0; i <= LAST_ACT - START_ACT; i++) v.push_back({&act_def[i], START_ACT + i});
    for (int i = 0; i <= LAST_END - START_END; i++) v.push_back({&end_def[i], START_END + i});
    for (int i = 0; i <= LAST_PSEUDO - START_PSEUDO; i++)
      v.push_back({&psuedo_def[i], START_PSEUDO + i});
    return v;
  }();
  return list;
}

// A linear search that ignores letter case; should two entries share a name, the one with the
// lower place in the list wins. The code is written only on a match, so a caller must test the
// result for null before reading it.
const opdef *token_named(const std::string &word, int &code) {
  for (const token_entry_rec &t : all_tokens())
    if (strcasecmp(t.def->opcode, word.c_str()) == 0) {
      code = t.code;
      return t.def;
    }
  return nullptr;
}

std::string arg_type_name(int type) {
  // This type is given its wording here and does not reach argtype_name.
  if (type == ARG_ASSIGN) return "Var or [object].[prop]";
  char buf[64];
  argtype_name(type, buf, sizeof buf);
  return buf;
}

std::string token_signature(const opdef &d) {
  std::string s = d.opcode;
  // The signature has room for two argument types, arg1 and arg2, so a larger argnum is cut off at
  // two. A token with argnum 1 gives its opcode, one blank and the name of arg1; with argnum 0 it
  // is the bare opcode.
  for (int i = 0; i < d.argnum && i < 2; i++) {
    s += ' ';
    s += arg_type_name(i == 0 ? d.arg1 : d.arg2);
  }
  return s;
}

// The tests run in rising code order and each relies on the ones before it having failed, so their
// order must stay. A code that lies in a gap between two ranges takes the class of the range below
// the next start tested, and anything from START_PSEUDO up is a statement.
const char *token_class(int code) {
  if (code <= LAST_COND) return "condition";
  if (code < START_END) return "action";
  if (code < START_PSEUDO) return "terminator";
  return "statement";
}

// Works in two ways: low types are sets of bits that may admit several kinds, the rest are single
// values that are looked up. The order of the pushes is the order the caller sees, so "variable"
// leads whenever the AGT_VAR bit adds it.
std::vector<std::string> kinds_admitted(int type) {
  std::vector<std::string> k;
  if (type == ARG_ASSIGN) return {"variable", "noun", "creature", "room"};
  if (type & AGT_VAR) k.push_back("variable");
  // Below AGT_NUM each bit adds its own kind, so a type made of AGT_NOUN and AGT_CREAT yields
  // "noun", then "creature". A type with none of the tested bits yields an empty list.
  if (type < AGT_NUM) {
    if (type & AGT_ROOM) k.push_back("room");
    if (type & AGT_NOUN) k.push_back("noun");
    if (type & AGT_CREAT) k.push_back("creature");
    // The three bits share one kind, so "object" is added once however many of them are set.
    if (type & (AGT_NONE | AGT_SELF | AGT_WORN)) k.push_back("object");
    return k;
  }
  // These cases return complete lists and drop whatever k holds by now; that is why AGT_NUM names
  // "variable" itself.
  switch (type) {
    case AGT_EXIT: return {"room", "message"};
    case AGT_GENFLAG: return {"roomflag", "pix"};
    case AGT_NUM: return {"number", "variable", "counter"};
    default: break;
  }
  // Any other type has one kind of its own, named by the symbol file's table, placed after
  // "variable" if that was pushed above.
  k.push_back(sym_kind_name(type));
  return k;
}

// The value is used directly as an index into keyword_list, so k must be a real entry of that
// list.
std::string keyword_upper(key_type k) {
  std::string s = keyword_list[k];
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 can be.
  for (char &c : s) c = (char)toupper((unsigned char)c);
  return s;
}

namespace {
// One description shared by several keywords: alternative spellings, opposites or close relatives.
// The text points to a string literal, so nobody frees it.
struct keyword_doc_rec {
  std::vector<key_type> keys;
  const char *text;
};
}  // namespace

// An entry's place in the table matters only if a keyword were listed in two of them, since the
// search stops at the first. A new keyword without an entry still works but has no description.
static const std::vector<keyword_doc_rec> &keyword_docs() {
  static const std::vector<keyword_doc_rec> docs = {
      {{kRoom}, "ROOM room: a room, its name line and attribute lines, up to END_ROOM."},
      {{kNoun}, "NOUN noun: a noun (object): name, adjective, short description and attribute lines, up to END_NOUN."},
      {{kCreature}, "CREATURE creature: a creature, with the same head lines as a noun, up to END_CREATURE."},
      {{kRoomDescr}, "ROOM_DESCR room: the room's description, up to END_ROOM_DESCR."},
      {{kHelp}, "HELP room: the room's help text, up to END_HELP."},
      {{kSpecial}, "SPECIAL: at the top level the room's special text (up to END_SPECIAL); in a ROOM the special exit."},
      {{kNounDescr}, "NOUN_DESCR noun: the noun's description, up to END_NOUN_DESCR."},
      {{kText}, "TEXT noun: what reading the noun shows, up to END_TEXT."},
      {{kPushDescr, kPullDescr, kTurnDescr, kPlayDescr}, "What pushing, pulling, turning or playing the noun shows, up to its END_ line."},
      {{kCreatureDescr}, "CREATURE_DESCR creature: the creature's description, up to END_CREATURE_DESCR."},
      {{kTalkDescr, kAskDescr}, "What talking to or asking the creature gives, up to END_TALK_DESCR or END_ASK_DESCR."},
      {{kMessage}, "MESSAGE message: a message, up to END_MESSAGE."},
      {{kStandard}, "STANDARD number: a standard message that replaces one of the interpreter's replies, up to END_STANDARD."},
      {{kIntro, kIntroduction}, "The introduction, up to END_INTRO."},
      {{kTitle}, "The title screen, up to END_TITLE."},
      {{kInstructions}, "The instructions, up to END_INSTRUCTIONS."},
      {{kCommand}, "COMMAND [actor,] verb [noun] [preposition] [object]: a command and its body of tokens, up to END_COMMAND."},
      {{kAfter}, "AFTER head: a command run after the turn (QGFC only), up to END_AFTER."},
      {{kVerb, kVerbs, kSynonyms}, "Verb lines: each line is a verb and its synonyms, up to END_VERB."},
      {{kSubroutines}, "One subroutine label per line, up to END_SUBROUTINES."},
      {{kVocabulary}, "The verb menu, as in a .voc file, up to END_VOCABULARY."},
      {{kGlobalNouns}, "Words present in every room, one per line, up to END_GLOBAL_NOUNS."},
      {{kFlagNouns}, "`roomflag word` per line: the flag nouns, up to END_FLAG_NOUNS."},
      {{kObjflag}, "OBJFLAG kinds: object flag labels, one per line, up to END_OBJFLAG."},
      {{kProp}, "PROP kinds: object property labels, one per line, up to END_PROP."},
      {{kStrings}, "`label word` per line: user strings, up to END_STRINGS."},
      {{kPictures, kSounds, kFonts}, "`label file` per line, up to the section's END_ line."},
      {{kRoomPix}, "`label file word` per line: room pictures, up to END_ROOM_PIX."},
      {{kConfig}, "Interpreter options, one per line, up to END_CONFIG."},
      {{kVersion}, "VERSION word: chooses the dialect (GAGS, CLASSIC, 1.83, MASTERS, QGFC); the first directive."},
      {{kStartingRoom}, "STARTING_ROOM room: where the player starts (default: the first room)."},
      {{kResurrectionRoom}, "RESURRECTION_ROOM room: where a new life starts (default: the starting room)."},
      {{kTreasureRoom}, "TREASURE_ROOM room: where treasures are scored (default: room 2)."},
      {{kMaxLives}, "MAX_LIVES n: lives of the player (3; 1 in QGFC and 1.83)."},
      {{kMaximumScore}, "MAXIMUM_SCORE n: the perfect score (default: the sum of all POINTS)."},
      {{kScoreOption}, "SCORE_OPTION n (0 to 8): how the score is shown."},
      {{kStatusOption}, "STATUS_OPTION n (0 to 5): what the status line shows."},
      {{kStatusLine}, "STATUS_LINE n (1 to 4): the 1.83 form of STATUS_OPTION."},
      {{kStartingTime}, "STARTING_TIME t: the clock at the start, hours x 100 + minutes (1200)."},
      {{kDeltaTime, kRandomTime}, "Minutes per turn (5)."},
      {{kHours, kMinutes, kAmTime, kPmTime}, "Sets part of STARTING_TIME (12-hour hours)."},
      {{kMilitaryTime}, "MILITARY_TIME: a 24-hour clock."},
      {{kNoDebug}, "NO_DEBUG: no debugging in the game."},
      {{kFreeze}, "FREEZE: sets the game's freeze switch; the verb menu gets no Menu entry."},
      {{kLongString}, "LONG_STRING: a user string is the rest of its line, not one word."},
      {{kIntroFirst}, "INTRO_FIRST: the introduction comes before the title."},
      {{kTitleBox, kNoTitleBox}, "A box around the title, or none."},
      {{kFlag}, "FLAG labels: declares flags; in a NOUN or CREATURE, the room flag tied to it."},
      {{kVariable}, "VARIABLE labels: declares variables."},
      {{kCounter}, "COUNTER labels: declares counters."},
      {{kLabel}, "LABEL [name] type n: names a number without declaring anything."},
      {{kPreposition, kPrep}, "Adds prepositions."},
      {{kQuestion}, "QUESTION q text: a question, on one line."},
      {{kAnswer}, "ANSWER q text: the answer to question q, on one line."},
      {{kRem}, "REM text: a comment."},
      {{kNorth, kSouth, kEast, kWest, kNortheast, kNorthwest, kSoutheast, kSouthwest, kUp, kDown,
        kEnter, kExit, kN, kS, kE, kW, kNE, kNW, kSE, kSW, kU, kD, kIn, kOut},
       "An exit: a room, 0 (no exit), a message label or a text in quotes; with nothing after it, the following lines up to END_ are the message."},
      {{kKey}, "KEY: what locks and unlocks it (noun, creature or 0)."},
      {{kLight}, "LIGHT: the room is dark unless this noun is present (1: any light source; 0: always lit)."},
      {{kLockedDoor}, "LOCKED_DOOR: the room has a locked door (ignored, with a warning, in QGFC)."},
      {{kPoints, kScore}, "Points (0)."},
      {{kPicture}, "PICTURE: its picture (0)."},
      {{kRoomSynonyms, kRoomSynonym}, "ROOM_SYNONYMS verb words: the words stand for the verb in this room."},
      {{kFlags}, "FLAGS items: the flag nouns present in this room, and room pictures."},
      {{kPix}, "PIX items: room pictures of this room."},
      {{kInitial}, "INITIAL: a message shown on entering (a label, a quoted text, or the lines up to END_INITIAL)."},
      {{kAutoexec}, "AUTOEXEC verb: a verb run on entering."},
      {{kClass}, "CLASS: its class (0: none)."},
      {{kGameEnd, kNotGameEnd}, "Entering ends the game (off)."},
      {{kGameWin, kNotGameWin}, "Entering (or taking) wins the game (off)."},
      {{kPlayerDead, kKillplayer, kNotPlayerDead, kNotKillplayer}, "Entering kills the player (off)."},
      {{kNot}, "NOT [objflag]: the object flag is off; in a command body, turns the next condition around."},
      {{kLocation}, "LOCATION: where it starts: room, noun, creature, 1 (carried), 1000 (worn) or 0 (nowhere)."},
      {{kSize}, "SIZE n (10)."},
      {{kWeight}, "WEIGHT n (10)."},
      {{kUnmovable, kMovable, kMoveable, kUnmoveable}, "Whether it can be taken (movable)."},
      {{kReadable, kUnreadable}, "Whether it can be read (off)."},
      {{kClosable, kCloseable, kUnclosable, kUncloseable, kOpenable, kUnopenable}, "Whether it can be opened and closed (off)."},
      {{kOpen, kClosed}, "Open or closed (closed; open in GAGS)."},
      {{kLockable, kUnlockable}, "Whether it can be locked (off)."},
      {{kLocked, kUnlocked}, "Locked or unlocked (unlocked)."},
      {{kEdible, kInedible}, "Whether it can be eaten (off)."},
      {{kDrinkable, kUndrinkable}, "Whether it can be drunk (off)."},
      {{kPoisonous, kNonpoisonous}, "Whether it is poisonous (off)."},
      {{kOn, kOff}, "Switched on or off (off)."},
      {{kPushable, kNotPushable, kPullable, kNotPullable, kTurnable, kNotTurnable, kPlayable, kNotPlayable}, "Whether it can be pushed, pulled, turned or played (off)."},
      {{kIsLight, kNotIsLight}, "Whether it is a light source (off)."},
      {{kCanShoot, kNotCanShoot}, "Whether it is a gun (off)."},
      {{kNumShots}, "NUM_SHOTS n: shots of a weapon (0)."},
      {{kWearable, kUnwearable}, "Whether it can be worn (off)."},
      {{kPosition}, "POSITION text: how the noun stands, shown with it."},
      {{kSingular, kPlural}, "Singular or plural (singular)."},
      {{kNounSynonyms, kNounSynonym, kCreatureSynonyms, kCreatureSynonym}, "Other words for it."},
      {{kRelatedName}, "RELATED_NAME word."},
      {{kGlobal, kNotGlobal}, "Present everywhere (GLOBAL also makes a noun unmovable)."},
      {{kWeapon}, "WEAPON: the noun that defeats the creature (0)."},
      {{kHostile, kFriendly}, "Hostile or friendly (friendly)."},
      {{kThreshold, kThreshhold}, "THRESHOLD n (3)."},
      {{kTimeThresh, kTimeThres, kTimethresh}, "TIME_THRESH n (-1)."},
      {{kGroupmember, kNotGroupmember}, "Whether the creature follows the player (off)."},
      {{kGender}, "GENDER word: thing, man or woman (thing)."},
      {{kThing, kMan, kMale, kWoman, kFemale}, "The creature's gender (thing)."},
      {{kComment}, "#COMMENT: alone on its line hides every line up to #END_COMMENT; with text after it a one-line comment."},
      {{kDefine}, "#DEFINE [label] text: from this line on, [label] stands for text."},
      {{kInclude}, "#INCLUDE name: reads the file name from the game's directory, then goes on with the next line."},
      {{kOptions}, "#OPTIONS words: changes delimiters and checks."},
  };
  return docs;
}

// Compares k with each key of each entry, so kTalkDescr and kAskDescr both lead to the same text.
// The result is null for a keyword with no entry, which a caller has to allow for.
const char *keyword_description(key_type k) {
  for (const keyword_doc_rec &d : keyword_docs())
    for (key_type x : d.keys)
      if (x == k) return d.text;
  return nullptr;
}

// The section heads here, kRoom to kConfig, are the same set that is_section_head in the scanner
// accepts, so a new section has to be added in both places. The "#" directives are left out
// although they have descriptions. Some keywords, such as kFlag, kSpecial and kRem, are attributes
// as well.
const std::vector<key_type> &top_level_keywords() {
  static const std::vector<key_type> v = {
      kRoom, kNoun, kCreature, kRoomDescr, kHelp, kSpecial, kNounDescr, kText, kPushDescr,
      kPullDescr, kTurnDescr, kPlayDescr, kCreatureDescr, kTalkDescr, kAskDescr, kMessage,
      kStandard, kIntro, kIntroduction, kTitle, kInstructions, kCommand, kAfter, kVerb, kVerbs,
      kSynonyms, kSubroutines, kVocabulary, kGlobalNouns, kFlagNouns, kObjflag, kProp,
      kStrings, kPictures, kSounds, kFonts, kRoomPix, kConfig,
      kVersion, kStartingRoom, kResurrectionRoom, kTreasureRoom, kMaxLives, kMaximumScore,
      kScoreOption, kStatusOption, kStatusLine, kStartingTime, kDeltaTime, kRandomTime, kHours,
      kMinutes, kAmTime, kPmTime, kMilitaryTime, kNoDebug, kFreeze, kLongString, kIntroFirst,
      kTitleBox, kNoTitleBox, kFlag, kVariable, kCounter, kLabel, kPreposition, kPrep,
      kQuestion, kAnswer, kRem};
  return v;
}

// Each list is built once, and the section's head keyword selects one. They lean on the order of
// the key_type enum: moving a keyword into or out of a range used below changes what is offered.
const std::vector<key_type> &attribute_keywords(key_type section) {
  static const std::vector<key_type> room = [] {
    std::vector<key_type> v;
    // Takes the directions as one run of the enum, long and short forms together; is_direction and
    // keyword_kinds rely on the same run.
    for (int k = kNorth; k <= kOut; k++) v.push_back((key_type)k);
    for (key_type k : {kSpecial, kKey, kLight, kLockedDoor, kPoints, kScore, kPicture,
                       kRoomSynonyms, kFlags, kPix, kInitial, kAutoexec, kClass, kGameEnd,
                       kNotGameEnd, kGameWin, kNotGameWin, kKillplayer, kNotKillplayer,
                       kPlayerDead, kNotPlayerDead, kNot, kRem})
      v.push_back(k);
    return v;
  }();
  static const std::vector<key_type> noun = [] {
    std::vector<key_type> v = {kLocation, kNounSynonyms, kNounSynonym, kRelatedName, kPosition,
                               kSize, kWeight, kPoints, kScore, kNumShots, kKey, kFlag,
                               kInitial, kPicture, kClass, kGlobal, kNotGlobal};
    // The on/off attributes are taken as a run of the enum too. The five keys tested here are
    // already in the list above, and skipping them keeps them from being offered twice.
    for (int k = kUnmovable; k <= kUnmoveable; k++)
      if (k != kPosition && k != kNumShots && k != kNounSynonyms && k != kNounSynonym &&
          k != kRelatedName)
        v.push_back((key_type)k);
    for (key_type k : {kGameWin, kNotGameWin, kNot, kRem}) v.push_back(k);
    return v;
  }();
  static const std::vector<key_type> creature = {
      kLocation, kNounSynonyms, kNounSynonym, kCreatureSynonyms, kCreatureSynonym, kWeapon,
      kThreshold, kThreshhold, kTimeThresh, kTimeThres, kTimethresh, kGender, kThing, kMan,
      kMale, kWoman, kFemale, kHostile, kFriendly, kGroupmember, kNotGroupmember, kGlobal,
      kNotGlobal, kPoints, kScore, kFlag, kInitial, kPicture, kClass, kNot, kRem};
  // Static like the others, because the function returns a reference and a local vector would be
  // gone by then.
  static const std::vector<key_type> none;
  return section == kRoom ? room : section == kNoun ? noun : section == kCreature ? creature : none;
}

// The same keyword can take different labels in different places, so the section decides where
// needed: FLAG in a NOUN gives "roomflag", at the top level "flag". The first kind in a list is
// the leading one. Sections that no case asks about are treated like the top level.
std::vector<std::string> keyword_kinds(key_type k, key_type section) {
  // Handled before the switch because the directions are tested as a range. In a ROOM an exit may
  // lead to a room or show a message.
  if ((k >= kNorth && k <= kOut) || k == kSpecial) {
    if (section == kRoom) return {"room", "message"};
    return {"room"};  // SPECIAL room: a room's special text
  }
  switch (k) {
    case kLocation: return {"room", "noun", "creature", "object"};
    case kKey: case kLight: return {"noun", "creature"};
    case kWeapon: return {"noun"};
    case kInitial: return {"message"};
    // A class is a thing of the section's own sort: rooms for a room, nouns or creatures
    // otherwise. The vector type is spelled out since a bare braced list cannot be an operand of
    // the conditional operator.
    case kClass: return section == kRoom ? std::vector<std::string>{"room"}
                                         : std::vector<std::string>{"noun", "creature"};
    case kFlag: return section == kNoun || section == kCreature ? std::vector<std::string>{"roomflag"}
                                                               : std::vector<std::string>{"flag"};
    case kPicture: return {"picture"};
    case kFlags: return {"roomflag", "pix"};
    case kPix: return {"pix"};
    case kStartingRoom: case kResurrectionRoom: case kTreasureRoom: case kRoom:
    case kRoomDescr: case kHelp:
      return {"room"};
    case kNoun: case kNounDescr: case kText: case kPushDescr: case kPullDescr: case kTurnDescr:
    case kPlayDescr:
      return {"noun"};
    case kCreature: case kCreatureDescr: case kTalkDescr: case kAskDescr: return {"creature"};
    case kMessage: return {"message"};
    case kStandard: return {"stdmsg"};
    case kAnswer: return {"question"};
    // An empty list means that no label kind is known for the keyword, as for SIZE or COMMAND; it
    // is not an error.
    default: return {};
  }
}
