/*   "objects" : ROOM, NOUN and CREATURE sections   */
#include "objects/objects.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "descr/msgref.h"
#include "diag/detail.h"
#include "diag/diag.h"
#include "diag/suggest.h"
#include "gamedata/dict.h"
#include "objects/objdefaults.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "symbol/define.h"
#include "symbol/operand.h"
#include "symbol/replace.h"
#include "symbol/userattr.h"
#include "symbol/verbcode.h"
#include "symbol/words.h"
#include "util/failure.h"
#include "util/memory.h"

// Exit keywords come in two runs of twelve in path order.
static_assert(kNorth == 71 && kExit == 82 && kN == 83 && kOut == 94);
// Keyword runs that make a short description suspicious.
static_assert(kLocation == 116 && kClass == 166);
static_assert(kWeapon == 169 && kFemale == 186);

static const int SPECIAL_EXIT = 12;

// The user attributes of one object and of its copy source.
struct attr_slices {
  uint8_t *oflag, *doflag;
  int32_t *oprop, *doprop;
};

// An object's head line as p_objdeclare reads it: the record to fill (null
// when there is none), the record it copies, its attribute slices, and the
// number or copy source r.
struct obj_head {
  void *rec, *src;
  attr_slices a;
  bool is_a;
  int16_t r;
};

static obj_head read_head(int otype) {
  obj_head h;
  h.r = p_objdeclare(otype, &h.rec, &h.src, &h.a.oflag, &h.a.oprop, &h.a.doflag, &h.a.doprop,
                     &h.is_a);
  return h;
}

/* ---------------------------------------------------------------------- */
/* Copies                                                                 */

static void copy_attrs(uint8_t *dflag, const uint8_t *sflag, int16_t nflag,
                       int32_t *dprop, const int32_t *sprop, int16_t nprop) {
  if (dflag != nullptr && sflag != nullptr && nflag > 0)
    memmove(dflag, sflag, (size_t)nflag);
  if (dprop != nullptr && sprop != nullptr && nprop > 0)
    memmove(dprop, sprop, (size_t)nprop * sizeof(int32_t));
}

// Copy a record and its user attributes; copy_noun and copy_creat keep the
// destination's name, adjective and synonyms and do nothing for a NULL src.
static void copy_room(room_rec *dest, uint8_t *dflag, int32_t *dprop,
               const room_rec *src, const uint8_t *sflag, const int32_t *sprop) {
  if (src == nullptr) return;
  if (dest != src) *dest = *src;
  copy_attrs(dflag, sflag, gd.num_rflags, dprop, sprop, gd.num_rprops);
}

// A noun's or creature's name, adjective and synonyms come from pass 1 and
// stay when the rest of the record is copied.
template <typename obj_rec>
static void copy_keeping_words(obj_rec *dest, const obj_rec *src) {
  slist syns = dest->syns;
  word name = dest->name, adj = dest->adj;
  if (dest != src) *dest = *src;
  dest->syns = syns;
  dest->name = name;
  dest->adj = adj;
}

static void copy_noun(noun_rec *dest, uint8_t *dflag, int32_t *dprop,
               const noun_rec *src, const uint8_t *sflag, const int32_t *sprop) {
  if (src == nullptr) return;
  copy_keeping_words(dest, src);
  copy_attrs(dflag, sflag, gd.num_nflags, dprop, sprop, gd.num_nprops);
}

static void copy_creat(creat_rec *dest, uint8_t *dflag, int32_t *dprop,
                const creat_rec *src, const uint8_t *sflag,
                const int32_t *sprop) {
  if (src == nullptr) return;
  copy_keeping_words(dest, src);
  copy_attrs(dflag, sflag, gd.num_cflags, dprop, sprop, gd.num_cprops);
}

