/*   "gamedata" : the game data model and its attribute access functions   */
#include "gamedata/gamedata.h"

#include <cstring>
#include <initializer_list>

#include "diag/diag.h"
#include "gamedata/verbs.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

// Objects and commands.
room_rec *room = nullptr;
noun_rec *noun = nullptr;
creat_rec *creature = nullptr;
room_rec default0_room;
noun_rec default0_noun;
creat_rec default0_creat;
int16_t first_room = 32767, maxroom = 0;
int16_t first_noun = 32767, maxnoun = 0;
int16_t first_creat = 32767, maxcreat = 0;
int16_t last_obj = 0;
cmd_rec *command = nullptr;
int32_t last_cmd = 0;
int32_t *cmd_ptr = nullptr;

// Texts.
char *static_str = nullptr;
int32_t ss_size = 0, strptr = 0;
descr_ptr *err_ptr = nullptr, *msg_ptr = nullptr, *quest_ptr = nullptr,
          *ans_ptr = nullptr;
descr_ptr *room_ptr = nullptr, *help_ptr = nullptr, *special_ptr = nullptr;
descr_ptr *noun_ptr = nullptr, *push_ptr = nullptr, *pull_ptr = nullptr,
          *text_ptr = nullptr, *turn_ptr = nullptr, *play_ptr = nullptr;
descr_ptr *creat_ptr = nullptr, *talk_ptr = nullptr, *ask_ptr = nullptr;
descr_ptr intro_ptr = {0, 0}, title_ptr = {0, 0}, ins_ptr = {0, 0};
tline *userstr = nullptr;
char **pictlist = nullptr, **pixlist = nullptr, **fontlist = nullptr,
     **songlist = nullptr;
int16_t pix_name[31];
int16_t flag_noun[31];
int16_t flag_noun_cnt = 0;
word *globalnoun = nullptr;
int32_t numglobal = 0;
slist *userprep = nullptr;
int32_t num_prep = 0;
verbentry_rec *verbinfo = nullptr;
int16_t vm_size = 0;

// Counts of numbered things.
int16_t NUM_ERR = 0, DVERB = 0, MAX_SUB = 0, MAX_USTR = 0;
int16_t VAR_NUM = -1, CNT_NUM = -1, FLAG_NUM = 0;
int32_t MaxQuestion = 0, last_message = 0;
int32_t maxpict = 0, maxpix = 0, maxfont = 0, maxsong = 0;
int16_t exitmsg_base = 1000;

// User attributes.
flagdef_rec *flagtable = nullptr;
int16_t oflag_cnt = 0;
propdef_rec *proptable = nullptr;
int16_t oprop_cnt = 0;
int16_t num_rflags = 0, num_nflags = 0, num_cflags = 0;
int16_t num_rprops = 0, num_nprops = 0, num_cprops = 0;
uint8_t *objflag = nullptr;
int32_t *objprop = nullptr;

// Game settings.
int16_t start_room = 2, treas_room = 2, resurrect_room = 1000, max_lives = 3;
int32_t max_score = 0;
int16_t start_time = 1200, delta_time = 5;
uint8_t statusmode = 0, score_mode = 0;
rbool freeze_mode = 0, milltime_mode = 0, bold_mode = 0, debug_mode = 0,
      intro_first = 0, box_title = 0, mars_fix = 0;
rbool have_meta = 0;
int16_t min_ver = 0;
int16_t font_status = 0;
int32_t game_sig = 0;
int16_t ver = 3, aver = 16;
version_id verflag = v_default;
uint8_t opt_data[14];
rbool have_opt = 0;

const char *const verstr[] = {"????", "SMALL", "BIG", "MASTER", "SOGGY"};
const char *const averstr[] = {
    "????",    "1.0",     "1.18",   "1.2",     "1.32/COS", "Classic",
    "1.82",    "1.83",    "1.5/H",  "1.5/F",   "1.6",      "ME/1.0b",
    "ME/1.0a", "ME/1.5",  "ME/1.55", "ME/1.6", "Qgfc"};
const char *portstr = "DOS Version";

