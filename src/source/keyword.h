/*   "keyword" : reserved words of the source language and their hash   */
#pragma once
#include <cstdint>

// Every reserved word, in table order; kEOL = no word here, IllKey = a word
// that is not a keyword.
enum key_type : int16_t {
  kEOL = 0, kAskDescr, kAnswer, kCommand, kCreature, kCreatureDescr, kCounter,
  kFlag, kFlagNouns, kFonts, kGlobalNouns, kHelp, kAfter, kIntro,
  kIntroduction, kInstructions, kMessage, kNoun, kNounDescr, kPushDescr,
  kPullDescr, kPlayDescr, kPictures, kQuestion, kRoom, kRoomDescr, kSpecial,
  kSubroutines, kSounds, kStrings, kTurnDescr, kText, kTalkDescr, kTitle,
  kVariable, kVerb, kVerbs, kVocabulary, kRem, kPreposition, kPrep, kFreeze,
  kMaxLives, kMaximumScore, kResurrectionRoom, kStartingRoom, kScoreOption,
  kStatusOption, kStartingTime, kDeltaTime, kTreasureRoom, kNoDebug,
  kLongString, kRoomPix, kStandard, kSynonyms, kObjflag, kProp, kStatusLine,
  kHours, kMinutes, kAmTime, kPmTime, kMilitaryTime, kRandomTime, kIntroFirst,
  kTitleBox, kNoTitleBox, kVersion, kConfig, kLabel, kNorth, kSouth, kEast,
  kWest, kNortheast, kNorthwest, kSoutheast, kSouthwest, kUp, kDown, kEnter,
  kExit, kN, kS, kE, kW, kNE, kNW, kSE, kSW, kU, kD, kIn, kOut, kGameEnd,
  kGameWin, kNotGameEnd, kNotGameWin, kKey, kLight, kLockedDoor, kPoints,
  kScore, kPlayerDead, kKillplayer, kNotPlayerDead, kNotKillplayer, kPicture,
  kRoomSynonyms, kRoomSynonym, kFlags, kPix, kInitial, kAutoexec, kNot,
  kLocation, kSize, kWeight, kUnmovable, kReadable, kClosable, kOpen,
  kLockable, kLocked, kEdible, kDrinkable, kPoisonous, kOn, kOff, kClosed,
  kMovable, kUnlocked, kUnlockable, kUnclosable, kUncloseable, kPushable,
  kPullable, kPlayable, kTurnable, kIsLight, kCanShoot, kNumShots, kWearable,
  kPosition, kSingular, kNounSynonyms, kNounSynonym, kPlural, kRelatedName,
  kCloseable, kOpenable, kUnopenable, kInedible, kUndrinkable, kNonpoisonous,
  kNotPushable, kNotPlayable, kNotPullable, kNotTurnable, kNotIsLight,
  kNotCanShoot, kMoveable, kUnreadable, kUnwearable, kUnmoveable, kClass,
  kGlobal, kNotGlobal, kWeapon, kHostile, kFriendly, kThreshold, kThreshhold,
  kTimeThresh, kTimeThres, kTimethresh, kGroupmember, kNotGroupmember, kGender,
  kCreatureSynonyms, kCreatureSynonym, kThing, kMan, kWoman, kMale, kFemale,
  kComment, kDefine, kInclude, kOptions, IllKey
};

constexpr int NUM_KEYWORDS = 192;

extern const char *const keyword_list[NUM_KEYWORDS];
extern key_type keytable[256];

int32_t keyfunc(const char *s);
// The keyword tables: built by the first call, which each compilation makes;
// under -k each call reports the collisions met while building.
void build_keyhash();
key_type p_key();
