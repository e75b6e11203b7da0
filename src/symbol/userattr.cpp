/*   "userattr" : placement of user-defined object flags and properties   */
#include "symbol/userattr.h"

#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "symbol/symtab.h"
#include "util/memory.h"

// Hands out places for user-defined object flags and properties, then reads lines that set them on
// one object. Each alloc_userattr call takes the next free bit or property slot separately for
// rooms, nouns and creatures, counted within one object. recalc_userattr runs once all of these
// are placed: it publishes the per-object sizes and turns each place into an absolute index in the
// shared areas. p_objattr relies on the starts it leaves in ua to find an object's own slice
// again.
struct userattr_rec {
  // Per kind: the next free bit of the flag byte being filled, and [0] the
  // flag bytes completed so far, [1] the properties so far.
  int16_t userattr_bit[3]{};
  int16_t userattr_base[3][2]{};
  // Start of each kind's part of objflag [.][0] and objprop [.][1], and the
  // total (entry 3). 32-bit: a game's areas may pass 32767 entries.
  int32_t base0[4][2]{};
};
static userattr_rec ua;

void userattr_reset() { ua = userattr_rec{}; }

// ot: 0 room, 1 noun, 2 creature; bit NULL for a property.
static void getbase(int ot, int32_t *base, uint8_t *bit) {
  if (bit == nullptr) {
    *base = ua.userattr_base[ot][1]++;
    return;
  }
  *base = ua.userattr_base[ot][0];
  *bit = (uint8_t)ua.userattr_bit[ot]++;
  // Eight flags fill a byte: the ninth room flag gets byte 1, bit 0.
  if (ua.userattr_bit[ot] == 8) {
    ua.userattr_bit[ot] = 0;
    ua.userattr_base[ot][0]++;
  }
}

void alloc_userattr(int n, int mask, int t) {
  if (t == AGT_OBJFLAG) {
    if (n < 0 || n >= gd.oflag_cnt) return;
    flagdef_rec &f = gd.flagtable[n];
    if (mask & 1) getbase(0, &f.r, &f.rbit);
    if (mask & 2) getbase(1, &f.n, &f.nbit);
    if (mask & 4) getbase(2, &f.c, &f.cbit);
  } else {
    if (n < 0 || n >= gd.oprop_cnt) return;
    propdef_rec &p = gd.proptable[n];
    if (mask & 1) getbase(0, &p.r, nullptr);
    if (mask & 2) getbase(1, &p.n, nullptr);
    if (mask & 4) getbase(2, &p.c, nullptr);
  }
}

static void attrboost(int32_t *base, int32_t boost) {
  // -1 marks a kind that the attribute has no place for, and it must stay -1.
  if (*base != -1) *base += boost;
}

// Call it once, after the last alloc_userattr: a second run would add the area starts to the table
// entries again.
void recalc_userattr() {
  for (int t = 0; t < 3; t++)
    if (ua.userattr_bit[t] > 0) {
      // A partly filled flag byte counts as a whole one, so 9 flags take 2 bytes per object.
      ua.userattr_base[t][0]++;
      ua.userattr_bit[t] = 0;
    }
  gd.num_rflags = ua.userattr_base[0][0];
  gd.num_nflags = ua.userattr_base[1][0];
  gd.num_cflags = ua.userattr_base[2][0];
  gd.num_rprops = ua.userattr_base[0][1];
  gd.num_nprops = ua.userattr_base[1][1];
  gd.num_cprops = ua.userattr_base[2][1];

  int32_t count[3] = {rangefix(gd.maxroom - gd.first_room + 1),
                      rangefix(gd.maxnoun - gd.first_noun + 1),
                      rangefix(gd.maxcreat - gd.first_creat + 1)};
  // Rooms come first, then nouns, then creatures. With 3 rooms of 2 flag bytes each, the nouns'
  // flags start at 6.
  for (int k = 0; k < 2; k++) {
    ua.base0[0][k] = 0;
    for (int t = 0; t < 3; t++)
      ua.base0[t + 1][k] = ua.base0[t][k] + count[t] * ua.userattr_base[t][k];
  }
  for (int i = 0; i < gd.oflag_cnt; i++) {
    attrboost(&gd.flagtable[i].r, ua.base0[0][0]);
    attrboost(&gd.flagtable[i].n, ua.base0[1][0]);
    attrboost(&gd.flagtable[i].c, ua.base0[2][0]);
  }
  for (int i = 0; i < gd.oprop_cnt; i++) {
    attrboost(&gd.proptable[i].r, ua.base0[0][1]);
    attrboost(&gd.proptable[i].n, ua.base0[1][1]);
    attrboost(&gd.proptable[i].c, ua.base0[2][1]);
  }
}

// p_objattr -> [flag] | NOT [flag] | [prop] value
bool p_objattr(int t, uint8_t *oflag, int32_t *oprop, bool notflag) {
  p_space();
  if (*sc.lineptr != sc.start_label) {
    if (notflag)
      reporterror(PASS_2, E_WARNING, "Expected OBJFLAG label.", nullptr);
    return notflag;
  }
  // Pass 1 only claims the line; the label is looked up and the value stored in a later pass.
  if (pass == PASS_1) return true;
  symbol_def *sym = scan_label(&sc.lineptr, true);
  if (sym == nullptr) return true;
  int32_t id = sym->value.n;
  if (sym->dtype == AGT_OBJFLAG) {
    if (id < 0 || id >= gd.oflag_cnt) return true;
    int bit = 0;
    int32_t pos = lookup_objflag(id, t, &bit);
    // pos is absolute, while oflag points at this object's slice, so the start of the kind's area
    // is taken off.
    if (pos != -1 && oflag != nullptr)
      op_simpflag(oflag + (pos - ua.base0[t][0]), bit, notflag ? 0 : 1);
    return true;
  }
  if (sym->dtype == AGT_PROP && !notflag) {
    if (id < 0 || id >= gd.oprop_cnt) return true;
    int32_t pos = lookup_objprop(id, t);
    if (pos == -1 || oprop == nullptr) return true;
    oprop[pos - ua.base0[t][1]] = p_label(AGT_NUM);
    return true;
  }
  reporterror(PASS_2, E_WARNING,
              notflag ? "Expected OBJFLAG label." : "Expected OBJFLAG or PROP label.",
              nullptr);
  return true;
}
