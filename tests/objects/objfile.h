/*   "objfile" : reads the object records of a compiled game file back   */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/gamedata.h"
#include "gamefile/fields.h"
#include "gamefile/format.h"
#include "../support/qgfc_run.h"

namespace qgfc_test {

// The objects of a game file, decoded with the writer's own field tables.
// Text fields of the records are NULL; their texts are in the *_text lists.
struct game_objects {
  int16_t first_room = 0, first_noun = 0, first_creat = 0, exitmsg_base = 0;
  int16_t num_rflags = 0, num_nflags = 0, num_cflags = 0;
  int16_t num_rprops = 0, num_nprops = 0, num_cprops = 0;
  uint8_t version = 0;     // 2 full form, 1 reduced
  uint32_t index_len = 0;  // blocks the index declares
  // Element 0 is the object with the first number of its kind. The text lists run in step with the
  // records, so both take the same index.
  std::vector<room_rec> rooms;
  std::vector<std::string> room_name;
  std::vector<noun_rec> nouns;
  std::vector<std::string> noun_short, noun_position;
  std::vector<creat_rec> creats;
  std::vector<std::string> creat_short;
  std::vector<std::string> dict;
  std::vector<int16_t> syntbl;
  std::vector<uint8_t> objflag;
  std::vector<int32_t> objprop;
  std::vector<flagdef_rec> flagtable;
  std::vector<propdef_rec> proptable;

