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

// Objects and commands.
extern room_rec *room;
extern noun_rec *noun;
extern creat_rec *creature;
// Marks an object kind that pass 1 has not seen (first_room, ...).
constexpr int16_t NO_OBJ = 32767;
// The dialect's defaults of a new object (adjusted by VERSION), from which
// declarations give birth to each room, noun and creature.
extern room_rec default0_room;
extern noun_rec default0_noun;
extern creat_rec default0_creat;
extern int16_t first_room, maxroom, first_noun, maxnoun, first_creat, maxcreat;
extern int16_t last_obj;
extern cmd_rec *command;
extern int32_t last_cmd;
extern int32_t *cmd_ptr;

// Texts.
extern char *static_str;
extern int32_t ss_size, strptr;
extern descr_ptr *err_ptr, *msg_ptr, *quest_ptr, *ans_ptr;
extern descr_ptr *room_ptr, *help_ptr, *special_ptr;
extern descr_ptr *noun_ptr, *push_ptr, *pull_ptr, *text_ptr, *turn_ptr,
    *play_ptr;
extern descr_ptr *creat_ptr, *talk_ptr, *ask_ptr;
extern descr_ptr intro_ptr, title_ptr, ins_ptr;
extern tline *userstr;
extern char **pictlist, **pixlist, **fontlist, **songlist;
extern int16_t pix_name[31];
extern int16_t flag_noun[31];
extern int16_t flag_noun_cnt;
extern word *globalnoun;
extern int32_t numglobal;
extern slist *userprep;
extern int32_t num_prep;
extern verbentry_rec *verbinfo;
extern int16_t vm_size;

// Counts of numbered things.
extern int16_t NUM_ERR, DVERB, MAX_SUB, MAX_USTR, VAR_NUM, CNT_NUM, FLAG_NUM;
extern int32_t MaxQuestion, last_message;
extern int32_t maxpict, maxpix, maxfont, maxsong;
extern int16_t exitmsg_base;

// User attributes.
extern flagdef_rec *flagtable;
extern int16_t oflag_cnt;
extern propdef_rec *proptable;
extern int16_t oprop_cnt;
extern int16_t num_rflags, num_nflags, num_cflags;
extern int16_t num_rprops, num_nprops, num_cprops;
extern uint8_t *objflag;
extern int32_t *objprop;

// Game settings.
extern int16_t start_room, treas_room, resurrect_room, max_lives;
extern int32_t max_score;
extern int16_t start_time, delta_time;
extern uint8_t statusmode, score_mode;
extern rbool freeze_mode, milltime_mode, bold_mode, debug_mode, intro_first,
    box_title, mars_fix;
extern rbool have_meta;
extern int16_t min_ver;
extern int16_t font_status;
extern int32_t game_sig;
extern int16_t ver, aver;
extern version_id verflag;
extern uint8_t opt_data[14];
extern rbool have_opt;  // opt_data holds an option block for the game file
extern const char *const verstr[];
extern const char *const averstr[];
extern const char *portstr;

// Interpreter switches stored in the game file: 0 off, 1 on, 2 not set.
extern uint8_t PURE_ROOMTITLE, PURE_TIME, PURE_ANSWER, PURE_ADJ, PURE_NOUN,
    PURE_SYN, PURE_METAVERB, PURE_AND, PURE_HOSTILE, PURE_PROSUB,
    PURE_SUBNAME, PURE_DUMMY, PURE_ALL, PURE_DISAMBIG, PURE_GETHOSTILE,
    PURE_GRAMMAR, PURE_OBJ_DESC, PURE_SIZE, PURE_SYSMSG, PURE_AFTER,
    PURE_ERROR, TWO_CYCLE;
extern uint8_t verboseflag, irun_mode;

// Process switches reset by init_flags.
extern bool no_auxsyn;
extern int32_t descr_maxmem;
extern char *gamepath;

int32_t objextsize(int op);
int16_t num_oattrs(int t, bool isflag);
int32_t lookup_objflag(int id, int t, int *ofs);
int32_t lookup_objprop(int id, int t);
int32_t calcindex(int obj, int objbase, int ocnt, int32_t base);
rbool op_simpflag(uint8_t *pf, int ofs, int op);
rbool op_objflag(int op, int obj, int id);
int32_t op_objprop(int op, int obj, int id, int32_t val);
descr_line *read_descr(int32_t start, int32_t size);
void free_descr(descr_line *txt);
// Process switches, once before the command line.
void init_flags();
// The interpreter switches as the program starts them (before the
// command line's and the dialect's defaults).
void init_game_switches();
// The game's counts, tables and settings before pass 1 (the dialect's
// settings follow from version_defaults).
void init_gamedata();