// Interpreter switches: 2 leaves the choice to the interpreter.
uint8_t PURE_ROOMTITLE = 2, PURE_TIME = 2, PURE_ANSWER = 2, PURE_ADJ = 2,
        PURE_NOUN = 2, PURE_SYN = 2, PURE_METAVERB = 2, PURE_AND = 2,
        PURE_HOSTILE = 2, PURE_PROSUB = 2, PURE_SUBNAME = 2, PURE_DUMMY = 2,
        PURE_ALL = 2, PURE_DISAMBIG = 2, PURE_GETHOSTILE = 2,
        PURE_GRAMMAR = 2;
uint8_t PURE_OBJ_DESC = 1, PURE_SIZE = 1, PURE_SYSMSG = 1, PURE_AFTER = 1,
        PURE_ERROR = 0, TWO_CYCLE = 0;
// A switch of the set that the game file does not store; nothing reads it.
[[maybe_unused]] static uint8_t FORCE_VERSION = 0;
uint8_t verboseflag = 2, irun_mode = 0;

// Process switches.
bool no_auxsyn = false;
int32_t descr_maxmem = 0;
char *gamepath = nullptr;

// A whole description buffer read into memory; the compiler never has one.
static char *mem_descr = nullptr;

static int32_t count_of(int16_t first, int16_t last) {
  return rangefix(static_cast<int32_t>(last) - first + 1);
}

int32_t objextsize(int op) {
  int32_t rooms = count_of(first_room, maxroom);
  int32_t nouns = count_of(first_noun, maxnoun);
  int32_t creats = count_of(first_creat, maxcreat);
  if (op == 0)
    return num_rflags * rooms + num_nflags * nouns + num_cflags * creats;
  return num_rprops * rooms + num_nprops * nouns + num_cprops * creats;
}

static void invalid_type() { rprintf("INT ERROR: Invalid object type.\n"); }

int16_t num_oattrs(int t, bool isflag) {
  switch (t) {
    case 0: return isflag ? num_rflags : num_rprops;
    case 1: return isflag ? num_nflags : num_nprops;
    case 2: return isflag ? num_cflags : num_cprops;
  }
  invalid_type();
  return 0;
}

int32_t lookup_objflag(int id, int t, int *ofs) {
  switch (t) {
    case 0: *ofs = flagtable[id].rbit; return flagtable[id].r;
    case 1: *ofs = flagtable[id].nbit; return flagtable[id].n;
    case 2: *ofs = flagtable[id].cbit; return flagtable[id].c;
  }
  invalid_type();
  return -1;
}

int32_t lookup_objprop(int id, int t) {
  switch (t) {
    case 0: return proptable[id].r;
    case 1: return proptable[id].n;
    case 2: return proptable[id].c;
  }
  invalid_type();
  return -1;
}

// Kept in 32 bits: attribute arrays of large games pass 32767 entries.
int32_t calcindex(int obj, int objbase, int ocnt, int32_t base) {
  if (base == -1) return -1;
  return base + static_cast<int32_t>(obj - objbase) * ocnt;
}

rbool op_simpflag(uint8_t *pf, int ofs, int op) {
  unsigned mask = 1u << ofs;
  *pf = static_cast<uint8_t>((*pf & (~mask | ((op >> 1) << ofs))) ^
                             ((op & 1) << ofs));
  return (*pf & mask) != 0;
}

// Kind of object obj (0 room, 1 noun, 2 creature) and the first number of
// that kind; -1 when obj is in no range.
static int object_kind(int obj, int *objbase) {
  if (obj >= first_room && obj <= maxroom) {
    *objbase = first_room;
    return 0;
  }
  if (obj >= first_noun && obj <= maxnoun) {
    *objbase = first_noun;
    return 1;
  }
  if (obj >= first_creat && obj <= maxcreat) {
    *objbase = first_creat;
    return 2;
  }
  return -1;
}

rbool op_objflag(int op, int obj, int id) {
  int objbase = 0;
  int kind = object_kind(obj, &objbase);
  if (kind < 0) return 0;
  int bit = 0;
  int32_t base = lookup_objflag(id, kind, &bit);
  int32_t index = calcindex(obj, objbase, num_oattrs(kind, true), base);
  if (index < 0 || index >= objextsize(0) || objflag == nullptr) return 0;
  return op_simpflag(objflag + index, bit, op);
}

