/*   "metatoken" : token hash and the compiler of command bodies   */
#include "command/metatoken.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "command/arith.h"
#include "command/cmdhead.h"
#include "command/jumps.h"
#include "descr/descr.h"
#include "descr/msgref.h"
#include "diag/detail.h"
#include "diag/diag.h"
#include "diag/suggest.h"
#include "gamedata/optable.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "switches/options.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "util/memory.h"

/* ---------------------------------------------------------------------- */
/* Token names                                                            */

constexpr int OPHASH_SIZE = 1024;
constexpr int16_t OPHASH_EMPTY = 3000;
static int16_t ophash[OPHASH_SIZE];
static int coll_count;

// A second table over the token names for lookup_token, keyed by
// word_key_hash of the whole word (ophash stays the table that -k
// reports on). Token names are words (letters and "_"), so the name at
// lineptr is a token exactly when the whole word there is that token's
// name; the names are distinct, so that is the token a probe of ophash
// would find. 512 slots for 317 names.
constexpr int OPSLOTS = 512;
struct opslot_rec {
  word_key_rec key;
  int16_t op;  // OPHASH_EMPTY: a free slot
  const opdef *def;
};
static opslot_rec opslot[OPSLOTS];

int ophashfunc(const char *s) {
  int h = 0;
  for (; is_alpha(*s) || *s == '_'; s++) {
    h = 2 * h + (lower(*s) - 95);
    h = (h ^ (h >> 10)) & (OPHASH_SIZE - 1);
  }
  return h;
}

static void add_to_ophash(const char *s, int op) {
  int h = ophashfunc(s);
  for (; ophash[h] != OPHASH_EMPTY; h = (h + 1) & (OPHASH_SIZE - 1)) coll_count++;
  ophash[h] = (int16_t)op;
  word_key_rec key;
  [[maybe_unused]] size_t len = word_key(s, &key);
  assert(len <= WORD_KEY_MAX && len == strlen(s));
  uint32_t i = word_key_hash(key) & (OPSLOTS - 1);
  while (opslot[i].op != OPHASH_EMPTY) i = (i + 1) & (OPSLOTS - 1);
  opslot[i] = {key, (int16_t)op, qgfc_get_opdef(op)};
}

// Per compilation: the record of the OncePerTurn decisions (see
// once_per_turn), and whether the command section being read is still to
// be checked for option -m (the option is on and the section has not had
// its error).
struct metatoken_state_rec {
  uint8_t *opt_outcome = nullptr;
  int32_t opt_cnt = 0, opt_cap = 0, opt_seen = 0;
  int16_t opt_pass = 0;
  bool attr_check = false;
};
static metatoken_state_rec mt;

void metatoken_reset() {
  r_free(mt.opt_outcome);
  mt = metatoken_state_rec{};
}

static void fill_ophash() {
  for (int16_t &slot : ophash) slot = OPHASH_EMPTY;
  for (opslot_rec &slot : opslot) slot.op = OPHASH_EMPTY;
  for (int i = 0; i <= LAST_COND; i++) add_to_ophash(cond_def[i].opcode, i);
  for (int i = START_ACT; i <= LAST_ACT; i++)
    add_to_ophash(act_def[i - START_ACT].opcode, i);
  for (int i = START_END; i <= LAST_END; i++)
    add_to_ophash(end_def[i - START_END].opcode, i);
  for (int i = START_PSEUDO; i <= LAST_PSEUDO; i++)
    add_to_ophash(psuedo_def[i - START_PSEUDO].opcode, i);
}

void build_ophash() {
  static bool built = false;
  if (!built) fill_ophash();
  built = true;
  if (options().report_collisions && coll_count > 0)
    rprintf("Opcode collisions: %d\n", coll_count);
}

// The token named at lineptr (lineptr moves past it) and in *def its entry,
// or -1; no checks.
static int lookup_token(const opdef **def) {
  word_key_rec key;
  size_t len = word_key(sc.lineptr, &key);
  if (len > WORD_KEY_MAX) return -1;  // longer than any token name
  for (uint32_t i = word_key_hash(key) & (OPSLOTS - 1); opslot[i].op != OPHASH_EMPTY;
       i = (i + 1) & (OPSLOTS - 1))
    if (opslot[i].key == key) {
      scan_skip((ptrdiff_t)len);
      *def = opslot[i].def;
      return opslot[i].op;
    }
  return -1;
}

