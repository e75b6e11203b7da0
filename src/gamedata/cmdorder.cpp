/*   "cmdorder" : ordering of the command table by verb   */
#include "gamedata/cmdorder.h"

#include <algorithm>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "util/failure.h"
#include "util/memory.h"

static int cmp_cmd(const cmdkey_rec *cmd1, const cmdkey_rec *cmd2) {
  if (cmd1->key != cmd2->key) return (cmd1->key < cmd2->key) ? -1 : 1;
  return (cmd1->tag < cmd2->tag) ? -1 : 1;
}

// Keys are computed into a table of their own rather than into borrowed
// record fields, so the records keep every field and any number of
// commands can be tagged.
static void rsort() {
  int32_t n = gd.last_cmd;
  if (n <= 0) return;
  cmdkey_rec *keys = (cmdkey_rec *)rmalloc_table((size_t)n * sizeof(cmdkey_rec));
  // Creature commands (and ANYBODY) are grouped under the addressing verb.
  int32_t dir_addr = search_dict("dir_addr");
  int32_t owner_key = 0;
  bool have_owner = false;
  for (int32_t i = 0; i < n; i++) {
    const cmd_rec *c = &gd.command[i];
    keys[i].tag = i;
    if (c->actor < 0) {  // a REDIRECT header stays behind its command
      if (!have_owner) agtwarn("First command header is REDIRECT object!", 0);
      keys[i].key = have_owner ? owner_key : 0;
      continue;
    }
    keys[i].key = (c->actor > 1) ? dir_addr : c->verbcmd;
    owner_key = keys[i].key;
    have_owner = true;
  }
  std::sort(keys, keys + n, [](const cmdkey_rec &a, const cmdkey_rec &b) {
    return cmp_cmd(&a, &b) < 0;
  });
  // Position i takes the record at keys[i].tag: the records move in place,
  // one cycle of the order at a time, without a second table. A position
  // filled is marked by a tag naming itself.
  for (int32_t i = 0; i < n; i++) {
    if (keys[i].tag == i) continue;
    cmd_rec first = gd.command[i];
    int32_t j = i;
    while (keys[j].tag != i) {
      int32_t from = keys[j].tag;
      gd.command[j] = gd.command[from];
      keys[j].tag = j;
      j = from;
    }
    gd.command[j] = first;
    keys[j].tag = j;
  }
  r_free(keys);
}

void sort_cmd() {
  if (gd.mars_fix) return;
  if (gd.aver >= 16) rsort();
}
