/*   "decl" : declarations, counters and the numbering of objects   */
#include "symbol/decl.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "diag/detail.h"
#include "diag/diag.h"
#include "diag/suggest.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "source/scanner.h"
#include "symbol/operand.h"
#include "symbol/symtab.h"
#include "util/memory.h"

// Built-in verb codes 0..76 come before dummy verbs and subroutines.
static const int BASE_VERBS = 77;
static const int16_t MAXNUM = 32767;

decl_rec dl;

// Grows a table of count elements, with spare room (grow_rec).
static void *grow_table(grow_rec *g, void *cur, size_t count, size_t elsize) {
  if (cur != g->block || cur == nullptr) g->cap = 0;
  if (count > g->cap) {
    size_t newcap = g->cap * 2 > count ? g->cap * 2 : count;
    cur = rrealloc_table(cur, newcap * elsize);
    g->cap = newcap;
  }
  g->block = cur;
  return cur;
}

void decl_reset() {
  dl = decl_rec{};
}

static void resize_nouns(int32_t count) {
  gd.noun = (noun_rec *)grow_table(&dl.nouns_grow, gd.noun, (size_t)count, sizeof(noun_rec));
}

static void resize_creats(int32_t count) {
  gd.creature = (creat_rec *)grow_table(&dl.creats_grow, gd.creature, (size_t)count,
                                     sizeof(creat_rec));
}

// Both verb tables hold one entry per verb code.
static void resize_verbtables(int32_t count) {
  vb.synlist = (slist *)grow_table(&dl.synlist_grow, vb.synlist, (size_t)count, sizeof(slist));
  vb.auxsyn = (int16_t *)grow_table(&dl.auxsyn_grow, vb.auxsyn, (size_t)count, sizeof(int16_t));
}

/* ---------------------------------------------------------------------- */
/* Categories                                                             */

int categ_index(int dtype) {
  if (dtype >= 0 && dtype < AGT_VAR) return 0;
  if (dtype & AGT_VAR) return 1;
  if (dtype >= AGT_NUM && dtype <= AGT_GENFLAG) return dtype - AGT_NUM + 2;
  return -1;
}

static bool mixable(int dtype) { return (dtype & AGT_VAR) || dtype == AGT_FLAG || dtype == AGT_CNT; }

static void set_category_type(int dtype, bool is_label) {
  int i = categ_index(dtype);
  if (i < 0 || dtype == AGT_NUM || dtype == AGT_TIME || dtype == AGT_EXIT ||
      dtype == AGT_GENFLAG) {
    rprintf("INT ERR: set_category_type(), unexpected dtype.\n");
    return;
  }
  if (dl.categ_type[i] == 2) {
    dl.categ_type[i] = is_label;
    // Exits lead to rooms or messages: once these are labelled, exits are
    // expected as labels too.
    if (is_label && ((dtype == AGT_ROOM && dl.categ_type[5] != 0) ||
                     (dtype == AGT_MSG && dl.categ_type[0] != 0)))
      dl.categ_type[categ_index(AGT_EXIT)] = 1;
  } else if (dl.categ_type[i] != (uint8_t)is_label && !mixable(dtype)) {
    reporterror(PASS_1, E_FATAL, "Mixing numbers and labels for %ss.", type_name(dtype));
  }
}

/* ---------------------------------------------------------------------- */
/* Numbering                                                              */

// Counters that are 16-bit cannot count past 32767: stop the run rather
// than let them wrap into negative table sizes.
static bool room_for_one_more(int32_t count, int dtype) {
  if (count < MAXNUM) return true;
  reporterror(PASS_1, E_FATAL, "Too many %ss.", type_name(dtype));
  return false;
}

int16_t alloc_objectnum(int16_t *firstobj, int16_t *maxobj) {
  if (*firstobj > *maxobj) {
    *firstobj = 0;
    *maxobj = 0;
  } else if (*maxobj < MAXNUM) {
    (*maxobj)++;
  } else if (*firstobj == 0) {
    room_for_one_more(*maxobj, AGT_ROOM);
    return 0;
  }
  if (*firstobj != 0)
    reporterror(PASS_1, E_FATAL, "Labels and numbers both used for objects.", nullptr);
  return *maxobj;
}

