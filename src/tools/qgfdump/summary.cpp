/*   "summary" : one screen about a game, with checks for its author   */
#include "tools/qgfdump/summary.h"

#include <cstring>
#include <initializer_list>

#include "gamedata/optable.h"
#include "symbol/symtab.h"
#include "tools/qgfdump/dump.h"
#include "tools/qgfdump/symfile.h"
#include "util/memory.h"

// Builds a tree of output nodes holding a game's counts and a set of checks on its content.
// dump_summary stores the image in simg and calls dump_use before anything else, because the
// helpers read the game through simg and dump_field and are handed no image. One check walks room
// exits breadth first from the starting room. Another fills tables indexed by message and flag
// number from token arguments, exits and initdesc fields, then lists the entries whose marks show
// a gap. The scratch tables are freed here, while the finished tree goes to the caller.
static const qgf_image_rec *simg;

// What the token arguments of all commands and the replacement codes of
// all texts do with flags, variables, counters and messages.
struct uses_rec {
  uint8_t *flag;     // per flag number: 1 tested, 2 set
  uint8_t *message;  // per message number: 1 used, 2 assigned to a variable
  uint8_t *var;      // per variable number: used
  uint8_t *cnt;      // per counter number: used
  int32_t *ranges;   // per message number: RandomMessage ranges that begin
                     // there, less those that ended just before
  int32_t nflags, nmsgs, nvars, ncnts;
  bool flag_by_variable;     // a flag token takes its flag from a variable
  bool cnt_by_variable;      // a counter token takes its counter from a variable
  bool message_by_variable;  // a message is printed by number from a variable
  // Carries a value from one visit_arg call to the next, so argument 0 of a token has to arrive
  // before its argument 1.
  int32_t random_from;       // first argument of the RandomMessage being read
};

// Numbers outside the table are ignored, which lets callers pass values straight from the game
// without a range test.
static void mark(uint8_t *table, int32_t n, int32_t v, uint8_t bit) {
  if (v >= 0 && v < n) table[v] |= bit;
}

static void note_arg(void *ctx, int code, int arg, int type, int mode, int32_t v) {
  uses_rec *u = static_cast<uses_rec *>(ctx);
  bool test = code == OP_FlagON || code == OP_FlagOFF;
  bool set = code >= OP_TurnFlagOn && code <= OP_ToggleFlag;
  if (mode == 1) mark(u->var, u->nvars, v, 1);
  if (type == AGT_FLAG && mode == 1) u->flag_by_variable = true;
  if (type == AGT_CNT && mode == 1) u->cnt_by_variable = true;
  if (type == AGT_FLAG && mode == 0) mark(u->flag, u->nflags, v, test ? 1 : set ? 2 : 3);
  if (code == OP_PrintVariableMessage) u->message_by_variable = true;
  if (code == OP_RandomMessage && arg == 0) u->random_from = mode == 0 ? v : -1;
  if (mode != 0) return;
  if (type & AGT_VAR) mark(u->var, u->nvars, v, 1);
  if (type == AGT_CNT) mark(u->cnt, u->ncnts, v, 1);
  // A number put into a variable may be a message that the variable later
  // prints (SET [v] [m1]; PrintVariableMessage [v]).
  if (code == OP_SetVariableTo && arg == 1) mark(u->message, u->nmsgs, v, 2);
  // RandomMessage prints one of the messages from its first to its second.
  // Counted at its ends and summed by find_uses: one pass over the messages
  // for all ranges, however many tokens there are.
  if (code == OP_RandomMessage && arg == 1 && u->random_from >= 0 && u->random_from < u->nmsgs &&
      u->random_from <= v) {
    u->ranges[u->random_from]++;
    if (v + 1 < u->nmsgs) u->ranges[v + 1]--;
  }
  if (type == AGT_MSG) mark(u->message, u->nmsgs, v, 1);
  if (type == AGT_EXIT && v >= simg->exitmsg_base) mark(u->message, u->nmsgs, v - simg->exitmsg_base, 1);
}

