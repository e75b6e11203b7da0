/*   "objdefaults" : object head lines, default records and attribute maps   */
#include "objects/objdefaults.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "diag/diag.h"
#include "objects/objects.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "symbol/userattr.h"
#include "util/failure.h"
#include "util/memory.h"

objdefaults_rec od;

// Per kind (0 room, 1 noun, 2 creature).
struct objtypeinfo {
  void *def;       // the author's DEFAULT record
  void *def0;      // the dialect default record
  int16_t *first;  // first object number of the kind
  int32_t size;    // record size
};
static const objtypeinfo typedata[3] = {
    {&od.default_room, &gd.default0_room, &gd.first_room, sizeof(room_rec)},
    {&od.default_noun, &gd.default0_noun, &gd.first_noun, sizeof(noun_rec)},
    {&od.default_creat, &gd.default0_creat, &gd.first_creat, sizeof(creat_rec)},
};


#define ROW(yes, no, rec, field, dflt) \
  { yes, no, dflt, offsetof(rec, field) }
#define END_MAP \
  { IllKey, kEOL, 0, 0 }

const attr_map am_room[] = {
    ROW(kGameEnd, kNotGameEnd, room_rec, end, 0),
    ROW(kGameWin, kNotGameWin, room_rec, win, 0),
    ROW(kKillplayer, kNotKillplayer, room_rec, killplayer, 0),
    ROW(kPlayerDead, kNotPlayerDead, room_rec, killplayer, 0),
    END_MAP,
};

const attr_map am_noun[] = {
    ROW(kMovable, kUnmovable, noun_rec, movable, 1),
    ROW(kMoveable, kUnmoveable, noun_rec, movable, 1),
    ROW(kReadable, kUnreadable, noun_rec, readable, 0),
    ROW(kCloseable, kUncloseable, noun_rec, closable, 0),
    ROW(kClosable, kUnclosable, noun_rec, closable, 0),
    ROW(kOpenable, kUnopenable, noun_rec, closable, 0),
    ROW(kOpen, kClosed, noun_rec, open, 0),
    ROW(kLockable, kUnlockable, noun_rec, lockable, 0),
    ROW(kLocked, kUnlocked, noun_rec, locked, 0),
    ROW(kEdible, kInedible, noun_rec, edible, 0),
    ROW(kDrinkable, kUndrinkable, noun_rec, drinkable, 0),
    ROW(kPoisonous, kNonpoisonous, noun_rec, poisonous, 0),
    ROW(kOn, kOff, noun_rec, on, 0),
    ROW(kPushable, kNotPushable, noun_rec, pushable, 0),
    ROW(kPullable, kNotPullable, noun_rec, pullable, 0),
    ROW(kPlayable, kNotPlayable, noun_rec, playable, 0),
    ROW(kTurnable, kNotTurnable, noun_rec, turnable, 0),
    ROW(kIsLight, kNotIsLight, noun_rec, light, 0),
    ROW(kGameWin, kNotGameWin, noun_rec, win, 0),
    ROW(kCanShoot, kNotCanShoot, noun_rec, shootable, 0),
    ROW(kWearable, kUnwearable, noun_rec, wearable, 0),
    ROW(kPlural, kSingular, noun_rec, plural, 0),
    END_MAP,
};

const attr_map am_creat[] = {
    ROW(kHostile, kFriendly, creat_rec, hostile, 0),
    ROW(kGroupmember, kNotGroupmember, creat_rec, groupmemb, 0),
    ROW(kGlobal, kNotGlobal, creat_rec, isglobal, 0),
    END_MAP,
};

static void set_attr(void *obj, uint16_t offset, uint8_t val) {
  static_cast<uint8_t *>(obj)[offset] = val;
}

// Per map, the first row naming each keyword (0: none, else row + 1;
// negative for its keyno), made on the map's first use, so that a line
// of an object section finds its flag with one look-up, not a scan.
struct attr_lookup {
  const attr_map *map;
  int16_t row[IllKey + 1];
};
static attr_lookup lookups[3];

static const attr_lookup *lookup_of(const attr_map *attrlist) {
  for (attr_lookup &l : lookups) {
    if (l.map == attrlist) return &l;
    if (l.map != nullptr) continue;
    l.map = attrlist;
    for (int16_t r = 0; attrlist[r].keyyes != IllKey; r++) {
      int16_t &yes = l.row[attrlist[r].keyyes], &no = l.row[attrlist[r].keyno];
      if (yes == 0) yes = static_cast<int16_t>(r + 1);
      if (no == 0) no = static_cast<int16_t>(-(r + 1));
    }
    return &l;
  }
  return nullptr;
}