static bool in_range(int t, int lo, int hi) { return t >= lo && t <= hi; }

// PURE_AND is not reset between the passes, so pass 2 would no longer see
// the setting that pass 1 changed and the note would be lost. Pass 1 decides
// each OncePerTurn (0 nothing, 1 note, 2 warning); pass 2 replays it.
static void once_per_turn() {
  if (mt.opt_pass != pass) {
    mt.opt_pass = pass;
    mt.opt_seen = 0;
  }
  int outcome = gd.PURE_AND == 2 ? 1 : gd.PURE_AND == 1 ? 2 : 0;
  if (pass == PASS_1) {
    if (mt.opt_cnt == mt.opt_cap) {
      mt.opt_cap = mt.opt_cap == 0 ? 16 : 2 * mt.opt_cap;
      mt.opt_outcome = (uint8_t *)rrealloc_table(mt.opt_outcome, (size_t)mt.opt_cap);
    }
    mt.opt_outcome[mt.opt_cnt++] = (uint8_t)outcome;
  } else if (mt.opt_seen < mt.opt_cnt) {
    outcome = mt.opt_outcome[mt.opt_seen++];
  }
  if (outcome == 1) {
    reporterror(PASS_2, E_NOTE, "OncePerTurn found; turning on FIX_MULTINOUN.", nullptr);
    gd.PURE_AND = 0;
  } else if (outcome == 2) {
    reporterror(PASS_2, E_WARNING, "OncePerTurn requires FIX_MULTINOUN to be set (in the CONFIG section).",
                nullptr);
  }
}

static void dialect_checks(int t) {
  if (gd.verflag == v_183) {
    if (in_range(t, OP_SubtractFromTime, OP_SetVariableToDeltaTime) || in_range(t, OP_SetVariableToTime, OP_SetDeltaTime))
      reporterror(PASS_2, E_WARNING, "This time command may not work in a 1.83 game.", nullptr);
  } else {
    if (in_range(t, OP_TimePlus, OP_SetMinutesToVariable))
      reporterror(PASS_2, E_WARNING,
                  "This time command is 1.83-specific, but you are not compiling "
                  "it as a 1.83 game.",
                  nullptr);
    if (t == OP_BeforeCommand || t == OP_AfterCommand) {
      if (gd.verflag == v_default) {
        reporterror(PASS_2, E_NOTE, "Found %s; switching to VERSION 1.83.",
                    t == OP_BeforeCommand ? "BeforeCommand" : "AfterCommand");
        gd.verflag = v_183;
        gd.TWO_CYCLE = 1;
      } else {
        reporterror(PASS_2, E_WARNING, "BeforeCommand and AfterCommand require VERSION 1.83 in order to work.",
                    nullptr);
      }
    }
  }
  if (t == OP_OncePerTurn) once_per_turn();
}

// The token name closest to the n characters at word.
static std::string token_hint(const char *word, size_t n) {
  suggest_rec s(std::string_view(word, n));
  for (int i = 0; i <= LAST_COND; i++) s.offer(cond_def[i].opcode);
  for (int i = START_ACT; i <= LAST_ACT; i++) s.offer(act_def[i - START_ACT].opcode);
  for (int i = START_END; i <= LAST_END; i++) s.offer(end_def[i - START_END].opcode);
  for (int i = START_PSEUDO; i <= LAST_PSEUDO; i++) s.offer(psuedo_def[i - START_PSEUDO].opcode);
  return s.best();
}

// p_metatoken -> token-name | [flag label]  (-2 at the end of the line)
// The token as p_metatoken gives it, and in *def its entry.
static int read_metatoken(const opdef **def) {
  p_space();
  if (*sc.lineptr == 0) return -2;
  if (*sc.lineptr == sc.start_label) {  // a lone flag label tests it
    *def = qgfc_get_opdef(OP_FlagON);
    return OP_FlagON;
  }
  int t = lookup_token(def);
  if (t < 0) {
    char *end = sc.lineptr;
    while (is_alnum(*end)) end++;
    if (pass == PASS_2 && end > sc.lineptr) {
      about_word(sc.lineptr, (size_t)(end - sc.lineptr));
      diag_did_you_mean(token_hint(sc.lineptr, (size_t)(end - sc.lineptr)));
    }
    char save = *end;
    *end = 0;
    reporterror(PASS_2, E_ERROR, "Invalid metacommand token '%s'.", sc.lineptr);
    *end = save;
    return -1;
  }
  dialect_checks(t);
  return t;
}