static bool visit_arg(void *ctx, const token_arg_rec &a) {
  note_arg(ctx, a.code, a.arg, a.type, a.mode, a.v);
  return true;
}

// The replacement codes of a text block that show a flag ($flagN$), a
// variable (#varN#) or a counter (#cntN#), in any letter case.
static void scan_codes(uses_rec *u, int block) {
  static const struct {
    char lead;
    const char *name;
  } codes[3] = {{'$', "flag"}, {'#', "var"}, {'#', "cnt"}};
  int32_t n = qgf_numrec(simg, block);
  for (int32_t i = 0; i < n; i++) {
    uint8_t lead = qgf_text_byte(simg, block, i);
    if (lead != '$' && lead != '#') continue;
    for (int c = 0; c < 3; c++) {
      if (codes[c].lead != lead) continue;
      int32_t p = i + 1;
      const char *w = codes[c].name;
      while (*w && p < n && (qgf_text_byte(simg, block, p) | 0x20) == *w) w++, p++;
      if (*w) continue;
      int64_t v = 0;
      int32_t digits = 0;
      for (; p < n && digits < 6; p++, digits++) {
        uint8_t d = qgf_text_byte(simg, block, p);
        if (d < '0' || d > '9') break;
        v = 10 * v + (d - '0');
      }
      if (digits == 0 || p >= n || qgf_text_byte(simg, block, p) != lead) continue;
      int32_t num = static_cast<int32_t>(v);
      if (c == 0) mark(u->flag, u->nflags, num, 1);
      if (c == 1) mark(u->var, u->nvars, num, 1);
      if (c == 2) mark(u->cnt, u->ncnts, num, 1);
      i = p;  // the closing lead ends this code, it opens no other
      break;
    }
  }
}

// A line per object in list: its number and label.
static node_rec *object_list(node_rec *parent, const char *key, const char *head, int32_t n,
                             const int32_t *items) {
  node_rec *l = nd_list(parent, key);
  if (n == 0) return nd_textf(l, "%s: none", head);
  nd_textf(l, "%s (%d):", head, n);
  for (int32_t i = 0; i < n; i++) {
    char show[600];
    dump_object_show(items[i], show, sizeof show);
    node_rec *o = nd_object(l, nullptr);
    nd_int(o, "number", items[i]);
    const char *lab = sym_label(AGT_ANY_OBJECT, items[i]);
    if (lab != nullptr) nd_str(o, "label", lab, static_cast<int32_t>(strlen(lab)));
    nd_textf(o, "%s", show);
  }
  return l;
}

// Exits from a room to a room that has no exit back to it, in room and
// direction order.
static void one_way_exits(node_rec *checks) {
  int32_t n = simg->count[0], first = simg->first[0];
  auto is_room = [&](int32_t e) {
    return e >= first && e < first + n && e < simg->exitmsg_base;
  };
  node_rec *l = nd_list(checks, "one_way_exits");
  int32_t count = 0;
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) {
      if (count == 0) {
        nd_textf(l, "one-way exits (no exit leads back): none");
        return;
      }
      nd_textf(l, "one-way exits (no exit leads back) (%d):", count);
    }
    for (int32_t i = 0; i < n; i++)
      for (int k = 0; k < 13; k++) {
        int32_t e = dump_field(QB_ROOM, i, "path", k);
        if (!is_room(e) || e == first + i) continue;
        bool back = false;
        for (int b = 0; b < 13 && !back; b++)
          back = dump_field(QB_ROOM, e - first, "path", b) == first + i;
        if (back) continue;
        if (pass == 0) {
          count++;
          continue;
        }
        node_rec *o = nd_object(l, nullptr);
        nd_int(o, "from", first + i);
        const char *fl = sym_label(AGT_ANY_OBJECT, first + i);
        if (fl != nullptr) nd_str(o, "from_label", fl, static_cast<int32_t>(strlen(fl)));
        nd_str(o, "direction", dump_exit_dir(k), static_cast<int32_t>(strlen(dump_exit_dir(k))));
        nd_int(o, "to", e);
        const char *tl = sym_label(AGT_ANY_OBJECT, e);
        if (tl != nullptr) nd_str(o, "to_label", tl, static_cast<int32_t>(strlen(tl)));
        char from[600], to[600];
        dump_object_show(first + i, from, sizeof from);
        dump_object_show(e, to, sizeof to);
        nd_textf(o, "%s %s -> %s", from, dump_exit_dir(k), to);
      }
  }
}

