/*   "tokcat" : prints the metacommand token table   */
#include <cstring>

#include "command/optable.h"
#include "gamedata/gamedata.h"
#include "tools/tokcat/markdown.h"
#include "util/host.h"
#include "util/memory.h"

// Names of the scalar argument types, by code - 128.
static const char argname[][20] = {
    "Num",  "Flag", "Q",     "Msg",  "Str",    "Cnt",     "Dir",
    "Subr", "Pic",  "PIX",   "Font", "Song",   "RmFlg",   "Time",
    "StdMsg", "ObjFlag", "ObjProp", "Exit", "RmFlag/Pix"};
constexpr int argname_count = sizeof argname / sizeof argname[0];

// Names of the object-kind bits 0..5 of codes below 128.
static const char objname[][6] = {"0", "SELF", "WORN", "Room", "Noun", "Creat"};
constexpr int objname_count = sizeof objname / sizeof objname[0];

static void typeout(int t) {
  bool bracket = false;
  if (t & 64) {
    rprintf("Var");
    t &= ~64;
    if (t == 0) return;
    rprintf("[");
    bracket = true;
  }
  if (t >= 128) {
    // Codes past the name table have no name of their own.
    rprintf("%s", t - 128 < argname_count ? argname[t - 128] : "???");
  } else if (t == 0) {
    rprintf("???");
  } else {
    bool first = true;
    for (int bit = 0; bit < objname_count; bit++) {
      if ((t & (1 << bit)) == 0) continue;
      rprintf("%s%s", first ? "" : "/", objname[bit]);
      first = false;
    }
  }
  if (bracket) rprintf("]");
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

int main(int argc, char *argv[]) {
  // --markdown: the token reference for authors (docs/tokens.md).
  if (argc == 2 && strcmp(argv[1], "--markdown") == 0) return print_token_markdown();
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