int p_metatoken() {
  const opdef *d;
  return read_metatoken(&d);
}

/* ---------------------------------------------------------------------- */
/* Cells and arguments                                                    */


// The earlier revision's files have no object flags or properties: a
// command that uses one cannot be written with option -m (reported once
// per command section, at its first use).
static void check_earlier_layout(int op) {
  if (!mt.attr_check) return;
  const opdef *d = qgfc_get_opdef(op);
  bool attr = (d->argnum >= 1 && (d->arg1 == AGT_OBJFLAG || d->arg1 == AGT_PROP)) ||
              (d->argnum >= 2 && (d->arg2 == AGT_OBJFLAG || d->arg2 == AGT_PROP));
  if (!attr) return;
  mt.attr_check = false;
  reporterror(PASS_2, E_ERROR,
              "Option -m: the earlier record layout cannot hold object flags and properties, which this command uses.",
              nullptr);
}

// cell16 for the values that need its warning only.
static int16_t cell_of(int32_t v) {
  return v >= INT16_MIN && v <= INT16_MAX ? (int16_t)v : cell16(v);
}

int write_metatoken(int op, int argnum, int optype, int32_t arg1, int32_t arg2,
                    cmd_rec *cmd, int ip) {
  check_earlier_layout(op);
  cmd->data[ip++] = (int16_t)(op + optype * OP_MODE_SHIFT);
  if (argnum >= 1) {
    if (optype & 8)
      cmd->cmdsize--;
    else
      cmd->data[ip++] = cell_of(arg1);
  }
  if (argnum >= 2) {
    if (optype & 2)
      cmd->cmdsize--;
    else
      cmd->data[ip++] = cell_of(arg2);
  }
  return ip;
}

// Blanks, commas and brackets between arguments.
static void skip_to_arg() {
  while (*sc.lineptr != 0 && *sc.lineptr != sc.start_label && *sc.lineptr != sc.start_quote &&
         !is_alnum(*sc.lineptr))
    scan_skip(1);
}

// p_skipjunk's stops (digitok 1 or 3), without its warning.
static void pass_junk(int digitok) {
  for (; *sc.lineptr != 0; scan_skip(1)) {
    char c = *sc.lineptr;
    if (c == sc.start_label || is_digit(c) || (digitok == 3 && is_alpha(c))) return;
  }
}

// Moves over one operand as p_operand reads it, without resolving it: a
// label that cannot be resolved is passed over all the same, and one without
// its end stays where it is.
static void skip_operand_text() {
  pass_junk(gd.verflag == v_qgf ? 3 : 1);
  if (*sc.lineptr == 0) return;
  if (keymatch("noun") || keymatch("object") || keymatch("name") || keymatch("tos")) return;
  pass_junk(1);
  if (is_digit(*sc.lineptr)) {
    skip_digits();
  } else if (*sc.lineptr == sc.start_label) {
    char *end = strchr(sc.lineptr + 1, sc.end_label);
    if (end != nullptr) scan_to(end + 1);
  }
}

// Both passes must leave the line at the same place, or a message written in
// place after this operand would be read in one pass only: pass 1 only
// moves over the text, and pass 2 does too where the label is unknown.
// p_operand changes no text, so the place pass 1 reaches is found only when
// pass 2 stops at a label.
static int32_t read_operand(int dtype, int *m, bool accept_propref) {
  if (pass != PASS_2) {
    skip_operand_text();
    return 0;
  }
  char *start = sc.lineptr;
  int32_t v = p_operand(dtype, m, accept_propref);
  if (*sc.lineptr == sc.start_label) {
    char *stop = sc.lineptr;
    scan_to(start);
    skip_operand_text();
    if (stop >= sc.lineptr) scan_to(stop);
  }
  return v;
}