// The class of an object whose head named a copy source (|r| > 1, r
// negative after CLASS). The source must be defined further up; it hands
// on its own number when it is a class or IS-A names it.
static int16_t named_class(int16_t copied, int16_t r, bool src_defined,
                           int16_t src_class, bool is_a, const char *msg,
                           const char *word) {
  if (!src_defined) {
    reporterror(PASS_2, E_ERROR, msg, word);
    return copied;
  }
  if (src_class < 0 || is_a) return r;
  if (r < 0) return (int16_t)-src_class;
  return copied;
}

// CLASS without a copy source marks the object as a class and keeps the
// class it copied (the finishing step drops the mark).
static int16_t marked_class(int16_t copied, int16_t r) {
  return r < 0 && copied > 0 ? (int16_t)-copied : copied;
}

// The class of a noun or creature after its head: named_class when the head
// names a copy source (|r| > 1), else unnamed.
static int16_t like_class(int16_t copied, int16_t r, bool src_defined, int16_t src_class,
                          bool is_a, int16_t unnamed) {
  if (r >= -1 && r <= 1) return unnamed;
  return named_class(copied, r, src_defined, src_class, is_a,
                     "LIKE may only reference previous objects.", nullptr);
}

/* ---------------------------------------------------------------------- */
/* Shared line helpers                                                    */

// Pass 1: a note when a short description (otype 8, 16, 32) begins with an
// attribute keyword.
static void check_for_key(int otype) {
  key_type k = p_key();
  bool hit = false;
  if (otype == AGT_NOUN)
    hit = (k >= kLocation && k <= kClass) || k == kGameWin || k == kKey ||
          k == kPoints || k == kScore || k == kPicture || k == kInitial ||
          k == kRem;
  else if (otype == AGT_CREAT)
    hit = (k >= kWeapon && k <= kFemale) || k == kLocation || k == kPoints ||
          k == kScore || k == kPicture || k == kInitial ||
          k == kNounSynonyms || k == kNounSynonym || k == kClass || k == kRem;
  if (hit) reporterror(PASS_1, E_NOTE, "Suspicious short description.", nullptr);
}

// The keywords that an attribute line of each kind takes besides its
// attribute map; the exits for rooms.
static const key_type room_keys[] = {
    kKey, kLight, kLockedDoor, kPoints, kScore, kPicture, kRoomSynonyms, kRoomSynonym,
    kFlags, kPix, kInitial, kAutoexec, kNot, kClass, kRem, kSpecial, kNorth, kSouth,
    kEast, kWest, kNortheast, kNorthwest, kSoutheast, kSouthwest, kUp, kDown, kEnter,
    kExit, kN, kS, kE, kW, kNE, kNW, kSE, kSW, kU, kD, kIn, kOut};
static const key_type noun_keys[] = {
    kLocation, kKey, kClass, kInitial, kPicture, kFlag, kSize, kWeight, kPoints, kScore,
    kNumShots, kPosition, kRelatedName, kNounSynonyms, kNounSynonym, kGlobal, kNotGlobal,
    kNot, kRem};
static const key_type creat_keys[] = {
    kLocation, kWeapon, kClass, kFlag, kPoints, kScore, kPicture, kInitial, kThreshold,
    kTimeThresh, kGender, kNot, kRem, kNounSynonyms, kCreatureSynonyms, kThing, kMan,
    kWoman, kMale, kFemale};

struct line_kind_rec {
  const char *wrong;  // the message for a keyword of another place
  const attr_map *attrs;
  const key_type *keys;
  size_t nkeys;
};
static const line_kind_rec room_kind = {"Invalid keyword in ROOM structure.", am_room, room_keys,
                                        std::size(room_keys)};
static const line_kind_rec noun_kind = {"Invalid keyword in NOUN structure.", am_noun, noun_keys,
                                        std::size(noun_keys)};
static const line_kind_rec creat_kind = {"Invalid keyword in CREATURE structure.", am_creat,
                                         creat_keys, std::size(creat_keys)};

