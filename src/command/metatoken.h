/*   "metatoken" : token hash and the compiler of command bodies   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Frees the record of OncePerTurn decisions.
void metatoken_reset();
// Token names -> codes: built by the first call, which each compilation
// makes; under -k each call reports the collisions.
void build_ophash();
int ophashfunc(const char *s);  // 0..1023, from the letters and "_" at s
// The token at lineptr: its code, -1 for an unknown one (or an error), -2 at
// the end of the line. A label here is FlagON (66), lineptr left on it.
int p_metatoken();

// Stores the token cell op + optype * 2048 and its argument cells from
// cmd->data[ip] on; an argument in mode NOUN or OBJECT has no cell (its
// reserved cell is given back). Returns the index after the last cell.
int write_metatoken(int op, int argnum, int optype, int32_t arg1, int32_t arg2,
                    cmd_rec *cmd, int ip);
// Argument argnum (1, 2) of token op, expected type dtype: ORs its mode into
// the low two bits of *optype; property references become PushObjProp tokens
// at *rip (lip, if not null, gets the index of the last one).
int32_t p_arg(int op, int argnum, int dtype, int *optype, const char *opname,
              cmd_rec *cmd, int *rip, int *lip);

// One COMMAND (is_after false) or AFTER section.
void p_command(bool is_after);
