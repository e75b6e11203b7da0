/*   "gamedata" : records, tables and globals of a compiled game   */
#pragma once
#include <cstdint>
#include "util/types.h"

// A description or message text inside the game file's text block.
struct descr_ptr {
  int32_t start;  // byte offset within the description block
  int32_t size;   // bytes of its lines with their NULs; 0 = not defined
};

struct room_rec {
  char *name;
  uint32_t flag_noun_bits;
  uint32_t PIX_bits;
  slist replacing_word;
  word replace_word;
  word autoverb;
  int16_t path[13];  // N S E W NE NW SE SW U D IN OUT SPECIAL
  int16_t key;
  int16_t contents;
  int16_t points;
  int16_t light;
  int16_t pict;
  int16_t initdesc;
  int16_t oclass;
  rbool seen, locked_door, end, win, killplayer, unused;
};

struct noun_rec {
  char *shortdesc;
  char *position;
  char *initpos;
  int16_t scratch;
  slist syns;
  word name, adj, related_name, pos_prep, pos_name;
  int16_t nearby_noun, num_shots, points, weight, size, key, initdesc, pict,
      location, contents, next, oclass, flagnum;
  rbool scope, isglobal, plural, something_pos_near_noun, has_syns;
  rbool pushable, pullable, turnable, playable, readable, on, closable, open,
      lockable, locked, edible, wearable, drinkable, poisonous, movable, light,
      shootable, win;
  rbool unused, seen;
};

struct creat_rec {
  char *shortdesc;
  int16_t scratch;
  slist syns;
  word name, adj;
  int16_t location, contents, next, weapon, points, counter, threshold,
      timethresh, timecounter, pict, initdesc, oclass, flagnum;
  rbool scope, isglobal, has_syns, groupmemb, hostile;
  uint8_t gender;  // 0 thing, 1 female, 2 male
  rbool unused, seen;
};

struct cmd_rec {
  int16_t actor;  // 1 player, 2 anybody, else creature; negative = REDIRECT
  word verbcmd, nouncmd, objcmd, prep, noun_adj, obj_adj;
  int16_t *data;  // token stream, owned by the record
  int16_t cmdsize;
};

struct flagdef_rec {
  int32_t r, n, c;
  uint8_t rbit, nbit, cbit;
};

struct propdef_rec {
  int32_t r, n, c;
};

struct verbentry_rec {
  word verb;
  word prep;
  int16_t objnum;
};

typedef char *descr_line;
typedef char words[25];
typedef char tline[81];  // a user string: 80 characters and the NUL

enum version_id : int16_t {
  v_gags = 0, v_class = 1, v_183 = 2, v_default = 3, v_master = 4, v_qgf = 5
};

// Marks an object kind that pass 1 has not seen (first_room, ...).
constexpr int16_t NO_OBJ = 32767;

// The data of the game being compiled: its objects, commands, texts,
// counts and settings. One record, so that a new compilation starts from
// gamedata_reset() with every field at its initialiser.
struct game_data_rec {
  // Objects and commands.
  room_rec *room = nullptr;
  noun_rec *noun = nullptr;
  creat_rec *creature = nullptr;
  // The dialect's defaults of a new object (adjusted by VERSION), from which
  // declarations give birth to each room, noun and creature.
  room_rec default0_room{};
  noun_rec default0_noun{};
  creat_rec default0_creat{};
  int16_t first_room = NO_OBJ, maxroom = 0;
  int16_t first_noun = NO_OBJ, maxnoun = 0;
  int16_t first_creat = NO_OBJ, maxcreat = 0;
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
  int16_t pix_name[31]{};
  int16_t flag_noun[31]{};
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
  rbool freeze_mode = 0, milltime_mode = 0, bold_mode = 0, intro_first = 0,
        box_title = 0, mars_fix = 0;
  rbool debug_mode = 1;  // -d- or NO_DEBUG turn it off
  rbool have_meta = 0;
  int16_t min_ver = 0;
  int16_t font_status = 0;
  int32_t game_sig = 0;
  int16_t ver = 3, aver = 16;
  version_id verflag = v_default;
  uint8_t opt_data[14]{};
  rbool have_opt = 0;  // opt_data holds an option block for the game file

  // Interpreter switches stored in the game file: 0 off, 1 on, 2 not set
  // (the choice left to the interpreter).
  uint8_t PURE_ROOMTITLE = 2, PURE_TIME = 2, PURE_ANSWER = 2, PURE_ADJ = 2,
          PURE_NOUN = 2, PURE_SYN = 2, PURE_METAVERB = 2, PURE_AND = 2,
          PURE_HOSTILE = 2, PURE_PROSUB = 2, PURE_SUBNAME = 2, PURE_DUMMY = 2,
          PURE_ALL = 2, PURE_DISAMBIG = 2, PURE_GETHOSTILE = 2,
          PURE_GRAMMAR = 2;
  uint8_t PURE_OBJ_DESC = 1, PURE_SIZE = 1, PURE_SYSMSG = 1, PURE_AFTER = 1,
          PURE_ERROR = 0, TWO_CYCLE = 0;
  uint8_t verboseflag = 2, irun_mode = 2;

  // Process switches.
  bool no_auxsyn = false;
  int32_t descr_maxmem = 0;
  char *gamepath = nullptr;
};
extern game_data_rec gd;

extern const char *const verstr[];
extern const char *const averstr[];
extern const char *const portstr;

int32_t objextsize(int op);
int16_t num_oattrs(int t, bool isflag);
int32_t lookup_objflag(int id, int t, int *ofs);
int32_t lookup_objprop(int id, int t);
rbool op_simpflag(uint8_t *pf, int ofs, int op);
void free_descr(descr_line *txt);
// Frees the game's tables and puts every field back to its initialiser.
void gamedata_reset();