// The keyword of kind closest to the len bytes at word.
static std::string keyword_hint(const line_kind_rec &kind, const char *word, size_t len) {
  suggest_rec s(std::string_view(word, len));
  for (size_t i = 0; i < kind.nkeys; i++) s.offer(keyword_list[kind.keys[i]]);
  for (const attr_map *a = kind.attrs; a->keyyes != IllKey; a++) {
    s.offer(keyword_list[a->keyyes]);
    if (a->keyno != IllKey) s.offer(keyword_list[a->keyno]);
  }
  return in_case_of(s.best(), s.word);
}

// Where each object of pass 2 was defined, for the note at a second
// definition: per kind (room, noun, creature), by the index of its record,
// the file (in files) and the line; line 0 for none yet.
struct object_place_rec {
  int32_t file = 0, line = 0;
};
struct objects_state_rec {
  std::vector<object_place_rec> places[3];
  std::vector<std::string> files;  // the files named so far, each once a run
};
static objects_state_rec obs;

void objects_reset() { obs = objects_state_rec{}; }

void forget_object_places() {
  for (auto &p : obs.places) p.clear();
}

// The file of the line being read, as a place's file number.
static int32_t place_file() {
  const char *f = srcpath != nullptr ? srcpath : (srcname != nullptr ? srcname : "");
  // Sections come file by file: the last file named is nearly always it.
  size_t k = obs.files.size();
  if (k > 0 && obs.files[k - 1] == f) return static_cast<int32_t>(k - 1);
  for (k = 0; k < obs.files.size(); k++)
    if (obs.files[k] == f) return static_cast<int32_t>(k);
  obs.files.emplace_back(f);
  return static_cast<int32_t>(k);
}

// The head of the section of record i of kind (0 room, 1 noun, 2 creature),
// in pass 2: its first definition, or a second one (dup_msg), noted at the
// first.
static void object_defined_at(int kind, size_t i, bool again, const char *dup_msg) {
  std::vector<object_place_rec> &places = obs.places[kind];
  if (!again) {
    if (i >= places.size()) places.resize(i + 1);
    places[i] = {place_file(), lineno};
    return;
  }
  if (i < places.size() && places[i].line > 0)
    diag_hint({"first defined here", obs.files[(size_t)places[i].file], places[i].line, 0, 0});
  reporterror(PASS_2, E_ERROR, dup_msg, nullptr);
}

static void object_defined(const room_rec *rec, bool again, const char *dup_msg) {
  object_defined_at(0, (size_t)(rec - gd.room), again, dup_msg);
}
static void object_defined(const noun_rec *rec, bool again, const char *dup_msg) {
  object_defined_at(1, (size_t)(rec - gd.noun), again, dup_msg);
}
static void object_defined(const creat_rec *rec, bool again, const char *dup_msg) {
  object_defined_at(2, (size_t)(rec - gd.creature), again, dup_msg);
}

// A line that no table takes; its keyword (or word) is at kw.
static void bad_keyword(key_type k, const line_kind_rec &kind, const char *kw) {
  if (pass != PASS_2) return;
  if (k == IllKey || k == kEOL) {
    size_t len = word_length(kw);
    if (len == 0) len = strcspn(kw, " \t");
    if (len > 0) {
      about_word(kw, len);
      diag_did_you_mean(keyword_hint(kind, kw, len));
    }
    reporterror(PASS_2, E_WARNING, "Unrecognized keyword.", nullptr);
    return;
  }
  about_word(kw, strlen(keyword_list[k]));
  // A section's head inside a section: the one before was left open.
  if (k >= kAskDescr && k <= kLabel && k != kRem) hint_open_block();
  reporterror(PASS_2, E_WARNING, kind.wrong, nullptr);
}

