/*   "operand" : labels and numbers as operands, with type and range checks   */
#include "symbol/operand.h"

#include <cstdio>

#include "diag/detail.h"
#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/words.h"
#include "util/host.h"

// Any code with the variable bit counts as a variable.
static int norm_type(int dtype) { return (dtype & AGT_VAR) ? AGT_VAR : dtype; }

// The signature is a wrapping 32-bit sum of magnitudes.
static void add_to_sig(int32_t r) {
  uint32_t mag = r < 0 ? 0u - (uint32_t)r : (uint32_t)r;
  gd.game_sig = (int32_t)((uint32_t)gd.game_sig + mag);
}

/* ---------------------------------------------------------------------- */
/* Type checks                                                            */

bool typematch(int dtype1, int sym_dtype) {
  dtype1 = norm_type(dtype1);
  if (dtype1 == AGT_NUM) return true;  // any label may stand for a number
  if (dtype1 < AGT_NUM && (dtype1 & sym_dtype) != 0) return true;
  if (dtype1 == sym_dtype) return true;
  if (dtype1 == AGT_GENFLAG && (sym_dtype == AGT_ROOMFLAG || sym_dtype == AGT_PIX)) return true;
  if (dtype1 == ARG_OBJATTR && (sym_dtype == AGT_OBJFLAG || sym_dtype == AGT_PROP)) return true;
  return dtype1 == AGT_EXIT && (sym_dtype == AGT_ROOM || sym_dtype == AGT_MSG || sym_dtype == AGT_NONE);
}

static void typecheck(int dtype1, int sym_dtype, int32_t sym_val, const char *symname) {
  (void)sym_val;
  if (!typematch(dtype1, sym_dtype))
    reporterror(PASS_2, E_WARNING, "Label [%s] has wrong type.", symname);
}

/* ---------------------------------------------------------------------- */
/* Range checks                                                           */

static bool obj_rangecheck(int32_t val, int dtype) {
  if (pass == PASS_1) return true;  // the ranges are not fixed yet
  return (val == 0 && (dtype & 1)) || (val == 1 && (dtype & 2)) ||
         (val == 1000 && (dtype & AGT_WORN)) ||
         (val >= gd.first_room && val <= gd.maxroom && (dtype & 8)) ||
         (val >= gd.first_noun && val <= gd.maxnoun && (dtype & 16)) ||
         (val >= gd.first_creat && val <= gd.maxcreat && (dtype & 32));
}

static bool within(int32_t val, int32_t lo, int32_t hi) { return val >= lo && val <= hi; }

static bool misc_rangecheck(int32_t val, int dtype) {
  switch (norm_type(dtype)) {
    case AGT_VAR: return within(val, 0, gd.VAR_NUM);
    case AGT_NUM: return true;
    case AGT_FLAG: return within(val, 0, gd.FLAG_NUM);
    case AGT_QUEST: return within(val, 1, gd.MaxQuestion);
    case AGT_MSG: return within(val, 1, gd.last_message);
    case AGT_STR: return within(val, 1, gd.MAX_USTR);
    case AGT_CNT: return within(val, 0, gd.CNT_NUM);
    case AGT_DIR: return within(val, 1, 12);
    case AGT_SUB: return within(val, 1, gd.MAX_SUB);
    case AGT_PIC: return within(val, 0, gd.maxpict);
    case AGT_PIX: return within(val, 1, gd.maxpix);
    case AGT_FONT: return within(val, 1, gd.maxfont);
    case AGT_SONG: return within(val, 1, gd.maxsong);
    case AGT_ROOMFLAG: return within(val, 1, 32);
    case AGT_TIME: return within(val, 0, 2400);
    case AGT_ERR: return within(val, 1, gd.NUM_ERR);
    case AGT_OBJFLAG: return within(val, 0, gd.oflag_cnt - 1);
    case AGT_PROP: return within(val, 0, gd.oprop_cnt - 1);
    case AGT_EXIT:
      return obj_rangecheck(val, AGT_NONE | AGT_ROOM) ||
             within(val - gd.exitmsg_base, 1, gd.last_message);
    case AGT_GENFLAG: return within(val, 1, 64);
    default:
      writeln("INTERNAL ERROR:Unrecognized type specifier.");
      return false;
  }
}

