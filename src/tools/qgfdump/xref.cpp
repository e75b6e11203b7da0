/*   "xref" : the references between the parts of a verified game file   */
#include "tools/qgfdump/xref.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gamedata/optable.h"
#include "symbol/symtab.h"
#include "tools/qgfdump/dump.h"

// Checks that numbers in object records, the starting room and command tokens refer to things the
// game holds, and stops at the first that does not. xref_verify stores the image and the error
// buffer in the three variables here, which the other functions use, so it must run before them.
// Objects are checked first, then token arguments, which arrive one at a time through a callback.
// Both paths end in the same range tests, and a failed test writes its message through fault(),
// whose false result is handed back up to the caller.
static const qgf_image_rec *ximg;
static char *xerr;
static size_t xerr_size;

// Returns false in every case, so a check can report and fail in one statement. A message longer
// than the caller's buffer is cut off.
__attribute__((format(printf, 1, 2))) static bool fault(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(xerr, xerr_size, fmt, ap);
  va_end(ap);
  return false;
}

// Each range is half open: first 2 and count 5 cover 2 to 6. A kind without objects is passed
// over, whatever its first number is.
static bool in_objects(int32_t v) {
  for (int k = 0; k < 3; k++)
    if (ximg->count[k] > 0 && v >= ximg->first[k] && v < ximg->first[k] + ximg->count[k])
      return true;
  return false;
}

static bool is_room(int32_t v) {
  return ximg->count[0] > 0 && v >= ximg->first[0] && v < ximg->first[0] + ximg->count[0];
}

// An object field: nothing (0), the player (1), worn (1000) or an object.
static bool object_ok(int32_t v) { return v == 0 || v == 1 || v == 1000 || in_objects(v); }

// Numbered parts: 1..count, or 0..count-1 for those counted from 0.
struct range_rec {
  // In the singular, since in_range adds the "s" for its message.
  const char *what;
  int32_t low, high;  // high < low: none
};

static void range_text(const range_rec &r, char *buf, size_t size) {
  if (r.high < r.low)
    snprintf(buf, size, "none");
  else
    snprintf(buf, size, "%d..%d", r.low, r.high);
}

// `where` names the record and field; v must lie in r, or be 0 when
// zero_is_none.
static bool in_range(const char *where, const range_rec &r, int32_t v, bool zero_is_none) {
  // With zero_is_none a 0 passes even when the range is empty, so a record may say "no picture" in
  // a game that has none; a 1 would fail there.
  if ((zero_is_none && v == 0) || (v >= r.low && v <= r.high)) return true;
  char have[40];
  range_text(r, have, sizeof have);
  return fault("%s: %s %d is not one of the game's %ss (%s)", where, r.what, v, r.what, have);
}

// An empty block gives 1..0, which counts as no valid number.
static range_rec counted(const char *what, int block) {
  return {what, 1, qgf_numrec(ximg, block)};
}

// The field holds the highest number in use, not a count, so it is itself valid.
static range_rec upto(const char *what, const char *field) {
  return {what, 0, dump_field(QB_GAMEINFO, 0, field)};
}

// An exit: a room, an object, a message from the exit message base on, or
// a verb (negative, its word checked by the verifier).
static bool exit_ok(const char *where, int32_t e) {
  // Zero and negative exits pass here. Rooms and objects are tried before messages, so a number
  // that is one of them is not read as a message.
  if (e <= 0 || is_room(e) || in_objects(e)) return true;
  // Messages count from 1 above the base: with a base of 1000, exit 1003 is message 3, while exit
  // 1000 would be message 0 and is refused unless it is an object.
  if (e >= ximg->exitmsg_base) {
    char w[120];
    snprintf(w, sizeof w, "%s (exit %d)", where, e);
    return in_range(w, counted("message", QB_MSG), e - ximg->exitmsg_base, false);
  }
  return fault("%s: exit %d leads to no room, object or message", where, e);
}

