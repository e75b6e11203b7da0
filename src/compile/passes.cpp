/*   "passes" : set-up before, between and after the two passes   */
#include "compile/passes.h"

#include <cstdio>
#include <cstring>

#include "auxfiles/auxfiles.h"
#include "command/cmdhead.h"
#include "command/jumps.h"
#include "command/metatoken.h"
#include "command/objwords.h"
#include "compile/game.h"
#include "descr/descr.h"
#include "diag/diag.h"
#include "gamedata/cmdorder.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "gamefile/writer.h"
#include "objects/objdefaults.h"
#include "objects/objects.h"
#include "source/definehook.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "source/scanner.h"
#include "source/srcfiles.h"
#include "switches/options.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/define.h"
#include "symbol/symtab.h"
#include "symbol/verbcode.h"
#include "symbol/userattr.h"
#include "util/memory.h"

// Built-in verb codes 0..76.
static const int BASE_VERB = 77;

// A zeroed table of n elements, or NULL when there are none.
static void *alloc_table(int32_t n, size_t size) {
  // A table without elements is a null pointer, so users test the pointer or the count before they
  // index.
  if (n <= 0) return nullptr;
  // The count is widened before the multiplication, so the product is not formed in 32 bits.
  void *p = rmalloc_table((size_t)n * size);
  memset(p, 0, (size_t)n * size);
  return p;
}

// numrec zeroed description records, or NULL when numrec <= 0.
static descr_ptr *init_dp(int32_t numrec) {
  // A zeroed record has size 0, which descindex and read_auxfile take as "no text yet".
  return (descr_ptr *)alloc_table(numrec, sizeof(descr_ptr));
}

// Every module's state back to its initialiser, lowest layer first: a
// compilation starts from nothing the last one left, and ends by giving
// back everything it allocated. The diagnostics' counts are reset only at
// the start, so that they outlive the run.
static void (*const module_resets[])() = {
    switches_reset,   gamedata_reset,   dict_reset,       verbs_reset,
    auxfiles_reset,   srcfiles_reset,   scanner_reset,    linereader_reset,
    preproc_reset,    decl_reset,       symtab_reset,     userattr_reset,
    define_reset,     verbcode_reset,   descr_reset,      objdefaults_reset,
    objects_reset,    cmdhead_reset,    objwords_reset,   metatoken_reset,
    gate_reset,
};

// At the start of each pass, in the same order.
static void (*const pass_begins[])() = {
    switches_begin_pass, scanner_begin_pass, preproc_begin_pass, linereader_begin_pass,
    game_begin_pass,
};

void begin_pass() {
  for (void (*begin)() : pass_begins) begin();
}

void release_run() {
  for (void (*reset)() : module_resets) reset();
}

void init() {
  init_diag();
  release_run();
  gd.debug_mode = options().debug;  // -d, -d-: the run begins with the command line's choice
  build_fixchar();
  build_keyhash();
  build_ophash();
  define_hook.directive = p_define;
  define_hook.expand_changed = expand_line_changed;
  version_defaults();

  reinit_dict();
  compiler_ext_dict();

  // The built-in lists move to the compiler's copy; the game's table starts
  // with the empty list at index 0.
  vb.csynptr = vb.synptr;
  vb.csyntbl = (word *)rmalloc_table((size_t)(vb.csynptr > 0 ? vb.csynptr : 1) *
                                  sizeof(word));
  if (vb.csynptr > 0) memcpy(vb.csyntbl, vb.syntbl, (size_t)vb.csynptr * sizeof(word));
  r_free(vb.syntbl);
  vb.syntbl = nullptr;
  vb.syntbl_size = 0;
  vb.synptr = 0;
  addsyn(-1);

  vb.synlist = (slist *)alloc_table(BASE_VERB, sizeof(slist));

  init_def_obj();
}

// Object numbers are 16-bit; a layout that runs past 32767 cannot be kept.
static void check_objnum(int32_t n) {
  // The parameter is 32 bits wide so that a number can be tested before it is narrowed to the
  // 16-bit range variables.
  if (n > 32767)
    reporterror(PASS_1, E_FATAL, "Too many objects; object numbers exceed 32767.",
                nullptr);
}

