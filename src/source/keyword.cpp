/*   "keyword" : reserved words of the source language and their hash   */
#include "source/keyword.h"

#include <cassert>
#include <cstring>

#include "source/scanner.h"
#include "switches/options.h"
#include "switches/switches.h"
#include "util/memory.h"

// Indexed by key_type. IllKey's text is never entered, so never matched.
const char *const keyword_list[NUM_KEYWORDS] = {
  "", "ask_descr", "answer", "command", "creature", "creature_descr",
  "counter", "flag", "flag_nouns", "fonts", "global_nouns", "help", "after",
  "intro", "introduction", "instructions", "message", "noun", "noun_descr",
  "push_descr", "pull_descr", "play_descr", "pictures", "question", "room",
  "room_descr", "special", "subroutines", "sounds", "strings", "turn_descr",
  "text", "talk_descr", "title", "variable", "verb", "verbs", "vocabulary",
  "rem", "preposition", "prep", "freeze", "max_lives", "maximum_score",
  "resurrection_room", "starting_room", "score_option", "status_option",
  "starting_time", "delta_time", "treasure_room", "no_debug", "long_string",
  "room_pix", "standard", "synonyms", "objflag", "prop", "status_line",
  "hours", "minutes", "am_time", "pm_time", "military_time", "random_time",
  "intro_first", "title_box", "no_title_box", "version", "config", "label",
  "north", "south", "east", "west", "northeast", "northwest", "southeast",
  "southwest", "up", "down", "enter", "exit", "n", "s", "e", "w", "ne", "nw",
  "se", "sw", "u", "d", "in", "out", "game_end", "game_win", "not_game_end",
  "not_game_win", "key", "light", "locked_door", "points", "score",
  "player_dead", "killplayer", "no_player_dead", "no_killplayer", "picture",
  "room_synonyms", "room_synonym", "flags", "pix", "initial", "autoexec",
  "not", "location", "size", "weight", "unmovable", "readable", "closable",
  "open", "lockable", "locked", "edible", "drinkable", "poisonous", "on",
  "off", "closed", "movable", "unlocked", "unlockable", "unclosable",
  "uncloseable", "pushable", "pullable", "playable", "turnable", "is_light",
  "can_shoot", "num_shots", "wearable", "position", "singular",
  "noun_synonyms", "noun_synonym", "plural", "related_name", "closeable",
  "openable", "unopenable", "inedible", "undrinkable", "nonpoisonous",
  "not_pushable", "not_playable", "not_pullable", "not_turnable",
  "not_is_light", "not_can_shoot", "moveable", "unreadable", "unwearable",
  "unmoveable", "class", "global", "not_global", "weapon", "hostile",
  "friendly", "threshold", "threshhold", "time_thresh", "time_thres",
  "timethresh", "groupmember", "not_groupmember", "gender",
  "creature_synonyms", "creature_synonym", "thing", "man", "woman", "male",
  "female", "comment", "define", "include", "options", "UNRECOGNIZED KEYWORD"
};
static_assert(sizeof(keyword_list) / sizeof(keyword_list[0]) == IllKey + 1);

// Slot holding IllKey = empty; empty from the start, not only once built.
key_type keytable[256];
[[maybe_unused]] static const bool keytable_empty = [] {
  for (key_type &slot : keytable) slot = IllKey;
  return true;
}();

// Word characters are ASCII letters and "_"; digits end a keyword.
int32_t keyfunc(const char *s) {
  int32_t h = 0;
  for (; is_wordchar(*s); s++) {
    h = 2 * h + (lower(*s) - 95);
    h = (h ^ (h >> 8)) & 255;
  }
  return h;
}

// A second table over the same keywords for p_key, keyed by word_key_hash
// of the whole word: a keyword matches only text whose word is exactly
// that keyword, and the keywords are distinct, so the one keyword equal to
// the word is what a probe of keytable would find. 512 slots for 191 words
// keep the probes short.
static const int KEYSLOTS = 512;
static key_type keyslot[KEYSLOTS];
static word_key_rec key_word[NUM_KEYWORDS];

// The collisions met while keytable was built, in order: the keyword, its
// home slot and the keyword that held it. Built once with the tables.
struct key_collision_rec {
  int16_t slot;
  key_type word, holder;
};
static key_collision_rec key_collisions[NUM_KEYWORDS];
static int key_collision_cnt = 0;

// Linear probing; 191 words in 256 slots, so every probe ends.
static void fill_keyhash() {
  for (key_type &slot : keytable) slot = IllKey;
  for (key_type &slot : keyslot) slot = IllKey;
  for (int k = 0; k < IllKey; k++) {
    int32_t h = keyfunc(keyword_list[k]);
    if (keytable[h] != IllKey)
      key_collisions[key_collision_cnt++] = {static_cast<int16_t>(h), static_cast<key_type>(k),
                                             keytable[h]};
    while (keytable[h] != IllKey) h = (h + 1) & 255;
    keytable[h] = static_cast<key_type>(k);
    [[maybe_unused]] size_t len = word_key(keyword_list[k], &key_word[k]);
    assert(len <= WORD_KEY_MAX && len == strlen(keyword_list[k]));
    uint32_t i = word_key_hash(key_word[k]) & (KEYSLOTS - 1);
    while (keyslot[i] != IllKey) i = (i + 1) & (KEYSLOTS - 1);
    keyslot[i] = static_cast<key_type>(k);
  }
}

void build_keyhash() {
  static bool built = false;
  if (!built) fill_keyhash();
  built = true;
  if (!options().report_collisions) return;
  for (int i = 0; i < key_collision_cnt; i++) {
    const key_collision_rec &c = key_collisions[i];
    rprintf("Collision(%d): %s <--> %s\n", c.slot, keyword_list[c.word],
            keyword_list[c.holder]);
  }
}

// p_key -> keyword
// Text not starting with a word character is kEOL, the empty keyword.
key_type p_key() {
  p_space();
  word_key_rec key;
  size_t len = word_key(sc.lineptr, &key);
  if (len > WORD_KEY_MAX) return IllKey;  // longer than any keyword
  for (uint32_t i = word_key_hash(key) & (KEYSLOTS - 1); keyslot[i] != IllKey;
       i = (i + 1) & (KEYSLOTS - 1))
    if (key_word[keyslot[i]] == key) {
      scan_skip(static_cast<ptrdiff_t>(len));
      return keyslot[i];
    }
  return IllKey;
}