static void label_err_msg(int32_t val, int dtype) {
  // Nothing, the player and worn have no label to write instead.
  if (dtype < AGT_VAR && (((dtype & AGT_NONE) && val == 0) || ((dtype & AGT_SELF) && val == 1) ||
                          ((dtype & AGT_WORN) && val == 1000)))
    return;
  if (!sw.strict_type) {
    // Numbers that are as good as labels.
    if (dtype == AGT_FLAG && val == 0) return;
    if (dtype == AGT_DIR) return;
    if (dtype == AGT_EXIT && val > gd.exitmsg_base) return;
  }
  reporterror(PASS_2, E_WARNING, "Expect labels instead of numbers for %ss.", type_name(dtype));
}

// The first number of the first object kind that dtype allows.
static int32_t safe_object(int dtype) {
  if (pass != PASS_2) return 0;
  if (dtype & 8) return gd.first_room;
  if (dtype & 16) return gd.first_noun;
  if (dtype & 32) return gd.first_creat;
  return 0;
}

int32_t rangecheck(int32_t val, int dtype, bool is_label) {
  dtype = norm_type(dtype);
  if (dtype == AGT_NUM) return val;
  if (!is_label) {
    int categ = categ_index(dtype);
    if (categ >= 0 && dl.categ_type[categ] == 1) label_err_msg(val, dtype);
  }
  bool ok = dtype < AGT_VAR ? obj_rangecheck(val, dtype) : misc_rangecheck(val, dtype);
  if (ok) return val;
  reporterror(PASS_2, E_WARNING, "Value out of range for %s.", type_name(dtype));
  return dtype < AGT_VAR ? safe_object(dtype) : 0;
}

int16_t cell16(int32_t v) {
  if (v < INT16_MIN || v > INT16_MAX) {
    char num[12];
    snprintf(num, sizeof num, "%ld", (long)v);
    reporterror(PASS_2, E_WARNING, "Number %s does not fit in 16 bits.", num);
  }
  return (int16_t)v;
}

/* ---------------------------------------------------------------------- */
/* Labels and numbers                                                     */

int16_t symbol_val(symbol_def *sym, int dtype) {
  if (sym == nullptr) return 0;
  typecheck(dtype, sym->dtype, sym->value.n, sym->name);
  if (sym->dtype == AGT_DEFINE) return 0;
  int32_t v = sym->value.n;
  // Room flags are 1..32 and room pictures 33..64 where either may stand.
  if (dtype == AGT_GENFLAG && sym->dtype == AGT_PIX) v += 32;
  if (dtype == AGT_EXIT && sym->dtype == AGT_MSG) v += gd.exitmsg_base;
  return cell16(rangecheck(v, dtype, true));
}

int16_t label_val(char **ptr, int dtype) {
  return symbol_val(scan_label(ptr, true), dtype);
}

// The checks that follow are about the operand from start to end.
static void operand_word(const char *start, const char *end) {
  if (pass == PASS_2 && end > start) about_word_later(start, (size_t)(end - start));
}

// Blanks are junk that no delimiter can be and that is never reported; a
// label or digit behind them ends the skip at once.
void skip_to_operand(int digitok, int epass) {
  while (*sc.lineptr == ' ') sc.lineptr++;
  char c = *sc.lineptr;
  if (c != sc.start_label && c != 0 && !(digitok >= SKIP_TO_DIGIT && is_digit(c)))
    p_skipjunk(digitok, epass);
}

// The label at lineptr as an operand, given its end (find_label_end).
static int32_t label_operand(int dtype, bool do_declare, char *end) {
  char *start = sc.lineptr;
  symbol_def *sym = scan_label_at(&sc.lineptr, end, !do_declare);
  if (do_declare && sym == nullptr) return pass == PASS_1 ? 0 : p_basic_declare(dtype);
  operand_word(start, sc.lineptr);
  int32_t r = symbol_val(sym, dtype);
  diag_drop_detail();  // when no check reported on the operand
  add_to_sig(r);
  return r;
}

int32_t p_lookup_label_at(int dtype, char *end) { return label_operand(dtype, false, end); }

// p_lookup_label -> [label] | number  (of type dtype; do_declare: a new label is declared)
int32_t p_lookup_label(int dtype, bool do_declare) {
  skip_to_operand(SKIP_TO_DIGIT, PASS_2);
  if (*sc.lineptr == 0) {
    reporterror(PASS_2, E_ERROR, "Expected label or number, found nothing.", nullptr);
    return 0;
  }
  if (*sc.lineptr == sc.start_label)
    return label_operand(dtype, do_declare, find_label_end(sc.lineptr + 1));
  char *start = sc.lineptr;
  check_minus(PASS_2);
  int32_t n = p_number();
  // The counters cover every number used.
  if ((dtype & AGT_VAR) || dtype == AGT_FLAG || dtype == AGT_CNT) make_obj(n, dtype);
  operand_word(start, sc.lineptr);
  int32_t r = rangecheck(n, dtype, false);
  diag_drop_detail();  // when no check reported on the operand
  add_to_sig(r);
  return r;
}

