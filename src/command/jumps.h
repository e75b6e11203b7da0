/*   "jumps" : token sequence gates, NEXT/PREV jumps and back-patching   */
#pragma once
#include <cstdint>

// A gate on the stack (targ: the argument cell of its OnFailGoto) or a
// pending "next" jump (targ: the argument cell of its Goto; id 0 once
// resolved).
struct backpatch_elt {
  int32_t id;
  int32_t targ;
};

// Jump targets stored in cells, besides cell indexes of the same command.
constexpr int16_t JUMP_START = 0;
constexpr int16_t JUMP_PAST_END = 32000;

// Empties both lists; called at the start of every command.
void gate_reset();
// A gate line with this id: its OnFailGoto is instr[ip], its target cell
// instr[ip + 1].
void gate_backpatch(int id, int ip, int16_t *instr);
// The command ends with endaddr cells: open gates fail to the end.
void gate_finish(int16_t *instr, int endaddr);
// "next N" / "prev N" into instr[ip], instr[ip + 1]; pass 1 only reads N.
void p_opnext(int16_t *instr, int ip);
void p_opprev(int16_t *instr, int ip);