bool scan_attr(key_type keyword, const attr_map *attrlist, void *obj) {
  const attr_lookup *l = lookup_of(attrlist);
  if (l != nullptr && keyword >= 0 && keyword <= IllKey) {
    int r = l->row[keyword];
    if (r == 0) return false;
    set_attr(obj, attrlist[r > 0 ? r - 1 : -r - 1].offset, r > 0 ? 1 : 0);
    return true;
  }
  for (const attr_map *a = attrlist; a->keyyes != IllKey; a++) {
    if (a->keyyes == keyword) {
      set_attr(obj, a->offset, 1);
      return true;
    }
    if (a->keyno == keyword) {
      set_attr(obj, a->offset, 0);
      return true;
    }
  }
  return false;
}

static void set_default_attr(const attr_map *attrlist, void *obj) {
  for (const attr_map *a = attrlist; a->keyyes != IllKey; a++)
    set_attr(obj, a->offset, a->default_val);
}

/* ---------------------------------------------------------------------- */
/* Records and slices of an object number                                 */

static void *kind_table(int tindex) {
  switch (tindex) {
    case 0: return gd.room;
    case 1: return gd.noun;
    default: return gd.creature;
  }
}

// The number of objects of a kind (rangefix, without a call: every head
// line asks several times).
static int32_t kind_count(int tindex) {
  int32_t n = tindex == 0   ? gd.maxroom - gd.first_room + 1
              : tindex == 1 ? gd.maxnoun - gd.first_noun + 1
                            : gd.maxcreat - gd.first_creat + 1;
  return n > 0 ? n : 0;
}

static int16_t kind_flags(int tindex) {
  return tindex == 0 ? gd.num_rflags : tindex == 1 ? gd.num_nflags : gd.num_cflags;
}

static int16_t kind_props(int tindex) {
  return tindex == 0 ? gd.num_rprops : tindex == 1 ? gd.num_nprops : gd.num_cprops;
}

// A number outside the kind's table (only after a failed declaration)
// gives no record, so no section can write outside the table.
static bool setref(void **rref, int tindex, int32_t curr) {
  int32_t i = curr - *typedata[tindex].first;
  *rref = nullptr;
  if (i < 0) return false;
  if (pass == PASS_1 && tindex == 0) return true;  // rooms exist from pass 2 on
  void *table = kind_table(tindex);
  if (table == nullptr || i >= kind_count(tindex)) return false;
  *rref = static_cast<char *>(table) + (size_t)i * typedata[tindex].size;
  return true;
}

// The kinds' parts of an area follow each other: rooms, nouns, creatures.
// A slice that does not exist (pass 1, an object of no kind) is NULL.
// curr -1: the DEFAULT slices, -2: the dialect slices of the kind.
static void setoattr(uint8_t **oflag, int32_t **oprop, int tindex, int32_t curr) {
  int32_t nr = curr >= 0 ? kind_count(0) : 1;
  int32_t nn = curr >= 0 ? kind_count(1) : 1;
  int32_t f = 0, p = 0;
  if (tindex >= 1) {
    f += nr * gd.num_rflags;
    p += nr * gd.num_rprops;
  }
  if (tindex == 2) {
    f += nn * gd.num_nflags;
    p += nn * gd.num_nprops;
  }
  uint8_t *fbase = nullptr;
  int32_t *pbase = nullptr;
  if (curr == -2) {
    fbase = od.def0_objflag;
    pbase = od.def0_objprop;
  } else if (curr == -1) {
    fbase = od.default_objflag;
    pbase = od.default_objprop;
  } else if (curr >= 0) {
    int32_t i = curr - *typedata[tindex].first;
    if (i >= 0 && i < kind_count(tindex)) {
      fbase = gd.objflag;
      pbase = gd.objprop;
      f += i * kind_flags(tindex);
      p += i * kind_props(tindex);
    }
  }
  *oflag = fbase != nullptr ? fbase + f : nullptr;
  *oprop = pbase != nullptr ? pbase + p : nullptr;
}

/* ---------------------------------------------------------------------- */
/* Head lines                                                             */

// A head word is recognised by its first letters alone, in any case.
// Head words are lower case, so a first letter that differs settles it.
static bool head_word(const char *word) {
  if (lower(sc.lineptr[0]) != word[0]) return false;
  return qgf::strncasecmp(sc.lineptr, word, (int)strlen(word)) == 0;
}