// Raises a 16-bit counter by one and returns the new value.
static int16_t next16(int16_t *cnt, int dtype) {
  if (!room_for_one_more(*cnt, dtype)) return 0;
  return ++*cnt;
}

static int16_t new_attr_entry(int dtype) {
  bool isflag = dtype == AGT_OBJFLAG;
  int16_t *cnt = isflag ? &gd.oflag_cnt : &gd.oprop_cnt;
  if (!room_for_one_more(*cnt, dtype)) return 0;
  int16_t n = (*cnt)++;
  // Not placed yet: recalc_userattr assigns the positions.
  if (isflag) {
    gd.flagtable = (flagdef_rec *)grow_table(&dl.flagtable_grow, gd.flagtable,
                                          (size_t)gd.oflag_cnt, sizeof(flagdef_rec));
    gd.flagtable[n] = flagdef_rec{-1, -1, -1, 0, 0, 0};
  } else {
    gd.proptable = (propdef_rec *)grow_table(&dl.proptable_grow, gd.proptable,
                                          (size_t)gd.oprop_cnt, sizeof(propdef_rec));
    gd.proptable[n] = propdef_rec{-1, -1, -1};
  }
  return n;
}

static int16_t get_next_obj(int dtype) {
  if (dtype & AGT_VAR) dtype = AGT_VAR;
  set_category_type(dtype, true);
  switch (dtype) {
    case AGT_ROOM:
      return alloc_objectnum(&gd.first_room, &gd.maxroom);
    case AGT_NOUN: {
      int16_t n = alloc_objectnum(&gd.first_noun, &gd.maxnoun);
      resize_nouns(gd.maxnoun + 1);
      gd.noun[gd.maxnoun] = gd.default0_noun;
      return n;
    }
    case AGT_CREAT: {
      int16_t n = alloc_objectnum(&gd.first_creat, &gd.maxcreat);
      resize_creats(gd.maxcreat + 1);
      gd.creature[gd.maxcreat] = gd.default0_creat;
      return n;
    }
    case AGT_VAR: return next16(&gd.VAR_NUM, dtype);
    case AGT_FLAG: return next16(&gd.FLAG_NUM, dtype);
    case AGT_CNT: return next16(&gd.CNT_NUM, dtype);
    case AGT_STR: return next16(&gd.MAX_USTR, dtype);
    case AGT_ERR: return next16(&gd.NUM_ERR, dtype);
    case AGT_QUEST: return (int16_t)++gd.MaxQuestion;
    case AGT_MSG: return (int16_t)++gd.last_message;
    case AGT_PIC: return (int16_t)++gd.maxpict;
    case AGT_FONT: return (int16_t)++gd.maxfont;
    case AGT_SONG: return (int16_t)++gd.maxsong;
    case AGT_PIX:
      if (gd.maxpix >= 31) {
        reporterror(PASS_1, E_ERROR, "Too many RoomPIXs defined.", nullptr);
        return 0;
      }
      return (int16_t)++gd.maxpix;
    case AGT_ROOMFLAG:
      if (gd.flag_noun_cnt >= 31) {
        reporterror(PASS_1, E_ERROR, "Too many flag nouns defined.", nullptr);
        return 0;
      }
      return ++gd.flag_noun_cnt;
    case AGT_SUB:
      if (!room_for_one_more(gd.MAX_SUB, dtype)) return 0;
      create_sub(gd.MAX_SUB + 1);
      return gd.MAX_SUB;
    case AGT_OBJFLAG:
    case AGT_PROP:
      return new_attr_entry(dtype);
    default:
      rprintf("INT ERR: get_next_object(), unexpected dtype.\n");
      return 0;
  }
}

// Copies the dialect default into every record of the range that lies
// outside oldfirst..oldlast (the records that did not exist before).
static void init_newitem(int16_t oldfirst, int16_t oldlast) {
  for (int32_t i = gd.first_noun; i <= gd.maxnoun; i++)
    if (i < oldfirst || i > oldlast) gd.noun[i - gd.first_noun] = gd.default0_noun;
}

static void init_newcreat(int16_t oldfirst, int16_t oldlast) {
  for (int32_t i = gd.first_creat; i <= gd.maxcreat; i++)
    if (i < oldfirst || i > oldlast) gd.creature[i - gd.first_creat] = gd.default0_creat;
}