// Whether the attribute line of keyword k ends with its value (or with k
// itself), so that text after it is extra.
static bool ends_with_value(key_type k) {
  switch (k) {
    case kKey: case kLight: case kLockedDoor: case kPoints: case kScore: case kPicture:
    case kClass: case kInitial: case kNot: case kLocation: case kFlag: case kSize:
    case kWeight: case kNumShots: case kGlobal: case kNotGlobal: case kWeapon:
    case kThreshold: case kThreshhold: case kTimeThresh: case kTimeThres: case kTimethresh:
    case kGender: return true;
    default: return false;
  }
}

// An attribute line is done: text after it is extra, unless the line had
// an error already (an undefined label leaves its value behind).
static void line_done(int16_t errors_before) {
  if (pass == PASS_2 && e_cnt[E_ERROR] == errors_before) check_extra_text(PASS_2);
}

// Index into path of an exit keyword, or -1.
static int exit_index(key_type k) {
  if (k >= kNorth && k <= kExit) return k - kNorth;
  if (k >= kN && k <= kOut) return k - kN;
  if (k == kSpecial) return SPECIAL_EXIT;
  return -1;
}

// p_roomflag -> [label] | number ...  (room flags 1..32, room pictures above)
// The items of a FLAGS line (nounflag set) or a PIX line (nounflag NULL).
static void p_roomflag(uint32_t *nounflag, uint32_t *pixflag) {
  for (;;) {
    p_skipjunk(SKIP_TO_DIGIT, PASS_1);
    if (*sc.lineptr == 0) return;
    char *item = sc.lineptr;
    int32_t v = p_label(nounflag != nullptr ? AGT_GENFLAG : AGT_PIX) - 1;
    if (nounflag == nullptr) v += 32;
    if (v >= 0 && v < 32) {
      if (nounflag != nullptr) *nounflag |= 1u << v;
    } else if (v >= 32 && v < 64) {
      *pixflag |= 1u << (v - 32);
    }
    if (sc.lineptr == item) p_skiplabel();
  }
}

/* ---------------------------------------------------------------------- */
/* ROOM                                                                   */

static void room_line(room_rec *rec, const attr_slices &a) {
  int16_t errors = e_cnt[E_ERROR];
  if (p_objattr(0, a.oflag, a.oprop, false)) return line_done(errors);
  const char *kw = sc.lineptr;
  key_type k = p_key();
  int d = exit_index(k);
  if (pass == PASS_1 || rec == nullptr) {
    // Only read past texts written in place.
    if (k == kInitial) p_genmsg("initial");
    else if (d >= 0) p_exit(keyword_list[k]);
    return;
  }
  if (scan_attr(k, am_room, rec)) return line_done(errors);
  if (d >= 0) {
    rec->path[d] = p_exit(keyword_list[k]);
    return line_done(errors);
  }
  switch (k) {
    case kKey: rec->key = p_prop(AGT_NONE | AGT_NOUN | AGT_CREAT, "key"); break;
    case kLight: rec->light = p_prop(AGT_NONE | AGT_SELF | AGT_NOUN | AGT_CREAT, "light"); break;
    case kLockedDoor:
      if (gd.verflag == v_qgf)
        reporterror(PASS_2, E_WARNING, "LOCKED_DOOR option is ignored for VERSION QGFC.",
                    nullptr);
      else
        rec->locked_door = 1;
      break;
    case kPoints:
    case kScore: rec->points = p_prop(AGT_NUM, "points"); break;
    case kPicture: rec->pict = p_prop(AGT_PIC, "picture"); break;
    case kRoomSynonyms:
    case kRoomSynonym:
      rec->replace_word = p_dict();
      if (lookup_verb(rec->replace_word, false, false) <= 0)
        reporterror(PASS_2, E_ERROR, "Invalid initial verb in ROOM_SYNONYM.", nullptr);
      rec->replacing_word = p_syns();
      break;
    case kFlags: p_roomflag(&rec->flag_noun_bits, &rec->PIX_bits); break;
    case kPix: p_roomflag(nullptr, &rec->PIX_bits); break;
    case kInitial: rec->initdesc = p_genmsg("initial"); break;
    case kAutoexec:
      rec->autoverb = p_dictline();
      if (rec->autoverb == 0)
        reporterror(PASS_2, E_ERROR, "Expected verb, found nothing.", nullptr);
      else if (rec->autoverb > 0 &&
               lookup_verb(rec->autoverb, false, false) == 0)
        reporterror(PASS_2, E_ERROR, "Expected verb, found '%s'.", gdict(rec->autoverb));
      break;
    case kNot: p_objattr(0, a.oflag, a.oprop, true); break;
    case kClass: rec->oclass = p_prop(AGT_NONE | AGT_ROOM, "class"); break;
    case kRem: break;
    default: bad_keyword(k, room_kind, kw);
  }
  if (ends_with_value(k)) line_done(errors);
}

