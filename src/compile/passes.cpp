/*   "passes" : set-up before, between and after the two passes   */
#include "compile/passes.h"

#include <cstdio>
#include <cstring>

#include "auxfiles/auxfiles.h"
#include "command/cmdhead.h"
#include "command/metatoken.h"
#include "compile/game.h"
#include "descr/descr.h"
#include "diag/diag.h"
#include "gamedata/cmdorder.h"
#include "gamedata/verbs.h"
#include "gamefile/writer.h"
#include "objects/objdefaults.h"
#include "source/definehook.h"
#include "source/keyword.h"
#include "switches/options.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/define.h"
#include "symbol/symtab.h"
#include "symbol/userattr.h"
#include "util/memory.h"

// Built-in verb codes 0..76.
static const int BASE_VERB = 77;

// A zeroed table of n elements, or NULL when there are none.
static void *alloc_table(int32_t n, size_t size) {
  if (n <= 0) return nullptr;
  void *p = rmalloc_table((size_t)n * size);
  memset(p, 0, (size_t)n * size);
  return p;
}

// numrec zeroed description records, or NULL when numrec <= 0.
static descr_ptr *init_dp(int32_t numrec) {
  return (descr_ptr *)alloc_table(numrec, sizeof(descr_ptr));
}

void init() {
  build_fixchar();
  build_keyhash();
  build_ophash();
  define_hook.directive = p_define;
  define_hook.expand_changed = expand_line_changed;
  init_switches();
  init_gamedata();
  init_symbol();
  init_declarations();
  init_userattr();
  init_diag();
  version_defaults();

  init_dict();
  reinit_dict();
  compiler_ext_dict();

  // The built-in lists move to the compiler's copy; the game's table starts
  // with the empty list at index 0.
  csynptr = synptr;
  csyntbl = (word *)rmalloc_table((size_t)(csynptr > 0 ? csynptr : 1) *
                                  sizeof(word));
  if (csynptr > 0) memcpy(csyntbl, syntbl, (size_t)csynptr * sizeof(word));
  r_free(syntbl);
  syntbl = nullptr;
  syntbl_size = 0;
  synptr = 0;
  addsyn(-1);

  synlist = (slist *)alloc_table(BASE_VERB, sizeof(slist));

  init_verbrec();
  init_def_obj();
}

// Object numbers are 16-bit; a layout that runs past 32767 cannot be kept.
static void check_objnum(int32_t n) {
  if (n > 32767)
    reporterror(PASS_1, E_FATAL, "Too many objects; object numbers exceed 32767.",
                nullptr);
}

// The author numbered every object: check the numbers and give kinds
// without objects an empty range in the free space behind the others.
static void numbered_layout() {
  int32_t next;
  if (first_room > maxroom) {
    first_room = 2;
    maxroom = 1;
    next = 3;
  } else {
    next = maxroom + 1;
  }
  if (next == 1000) next = 1001;
  if (first_noun > maxnoun) {
    check_objnum(next);
    first_noun = next;
    maxnoun = next - 1;
  } else {
    next = maxnoun + 1;
  }
  if (first_creat > maxcreat) {
    check_objnum(next);
    first_creat = next;
    maxcreat = next - 1;
  }

  if (first_room <= 1)
    reporterror(PASS_1, E_ERROR, "Found room number smaller than 2.", nullptr);
  if (first_noun <= 2)
    reporterror(PASS_1, E_ERROR, "Found noun number less than 3.", nullptr);
  if (first_creat <= 2)
    reporterror(PASS_1, E_ERROR, "Found creature number less than 3.", nullptr);
  if (first_noun <= maxroom)
    reporterror(PASS_1, E_ERROR, "All room numbers must be smaller than all noun numbers.",
                nullptr);
  if (first_creat <= maxnoun)
    reporterror(PASS_1, E_ERROR,
                "All noun numbers must be smaller than all creature numbers.",
                nullptr);
  if (first_room <= 1000 && maxroom >= 1000)
    reporterror(PASS_1, E_ERROR, "Room range may not contain 1000.", nullptr);
  if (first_noun <= 1000 && maxnoun >= 1000)
    reporterror(PASS_1, E_ERROR, "Noun range may not contain 1000.", nullptr);
  if (first_creat <= 1000 && maxcreat >= 1000)
    reporterror(PASS_1, E_ERROR, "Creature range may not contain 1000.", nullptr);

  if (verflag == v_default) {
    if (PURE_ROOMTITLE == 2) PURE_ROOMTITLE = 1;
    if (box_title == 2) box_title = 0;
  }
}

