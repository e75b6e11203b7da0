/*   "gamedata" : the game data model and its attribute access functions   */
#include "gamedata/gamedata.h"

#include <cstring>
#include <initializer_list>

#include "diag/diag.h"
#include "gamedata/verbs.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

// Holds the shared game data record gd and the functions that count, locate and change object
// attributes in it. Throughout, type 0 stands for rooms, 1 for nouns and 2 for creatures, and an
// attribute is either a flag or a property. gamedata_reset frees the tables and returns the record
// to its initial state.
game_data_rec gd;

const char *const verstr[] = {"????", "SMALL", "BIG", "MASTER", "SOGGY"};
const char *const averstr[] = {
    "????",    "1.0",     "1.18",   "1.2",     "1.32/COS", "Classic",
    "1.82",    "1.83",    "1.5/H",  "1.5/F",   "1.6",      "ME/1.0b",
    "ME/1.0a", "ME/1.5",  "ME/1.55", "ME/1.6", "Qgfc"};
const char *const portstr = "DOS Version";

// Both ends are included: first 2 and last 5 give 4 before rangefix.
static int32_t count_of(int16_t first, int16_t last) {
  return rangefix(static_cast<int32_t>(last) - first + 1);
}

// Total of attributes times objects over the three types, for flags when op is 0 and otherwise for
// properties. Two flags on 10 rooms and one on 20 nouns make 40.
int32_t objextsize(int op) {
  int32_t rooms = count_of(gd.first_room, gd.maxroom);
  int32_t nouns = count_of(gd.first_noun, gd.maxnoun);
  int32_t creats = count_of(gd.first_creat, gd.maxcreat);
  if (op == 0)
    return gd.num_rflags * rooms + gd.num_nflags * nouns + gd.num_cflags * creats;
  return gd.num_rprops * rooms + gd.num_nprops * nouns + gd.num_cprops * creats;
}

static void invalid_type() { rprintf("INT ERROR: Invalid object type.\n"); }

int16_t num_oattrs(int t, bool isflag) {
  switch (t) {
    case 0: return isflag ? gd.num_rflags : gd.num_rprops;
    case 1: return isflag ? gd.num_nflags : gd.num_nprops;
    case 2: return isflag ? gd.num_cflags : gd.num_cprops;
  }
  invalid_type();
  return 0;
}

// id is not range-checked. For an invalid type the result is -1 and *ofs is left unset, so test
// the result before using *ofs.
int32_t lookup_objflag(int id, int t, int *ofs) {
  switch (t) {
    case 0: *ofs = gd.flagtable[id].rbit; return gd.flagtable[id].r;
    case 1: *ofs = gd.flagtable[id].nbit; return gd.flagtable[id].n;
    case 2: *ofs = gd.flagtable[id].cbit; return gd.flagtable[id].c;
  }
  invalid_type();
  return -1;
}

int32_t lookup_objprop(int id, int t) {
  switch (t) {
    case 0: return gd.proptable[id].r;
    case 1: return gd.proptable[id].n;
    case 2: return gd.proptable[id].c;
  }
  invalid_type();
  return -1;
}

// Bit 1 of op keeps the old flag and bit 0 then flips it: 0 clears, 1 sets, 2 just reads, 3
// toggles. With *pf 5 and ofs 1, op 1 gives 7 and returns true. ofs must be 0 to 7 and op 0 to 3.
// The result is the state after the change.
rbool op_simpflag(uint8_t *pf, int ofs, int op) {
  unsigned mask = 1u << ofs;
  *pf = static_cast<uint8_t>((*pf & (~mask | ((op >> 1) << ofs))) ^
                             ((op & 1) << ofs));
  return (*pf & mask) != 0;
}

// A line array holds its text in one block at txt[0].
void free_descr(descr_line *txt) {
  if (txt == nullptr) return;
  // The text goes first, because its address is stored in the array freed next.
  r_free(txt[0]);
  r_free(txt);
}

void gamedata_reset() {
  // Each command owns a data block reachable only through the table, so these go before the table
  // itself.
  if (gd.command != nullptr)
    for (int32_t i = 0; i < gd.last_cmd; i++) r_free(gd.command[i].data);
  for (void *table : {(void *)gd.room, (void *)gd.noun, (void *)gd.creature,
                      (void *)gd.command, (void *)gd.cmd_ptr, (void *)gd.static_str,
                      (void *)gd.err_ptr, (void *)gd.msg_ptr, (void *)gd.quest_ptr,
                      (void *)gd.ans_ptr, (void *)gd.room_ptr, (void *)gd.help_ptr,
                      (void *)gd.special_ptr, (void *)gd.noun_ptr, (void *)gd.push_ptr,
                      (void *)gd.pull_ptr, (void *)gd.text_ptr, (void *)gd.turn_ptr,
                      (void *)gd.play_ptr, (void *)gd.creat_ptr, (void *)gd.talk_ptr,
                      (void *)gd.ask_ptr, (void *)gd.userstr, (void *)gd.pictlist,
                      (void *)gd.pixlist, (void *)gd.fontlist, (void *)gd.songlist,
                      (void *)gd.globalnoun, (void *)gd.userprep, (void *)gd.verbinfo,
                      (void *)gd.flagtable, (void *)gd.proptable, (void *)gd.objflag,
                      (void *)gd.objprop})
    r_free(table);
  // Clears the freed pointers and the counts together, so a repeated reset finds nothing to free
  // twice.
  gd = game_data_rec{};
}