// The same for numbers of a scalar kind (messages, flags).
static node_rec *number_list(node_rec *parent, const char *key, const char *head,
                             const char *item, int type, int32_t n, const int32_t *items) {
  node_rec *l = nd_list(parent, key);
  if (n == 0) return nd_textf(l, "%s: none", head);
  nd_textf(l, "%s (%d):", head, n);
  for (int32_t i = 0; i < n; i++) {
    node_rec *o = nd_object(l, nullptr);
    nd_int(o, "number", items[i]);
    const char *lab = sym_label(type, items[i]);
    if (lab != nullptr) {
      nd_str(o, "label", lab, static_cast<int32_t>(strlen(lab)));
      nd_textf(o, "%s %d [%s]", item, items[i], sym_label_text(type, items[i]));
    } else {
      nd_textf(o, "%s %d", item, items[i]);
    }
  }
  return l;
}

static void count_line(node_rec *parent, const char *key, const char *what, int64_t n) {
  // The width of 22 is repeated for the starting room in summary_counts; change both together to
  // keep the values in line.
  nd_textf(nd_int(parent, key, n), "%-22s %lld", what, static_cast<long long>(n));
}

// Rooms that no chain of exits reaches from the start, in number order.
static int32_t unreached_rooms(int32_t start, int32_t *out) {
  // Rooms are handled as indexes from 0, so room first + i is entry i of both tables. The caller's
  // out needs space for n numbers.
  int32_t n = simg->count[0], first = simg->first[0];
  uint8_t *seen = static_cast<uint8_t *>(rmalloc_table(static_cast<size_t>(n) + 1));
  int32_t *queue = static_cast<int32_t *>(rmalloc_table(sizeof(int32_t) * (n + 1)));
  memset(seen, 0, static_cast<size_t>(n) + 1);
  int32_t head = 0, tail = 0;
  // A start that is not a room leaves the queue empty, and then all rooms are reported as
  // unreached.
  if (start >= first && start < first + n) {
    seen[start - first] = 1;
    queue[tail++] = start - first;
  }
  while (head < tail) {
    int32_t i = queue[head++];
    for (int k = 0; k < 13; k++) {
      int32_t e = dump_field(QB_ROOM, i, "path", k);
      if (e < first || e >= first + n || e >= simg->exitmsg_base || seen[e - first]) continue;
      // Marked when queued, not when taken out, so a room enters the queue at most once and n
      // entries are enough.
      seen[e - first] = 1;
      queue[tail++] = e - first;
    }
  }
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++)
    if (!seen[i]) out[count++] = first + i;
  r_free(queue);
  r_free(seen);
  return count;
}

static void summary_counts(node_rec *root, int32_t start) {
  node_rec *counts = nd_object(root, "counts");
  count_line(counts, "rooms", "rooms", simg->count[0]);
  count_line(counts, "nouns", "nouns", simg->count[1]);
  count_line(counts, "creatures", "creatures", simg->count[2]);
  count_line(counts, "messages", "messages", qgf_numrec(simg, QB_MSG));
  count_line(counts, "commands", "commands", qgf_numrec(simg, QB_CMDHEAD));
  count_line(counts, "words", "dictionary words", simg->words);
  char show[600];
  dump_object_show(start, show, sizeof show);
  nd_textf(nd_int(root, "start_room", start), "%-22s %s", "starting room", show);
  count_line(root, "max_score", "maximum score", dump_field(QB_GAMEINFO, 0, "max_score"));
}