// Start of a kind of relmax + 1 objects at the next free number first,
// moved behind 1000 when its range would contain it.
static int32_t skip_1000(int32_t first, int16_t relmax) {
  if (first <= 1000 && first + relmax >= 1000) return 1001;
  return first;
}

// The author labelled the objects: pass 1 counted each kind from 0, so the
// maxima are relative; lay the kinds out one after the other.
static void labelled_layout() {
  if (verflag == v_default) {
    if (PURE_ROOMTITLE == 2) PURE_ROOMTITLE = 0;
    if (box_title == 2) box_title = 1;
  }
  int16_t *firsts[3] = {&first_room, &first_noun, &first_creat};
  int16_t *maxes[3] = {&maxroom, &maxnoun, &maxcreat};
  for (int k = 0; k < 3; k++)
    if (*firsts[k] == NO_OBJ) {
      *firsts[k] = 0;
      *maxes[k] = -1;
    }
  if (first_room != 0 || first_noun != 0 || first_creat != 0)
    reporterror(PASS_1, E_FATAL, "Labels and numbers both used for objects.", nullptr);

  int32_t fr, fn, fc;
  if (maxroom < 298 && maxnoun < 200 && maxcreat < 500) {
    fr = 2;
    fn = 300;
    fc = 500;
  } else {
    if (verflag == v_master)
      reporterror(PASS_1, E_WARNING, "Too many objects for Master's Edition.", nullptr);
    fr = maxroom >= 998 ? 1001 : 2;
    fn = skip_1000(fr + maxroom + 1, maxnoun);
    fc = skip_1000(fn + maxnoun + 1, maxcreat);
  }
  check_objnum(fc + maxcreat);
  first_room = fr;
  first_noun = fn;
  first_creat = fc;
  maxroom += first_room;
  maxnoun += first_noun;
  maxcreat += first_creat;
  last_obj = maxcreat;
  update_symtable();
}

static void print_range(const char *kind, int16_t first, int16_t last) {
  char line[64];
  snprintf(line, sizeof line, "  %s%3d..%3d (%3d)\n", kind, first, last, last - first + 1);
  diag_progress(line);
}

void gameinit() {
  if (implicit_two_cycle) TWO_CYCLE = 1;

  if (first_room != 0 && first_noun != 0 && first_creat != 0)
    numbered_layout();
  else
    labelled_layout();

  int32_t base = 1000;
  if (maxroom > 1000) {
    base = maxroom + 1;
    reporterror(PASS_1, E_NOTE,
                "More than 998 rooms; base for illegal direction messages "
                "shifted.",
                nullptr);
  }
  // Exit values hold exitmsg_base + message number in 16 bits. Shrinking
  // the message count to fit would drop messages, so refuse instead.
  if (base + last_message > 32767)
    reporterror(PASS_1, E_FATAL, "Too many rooms and messages.", nullptr);
  exitmsg_base = base;

  diag_progress("\n\nFirst Pass completed; ranges assigned:\n");
  print_range("Rooms:    ", first_room, maxroom);
  print_range("Nouns:    ", first_noun, maxnoun);
  print_range("Creatures:", first_creat, maxcreat);
  diag_progress("\n");

  if (verflag == v_qgf) make_special_labels();
  if (options().dump_symbols) dump_symbol();

  ss_size += 1;
  static_str = (char *)rmalloc_table((size_t)ss_size);
  static_str[0] = 0;
  strptr = 1;

  int32_t rcnt = maxroom - first_room + 1;
  int32_t ncnt = maxnoun - first_noun + 1;
  int32_t ccnt = maxcreat - first_creat + 1;
  quest_ptr = init_dp(MaxQuestion);
  ans_ptr = init_dp(MaxQuestion);
  msg_ptr = init_dp(last_message);
  err_ptr = init_dp(NUM_ERR);
  if (rcnt > 0) {
    init_room(rcnt);
    room_ptr = init_dp(rcnt);
    help_ptr = init_dp(rcnt);
    special_ptr = init_dp(rcnt);
  }
  if (ncnt > 0) {
    noun_ptr = init_dp(ncnt);
    push_ptr = init_dp(ncnt);
    pull_ptr = init_dp(ncnt);
    text_ptr = init_dp(ncnt);
    turn_ptr = init_dp(ncnt);
    play_ptr = init_dp(ncnt);
  }
  if (ccnt > 0) {
    creat_ptr = init_dp(ccnt);
    ask_ptr = init_dp(ccnt);
    talk_ptr = init_dp(ccnt);
  }

  userstr = (tline *)alloc_table(MAX_USTR, sizeof(tline));
  command = (cmd_rec *)alloc_table(last_cmd, sizeof(cmd_rec));
  cmd_ptr = nullptr;
  pictlist = (char **)alloc_table(maxpict, sizeof(char *));
  pixlist = (char **)alloc_table(maxpix, sizeof(char *));
  fontlist = (char **)alloc_table(maxfont, sizeof(char *));
  songlist = (char **)alloc_table(maxsong, sizeof(char *));

  set_userattr_defaults();
}

