/*   "game_tables" : game tables set by hand for tests of written game files   */
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/gamedata.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "util/memory.h"

namespace qgfc_test {

// n records of zero bytes.
template <typename T>
T *zeroed(int32_t n) {
  T *p = static_cast<T *>(rmalloc_table(sizeof(T) * static_cast<size_t>(n)));
  memset(p, 0, sizeof(T) * static_cast<size_t>(n));
  return p;
}

// The twelve description tables of rooms, nouns and creatures.
inline descr_ptr **const descr_tables[12] = {
    &gd.help_ptr, &gd.room_ptr, &gd.special_ptr,
    &gd.noun_ptr, &gd.text_ptr, &gd.turn_ptr, &gd.push_ptr, &gd.pull_ptr, &gd.play_ptr,
    &gd.creat_ptr, &gd.talk_ptr, &gd.ask_ptr};

// Each description table with n zeroed entries.
inline void zeroed_descr_tables(int32_t n) {
  for (descr_ptr **t : descr_tables) *t = zeroed<descr_ptr>(n);
}

inline void free_descr_tables() {
  for (descr_ptr **t : descr_tables) {
    r_free(*t);
    *t = nullptr;
  }
}

// The built-in dictionary and verbs, with no dummy verbs or subroutines.
inline void builtin_dictionary() {
  gd.DVERB = 0;
  gd.MAX_SUB = 0;
  gd.no_auxsyn = false;
  verbs_reset();
  dict_reset();
  reinit_dict();
}

// The game's own synonym table holding only the empty list.
inline void empty_syntbl() {
  r_free(vb.syntbl);
  vb.syntbl = nullptr;
  vb.syntbl_size = 0;
  vb.synptr = 0;
  addsyn(-1);
}

// The bytes of a file; none when it cannot be opened.
inline std::vector<uint8_t> file_bytes(const std::string &name) {
  std::vector<uint8_t> b;
  FILE *f = fopen(name.c_str(), "rb");
  if (f == nullptr) return b;
  int c;
  while ((c = getc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  fclose(f);
  return b;
}

}  // namespace qgfc_test
