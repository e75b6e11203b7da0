/*   "jumps" : token sequence gates, NEXT/PREV jumps and back-patching   */
#include "command/jumps.h"

#include <cstdio>

#include "diag/diag.h"
#include "gamedata/optable.h"
#include "source/scanner.h"
#include "util/memory.h"

// The gates and jumps of the command being compiled.
struct gates_rec {
  backpatch_elt *gate_stack = nullptr, *gate_nextlist = nullptr;
  int32_t stack_cap = 0, next_cap = 0;  // allocated entries of the two lists
  int32_t gate_sp = 0;        // open gates
  int32_t gate_nextcnt = 0;   // entries of the pending "next" list
  int32_t gate_nextjunk = 0;  // resolved entries still in that list
};
static gates_rec gt;

constexpr int MAX_SEQ_ID = 9999;
constexpr int NEXTJUNK_LIMIT = 25;  // resolved entries tolerated in the list

// Appends to a list that doubles its room when full, so a long command with
// many gates or jumps stays linear.
static void list_append(backpatch_elt **list, int32_t *cnt, int32_t *cap,
                        int id, int32_t targ) {
  if (*cnt == *cap) {
    *cap = *cap == 0 ? 8 : 2 * *cap;
    *list = (backpatch_elt *)rrealloc_table(
        *list, (size_t)*cap * sizeof(backpatch_elt));
  }
  (*list)[*cnt] = {id, targ};
  (*cnt)++;
}

void gate_reset() {
  r_free(gt.gate_stack);
  r_free(gt.gate_nextlist);
  gt = gates_rec{};
}

static void cleannext() {
  int32_t kept = 0;
  for (int32_t i = 0; i < gt.gate_nextcnt; i++)
    if (gt.gate_nextlist[i].id != 0) gt.gate_nextlist[kept++] = gt.gate_nextlist[i];
  gt.gate_nextcnt = kept;
  gt.gate_nextjunk = 0;
  gt.next_cap = kept;
  gt.gate_nextlist = (backpatch_elt *)rrealloc_table(
      gt.gate_nextlist, (size_t)kept * sizeof(backpatch_elt));
}

static int32_t find_gate(int id) {
  for (int32_t s = 0; s < gt.gate_sp; s++)
    if (gt.gate_stack[s].id == id) return s;
  return -1;
}

void gate_backpatch(int id, int ip, int16_t *instr) {
  if (id <= 0) {
    reporterror(PASS_2, E_ERROR, "Token sequence id must be positive.", nullptr);
    return;
  }
  int32_t s = find_gate(id);
  if (s < 0) {
    if (gt.gate_sp > 0 && gt.gate_stack[gt.gate_sp - 1].id > id)
      reporterror(PASS_2, E_WARNING, "Token sequence id out of numerical order.", nullptr);
    list_append(&gt.gate_stack, &gt.gate_sp, &gt.stack_cap, id, ip + 1);
    return;
  }
  // Failing in gate s, or in any gate opened inside it, continues here.
  for (int32_t k = s; k < gt.gate_sp; k++) instr[gt.gate_stack[k].targ] = (int16_t)ip;
  for (int32_t i = 0; i < gt.gate_nextcnt; i++)
    if (gt.gate_nextlist[i].id == id) {
      instr[gt.gate_nextlist[i].targ] = (int16_t)ip;
      gt.gate_nextlist[i].id = 0;
      gt.gate_nextjunk++;
    }
  if (gt.gate_nextjunk > NEXTJUNK_LIMIT) cleannext();
  gt.gate_sp = s + 1;
  gt.gate_stack[s].targ = ip + 1;
}

void gate_finish(int16_t *instr, int endaddr) {
  for (int32_t k = 0; k < gt.gate_sp; k++) instr[gt.gate_stack[k].targ] = (int16_t)endaddr;
  for (int32_t i = 0; i < gt.gate_nextcnt; i++)
    if (gt.gate_nextlist[i].id != 0) {
      char num[12];
      snprintf(num, sizeof num, "%d", gt.gate_nextlist[i].id);
      reporterror(PASS_2, E_ERROR, "NEXT %s without target.", num);
    }
  gate_reset();
}

// p_jumparg -> digits  (a token sequence id)
// The sequence id after "next" or "prev"; -1 on error.
static int p_jumparg() {
  p_space();
  if (*sc.lineptr < '0' || *sc.lineptr > '9') {
    reporterror(PASS_2, E_ERROR, "Invalid argument to NEXT.", nullptr);
    return -1;
  }
  int32_t n = p_number();
  if (n < 0) {
    reporterror(PASS_2, E_ERROR, "Token sequence ID must be positive.", nullptr);
    return -1;
  }
  if (n > MAX_SEQ_ID) {
    reporterror(PASS_2, E_ERROR, "Token sequence ID too large.", nullptr);
    return -1;
  }
  return n;
}

// p_opnext -> NEXT id
void p_opnext(int16_t *instr, int ip) {
  int n = p_jumparg();
  if (pass != PASS_2 || n == -1) return;
  instr[ip] = OP_Goto;
  if (n == 0)
    instr[ip + 1] = JUMP_PAST_END;
  else
    list_append(&gt.gate_nextlist, &gt.gate_nextcnt, &gt.next_cap, n, ip + 1);
}

// p_opprev -> PREV id
void p_opprev(int16_t *instr, int ip) {
  int n = p_jumparg();
  if (pass != PASS_2 || n == -1) return;
  instr[ip] = OP_Goto;
  if (n == 0) {
    instr[ip + 1] = JUMP_START;
    return;
  }
  int32_t s = find_gate(n);
  if (s >= 0) {
    instr[ip + 1] = (int16_t)(gt.gate_stack[s].targ - 1);
    return;
  }
  char num[12];
  snprintf(num, sizeof num, "%d", n);
  reporterror(PASS_2, E_ERROR, "PREV %s without target.", num);
}