void read_auxfile(fc_type fc) {
  if (ins_ptr.size == 0) {
    descr_line *lines = read_ins(fc);
    if (lines != nullptr) {
      put_descr(&ins_ptr, lines);
      free_ins(lines);
    }
  }
  if (title_ptr.size == 0) {
    descr_line *lines = read_ttl(fc);
    if (lines != nullptr) {
      put_descr(&title_ptr, lines);
      free_descr(lines);
    }
  }
  if (verbinfo == nullptr) read_voc(fc);
}

void fix_comblist() {
  int32_t nverb = BASE_VERB + DVERB + MAX_SUB;
  for (int32_t i = 0; i < nverb; i++)
    // add_multi_word appends to syntbl, so walk by index.
    for (int32_t j = synlist[i]; syntbl[j] != 0; j++) {
      slist c = add_multi_word(syntbl[j]);
      if (c == 0) continue;
      comblist = (slist *)rrealloc_table(comblist,
                                         (size_t)(num_comb + 1) * sizeof(slist));
      comblist[num_comb++] = c;
    }
}

// A missing text points at the empty string at offset 0; a class is stored
// without its CLASS mark, and "no class" (1) as 0.
static int16_t fix_class(int16_t oclass) {
  int16_t c = oclass < 0 ? -oclass : oclass;
  return c == 1 ? 0 : c;
}

static void finish_objects() {
  for (int32_t i = 0; i <= maxroom - first_room; i++) {
    if (room[i].name == nullptr) room[i].name = static_str;
    room[i].oclass = fix_class(room[i].oclass);
  }
  for (int32_t i = 0; i <= maxnoun - first_noun; i++) {
    if (noun[i].shortdesc == nullptr) noun[i].shortdesc = static_str;
    if (noun[i].position == nullptr) noun[i].position = static_str;
    noun[i].oclass = fix_class(noun[i].oclass);
  }
  for (int32_t i = 0; i <= maxcreat - first_creat; i++) {
    if (creature[i].shortdesc == nullptr) creature[i].shortdesc = static_str;
    creature[i].oclass = fix_class(creature[i].oclass);
  }
}

static int32_t sum_points() {
  int32_t sum = 0;
  for (int32_t i = 0; i <= maxroom - first_room; i++) sum += room[i].points;
  for (int32_t i = 0; i <= maxnoun - first_noun; i++) sum += noun[i].points;
  for (int32_t i = 0; i <= maxcreat - first_creat; i++)
    sum += creature[i].points;
  return sum;
}

void finish_game() {
  r_free(csyntbl);
  csyntbl = nullptr;
  if (box_title == 2) box_title = 0;
  if (verbinfo != nullptr) finish_verbrec();

  // After errors the two passes may have read a line differently (that is
  // how they recover); the check holds for a run without them.
  if (strptr != ss_size && e_cnt[E_ERROR] == 0 && e_cnt[E_FATAL] == 0)
    reporterror(PASS_2, E_ERROR,
                "INTERNAL ERROR: Static strings of the two passes differ.",
                nullptr);
  if (ss_size == 0) {
    static_str = (char *)rmalloc(1);
    static_str[0] = 0;
    ss_size = strptr = 1;
  }
  finish_objects();

  if (start_room < first_room || start_room > maxroom) {
    start_room = first_room;
    if (maxroom >= first_room)
      reporterror(PASS_2, E_WARNING, "Invalid value for STARTING_ROOM; set to first room.",
                  nullptr);
  }
  if (resurrect_room == 1000) resurrect_room = start_room;
  if (max_score == 0) max_score = sum_points();

  while (game_sig < 0) game_sig += 65536;
  game_sig &= 0xFFFF;

  have_meta = last_cmd > 0 ? 1 : 0;

  fix_comblist();
  verify_label_use();
  no_auxsyn = 1;
  sort_cmd();

  // Only once the game is complete, and not after errors that explain it.
  if (options().old_format && !run_failed()) {
    char lost[400];
    earlier_layout_left_out(lost, sizeof lost);
    if (lost[0] != '\0')
      reporterror(PASS_2, E_WARNING,
                  "Option -m leaves out what the earlier record layout cannot hold: %s.", lost);
  }
  print_summary();
}