static bool check_objects() {
  static const char *const kinds[3] = {"room", "noun", "creature"};
  static const char *const object_fields[] = {"key", "location", "nearby_noun", "weapon", "oclass"};
  range_rec msgs = counted("message", QB_MSG), picts = counted("picture", QB_PICTFILE);
  for (int k = 0; k < 3; k++)
    for (int32_t i = 0; i < ximg->count[k]; i++) {
      char where[80];
      // Relies on the room, noun and creature blocks having consecutive codes in the order of
      // kinds. i is the position in the block, num the number that the rest of the game uses.
      int block = QB_ROOM + k;
      int32_t num = ximg->first[k] + i;
      snprintf(where, sizeof where, "%s %d: initdesc", kinds[k], num);
      if (!in_range(where, msgs, dump_field(block, i, "initdesc"), true)) return false;
      snprintf(where, sizeof where, "%s %d: pict", kinds[k], num);
      if (!in_range(where, picts, dump_field(block, i, "pict"), true)) return false;
      for (const char *f : object_fields) {
        int32_t v = dump_field(block, i, f);
        if (!object_ok(v))
          return fault("%s %d: %s: %d is not an object of the game", kinds[k], num, f, v);
      }
      if (k == 0) {
        // Not tested with object_ok, because 1000 is no valid light unless an object has that
        // number.
        int32_t light = dump_field(block, i, "light");
        if (light != 0 && light != 1 && !in_objects(light))
          return fault("room %d: light: %d is not an object of the game", num, light);
        for (int d = 0; d < 13; d++) {
          snprintf(where, sizeof where, "room %d: path %s", num, dump_exit_dir(d));
          if (!exit_ok(where, dump_field(block, i, "path", d))) return false;
        }
      }
      if (k == 1) {
        // 0 means no flag; the others are numbered from 1 to 32.
        int32_t f = dump_field(block, i, "flagnum");
        if (f < 0 || f > 32)
          return fault("noun %d: flagnum: %d is not a room flag (1..32, or 0)", num, f);
      }
    }
  // The compiler sets a starting room outside the rooms to the first one;
  // the treasure and resurrection rooms keep their defaults (room 2, 0),
  // and a game without rooms keeps room 2 to start in.
  int32_t start = dump_field(QB_GAMEINFO, 0, "start_room");
  if (ximg->count[0] > 0 && start != 0 && !is_room(start))
    return fault("game information: start_room: %d is not a room of the game", start);
  return true;
}

// One argument of a token: its type code, its mode (0 value, 1 variable).
static bool arg_ok(const char *where, int type, int mode, int32_t v) {
  range_rec vars = upto("variable", "VAR_NUM");
  // In mode 1 the number names a variable whatever the type is, so only the variable is checked;
  // the value it will hold is unknown here. This has to come before the switch, which would read v
  // as a message or an object.
  if (mode == 1) return in_range(where, vars, v, false);
  if (type & AGT_VAR) return in_range(where, vars, v, false);
  switch (type) {
    case AGT_MSG: return in_range(where, counted("message", QB_MSG), v, false);
    case AGT_QUEST: return in_range(where, counted("question", QB_QUEST), v, false);
    case AGT_PIC: return in_range(where, counted("picture", QB_PICTFILE), v, true);
    case AGT_PIX: return in_range(where, counted("room picture", QB_PIXNAME), v, false);
    case AGT_FONT: return in_range(where, counted("font", QB_FONTFILE), v, false);
    case AGT_SONG: return in_range(where, counted("sound", QB_SONGFILE), v, false);
    case AGT_STR: return in_range(where, counted("user string", QB_USTR), v, false);
    case AGT_SUB: return in_range(where, counted("subroutine", QB_SUBNAME), v, false);
    case AGT_FLAG: return in_range(where, upto("flag", "FLAG_NUM"), v, false);
    case AGT_CNT: return in_range(where, upto("counter", "CNT_NUM"), v, false);
    case AGT_ROOMFLAG: return in_range(where, {"room flag", 1, 32}, v, false);
    case AGT_DIR: return in_range(where, {"direction", 1, 12}, v, false);
    case AGT_GENFLAG:
      // One number covers two kinds: up to 32 it is a room flag, above that a room picture counted
      // from 33. So 35 stands for room picture 3.
      if (v > 32) return in_range(where, counted("room picture", QB_PIXNAME), v - 32, false);
      return in_range(where, {"room flag", 1, 32}, v, false);
    case AGT_OBJFLAG:
      // Table entries count from 0: 8 records allow 0..7, and an empty table gives 0..-1, so no
      // number passes.
      return in_range(where, {"object flag", 0, qgf_numrec(ximg, QB_FLAGTABLE) - 1}, v, false);
    case AGT_PROP:
      return in_range(where, {"object property", 0, qgf_numrec(ximg, QB_PROPTABLE) - 1}, v,
                      false);
    case AGT_EXIT: return exit_ok(where, v);
    default:
      // Types below AGT_VAR that have no case of their own are object kinds. The remaining types,
      // plain numbers among them, name no part of the game and pass.
      if (type > 0 && type < AGT_VAR && !object_ok(v))
        return fault("%s: %d is not an object of the game", where, v);
      return true;
  }
}

static bool check_arg(void *, const token_arg_rec &a) {
  // The first argument of a jump is no reference to a numbered part, so the ranges don't apply to
  // it.
  if (is_jump_op(a.code) && a.arg == 0) return true;  // a place in the command
  char where[120];
  snprintf(where, sizeof where, "command %d: cell %d: %s argument %d", a.command, a.cell,
           get_opdef(a.code)->opcode, a.arg + 1);
  return arg_ok(where, a.type, a.mode, a.v);
}

static bool check_tokens() { return dump_each_arg(check_arg, nullptr); }

bool xref_verify(const qgf_image_rec *img, char *err, size_t size) {
  ximg = img;
  xerr = err;
  xerr_size = size;
  // Must come before the checks, since dump_field and dump_each_arg are not given the image. The
  // && keeps the first fault in err: tokens are not looked at once an object has failed.
  dump_use(img);
  return check_objects() && check_tokens();
}