// Keeps every record at index number - first after the first number went
// down from oldfirst to newfirst.
static void update_firstnoun(int16_t newfirst, int16_t oldfirst) {
  if (gd.maxnoun >= oldfirst)
    memmove(gd.noun + (oldfirst - newfirst), gd.noun,
            (size_t)(gd.maxnoun - oldfirst + 1) * sizeof(noun_rec));
}

static void update_firstcreat(int16_t newfirst, int16_t oldfirst) {
  if (gd.maxcreat >= oldfirst)
    memmove(gd.creature + (oldfirst - newfirst), gd.creature,
            (size_t)(gd.maxcreat - oldfirst + 1) * sizeof(creat_rec));
}

static void number_noun(int16_t n) {
  int16_t oldfirst = gd.first_noun, oldmax = gd.maxnoun;
  if (n < gd.first_noun) gd.first_noun = n;
  if (n > gd.maxnoun) gd.maxnoun = n;
  resize_nouns(gd.maxnoun - gd.first_noun + 1);
  if (gd.first_noun < oldfirst) update_firstnoun(gd.first_noun, oldfirst);
  init_newitem(oldfirst, oldmax);
}

static void number_creat(int16_t n) {
  int16_t oldfirst = gd.first_creat, oldmax = gd.maxcreat;
  if (n < gd.first_creat) gd.first_creat = n;
  if (n > gd.maxcreat) gd.maxcreat = n;
  resize_creats(gd.maxcreat - gd.first_creat + 1);
  if (gd.first_creat < oldfirst) update_firstcreat(gd.first_creat, oldfirst);
  init_newcreat(oldfirst, oldmax);
}

template <typename T>
static void raise_to(T *cnt, int32_t n) {
  if (*cnt < n) *cnt = (T)n;
}

int16_t make_obj(int32_t objnum, int dtype) {
  int32_t n = objnum;
  if (dtype & AGT_VAR) dtype = AGT_VAR;
  if (pass == PASS_1) set_category_type(dtype, false);
  // Only variables, flags and counters may be numbered 0, and object flags
  // and properties, which count from 0.
  if (n < 0 || (n == 0 && dtype != AGT_VAR && dtype != AGT_FLAG && dtype != AGT_CNT &&
                dtype != AGT_OBJFLAG && dtype != AGT_PROP)) {
    reporterror(PASS_1, E_ERROR, "Negative %s number found.", type_name(dtype));
    return 0;
  }
  if (n > MAXNUM) {
    reporterror(PASS_1, E_ERROR, "Number for %s is too large.", type_name(dtype));
    return 0;
  }
  switch (dtype) {
    case AGT_ROOM:
      if (n < gd.first_room) gd.first_room = (int16_t)n;
      if (n > gd.maxroom) gd.maxroom = (int16_t)n;
      break;
    case AGT_NOUN: number_noun((int16_t)n); break;
    case AGT_CREAT: number_creat((int16_t)n); break;
    case AGT_VAR: raise_to(&gd.VAR_NUM, n); break;
    case AGT_FLAG: raise_to(&gd.FLAG_NUM, n); break;
    case AGT_CNT: raise_to(&gd.CNT_NUM, n); break;
    case AGT_STR: raise_to(&gd.MAX_USTR, n); break;
    case AGT_ERR: raise_to(&gd.NUM_ERR, n); break;
    case AGT_QUEST: raise_to(&gd.MaxQuestion, n); break;
    case AGT_MSG: raise_to(&gd.last_message, n); break;
    case AGT_PIC: raise_to(&gd.maxpict, n); break;
    case AGT_FONT: raise_to(&gd.maxfont, n); break;
    case AGT_SONG: raise_to(&gd.maxsong, n); break;
    case AGT_SUB:
      if (n > gd.MAX_SUB) create_sub(n);
      break;
    case AGT_PIX:
      // Numbered room pictures size the list too; pix_name holds 31.
      if (n <= 31) raise_to(&gd.maxpix, n);
      break;
    case AGT_ROOMFLAG:
      break;
    case AGT_OBJFLAG:
      while (gd.oflag_cnt <= n) new_attr_entry(dtype);
      break;
    case AGT_PROP:
      while (gd.oprop_cnt <= n) new_attr_entry(dtype);
      break;
    default:
      rprintf("INT ERR: make_obj(), unexpected dtype.\n");
  }
  return (int16_t)n;
}