// p_room -> ROOM head / name / attributes / END_ROOM
void p_room() {
  obj_head h = read_head(AGT_ROOM);
  room_rec *rec = static_cast<room_rec *>(h.rec);
  bool is_default = rec == &od.default_room;
  if (pass == PASS_2 && rec != nullptr) {
    const room_rec *src = static_cast<const room_rec *>(h.src);
    // A DEFAULT section edits; it may come any number of times.
    bool again = rec->name != nullptr && !is_default;
    if (!is_default) object_defined(rec, again, "Duplicate ROOM definition.");
    if (!again)
      copy_room(rec, h.a.oflag, h.a.oprop, src, h.a.doflag, h.a.doprop);
    if (h.r > 1 || h.r < -1)
      rec->oclass = named_class(rec->oclass, h.r, src->name != nullptr,
                                src->oclass, h.is_a,
                                "%s may only reference previous objects.",
                                h.is_a ? "IS-A" : "LIKE");
    else
      rec->oclass = marked_class(rec->oclass, h.r);
  }
  if (!is_default) {
    if (!nextline(LINE_TEXT, "room")) {
      reporterror(PASS_1, E_ERROR, "Empty room description.", nullptr);
      return;
    }
    char *name = new_string(lr.line);
    if (pass == PASS_1) {
      check_for_key(AGT_ROOM);
    } else if (rec != nullptr) {
      rec->name = name;
      rec->unused = 0;
    }
  }
  while (nextline(LINE_CODE, "room")) room_line(rec, h.a);
}

/* ---------------------------------------------------------------------- */
/* NOUN and CREATURE                                                      */

// The name, adjective and short description lines of a NOUN or CREATURE
// head; false (after the error) when the section ends first.
struct head_msgs {
  const char *sect;
  const char *empty, *no_adj, *no_short;
};

static const head_msgs noun_msgs = {
    "noun", "Empty noun description.",
    "NOUN missing adjective and short description.",
    "NOUN missing short description."};
static const head_msgs creat_msgs = {
    "creature", "Empty creature description.",
    "CREATURE missing adjective and short description",
    "CREATURE missing short description"};

static bool read_head(const head_msgs &m, int otype, char **savename,
                      word *name, word *adj, char **shortdesc) {
  if (!nextline(LINE_BLANKS, m.sect)) {
    reporterror(PASS_1, E_ERROR, m.empty, nullptr);
    return false;
  }
  if (pass == PASS_1) {
    *savename = rstrdup(lr.line);
    *name = p_dictline();
  }
  if (!nextline(LINE_BLANKS, m.sect)) {
    reporterror(PASS_1, E_ERROR, m.no_adj, nullptr);
    return false;
  }
  if (pass == PASS_1) *adj = p_dictline();
  if (!nextline(LINE_TEXT, m.sect)) {
    reporterror(PASS_1, E_ERROR, m.no_short, nullptr);
    return false;
  }
  char *s = new_string(lr.line);
  if (pass == PASS_1)
    check_for_key(otype);
  else
    *shortdesc = s;
  return true;
}