// The author numbered every object: check the numbers and give kinds
// without objects an empty range in the free space behind the others.
static void numbered_layout() {
  int32_t next;
  if (gd.first_room > gd.maxroom) {
    gd.first_room = 2;
    gd.maxroom = 1;
    next = 3;
  } else {
    next = gd.maxroom + 1;
  }
  if (next == 1000) next = 1001;
  if (gd.first_noun > gd.maxnoun) {
    check_objnum(next);
    gd.first_noun = next;
    gd.maxnoun = next - 1;
  } else {
    next = gd.maxnoun + 1;
  }
  if (gd.first_creat > gd.maxcreat) {
    check_objnum(next);
    gd.first_creat = next;
    gd.maxcreat = next - 1;
  }

  if (gd.first_room <= 1)
    reporterror(PASS_1, E_ERROR, "Found room number smaller than 2.", nullptr);
  if (gd.first_noun <= 2)
    reporterror(PASS_1, E_ERROR, "Found noun number less than 3.", nullptr);
  if (gd.first_creat <= 2)
    reporterror(PASS_1, E_ERROR, "Found creature number less than 3.", nullptr);
  if (gd.first_noun <= gd.maxroom)
    reporterror(PASS_1, E_ERROR, "All room numbers must be smaller than all noun numbers.",
                nullptr);
  if (gd.first_creat <= gd.maxnoun)
    reporterror(PASS_1, E_ERROR,
                "All noun numbers must be smaller than all creature numbers.",
                nullptr);
  if (gd.first_room <= 1000 && gd.maxroom >= 1000)
    reporterror(PASS_1, E_ERROR, "Room range may not contain 1000.", nullptr);
  if (gd.first_noun <= 1000 && gd.maxnoun >= 1000)
    reporterror(PASS_1, E_ERROR, "Noun range may not contain 1000.", nullptr);
  if (gd.first_creat <= 1000 && gd.maxcreat >= 1000)
    reporterror(PASS_1, E_ERROR, "Creature range may not contain 1000.", nullptr);

  if (gd.verflag == v_default) {
    if (gd.PURE_ROOMTITLE == 2) gd.PURE_ROOMTITLE = 1;
    if (gd.box_title == 2) gd.box_title = 0;
  }
}

// Start of a kind of relmax + 1 objects at the next free number first,
// moved behind 1000 when its range would contain it.
static int32_t skip_1000(int32_t first, int16_t relmax) {
  // Moves the whole kind, leaving a gap in front. A start of 900 with relmax 99 ends at 999 and
  // stays; relmax 100 would reach 1000, so the kind starts at 1001. An empty kind has relmax -1.
  if (first <= 1000 && first + relmax >= 1000) return 1001;
  return first;
}

// The author labelled the objects: pass 1 counted each kind from 0, so the
// maxima are relative; lay the kinds out one after the other.
static void labelled_layout() {
  if (gd.verflag == v_default) {
    if (gd.PURE_ROOMTITLE == 2) gd.PURE_ROOMTITLE = 0;
    if (gd.box_title == 2) gd.box_title = 1;
  }
  int16_t *firsts[3] = {&gd.first_room, &gd.first_noun, &gd.first_creat};
  int16_t *maxes[3] = {&gd.maxroom, &gd.maxnoun, &gd.maxcreat};
  for (int k = 0; k < 3; k++)
    if (*firsts[k] == NO_OBJ) {
      *firsts[k] = 0;
      *maxes[k] = -1;
    }
  if (gd.first_room != 0 || gd.first_noun != 0 || gd.first_creat != 0)
    reporterror(PASS_1, E_FATAL, "Labels and numbers both used for objects.", nullptr);

  int32_t fr, fn, fc;
  if (gd.maxroom < 298 && gd.maxnoun < 200 && gd.maxcreat < 500) {
    fr = 2;
    fn = 300;
    fc = 500;
  } else {
    if (gd.verflag == v_master)
      reporterror(PASS_1, E_WARNING, "Too many objects for Master's Edition.", nullptr);
    fr = gd.maxroom >= 998 ? 1001 : 2;
    fn = skip_1000(fr + gd.maxroom + 1, gd.maxnoun);
    fc = skip_1000(fn + gd.maxnoun + 1, gd.maxcreat);
  }
  check_objnum(fc + gd.maxcreat);
  gd.first_room = fr;
  gd.first_noun = fn;
  gd.first_creat = fc;
  gd.maxroom += gd.first_room;
  gd.maxnoun += gd.first_noun;
  gd.maxcreat += gd.first_creat;
  gd.last_obj = gd.maxcreat;
  update_symtable();
}