// An operand with its property references, unresolved.
static void skip_arg_text() {
  skip_operand_text();
  while (find_propref(true)) {
    char *mark = sc.lineptr;
    skip_operand_text();
    if (sc.lineptr == mark) return;
  }
}

static bool is_inline_msg(int op, int dtype) {
  return dtype == AGT_MSG && op != OP_RandomMessage && *sc.lineptr != sc.start_label &&
         !is_digit(*sc.lineptr);
}

// p_normarg -> operand {.[prop]}  (an argument and its property chain)
// The pass-2 reader behind p_arg. attr_ref: 2 the last reference may be an
// object flag and belongs to the token, 1 the last property belongs to the
// token, 0 every reference is pushed.
static int32_t p_normarg(int dtype, int *optype, cmd_rec *cmd, int *rip, int *lip,
                  int attr_ref) {
  if (lip != nullptr) *lip = 0;
  int m = 0;
  int32_t v = read_operand(dtype, &m, true);
  if ((dtype & AGT_VAR) && find_propref(true))
    reporterror(PASS_2, E_WARNING, "Expected variable, not object property.", nullptr);
  while (find_propref(true)) {
    m *= 4;  // the object's mode becomes the first-argument mode of a push
    char *mark = sc.lineptr;
    int32_t p = read_operand(attr_ref == 2 ? ARG_OBJATTR : 144, &m, false);
    // The last reference is the token's own second argument; a reference
    // that reads nothing (a label without its end) ends the chain.
    if ((attr_ref != 0 && !find_propref(true)) || sc.lineptr == mark) {
      scan_to(mark);
      m /= 4;
      break;
    }
    if (pass == PASS_2) {
      enlarge_cmdsize(cmd, 3);
      if (lip != nullptr) *lip = *rip;
      *rip = write_metatoken(OP_PushObjProp, 2, m, v, p, cmd, *rip);
    }
    v = -1;  // the value is now on the top of the stack
    m = 1;
  }
  *optype |= m;
  return pass == PASS_2 ? v : 0;
}

// How argument argnum of token op takes its last property reference (see
// p_normarg).
static int attr_ref_of(int op, int argnum) {
  if (argnum != 1) return 0;
  if (in_range(op, OP_ObjFlagON, OP_ObjFlagOFF) || in_range(op, OP_TurnObjFlagON, OP_ToggleObjFlag))
    return 2;
  if (op == OP_PushObjProp || op == OP_PopObjProp) return 1;
  return 0;
}

// p_arg -> "text" | lines ... END_<opname> | operand {.[prop]}  (one token argument)
int32_t p_arg(int op, int argnum, int dtype, int *optype, const char *opname,
              cmd_rec *cmd, int *rip, int *lip) {
  skip_to_arg();
  if (is_inline_msg(op, dtype)) return p_genmsg(opname);
  // Pass 1 only moves over the argument (see read_operand).
  return p_normarg(dtype, optype, cmd, rip, lip, attr_ref_of(op, argnum));
}

// The arguments of token t in pass 1, which compiles none of them: they are
// read only as far as one may be a message written in place, whose lines
// both passes read. What follows the last such argument is not looked at.
static void pass_args(int t, const opdef *d) {
  bool msg1 = d->argnum >= 1 && d->arg1 == AGT_MSG && t != OP_RandomMessage;
  bool msg2 = d->argnum == 2 && d->arg2 == AGT_MSG && t != OP_RandomMessage;
  if (msg1 || msg2) {
    skip_to_arg();
    if (is_inline_msg(t, d->arg1)) {
      p_genmsg(d->opcode);
    } else if (msg2) {
      int o = 0;
      p_normarg(d->arg1, &o, nullptr, nullptr, nullptr, attr_ref_of(t, 1));
    }
  }
  if (msg2) {
    skip_to_arg();
    if (is_inline_msg(t, d->arg2)) p_genmsg(d->opcode);
  }
}

/* ---------------------------------------------------------------------- */
/* Command bodies                                                         */