/* ---------------------------------------------------------------------- */
/* Scanners                                                               */

// p_new_symbol -> [label]  (a new record, not yet entered)
symbol_def *p_new_symbol() {
  release_rejected_symbol();
  char *start = sc.lineptr + 1;
  char *end = find_label_end(start);
  if (end == nullptr) {
    reporterror(PASS_1, E_ERROR, "Label '%s' without end brace.", start);
    end = start + strlen(start);
  }
  char save = *end;
  // Entered all the same, so that the second pass finds it where the first
  // put it and reports nothing more about it.
  if ((size_t)(end - start) > LABEL_MAX_CHARS) {
    char limit[24];
    snprintf(limit, sizeof limit, "%zu", LABEL_MAX_CHARS);
    reporterror(PASS_1, E_ERROR, "Label too long (more than %s characters).", limit);
  }
  symbol_def *sym = new_symbol_rec(start, (size_t)(end - start));
  if (pass == PASS_1) about_word_later(sc.lineptr, (size_t)(end + (save != 0) - sc.lineptr));
  if (!add_symbol(sym)) {
    diag_settle_later();  // the line is read on
    keep_rejected_symbol(sym);
  } else if (pass == PASS_1) {
    diag_drop_detail();
  }
  scan_to(save != 0 ? end + 1 : end);
  return sym;
}

symbol_def *scan_label(char **ptr, bool report_error) {
  return scan_label_at(ptr, find_label_end(*ptr + 1), report_error);
}

// The label closest to the n characters at name, in its delimiters.
static std::string label_hint(const char *name, size_t n) {
  suggest_rec s(std::string_view(name, n));
  for (symbol_def *b : hashsym)
    for (symbol_def *p = b; p != nullptr; p = p->next) s.offer(p->name);
  std::string best = s.best();
  if (best.empty()) return best;
  return std::string(1, sc.start_label) + best + std::string(1, sc.end_label);
}

symbol_def *scan_label_at(char **ptr, char *end, bool report_error) {
  char *start = *ptr + 1;
  if (end == nullptr) {
    if (report_error && pass == PASS_2) about_word(*ptr, strlen(*ptr));
    if (report_error) reporterror(PASS_2, E_ERROR, "Label [%s] without end brace.", start);
    return nullptr;
  }
  *end = 0;
  symbol_def *sym = symsearch_len(start, (size_t)(end - start));
  if (sym == nullptr && report_error && pass == PASS_2) {
    *end = sc.end_label;
    about_word(*ptr, (size_t)(end + 1 - *ptr));
    diag_did_you_mean(label_hint(start, (size_t)(end - start)));
    *end = 0;
  }
  if (sym == nullptr && report_error) reporterror(PASS_2, E_ERROR, "Undefined label [%s].", start);
  *end = sc.end_label;
  if (sym == nullptr) return nullptr;
  if (pass == PASS_2) sym->usecnt++;
  *ptr = end + 1;
  return sym;
}

/* ---------------------------------------------------------------------- */
/* Declaring constructs                                                   */

// p_basic_declare -> [label] | number  (pass 1: declares the label)
int32_t p_basic_declare(int dtype) {
  skip_to_operand(SKIP_TO_DIGIT, PASS_1);
  if (*sc.lineptr == sc.start_label) {
    symbol_def *sym = p_new_symbol();
    int16_t n = get_next_obj(dtype);
    if (n < 0) n = 0;
    sym->value.n = n;
    sym->dtype = (int16_t)dtype;
    return n;
  }
  if (is_digit(*sc.lineptr)) {
    int16_t n = make_obj(p_number(), dtype);
    skip_alnum();
    return n;
  }
  reporterror(PASS_1, E_ERROR, "Expected label or number, found nothing.", nullptr);
  return 0;
}

