/*   "arith" : assignment statements compiled into variable and stack tokens   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Target of a statement. A variable has size 0 and no cells; a property is
// reached by the PushObjProp tokens in data, whose last one (at fixip)
// addresses the property itself.
struct lval_rec {
  int16_t size;
  int16_t varnum;  // -1 for a property: its chain leaves the value on the stack
  int16_t *data;   // owned until p_arith copies and frees it
  int16_t fixip;
};

// Statement op (8002 set .. 8007 remainder), its name just read, into cmd
// from cell ip on; the caller has reserved three cells. Returns the new ip.
int p_arith(cmd_rec *cmd, int ip, int op);