// Unreached rooms, and nouns and creatures located nowhere.
static void check_objects(node_rec *checks, int32_t start) {
  int32_t total = simg->count[0] + simg->count[1] + simg->count[2];
  int32_t *items = static_cast<int32_t *>(rmalloc_table(sizeof(int32_t) * (total + 1)));
  int32_t n = unreached_rooms(start, items);
  object_list(checks, "unreached_rooms", "rooms no chain of exits reaches from the start", n, items);
  n = 0;
  for (int k = 1; k < 3; k++)
    for (int32_t i = 0; i < simg->count[k]; i++)
      if (dump_field(QB_ROOM + k, i, "location") == 0) items[n++] = simg->first[k] + i;
  object_list(checks, "nowhere", "nouns and creatures located nowhere", n, items);
  r_free(items);
}

static uint8_t *zeroed(int32_t n) {
  uint8_t *p = static_cast<uint8_t *>(rmalloc_table(static_cast<size_t>(n)));
  memset(p, 0, static_cast<size_t>(n));
  return p;
}

// A table size from a count field that holds the highest number (-1 none).
static int32_t numbers_upto(const char *field) {
  int32_t n = dump_field(QB_GAMEINFO, 0, field) + 1;
  return n < 1 ? 1 : n;
}

// What uses each message, flag, variable and counter: exits, tokens,
// INITIAL attributes and the replacement codes of texts.
static void find_uses(uses_rec *u) {
  memset(u, 0, sizeof *u);
  u->nflags = numbers_upto("FLAG_NUM");
  u->nvars = numbers_upto("VAR_NUM");
  u->ncnts = numbers_upto("CNT_NUM");
  u->nmsgs = qgf_numrec(simg, QB_MSG) + 1;
  u->flag = zeroed(u->nflags);
  u->var = zeroed(u->nvars);
  u->cnt = zeroed(u->ncnts);
  u->message = zeroed(u->nmsgs);
  u->ranges = static_cast<int32_t *>(rmalloc_table(sizeof(int32_t) * static_cast<size_t>(u->nmsgs)));
  memset(u->ranges, 0, sizeof(int32_t) * static_cast<size_t>(u->nmsgs));
  dump_each_arg(visit_arg, u);
  int64_t open_ranges = 0;
  for (int32_t m = 0; m < u->nmsgs; m++)
    if ((open_ranges += u->ranges[m]) > 0) u->message[m] |= 1;
  r_free(u->ranges);
  u->ranges = nullptr;
  for (int32_t i = 0; i < simg->count[0]; i++)
    for (int k = 0; k < 13; k++) {
      int32_t e = dump_field(QB_ROOM, i, "path", k);
      if (e >= simg->exitmsg_base) mark(u->message, u->nmsgs, e - simg->exitmsg_base, 1);
    }
  for (int k = 0; k < 3; k++)
    for (int32_t i = 0; i < simg->count[k]; i++)
      mark(u->message, u->nmsgs, dump_field(QB_ROOM + k, i, "initdesc"), 1);
  scan_codes(u, QB_DESCR);
  scan_codes(u, QB_STATIC);
}

struct declared_rec {
  const uint8_t *used;
  int32_t n;
  int32_t *out;
  int32_t count;
};

static void add_if_unused(void *ctx, int32_t v) {
  declared_rec *d = static_cast<declared_rec *>(ctx);
  if (v < 0 || v >= d->n || !d->used[v]) d->out[d->count++] = v;
}