// p_declare -> [label] | number  (pass 1 declares, pass 2 looks up)
int32_t p_declare(int dtype) {
  if (pass == PASS_1) return p_basic_declare(dtype);
  // What is wrong with the declaration itself pass 1 reported: text before
  // the label, no label, a label without its end (declared by the rest of
  // the line).
  skip_to_operand(SKIP_TO_DIGIT, PASS_1);
  if (*sc.lineptr == 0) return 0;
  if (*sc.lineptr != sc.start_label) return p_lookup_label(dtype, false);
  char *end = find_label_end(sc.lineptr + 1);
  if (end != nullptr) return p_lookup_label_at(dtype, end);
  symbol_def *sym = symsearch(sc.lineptr + 1);
  sc.lineptr += strlen(sc.lineptr);
  if (sym == nullptr || sym->dtype != dtype) return 0;
  sym->usecnt++;  // as scan_label counts a label found in pass 2
  return sym->value.n;
}

// p_dyndeclare -> [label] | number  (a label may be declared in pass 2 too)
int32_t p_dyndeclare(int dtype) { return p_lookup_label(dtype, true); }

// p_declare_seq -> [label] | number, [label] ...  (VARIABLE, FLAG, COUNTER)
// A number can only come first; later items are labels.
void p_declare_seq(int dtype) {
  while (*sc.lineptr != 0) {
    char *before = sc.lineptr;
    p_declare(dtype);
    p_skipjunk(SKIP_TO_LABEL, PASS_1);
    if (sc.lineptr == before) p_skiplabel();
  }
}

struct declare_type_rec {
  const char *word;
  int16_t dtype;  // 0 for "object": decided by the number
};

static const declare_type_rec declare_types[] = {
    {"object", 0},      {"room", AGT_ROOM},        {"noun", AGT_NOUN},      {"creature", AGT_CREAT},
    {"variable", AGT_VAR},   {"number", AGT_NUM},    {"flag", AGT_FLAG},     {"question", AGT_QUEST},
    {"message", AGT_MSG},   {"string", AGT_STR},    {"counter", AGT_CNT},  {"direction", AGT_DIR},
    {"subroutine", AGT_SUB}, {"picture", AGT_PIC},  {"pix", AGT_PIX},      {"font", AGT_FONT},
    {"song", AGT_SONG},      {"roomflag", AGT_ROOMFLAG},  {"time", AGT_TIME},     {"stdmsg", AGT_ERR},
    {"exit", AGT_EXIT}};

// p_declaration -> LABEL [name] type number
// Names a number without declaring anything.
void p_declaration() {
  if (pass != PASS_1) return;
  p_skipjunk(SKIP_TO_LABEL, PASS_1);
  if (*sc.lineptr != sc.start_label) {
    reporterror(PASS_1, E_ERROR, "Expected label, found nothing.", nullptr);
    return;
  }
  symbol_def *sym = p_new_symbol();
  // Harmless if the rest of the line fails.
  sym->dtype = AGT_NUM;
  sym->value.n = 0;
  sym->usecnt = 2;
  p_space();
  const declare_type_rec *t = nullptr;
  for (const declare_type_rec &d : declare_types)
    if (keymatch(d.word)) {
      t = &d;
      break;
    }
  if (t == nullptr) {
    reporterror(PASS_1, E_ERROR, "Unrecognized type in '%s....'", sc.lineptr);
    return;
  }
  p_skipjunk(SKIP_TO_DIGIT, PASS_1);
  int32_t n = 0;
  if (is_digit(*sc.lineptr)) {
    check_minus(PASS_1);
    n = p_number();
  } else {
    reporterror(PASS_1, E_ERROR, "Expected number, found '%s'.", sc.lineptr);
  }
  bool is_object = t->dtype == 0;
  int dtype = t->dtype;
  if (is_object) {
    if (n == 0) dtype = AGT_NONE;
    else if (n == 1) dtype = AGT_SELF;
    else if (n == 1000) dtype = AGT_WORN;
    else {
      reporterror(PASS_1, E_ERROR, "Only 0, 1 and 1000 are allowed here.", nullptr);
      dtype = AGT_NUM;
    }
  }
  if (!is_object && dtype != AGT_NUM && dtype != AGT_DIR && !(dtype == AGT_FLAG && n == 0))
    reporterror(PASS_1, E_NOTE, "LABEL does not create new objects.", nullptr);
  sym->dtype = (int16_t)dtype;
  sym->value.n = n;
}

/* ---------------------------------------------------------------------- */
/* Dummy verbs and subroutines                                            */

