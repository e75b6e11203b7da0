/*   "tokcat" : prints the metacommand token table   */
#include "command/optable.h"
#include "gamedata/gamedata.h"
#include "util/host.h"
#include "util/memory.h"

static void typeout(int t) {
  char name[64];
  argtype_name(t, name, sizeof name);
  rprintf("%s", name);
}

static void print_opcode(const opdef *op) {
  rprintf("%s", op->opcode);
  if (op->argnum >= 1) {
    rprintf("(");
    typeout(op->arg1);
    if (op->argnum == 2) {
      rprintf(",");
      typeout(op->arg2);
    }
    rprintf(")");
  }
  rprintf("\n");
}

// No description texts are ever read.
descr_line *agt_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}

descr_line *qgf_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}

int main() {
  rprintf("CONDITIONS\n");
  for (int i = 0; i <= LAST_COND; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&cond_def[i]);
  }
  rprintf("\n\nACTIONS\n");
  for (int i = START_ACT; i <= LAST_ACT; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&act_def[i - START_ACT]);
  }
  // The terminators follow the actions under the same heading.
  for (int i = START_END; i <= LAST_END; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&end_def[i - START_END]);
  }
  return 0;
}