int32_t op_objprop(int op, int obj, int id, int32_t val) {
  int objbase = 0;
  int kind = object_kind(obj, &objbase);
  if (kind < 0) return 0;
  int32_t base = lookup_objprop(id, kind);
  int32_t index = calcindex(obj, objbase, num_oattrs(kind, false), base);
  if (index < 0 || index >= objextsize(1) || objprop == nullptr) return 0;
  if (op == 2) return objprop[index];
  objprop[index] = val;
  return val;
}

// The compiler never has a game file open for reading: the host's reader
// answers, and it has nothing either.
descr_line *read_descr(int32_t start, int32_t size) {
  return agt_read_descr(start, size);
}

// A line array holds its text in one block at txt[0].
void free_descr(descr_line *txt) {
  if (txt == nullptr) return;
  if (mem_descr == nullptr) {
    r_free(txt[0]);
    txt[0] = nullptr;
  }
  r_free(txt);
}

void init_flags() {
  ERR_LEVEL = 2;
  descr_maxmem = 0;
  gamepath = nullptr;
  font_status = 0;
}

// A table of the game data is released before the next compile sets it up.
template <class T>
static void release(T *&table) {
  r_free(table);
  table = nullptr;
}

void init_gamedata() {
  for (int32_t i = 0; command != nullptr && i < last_cmd; i++) r_free(command[i].data);
  release(command);
  release(cmd_ptr);
  release(sub_name);
  exitmsg_base = 1000;
  min_ver = 0;
  freeze_mode = 0;
  FLAG_NUM = 0;
  CNT_NUM = -1;
  VAR_NUM = -1;
  MAX_SUB = MAX_USTR = DVERB = NUM_ERR = 0;
  MaxQuestion = last_cmd = last_message = numglobal = 0;
  maxsong = maxfont = maxpix = maxpict = 0;
  flag_noun_cnt = 0;
  memset(flag_noun, 0, sizeof flag_noun);

  first_room = first_noun = first_creat = NO_OBJ;
  maxroom = maxnoun = maxcreat = 0;
  release(room);
  release(noun);
  release(creature);

  num_rflags = num_nflags = num_cflags = 0;
  num_rprops = num_nprops = num_cprops = 0;
  oflag_cnt = oprop_cnt = 0;
  release(objflag);
  release(objprop);
  release(flagtable);
  release(proptable);

  treas_room = start_room = 2;
  statusmode = score_mode = 0;
  resurrect_room = 1000;  // becomes the starting room at the end
  max_score = 0;
  ver = 3;
  verflag = v_default;

  game_sig = 0;
  release(static_str);
  strptr = ss_size = 0;
  sub_name = nullptr;
  no_auxsyn = 0;

  // What an earlier compile of the process may have set.
  intro_ptr = title_ptr = ins_ptr = {0, 0};
  for (descr_ptr **t : {&err_ptr, &msg_ptr, &quest_ptr, &ans_ptr, &room_ptr, &help_ptr,
                        &special_ptr, &noun_ptr, &push_ptr, &pull_ptr, &text_ptr, &turn_ptr,
                        &play_ptr, &creat_ptr, &talk_ptr, &ask_ptr})
    release(*t);
  release(userstr);
  for (char ***list : {&pictlist, &pixlist, &fontlist, &songlist}) release(*list);
  memset(pix_name, 0, sizeof pix_name);
  release(globalnoun);
  release(userprep);
  num_prep = 0;
  release(verbinfo);
  vm_size = 0;
  max_lives = 3;
  start_time = 1200, delta_time = 5;
  milltime_mode = bold_mode = intro_first = box_title = mars_fix = have_meta = 0;
  aver = 16;
  memset(opt_data, 0, sizeof opt_data);
  have_opt = 0;
}

void init_game_switches() {
  for (uint8_t *sw : {&PURE_ROOMTITLE, &PURE_TIME, &PURE_ANSWER, &PURE_ADJ, &PURE_NOUN, &PURE_SYN,
                      &PURE_METAVERB, &PURE_AND, &PURE_HOSTILE, &PURE_PROSUB, &PURE_SUBNAME,
                      &PURE_DUMMY, &PURE_ALL, &PURE_DISAMBIG, &PURE_GETHOSTILE, &PURE_GRAMMAR})
    *sw = 2;
  PURE_OBJ_DESC = PURE_SIZE = PURE_SYSMSG = PURE_AFTER = 1;
  PURE_ERROR = TWO_CYCLE = 0;
  verboseflag = 2, irun_mode = 0;
}