static void caddsyn(word w) {
  if (w == 0) return;
  vb.csyntbl = (word *)grow_table(&dl.csyn_grow, vb.csyntbl, (size_t)vb.csynptr + 1, sizeof(word));
  vb.csyntbl[vb.csynptr++] = w == -1 ? 0 : w;
}

// A one-word built-in list for a generated verb word.
static void add_verb_word(int code, const char *fmt, int num, word *saved) {
  char buf[32];
  snprintf(buf, sizeof buf, fmt, num);
  vb.verb_table_edits++;
  vb.synlist[code] = 0;
  vb.auxsyn[code] = (int16_t)vb.csynptr;
  word w = add_dict(buf);
  if (saved != nullptr) *saved = w;
  caddsyn(w);
  caddsyn(-1);
}

void create_sub(int newsub) {
  if (newsub <= gd.MAX_SUB) return;
  int oldsub = gd.MAX_SUB;
  gd.MAX_SUB = (int16_t)newsub;
  resize_verbtables(gd.DVERB + newsub + BASE_VERBS);
  vb.sub_name = (word *)grow_table(&dl.subname_grow, vb.sub_name, (size_t)newsub, sizeof(word));
  for (int i = oldsub; i < newsub; i++)
    add_verb_word(gd.DVERB + i + BASE_VERBS, "subroutine%d", i + 1, &vb.sub_name[i]);
}

// New dummy verbs go in front of the subroutines, whose codes move up.
void creat_dverb(int newdverb) {
  if (newdverb <= gd.DVERB) return;
  int olddverb = gd.DVERB;
  gd.DVERB = (int16_t)newdverb;
  resize_verbtables(newdverb + gd.MAX_SUB + BASE_VERBS);
  vb.verb_table_edits++;
  for (int j = gd.MAX_SUB - 1; j >= 0; j--) {
    vb.synlist[newdverb + BASE_VERBS + j] = vb.synlist[olddverb + BASE_VERBS + j];
    vb.auxsyn[newdverb + BASE_VERBS + j] = vb.auxsyn[olddverb + BASE_VERBS + j];
  }
  for (int i = olddverb; i < newdverb; i++)
    add_verb_word(i + BASE_VERBS, "dummy_verb%d", i + 1, nullptr);
}

/* ---------------------------------------------------------------------- */
/* Messages written in place and the special labels                       */

int16_t create_message(const descr_ptr *dptr) {
  if (pass == PASS_1) return 0;
  // Every message must stay addressable as an exit value in 16 bits; the
  // count checked after pass 1 does not include messages written in place.
  if ((int32_t)gd.exitmsg_base + gd.last_message + 1 > 32767)
    reporterror(PASS_2, E_FATAL, "Too many rooms and messages.", nullptr);
  gd.last_message++;
  gd.msg_ptr = (descr_ptr *)grow_table(&dl.msgptr_grow, gd.msg_ptr, (size_t)gd.last_message,
                                    sizeof(descr_ptr));
  gd.msg_ptr[gd.last_message - 1] = *dptr;
  return (int16_t)gd.last_message;
}

void qgfc_symbol(const char *name, int32_t val, int dtype) {
  symbol_def *sym = (symbol_def *)rmalloc(sizeof(symbol_def));
  sym->name = rstrdup(name);
  sym->next = nullptr;
  sym->value.n = val;
  sym->dtype = (int16_t)dtype;
  sym->usecnt = 2;
  if (!add_symbol(sym)) {
    r_free(sym->name);
    r_free(sym);
  }
}

void make_special_labels() {
  if (gd.verflag != v_qgf) return;
  qgfc_symbol("qgfc:first room", gd.first_room, AGT_ROOM);
  qgfc_symbol("qgfc:last room", gd.maxroom, AGT_ROOM);
  qgfc_symbol("qgfc:first noun", gd.first_noun, AGT_NOUN);
  qgfc_symbol("qgfc:last noun", gd.maxnoun, AGT_NOUN);
  qgfc_symbol("qgfc:first creature", gd.first_creat, AGT_CREAT);
  qgfc_symbol("qgfc:last creature", gd.maxcreat, AGT_CREAT);
  qgfc_symbol("qgfc:exit message base", gd.exitmsg_base, AGT_NUM);
}