struct body_rec {
  int ip;
  int redirects;  // RedirectTo tokens so far
  bool ended;     // the lines that follow are not reached
  bool warned;    // the section has had its warning about that
  bool cond;      // the previous token was a condition
  bool or_run, not_pending, or_pending;
};

// A line that is never reached is dropped in both passes, so that both count
// the same commands (a RedirectTo on it makes none); a message written in
// place on it is still read past, so that both read the same lines.
static void skip_unreached() {
  int t;
  const opdef *d;
  do {
    p_space();
    t = lookup_token(&d);
  } while (t == OP_NOT || t == OP_OR);
  if (t < 0) return;
  for (int k = 1; k <= d->argnum; k++) {
    skip_to_arg();
    if (is_inline_msg(t, k == 1 ? d->arg1 : d->arg2)) {
      while (*sc.lineptr != 0 && *sc.lineptr != sc.start_label && *sc.lineptr != sc.start_quote &&
             !is_digit(*sc.lineptr))
        scan_skip(1);
      if (*sc.lineptr == 0 || *sc.lineptr == sc.start_quote) p_gendescr(nullptr, d->opcode);
      return;
    }
    skip_arg_text();
  }
}

// Pass-1 rules for NOT, OR and AND; false when the rest of the line is
// skipped.
static bool order_check(body_rec *b, int t, const opdef *d) {
  if (t == OP_AND && !b->or_run) {
    reporterror(PASS_1, E_WARNING, "AND not needed.", nullptr);
    b->or_pending = b->not_pending = b->or_run = b->cond = false;
    return false;
  }
  if (t == OP_OR && !b->cond) reporterror(PASS_1, E_WARNING, "OR follows action token.", nullptr);
  if (!b->cond && in_range(t, OP_FailMessage, OP_ErrStdMessage))
    reporterror(PASS_1, E_ERROR, "%s must come after conditional token.", d->opcode);
  b->cond = t <= LAST_COND;
  b->or_run = b->or_run && b->cond;
  if (t == OP_OR) b->or_run = true;
  if (t > LAST_COND) {
    if (b->not_pending)
      reporterror(PASS_1, E_ERROR, "NOT applied to action token.", nullptr);
    else if (b->or_pending)
      reporterror(PASS_1, E_ERROR, "OR applied to action token.", nullptr);
  }
  return true;
}

static bool is_range_token(int t) {
  return t == OP_BetweenRooms || t == OP_GoToRandomRoom || t == OP_PlayRandom ||
         t == OP_RandomMessage || t == OP_GetNumberInput;
}