// Flags, variables and counters that have a label but nothing uses; the
// game file has no declarations, so without labels nothing is listed.
static void check_declared(node_rec *checks, const uses_rec *u) {
  static const struct {
    const char *key, *head, *item;
    int type;
  } kinds[3] = {{"unused_flags", "flags declared but never used", "flag", AGT_FLAG},
                {"unused_variables", "variables declared but never used", "variable", AGT_VAR},
                {"unused_counters", "counters declared but never used", "counter", AGT_CNT}};
  if (!sym_in_use()) {
    nd_line(checks, "flags, variables and counters declared but never used: not checked (no "
                    "symbol file)");
    return;
  }
  const uint8_t *used[3] = {u->flag, u->var, u->cnt};
  int32_t sizes[3] = {u->nflags, u->nvars, u->ncnts};
  for (int k = 0; k < 3; k++) {
    int32_t labelled = 0;
    sym_each(kinds[k].type, [](void *ctx, int32_t) { ++*static_cast<int32_t *>(ctx); }, &labelled);
    declared_rec d = {used[k], sizes[k],
                      static_cast<int32_t *>(rmalloc_table(sizeof(int32_t) * (labelled + 1))), 0};
    sym_each(kinds[k].type, add_if_unused, &d);
    number_list(checks, kinds[k].key, kinds[k].head, kinds[k].item, kinds[k].type, d.count, d.out);
    r_free(d.out);
  }
  if (u->flag_by_variable || u->cnt_by_variable)
    nd_line(checks, "  (some tokens take their flag or counter from a variable)");
}

static void check_messages_and_flags(node_rec *checks) {
  uses_rec u;
  find_uses(&u);
  int32_t most = u.nmsgs > u.nflags ? u.nmsgs : u.nflags;
  int32_t *nums = static_cast<int32_t *>(rmalloc_table(sizeof(int32_t) * (most + 1)));
  for (uint8_t want : {0, 2}) {
    int32_t n = 0;
    for (int32_t m = 1; m < u.nmsgs; m++)
      if (u.message[m] == want) nums[n++] = m;
    if (want == 0)
      number_list(checks, "unused_messages",
                  "messages nothing uses (no exit, token or INITIAL attribute)", "message",
                  AGT_MSG, n, nums);
    else
      number_list(checks, "assigned_messages",
                  "messages only an assignment names (may be used indirectly)", "message",
                  AGT_MSG, n, nums);
  }
  if (u.message_by_variable)
    nd_line(checks, "  (PrintVariableMessage may print any message by number)");
  for (uint8_t only : {1, 2}) {
    int32_t n = 0;
    for (int32_t f = 0; f < u.nflags; f++)
      if (u.flag[f] == only) nums[n++] = f;
    if (only == 1)
      number_list(checks, "flags_never_set", "flags tested but never set", "flag", AGT_FLAG, n,
                  nums);
    else
      number_list(checks, "flags_never_tested", "flags set but never tested", "flag", AGT_FLAG,
                  n, nums);
  }
  if (u.flag_by_variable) nd_line(checks, "  (some flag tokens take their flag from a variable)");
  check_declared(checks, &u);
  r_free(nums);
  r_free(u.flag);
  r_free(u.var);
  r_free(u.cnt);
  r_free(u.message);
}

node_rec *dump_summary(const qgf_image_rec *img, const char *fname) {
  simg = img;
  dump_use(img);
  node_rec *root = nd_object(nullptr, nullptr);
  nd_str(root, "file", fname, static_cast<int32_t>(strlen(fname)));
  nd_line(root, "Summary of %s", fname);
  int32_t start = dump_field(QB_GAMEINFO, 0, "start_room");
  summary_counts(root, start);
  node_rec *checks = nd_object(root, "checks");
  nd_line(checks, "%s", "");
  nd_line(checks, "Author checks (exits only: what commands may do, such as moving the player,");
  nd_line(checks, "changing exits or locating objects, is ignored)");
  static const char note[] = "exits only: what commands may do is ignored";
  nd_str(checks, "note", note, static_cast<int32_t>(strlen(note)));
  check_objects(checks, start);
  one_way_exits(checks);
  check_messages_and_flags(checks);
  return root;
}