// The rest of a NOUN or CREATURE section after the pass-2 copy: head lines,
// attribute lines and, in pass 1, the default synonyms. rec is null when
// the declaration failed.
template <typename R>
static void read_body(const head_msgs &m, int otype, R *rec, bool is_default,
                      const attr_slices &a,
                      void (*attr_line)(R *, const attr_slices &, const char *)) {
  char *savename = nullptr;
  block_guard<char> keep_savename{savename};
  if (rec != nullptr && !is_default) {
    rec->unused = 0;
    if (!read_head(m, otype, &savename, &rec->name, &rec->adj,
                   &rec->shortdesc))
      return;
  }
  while (nextline(LINE_CODE, m.sect)) attr_line(rec, a, savename);
  if (pass == PASS_1 && rec != nullptr && !is_default && rec->syns == 0)
    rec->syns = default_syns(savename, rec->name);
}

static void noun_line(noun_rec *rec, const attr_slices &a,
                      const char *savename) {
  int16_t errors = e_cnt[E_ERROR];
  if (p_objattr(1, a.oflag, a.oprop, false)) return line_done(errors);
  const char *kw = sc.lineptr;
  key_type k = p_key();
  if (rec == nullptr) {
    if (k == kInitial) p_genmsg("initial");
    return;
  }
  if (pass == PASS_1) {
    switch (k) {
      case kNounSynonyms:
      case kNounSynonym: rec->syns = p_syns_2(savename, rec->name); break;
      case kPosition:
        p_space();
        new_string(sc.lineptr);
        break;
      case kInitial: p_genmsg("initial"); break;
      default: break;
    }
    return;
  }
  if (scan_attr(k, am_noun, rec)) return line_done(errors);
  switch (k) {
    case kLocation: rec->location = p_prop(AGT_ANY_OBJECT, "location"); break;
    case kKey: rec->key = p_prop(AGT_NONE | AGT_NOUN | AGT_CREAT, "key"); break;
    case kClass: rec->oclass = p_prop(AGT_NONE | AGT_NOUN | AGT_CREAT, "class"); break;
    case kInitial: rec->initdesc = p_genmsg("initial"); break;
    case kPicture: rec->pict = p_prop(AGT_PIC, "picture"); break;
    case kFlag: rec->flagnum = p_flagnum(); break;
    case kSize: rec->size = (int16_t)p_option(-1, "size"); break;
    case kWeight: rec->weight = (int16_t)p_option(-1, "weight"); break;
    case kPoints:
    case kScore: rec->points = (int16_t)p_option(-1, "points"); break;
    case kNumShots: rec->num_shots = (int16_t)p_option(-1, "num_shots"); break;
    case kPosition:
      p_space();
      rec->position = new_string(sc.lineptr);
      break;
    case kRelatedName: rec->related_name = p_dictline(); break;
    case kNounSynonyms:
    case kNounSynonym: rec->has_syns = 1; break;
    case kGlobal:
      rec->isglobal = 1;
      rec->movable = 0;
      break;
    case kNotGlobal: rec->isglobal = 0; break;
    case kNot: p_objattr(1, a.oflag, a.oprop, true); break;
    case kRem: break;
    default: bad_keyword(k, noun_kind, kw);
  }
  if (ends_with_value(k)) line_done(errors);
}

// p_noun -> NOUN head / name / adjective / short description / attributes / END_NOUN
void p_noun() {
  obj_head h = read_head(AGT_NOUN);
  noun_rec *rec = static_cast<noun_rec *>(h.rec);
  bool is_default = rec == &od.default_noun;
  if (pass == PASS_2 && rec != nullptr) {
    const noun_rec *src = static_cast<const noun_rec *>(h.src);
    bool again = rec->shortdesc != nullptr && !is_default;
    if (!is_default) object_defined(rec, again, "Duplicate NOUN definition.");
    if (!again)
      copy_noun(rec, h.a.oflag, h.a.oprop, src, h.a.doflag, h.a.doprop);
    rec->oclass =
        like_class(rec->oclass, h.r, src->shortdesc != nullptr, src->oclass, h.is_a, h.r);
  }
  read_body(noun_msgs, 16, rec, is_default, h.a, noun_line);
}