// p_objdeclare -> DEFAULT | [CLASS] object [LIKE object | IS-A object | CLEAR]
int16_t p_objdeclare(int otype, void **rcobj, void **rdefrec, uint8_t **oflag,
                     int32_t **oprop, uint8_t **doflag, int32_t **doprop,
                     bool *ris_a) {
  int tindex;
  switch (otype) {
    case AGT_ROOM: tindex = 0; break;
    case AGT_NOUN: tindex = 1; break;
    case AGT_CREAT: tindex = 2; break;
    default: internal_error("INTERNAL ERROR: Invalid otype in p_objdeclare().");
  }
  *rdefrec = nullptr;
  *doflag = nullptr;
  *doprop = nullptr;
  p_space();
  *ris_a = false;
  bool is_class = false;
  if (head_word("default")) {
    *rcobj = typedata[tindex].def;
    setoattr(oflag, oprop, tindex, -1);
    scan_skip(7);
  } else {
    if (head_word("class")) {
      scan_skip(5);
      is_class = true;
    }
    int32_t n = p_declare(otype);
    setref(rcobj, tindex, n);
    setoattr(oflag, oprop, tindex, n);
  }
  int16_t plain = is_class ? -1 : 1;
  if (pass == PASS_1) return plain;

  p_space();
  if (head_word("like") || head_word("is-a")) {
    *ris_a = *sc.lineptr == 'i' || *sc.lineptr == 'I';
    scan_skip(4);
    int16_t m = p_prop(otype, *ris_a ? "IS-A" : "LIKE");
    if (setref(rdefrec, tindex, m)) {
      setoattr(doflag, doprop, tindex, m);
      return is_class ? -m : m;
    }
  } else if (head_word("clear")) {
    *rdefrec = typedata[tindex].def0;
    setoattr(doflag, doprop, tindex, -2);
    return plain;
  }
  *rdefrec = typedata[tindex].def;
  setoattr(doflag, doprop, tindex, -1);
  return plain;
}

// p_flagnum -> [roomflag label] | number  (0..31)
int16_t p_flagnum() {
  if (pass == PASS_1) return 0;
  int32_t v = p_dyndeclare(AGT_ROOMFLAG);
  if (v >= 0 && v <= 31) return (int16_t)v;
  reporterror(PASS_2, E_ERROR, "FLAG value out of range.", nullptr);
  return 0;
}

/* ---------------------------------------------------------------------- */
/* Default records and areas                                              */

void set_obj_defaults() {
  forget_object_places();
  od.default_room = gd.default0_room;
  od.default_noun = gd.default0_noun;
  od.default_creat = gd.default0_creat;
}

static void init_def_room() {
  gd.default0_room = room_rec{};
  gd.default0_room.oclass = 1;
  gd.default0_room.unused = 1;
  set_default_attr(am_room, &gd.default0_room);
}

static void init_def_noun() {
  gd.default0_noun = noun_rec{};
  gd.default0_noun.weight = 10;
  gd.default0_noun.size = 10;
  gd.default0_noun.oclass = 1;
  set_default_attr(am_noun, &gd.default0_noun);
}

static void init_def_creat() {
  gd.default0_creat = creat_rec{};
  gd.default0_creat.threshold = 3;
  gd.default0_creat.timethresh = -1;
  gd.default0_creat.oclass = 1;
  set_default_attr(am_creat, &gd.default0_creat);
}

void objdefaults_reset() {
  r_free(od.def0_objflag);
  r_free(od.default_objflag);
  r_free(od.def0_objprop);
  r_free(od.default_objprop);
  od = objdefaults_rec{};
}

void init_def_obj() {
  init_def_room();
  init_def_noun();
  init_def_creat();
}

void init_room(int32_t numrec) {
  if (gd.room != nullptr) internal_error("INTERNAL ERROR: init_room() called twice.");
  gd.room = static_cast<room_rec *>(
      rmalloc_table((size_t)rangefix(numrec) * sizeof(room_rec)));
  for (int32_t i = 0; i < numrec; i++) gd.room[i] = gd.default0_room;
}

// n zeroed elements; never NULL, so every slice of a kind has a base.
static void *zeroed(int32_t n, size_t elsize) {
  size_t size = (size_t)(n > 0 ? n : 1) * elsize;
  void *p = rmalloc_table(size);
  memset(p, 0, size);
  return p;
}

void set_userattr_defaults() {
  recalc_userattr();
  int32_t nflag = gd.num_rflags + gd.num_nflags + gd.num_cflags;
  int32_t nprop = gd.num_rprops + gd.num_nprops + gd.num_cprops;
  gd.objflag = static_cast<uint8_t *>(zeroed(objextsize(0), 1));
  od.default_objflag = static_cast<uint8_t *>(zeroed(nflag, 1));
  od.def0_objflag = static_cast<uint8_t *>(zeroed(nflag, 1));
  gd.objprop = static_cast<int32_t *>(zeroed(objextsize(1), sizeof(int32_t)));
  od.default_objprop = static_cast<int32_t *>(zeroed(nprop, sizeof(int32_t)));
  od.def0_objprop = static_cast<int32_t *>(zeroed(nprop, sizeof(int32_t)));
}
