/*   "argtypes" : the argument types that the tokens use   */
#include "tools/tokcat/argtypes.h"

#include "gamedata/typecodes.h"

namespace {

// var is set by any type with the AGT_VAR bit, var_of only when that bit comes with another type.
struct uses_rec {
  bool object[OBJECT_KINDS];
  bool var, var_of;
  bool scalar[SCALAR_TYPES];
};

// AGT_VAR alone sets just var. AGT_VAR combined with AGT_NUM sets var and var_of, then falls
// through to mark scalar[0] as well.
void note_use(uses_rec &u, int t) {
  if (t & AGT_VAR) {
    u.var = true;
    t &= ~AGT_VAR;
    if (t == 0) return;
    u.var_of = true;
  }
  if (t >= AGT_NUM) {
    // A code past the scalar table is dropped, which keeps the index in bounds.
    if (t - AGT_NUM < SCALAR_TYPES) u.scalar[t - AGT_NUM] = true;
    return;
  }
  for (int bit = 0; bit < OBJECT_KINDS; bit++)
    if (t & (1 << bit)) u.object[bit] = true;
}

// Slots beyond argnum are ignored, whatever they hold.
void note_token(uses_rec &u, const opdef &op) {
  if (op.argnum >= 1) note_use(u, op.arg1);
  if (op.argnum >= 2) note_use(u, op.arg2);
}

}  // namespace

argtype_list_rec used_argtypes() {
  uses_rec u{};
  for (int i = 0; i <= LAST_COND; i++) note_token(u, cond_def[i]);
  for (int i = 0; i <= LAST_ACT - START_ACT; i++) note_token(u, act_def[i]);
  for (int i = 0; i <= LAST_END - START_END; i++) note_token(u, end_def[i]);
  argtype_list_rec list{};
  // The array has one place for each flag tested below, so no bounds check is needed.
  auto add = [&](const argtype_rec &r) { list.type[list.count++] = &r; };
  for (int bit = 0; bit < OBJECT_KINDS; bit++)
    if (u.object[bit]) add(argtype_object[bit]);
  if (u.var) add(argtype_var[0]);
  if (u.var_of) add(argtype_var[1]);
  for (int i = 0; i < SCALAR_TYPES; i++)
    if (u.scalar[i]) add(argtype_scalar[i]);
  return list;
}