// 0 thing, 1 female, 2 male; -1 for any other keyword.
static int gender_of(key_type k) {
  switch (k) {
    case kThing: return 0;
    case kWoman:
    case kFemale: return 1;
    case kMan:
    case kMale: return 2;
    default: return -1;
  }
}

static bool is_creat_syns(key_type k) {
  return k == kNounSynonyms || k == kNounSynonym || k == kCreatureSynonyms ||
         k == kCreatureSynonym;
}

static void creat_line(creat_rec *rec, const attr_slices &a,
                       const char *savename) {
  int16_t errors = e_cnt[E_ERROR];
  if (p_objattr(2, a.oflag, a.oprop, false)) return line_done(errors);
  const char *kw = sc.lineptr;
  key_type k = p_key();
  if (rec == nullptr || pass == PASS_1) {
    if (k == kInitial) p_genmsg("initial");
    else if (rec != nullptr && is_creat_syns(k))
      rec->syns = p_syns_2(savename, rec->name);
    return;
  }
  if (scan_attr(k, am_creat, rec)) return line_done(errors);
  if (is_creat_syns(k)) {
    rec->has_syns = 1;
    return;
  }
  if (gender_of(k) >= 0) {
    rec->gender = (uint8_t)gender_of(k);
    return line_done(errors);
  }
  switch (k) {
    case kLocation: rec->location = p_prop(AGT_ANY_OBJECT, "location"); break;
    case kWeapon: rec->weapon = p_prop(AGT_NONE | AGT_NOUN, "weapon"); break;
    case kClass: rec->oclass = p_prop(AGT_NONE | AGT_NOUN | AGT_CREAT, "class"); break;
    case kFlag: rec->flagnum = p_flagnum(); break;
    case kPoints:
    case kScore: rec->points = (int16_t)p_option(-1, "points"); break;
    case kPicture: rec->pict = p_prop(AGT_PIC, "picture"); break;
    case kInitial: rec->initdesc = p_genmsg("initial"); break;
    case kThreshold:
    case kThreshhold: rec->threshold = p_prop(AGT_NUM, "threshold"); break;
    case kTimeThresh:
    case kTimeThres:
    case kTimethresh: rec->timethresh = p_prop(AGT_NUM, "timethresh"); break;
    case kGender: {
      int g = gender_of(p_key());
      if (g < 0)
        reporterror(PASS_2, E_WARNING, "Invalid GENDER.", nullptr);
      else
        rec->gender = (uint8_t)g;
      break;
    }
    case kNot: p_objattr(2, a.oflag, a.oprop, true); break;
    case kRem: break;
    default: bad_keyword(k, creat_kind, kw);
  }
  if (ends_with_value(k)) line_done(errors);
}

// p_creat -> CREATURE head / name / adjective / short description / attributes /
//           END_CREATURE
void p_creat() {
  obj_head h = read_head(AGT_CREAT);
  creat_rec *rec = static_cast<creat_rec *>(h.rec);
  bool is_default = rec == &od.default_creat;
  if (pass == PASS_2 && rec != nullptr) {
    const creat_rec *src = static_cast<const creat_rec *>(h.src);
    bool again = rec->shortdesc != nullptr && !is_default;
    if (!is_default) object_defined(rec, again, "Duplicate CREATURE definition.");
    if (!again)
      copy_creat(rec, h.a.oflag, h.a.oprop, src, h.a.doflag, h.a.doprop);
    rec->oclass = like_class(rec->oclass, h.r, src->shortdesc != nullptr, src->oclass, h.is_a,
                             marked_class(rec->oclass, h.r));
  }
  read_body(creat_msgs, 32, rec, is_default, h.a, creat_line);
}