static void print_range(const char *kind, int16_t first, int16_t last) {
  char line[64];
  snprintf(line, sizeof line, "  %s%3d..%3d (%3d)\n", kind, first, last, last - first + 1);
  diag_progress(line);
}

void gameinit() {
  if (sw.implicit_two_cycle) gd.TWO_CYCLE = 1;

  if (gd.first_room != 0 && gd.first_noun != 0 && gd.first_creat != 0)
    numbered_layout();
  else
    labelled_layout();

  int32_t base = 1000;
  if (gd.maxroom > 1000) {
    base = gd.maxroom + 1;
    reporterror(PASS_1, E_NOTE,
                "More than 998 rooms; base for illegal direction messages "
                "shifted.",
                nullptr);
  }
  // Exit values hold exitmsg_base + message number in 16 bits. Shrinking
  // the message count to fit would drop messages, so refuse instead.
  if (base + gd.last_message > 32767)
    reporterror(PASS_1, E_FATAL, "Too many rooms and messages.", nullptr);
  gd.exitmsg_base = base;

  diag_progress("\n\nFirst Pass completed; ranges assigned:\n");
  print_range("Rooms:    ", gd.first_room, gd.maxroom);
  print_range("Nouns:    ", gd.first_noun, gd.maxnoun);
  print_range("Creatures:", gd.first_creat, gd.maxcreat);
  diag_progress("\n");

  if (gd.verflag == v_qgf) make_special_labels();
  if (options().dump_symbols) dump_symbol();

  gd.ss_size += 1;
  gd.static_str = (char *)rmalloc_table((size_t)gd.ss_size);
  gd.static_str[0] = 0;
  gd.strptr = 1;

  int32_t rcnt = gd.maxroom - gd.first_room + 1;
  int32_t ncnt = gd.maxnoun - gd.first_noun + 1;
  int32_t ccnt = gd.maxcreat - gd.first_creat + 1;
  gd.quest_ptr = init_dp(gd.MaxQuestion);
  gd.ans_ptr = init_dp(gd.MaxQuestion);
  gd.msg_ptr = init_dp(gd.last_message);
  gd.err_ptr = init_dp(gd.NUM_ERR);
  if (rcnt > 0) {
    init_room(rcnt);
    gd.room_ptr = init_dp(rcnt);
    gd.help_ptr = init_dp(rcnt);
    gd.special_ptr = init_dp(rcnt);
  }
  if (ncnt > 0) {
    gd.noun_ptr = init_dp(ncnt);
    gd.push_ptr = init_dp(ncnt);
    gd.pull_ptr = init_dp(ncnt);
    gd.text_ptr = init_dp(ncnt);
    gd.turn_ptr = init_dp(ncnt);
    gd.play_ptr = init_dp(ncnt);
  }
  if (ccnt > 0) {
    gd.creat_ptr = init_dp(ccnt);
    gd.ask_ptr = init_dp(ccnt);
    gd.talk_ptr = init_dp(ccnt);
  }

  gd.userstr = (tline *)alloc_table(gd.MAX_USTR, sizeof(tline));
  gd.command = (cmd_rec *)alloc_table(gd.last_cmd, sizeof(cmd_rec));
  gd.cmd_ptr = nullptr;
  gd.pictlist = (char **)alloc_table(gd.maxpict, sizeof(char *));
  gd.pixlist = (char **)alloc_table(gd.maxpix, sizeof(char *));
  gd.fontlist = (char **)alloc_table(gd.maxfont, sizeof(char *));
  gd.songlist = (char **)alloc_table(gd.maxsong, sizeof(char *));

  set_userattr_defaults();
}

void read_auxfile(fc_type fc) {
  if (gd.ins_ptr.size == 0) {
    descr_line *lines = read_ins(fc);
    if (lines != nullptr) {
      put_descr(&gd.ins_ptr, lines);
      free_ins(lines);
    }
  }
  if (gd.title_ptr.size == 0) {
    descr_line *lines = read_ttl(fc);
    if (lines != nullptr) {
      put_descr(&gd.title_ptr, lines);
      free_descr(lines);
    }
  }
  if (gd.verbinfo == nullptr) read_voc(fc);
}