// p_token -> token-name arguments
// One token t (entry d) of a body line; true when another token is read
// from the same line (after NOT and OR).
static bool p_token(body_rec *b, cmd_rec *cmd, int t, const opdef *d) {
  // DoneWithTurn leaves the lines after it reachable: dropping code that may
  // run would be worse than keeping code that may not.
  if (t == OP_QuitThisCMD || t == OP_QuitAllCMDs) b->ended = true;
  int16_t errors = e_cnt[E_ERROR];
  if (in_range(t, OP_FailMessage, OP_ErrStdMessage))
    reporterror(PASS_2, E_WARNING, "Token '%s' is being phased out; use not recommended.", d->opcode);
  if (pass == PASS_2)
    enlarge_cmdsize(cmd, d->argnum + 1 + (t == OP_RedirectTo && b->redirects > 0));
  if (pass == PASS_1 && !order_check(b, t, d)) return false;

  int op = t, argnum = d->argnum, o = 0;
  int32_t a1 = 0, a2 = 0;
  if (t == OP_RedirectTo) {
    if (pass == PASS_1)
      gd.last_cmd++;
    else
      p_cmdhead(true);
    b->ended = true;
    if (++b->redirects >= 2) {
      op = OP_XRedirect;
      argnum = 1;
      a1 = b->redirects;
    }
  } else if (t == OP_next || t == OP_prev) {
    int16_t *instr = pass == PASS_2 ? cmd->data : nullptr;
    if (t == OP_next)
      p_opnext(instr, b->ip);
    else
      p_opprev(instr, b->ip);
    b->ip += 2;
    b->ended = true;
    if (e_cnt[E_ERROR] == errors) check_extra_text(PASS_2);
    return false;
  } else if (in_range(t, OP_set, OP_remainder)) {
    if (pass == PASS_2) b->ip = p_arith(cmd, b->ip, t);
    if (e_cnt[E_ERROR] == errors) check_extra_text(PASS_2);
    return false;
  } else if (t == OP_NOT) {
    if (b->not_pending) reporterror(PASS_1, E_WARNING, "Double NOT found.", nullptr);
    if (pass == PASS_2) cmd->cmdsize--;  // the NOT is written with its token
    b->not_pending = true;
    return true;
  } else if (pass == PASS_1) {
    pass_args(t, d);
  } else {
    if (argnum >= 1) a1 = p_arg(t, 1, d->arg1, &o, d->opcode, cmd, &b->ip, nullptr);
    o *= 4;
    if (argnum == 2) a2 = p_arg(t, 2, d->arg2, &o, d->opcode, cmd, &b->ip, nullptr);
  }

  if (pass == PASS_2) {
    if (b->not_pending) {
      enlarge_cmdsize(cmd, 1);
      cmd->data[b->ip++] = OP_NOT;
      b->not_pending = false;
    }
    b->ip = write_metatoken(op, argnum, o, a1, a2, cmd, b->ip);
    if (o == 0 && is_range_token(t) && (int16_t)a1 > (int16_t)a2)
      reporterror(PASS_2, E_ERROR, "First argument of range should be smaller than second.", nullptr);
  } else {
    if (t == OP_OR) {
      if (b->not_pending || b->or_pending) reporterror(PASS_1, E_ERROR, "Spurious OR found.", nullptr);
      b->or_pending = true;
    } else {
      b->or_pending = false;
    }
    b->not_pending = false;
    // Only OR is followed by another token on its line; pass 1 has no
    // extra text to report.
    if (t != OP_OR) return false;
  }
  p_space();
  if (t != OP_OR && e_cnt[E_ERROR] == errors) check_extra_text(PASS_2);
  return *sc.lineptr != 0 && t == OP_OR;
}

// p_bodyline -> [sequence id] [NOT] [OR] token arguments
static void p_bodyline(body_rec *b, cmd_rec *cmd) {
  if (gd.verflag == v_qgf) {
    p_space();
    if (is_digit(*sc.lineptr)) {
      int32_t n = p_number();
      b->ended = false;
      if (pass == PASS_2) {
        enlarge_cmdsize(cmd, 2);
        cmd->data[b->ip] = OP_OnFailGoto;
        gate_backpatch(n, b->ip, cmd->data);
      }
      b->ip += 2;
    } else if (*sc.lineptr == '-' || *sc.lineptr == '&') {
      scan_skip(1);
    }
  }
  if (b->ended) {
    if (!b->warned) reporterror(PASS_2, E_WARNING, "Metacommand token never reached.", nullptr);
    b->warned = true;
    skip_unreached();
    return;
  }
  for (;;) {
    const opdef *d;
    int t = read_metatoken(&d);
    if (t < 0 || !p_token(b, cmd, t, d)) return;
  }
}

// p_command -> COMMAND head / token lines / END_COMMAND
void p_command(bool is_after) {
  cmd_rec *cmd = nullptr;
  if (pass == PASS_1) {
    gd.last_cmd++;
  } else {
    cmd = &gd.command[p_cmdhead(false)];
    cmd->cmdsize = 0;
    cmd->data = nullptr;
  }
  body_rec b{};
  gate_reset();
  mt.attr_check = options().old_format;
  if (pass == PASS_2 && sw.implicit_two_cycle && cmd->verbcmd != ch.ext_code[wafter]) {
    enlarge_cmdsize(cmd, 1);
    cmd->data[0] = (int16_t)(is_after ? OP_AfterCommand : OP_BeforeCommand);
    b.ip = 1;
  }
  while (nextline(LINE_CODE, is_after ? "after" : "command")) p_bodyline(&b, cmd);
  if (pass == PASS_1) {
    if (b.not_pending || b.or_pending)
      reporterror(PASS_1, E_ERROR, "NOT not followed by conditional token.", nullptr);
  } else {
    enlarge_cmdsize(cmd, 0);
    gate_finish(cmd->data, b.ip);
    fit_cmdsize(cmd);
  }
}