// p_label -> [label] | number  (pass 2 only)
int32_t p_label(int dtype) {
  if (pass == PASS_1) return 0;
  return p_lookup_label(dtype, false);
}

/* ---------------------------------------------------------------------- */
/* Metacommand arguments                                                  */

bool find_propref(bool accept_propref) {
  if (gd.verflag != v_qgf || !accept_propref) return false;
  skip_blanks();
  return *sc.lineptr == '.';
}

// A flag or property written as a number is a property when another
// reference follows it, else a flag: the rule that labels follow.
static int attr_type_of_number() {
  char *start = sc.lineptr;
  skip_digits();
  int t = find_propref(true) ? AGT_PROP : AGT_OBJFLAG;
  scan_to(start);
  return t;
}

// NOUN, OBJECT, NAME: fine where an object is expected or a property of it
// is taken.
static void check_object_word(int dtype, bool accept_propref, const char *msg) {
  if (!typematch(dtype, 48) && !find_propref(accept_propref))
    reporterror(PASS_2, E_ERROR, msg, nullptr);
}

// p_operand -> NOUN | OBJECT | NAME | TOS | [label] | number  (one token argument)
int32_t p_operand(int dtype, int *optype, bool accept_propref) {
  skip_to_operand(gd.verflag == v_qgf ? SKIP_TO_WORD : SKIP_TO_DIGIT, PASS_2);
  if (*sc.lineptr == 0) {
    reporterror(PASS_2, E_WARNING, "Expected number or label, found nothing.", nullptr);
    return 0;
  }
  // The words begin with a letter, which a label start or digit is not.
  if (is_alpha(*sc.lineptr)) {
    if (keymatch("noun")) {
      check_object_word(dtype, accept_propref, "NOUN not of the correct type.");
      *optype |= 2;
      return 0;
    }
    if (keymatch("object")) {
      check_object_word(dtype, accept_propref, "OBJECT not of the correct type.");
      *optype |= 3;
      return 0;
    }
    if (keymatch("name")) {
      check_object_word(dtype, accept_propref, "NAME not of the correct type.");
      return -1;
    }
    if (keymatch("tos")) {
      *optype |= 1;
      return -1;
    }
  }
  skip_to_operand(SKIP_TO_DIGIT, PASS_2);
  if (is_digit(*sc.lineptr))
    return p_label(dtype == ARG_OBJATTR ? attr_type_of_number() : dtype);
  if (*sc.lineptr != sc.start_label) {
    reporterror(PASS_2, E_ERROR, "Do not recognize operand '%s'.", sc.lineptr);
    return 0;
  }
  char *start = sc.lineptr;
  symbol_def *sym = scan_label(&sc.lineptr, true);
  if (sym == nullptr) return 0;
  char *end = sc.lineptr;
  // The argument is taken from the variable at run time.
  if (!(dtype & AGT_VAR) && sym->dtype == AGT_VAR) {
    *optype |= 1;
    return sym->value.n;
  }
  int want;
  if (dtype == ARG_OBJATTR) want = find_propref(true) ? AGT_PROP : AGT_OBJFLAG;
  else want = find_propref(accept_propref) ? 56 : dtype;
  operand_word(start, end);
  typecheck(want, sym->dtype, sym->value.n, sym->name);
  diag_drop_detail();
  return sym->dtype == AGT_DEFINE ? 0 : sym->value.n;
}

/* ---------------------------------------------------------------------- */
/* Directive values                                                       */

// p_option -> number | [label]  (a directive value 0..range)
int32_t p_option(int range, const char *field) {
  if (pass == PASS_1) return 0;
  int16_t v = cell16(p_label(AGT_NUM));
  if (v < 0) {
    reporterror(PASS_2, E_ERROR, "Negative argument to option '%s'.", field);
    return 0;
  }
  if (range >= 0 && v > range) {
    reporterror(PASS_2, E_ERROR, "Argument to option '%s' is too big.", field);
    return 0;
  }
  return v;
}

// p_prop -> [label] | number  (a directive value of type dtype)
int16_t p_prop(int dtype, const char *field) {
  (void)field;
  if (pass == PASS_1) return 0;
  return cell16(p_label(dtype));
}