void fix_comblist() {
  int32_t nverb = BASE_VERB + gd.DVERB + gd.MAX_SUB;
  for (int32_t i = 0; i < nverb; i++)
    // add_multi_word appends to syntbl, so walk by index.
    for (int32_t j = vb.synlist[i]; vb.syntbl[j] != 0; j++) {
      slist c = add_multi_word(vb.syntbl[j]);
      if (c == 0) continue;
      vb.comblist = (slist *)rrealloc_table(vb.comblist,
                                         (size_t)(vb.num_comb + 1) * sizeof(slist));
      vb.comblist[vb.num_comb++] = c;
    }
}

// A missing text points at the empty string at offset 0; a class is stored
// without its CLASS mark, and "no class" (1) as 0.
static int16_t fix_class(int16_t oclass) {
  // Traced: -5 gives 5, 5 stays 5, and both 1 and -1 give 0.
  int16_t c = oclass < 0 ? -oclass : oclass;
  return c == 1 ? 0 : c;
}

static void finish_objects() {
  for (int32_t i = 0; i <= gd.maxroom - gd.first_room; i++) {
    if (gd.room[i].name == nullptr) gd.room[i].name = gd.static_str;
    gd.room[i].oclass = fix_class(gd.room[i].oclass);
  }
  for (int32_t i = 0; i <= gd.maxnoun - gd.first_noun; i++) {
    if (gd.noun[i].shortdesc == nullptr) gd.noun[i].shortdesc = gd.static_str;
    if (gd.noun[i].position == nullptr) gd.noun[i].position = gd.static_str;
    gd.noun[i].oclass = fix_class(gd.noun[i].oclass);
  }
  for (int32_t i = 0; i <= gd.maxcreat - gd.first_creat; i++) {
    if (gd.creature[i].shortdesc == nullptr) gd.creature[i].shortdesc = gd.static_str;
    gd.creature[i].oclass = fix_class(gd.creature[i].oclass);
  }
}

static int32_t sum_points() {
  int32_t sum = 0;
  for (int32_t i = 0; i <= gd.maxroom - gd.first_room; i++) sum += gd.room[i].points;
  for (int32_t i = 0; i <= gd.maxnoun - gd.first_noun; i++) sum += gd.noun[i].points;
  for (int32_t i = 0; i <= gd.maxcreat - gd.first_creat; i++)
    sum += gd.creature[i].points;
  return sum;
}

void finish_game() {
  r_free(vb.csyntbl);
  vb.csyntbl = nullptr;
  if (gd.box_title == 2) gd.box_title = 0;
  if (gd.verbinfo != nullptr) finish_verbrec();

  // After errors the two passes may have read a line differently (that is
  // how they recover); the check holds for a run without them.
  if (gd.strptr != gd.ss_size && e_cnt[E_ERROR] == 0 && e_cnt[E_FATAL] == 0)
    reporterror(PASS_2, E_ERROR,
                "INTERNAL ERROR: Static strings of the two passes differ.",
                nullptr);
  if (gd.ss_size == 0) {
    gd.static_str = (char *)rmalloc(1);
    gd.static_str[0] = 0;
    gd.ss_size = gd.strptr = 1;
  }
  finish_objects();

  if (gd.start_room < gd.first_room || gd.start_room > gd.maxroom) {
    gd.start_room = gd.first_room;
    if (gd.maxroom >= gd.first_room)
      reporterror(PASS_2, E_WARNING, "Invalid value for STARTING_ROOM; set to first room.",
                  nullptr);
  }
  if (gd.resurrect_room == 1000) gd.resurrect_room = gd.start_room;
  if (gd.max_score == 0) gd.max_score = sum_points();

  while (gd.game_sig < 0) gd.game_sig += 65536;
  gd.game_sig &= 0xFFFF;

  gd.have_meta = gd.last_cmd > 0 ? 1 : 0;

  fix_comblist();
  verify_label_use();
  gd.no_auxsyn = 1;
  // Putting the commands in order takes a table of keys: the writer's room
  // is not needed meanwhile.
  qgf_pause();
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