  // Takes the game's object number. A number outside the range makes at() throw; one below the
  // first wraps to a huge index and throws too.
  const room_rec &room_no(int n) const { return rooms.at(n - first_room); }
  const noun_rec &noun_no(int n) const { return nouns.at(n - first_noun); }
  const creat_rec &creat_no(int n) const { return creats.at(n - first_creat); }
  // The words of a synonym list.
  std::vector<std::string> words(slist s) const {
    std::vector<std::string> w;
    // The list starts at index s of syntbl and ends at a 0 or at the end of the table. A word
    // number that does not fit the dictionary becomes "<bad word>" instead of stopping the walk.
    for (size_t i = s; i < syntbl.size() && syntbl[i] != 0; i++)
      w.push_back(syntbl[i] > 0 && (size_t)syntbl[i] < dict.size() ? dict[syntbl[i]]
                                                                  : "<bad word>");
    return w;
  }
  // The first match counts; -1 means that the word is not in the dictionary.
  int word_no(const std::string &w) const {
    for (size_t i = 0; i < dict.size(); i++)
      if (dict[i] == w) return (int)i;
    return -1;
  }
};

// Offset of a global's field in the game information record.
inline size_t info_offset(const void *global) {
  size_t pos = 0;
  int bools = 0;
  for (const file_info *f = fi_gameinfo; f->ftype != FLD_END; f++) {
    // Neighbouring flags share bytes, so they are only counted here. They are skipped before the
    // comparison, which means that the offset of a flag cannot be asked for.
    if (f->ftype == FLD_BOOL) {
      bools++;
      continue;
    }
    // Closes a run of flags, rounded up to whole bytes: 9 flags take (9 + 7) / 8 = 2. It has to
    // come before the comparison, or the field after the run would get too low an offset.
    pos += (bools + 7) / 8;
    bools = 0;
    if (f->ptr == global) return pos;
    pos += ft_leng[f->ftype];
  }
  // Says that the table does not list this global.
  return (size_t)-1;
}

// Decodes block blk as records of type Rec with the field table fi.
template <typename Rec>
std::vector<Rec> read_records(const std::vector<uint8_t> &q, int blk,
                              const file_info *fi) {
  index_entry b = block(q, blk);
  // A copy, because the pointers are changed below and the table belongs to the writer. The end
  // mark is copied as well.
  std::vector<file_info> fields;
  for (const file_info *f = fi;; f++) {
    fields.push_back(*f);
    if (f->ftype == FLD_END) break;
  }
  std::vector<Rec> out(b.numrec);
  // Description pointers have no place in Rec, so they are decoded into this one variable and
  // dropped.
  descr_ptr scratch{};
  for (uint32_t i = 0; i < b.numrec; i++) {
    out[i] = Rec{};
    // The targets are set anew for each record. That works because out has its full size from the
    // start and its elements do not move.
    for (file_info &f : fields)
      f.ptr = f.dtype == DT_DESCR_ARRAY
                  ? static_cast<void *>(&scratch)
                  : static_cast<void *>(reinterpret_cast<char *>(&out[i]) + f.offset);
    read_filerec(fields.data(), q.data() + b.file_offset + (size_t)i * b.recsize,
                 (int32_t)b.recsize);
  }
  return out;
}

// A text field decoded into static_str: back to its text, field cleared.
inline std::string take_text(char *&field, const std::string &statics) {
  // The decoded pointer is turned back into an offset, so gd.static_str must still be the buffer
  // used for decoding. The field is cleared because that buffer does not outlive read_objects.
  size_t ofs = (size_t)(field - gd.static_str);
  field = nullptr;
  return ofs < statics.size() ? std::string(statics.c_str() + ofs) : "<bad offset>";
}

inline game_objects read_objects(const std::vector<uint8_t> &q) {
  game_objects g;
  g.version = q.at(5);
  g.index_len = block(q, QB_INDEX).numrec;
  // Uses the address of a gd member only as the key for its field; the value comes from the file
  // and gd keeps its own.
  auto field = [&](const void *global) { return i16(q, info(q, info_offset(global))); };
  g.first_room = field(&gd.first_room);
  g.first_noun = field(&gd.first_noun);
  g.first_creat = field(&gd.first_creat);
  g.exitmsg_base = field(&gd.exitmsg_base);
  g.num_rflags = field(&gd.num_rflags);
  g.num_nflags = field(&gd.num_nflags);
  g.num_cflags = field(&gd.num_cflags);
  g.num_rprops = field(&gd.num_rprops);
  g.num_nprops = field(&gd.num_nprops);
  g.num_cprops = field(&gd.num_cprops);

  index_entry st = block(q, QB_STATIC);
  std::string statics;
  for (uint32_t i = 0; i < st.numrec; i++)
    statics += (char)scramble_byte(q.at(st.file_offset + i));
  // From here to the restoring line gd.static_str points at a local buffer. The record reads and
  // take_text both depend on it, so they must stay in between.
  char *saved = gd.static_str;
  std::vector<char> base(statics.begin(), statics.end());
  // The extra NUL ends the last text and keeps the buffer from being empty.
  base.push_back(0);
  gd.static_str = base.data();  // text fields decode as pointers into this copy
  g.rooms = read_records<room_rec>(q, QB_ROOM, fi_room);
  g.nouns = read_records<noun_rec>(q, QB_NOUN, fi_noun);
  g.creats = read_records<creat_rec>(q, QB_CREAT, fi_creat);
  for (room_rec &r : g.rooms) g.room_name.push_back(take_text(r.name, statics));
  for (noun_rec &n : g.nouns) {
    g.noun_short.push_back(take_text(n.shortdesc, statics));
    g.noun_position.push_back(take_text(n.position, statics));
  }
  for (creat_rec &c : g.creats) g.creat_short.push_back(take_text(c.shortdesc, statics));
  gd.static_str = saved;

  g.dict = dictionary(q);
  index_entry syn = block(q, QB_SYNTBL);
  for (uint32_t i = 0; i < syn.numrec; i++) g.syntbl.push_back(i16(q, syn.file_offset + 2 * i));
  // The index must reach as far as the property table. If it is shorter, as in the reduced form,
  // the flag and property lists stay empty.
  if (g.index_len > QB_PROPTABLE) {
    index_entry of = block(q, QB_OBJFLAG), op = block(q, QB_OBJPROP);
    for (uint32_t i = 0; i < of.numrec; i++) g.objflag.push_back(q.at(of.file_offset + i));
    for (uint32_t i = 0; i < op.numrec; i++)
      g.objprop.push_back((int32_t)u32(q, op.file_offset + 4 * i));
    g.flagtable = read_records<flagdef_rec>(q, QB_FLAGTABLE, fi_flagrec);
    g.proptable = read_records<propdef_rec>(q, QB_PROPTABLE, fi_proprec);
  }
  return g;
}

}  // namespace qgfc_test
