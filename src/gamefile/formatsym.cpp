/*   "formatsym" : the symbol file's vocabulary, shared by writer and readers   */
#include "gamefile/formatsym.h"

#include <cstring>

#include "symbol/symtab.h"
#include "util/hash.h"

// Translates label type codes to kind words and back through one shared word list, so both
// directions agree, and feeds file bytes through a running hash.
const char *const symfile_format = "qgfc symbols";

// The type words of the LABEL directive and of the OBJFLAG and PROP lists,
// by type code - 128.
static const char *const scalar_kinds[] = {
    "number",     "flag",    "question", "message", "string", "counter", "direction",
    "subroutine", "picture", "pix",      "font",    "song",   "roomflag", "time",
    "stdmsg",     "objflag", "prop",     "exit",    "roomflag/pix"};
constexpr int scalar_count = sizeof scalar_kinds / sizeof scalar_kinds[0];

const char *sym_kind_name(int dtype) {
  switch (dtype) {
    case 1: case 2: case 4: return "object";
    case AGT_ROOM: return "room";
    case AGT_NOUN: return "noun";
    case AGT_CREAT: return "creature";
    case AGT_DEFINE: return "define";
    default: break;
  }
  // Tested before the word list: the list covers codes 128 to 146, where bit 64 is clear, so none
  // of them is taken for a variable.
  if (dtype & AGT_VAR) return "variable";
  if (dtype >= AGT_NUM && dtype < AGT_NUM + scalar_count) return scalar_kinds[dtype - AGT_NUM];
  return "unknown";
}

int sym_kind_code(const char *name) {
  // The way back is coarser: codes 1, 2 and 4 share "object", which gives AGT_NONE, and "variable"
  // gives AGT_VAR without the other bits of the original code.
  static const struct {
    const char *name;
    int code;
  } fixed[] = {{"object", AGT_NONE}, {"room", AGT_ROOM}, {"noun", AGT_NOUN},
               {"creature", AGT_CREAT}, {"variable", AGT_VAR}, {"define", AGT_DEFINE}};
  for (const auto &k : fixed)
    if (strcmp(k.name, name) == 0) return k.code;
  for (int i = 0; i < scalar_count; i++)
    if (strcmp(scalar_kinds[i], name) == 0) return AGT_NUM + i;
  return -1;
}

uint64_t qgf_digest(uint64_t h, const uint8_t *data, size_t len) {
  for (size_t i = 0; i < len; i++) h = fnv_step(h, data[i]);
  return h;
}
