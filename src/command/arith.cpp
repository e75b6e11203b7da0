/*   "arith" : assignment statements compiled into variable and stack tokens   */
#include "command/arith.h"

#include <cstdlib>
#include <cstring>

#include "command/cmdhead.h"
#include "command/metatoken.h"
#include "diag/diag.h"
#include "gamedata/optable.h"
#include "symbol/operand.h"
#include "util/memory.h"

constexpr int STACK_OP_OFFSET = OP_set - OP_PopStack;  // statement code - this = its stack action

// Variable action of each statement, indexed by statement code - OP_set.
static const int16_t var_op[6] = {OP_SetVariableTo,    OP_AddToVariable,  OP_SubtractFromVariable,
                                   OP_MultiplyVariable, OP_DivideVariable, OP_ComputeRemainder};

// p_lval -> variable | [object].[prop]  (the target of a statement)
// The target at lineptr, in a new record.
static lval_rec *p_lval() {
  cmd_rec tmp{};
  int pos = 0, lip = 0, m = 0;
  int32_t v = p_arg(OP_set, 1, AGT_NUM, &m, "", &tmp, &pos, &lip);
  if (m == 0)
    reporterror(PASS_2, E_WARNING, "First argument must be variable or object property.",
                nullptr);
  lval_rec *lv = (lval_rec *)rmalloc(sizeof(lval_rec));
  lv->size = tmp.cmdsize;
  lv->varnum = cell16(v);
  lv->data = tmp.data;
  lv->fixip = (int16_t)lip;
  return lv;
}

// Appends the target's chain at ip.
static int copy_chain(cmd_rec *cmd, int ip, const lval_rec *lv) {
  memcpy(cmd->data + ip, lv->data, (size_t)lv->size * sizeof(int16_t));
  return ip + lv->size;
}

// p_arith -> target value  (after SET, ADD, SUBTRACT, MULTIPLY, DIVIDE, REMAINDER)
int p_arith(cmd_rec *cmd, int ip, int op) {
  lval_rec *lv = p_lval();
  int vmode = 0;
  int32_t val = p_arg(op, 2, AGT_NUM, &vmode, "", cmd, &ip, nullptr);

  if (lv->size == 0) {
    ip = write_metatoken(var_op[op - OP_set], 2, vmode, lv->varnum, val, cmd, ip);
  } else {
    if (!(val == -1 && vmode == 1)) {
      enlarge_cmdsize(cmd, 2);
      ip = write_metatoken(OP_PushStack, 1, vmode * 4, val, 0, cmd, ip);
    }
    if (op == OP_set) {
      enlarge_cmdsize(cmd, lv->size - 3);
    } else {
      // Read the property, apply the stack action, store it back.
      enlarge_cmdsize(cmd, 2 * lv->size - 2);
      ip = copy_chain(cmd, ip, lv);
      ip = write_metatoken(op - STACK_OP_OFFSET, 0, 0, 0, 0, cmd, ip);
    }
    int start = ip;
    ip = copy_chain(cmd, ip, lv);
    cmd->data[start + lv->fixip]++;  // PushObjProp -> PopObjProp
    r_free(lv->data);
    lv->data = nullptr;
  }
  if (lv->data != nullptr) internal_error("lval->data==NULL", "COMMAND", __LINE__);
  r_free(lv);
  return ip;
}
