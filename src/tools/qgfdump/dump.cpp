/*   "dump" : the content of a verified game file as a tree of values   */
#include "tools/qgfdump/dump.h"

#include <cstdarg>
#include <cstring>

#include "gamedata/gamedata.h"
#include "gamedata/optable.h"
#include "gamedata/verbs.h"
#include "symbol/symtab.h"
#include "tools/qgfdump/symfile.h"
#include "util/memory.h"

// Turns a loaded game image into a tree of nodes, in which a node can carry both a value for the
// JSON form and a line for the text form. dump_game selects the image, works out the field layouts
// and calls one dump function per requested section; these read records through fval and
// field_node and add names, labels and snippets from other blocks. The selected image and the
// layouts are file-wide state, so dump_use or dump_game must come before the small dump_ helpers
// and dump_each_arg. dump_hex shows a single block byte by byte and needs no layouts.
const char *const section_name[NUM_SECTIONS] = {
    "header",   "index",     "info",      "rooms",     "nouns",     "creatures",
    "stdmsgs",  "messages",  "questions", "ustrings",  "texts",     "strings",
    "verbs",    "wordlists", "dict",      "roompix",   "globals",   "flagnouns",
    "opt",      "pictures",  "fonts",     "sounds",    "menu",      "multiverbs",
    "preps",    "objflags",  "objprops",  "flagtable", "proptable", "commands"};

// Indexed by block number, so its order must follow the block numbering. Several blocks can share
// a section: questions and answers both lead to S_QUESTIONS, and command headers and tokens both
// lead to S_COMMANDS.
static const int8_t block_section[QGF_NUM_BLOCKS] = {
    S_INDEX,     S_INFO,      S_ROOMS,    S_NOUNS,     S_CREATURES, S_COMMANDS, S_STDMSGS,
    S_MESSAGES,  S_QUESTIONS, S_QUESTIONS, S_USTRINGS, S_TEXTS,     S_COMMANDS, S_STRINGS,
    S_VERBS,     S_VERBS,     S_ROOMPIX,  S_GLOBALS,   S_FLAGNOUNS, S_WORDLISTS, S_DICT,
    S_DICT,      S_OPT,       S_PICTURES, S_ROOMPIX,   S_FONTS,     S_SOUNDS,   S_MENU,
    S_MULTIVERBS, S_PREPS,    S_OBJFLAGS, S_OBJPROPS,  S_FLAGTABLE, S_PROPTABLE};

int section_of_block(int block) {
  return block >= 0 && block < QGF_NUM_BLOCKS ? block_section[block] : -1;
}

// The description text is the one section left out by default; its lines also appear under the
// records that refer to them.
bool section_default(int section) { return section != S_TEXTS; }

// Indexed from 0 by position in a record's exit list; direction numbers in command tokens start at
// 1 and are looked up here as v - 1.
static const char *const exit_name[13] = {"N", "S",  "E",  "W", "NE", "NW",     "SE",
                                          "SW", "U", "D", "IN", "OUT", "SPECIAL"};
static const char *const kind_name[3] = {"room", "noun", "creature"};

// The image being dumped, and the stored layout of each record block.
static const qgf_image_rec *gimg;
// Entry f of a block's layout belongs to entry f of the same block's field descriptions;
// layout_count holds how many of them are usable.
static field_pos_rec layout[QGF_NUM_BLOCKS][MAX_RECORD_FIELDS];
static int layout_count[QGF_NUM_BLOCKS];

// Blocks without a record description keep a count of 0, so fval finds nothing in them and answers
// 0.
static void make_layouts() {
  for (int b = 0; b < QGF_NUM_BLOCKS; b++) {
    const record_desc_rec *rd = qgf_block_records(b);
    layout_count[b] = 0;
    if (rd == nullptr) continue;
    int n = field_layout(rd->fields, layout[b], MAX_RECORD_FIELDS);
    // The smaller count is kept because one index f is used for both layout[b] and rd->desc.
    layout_count[b] = n < rd->count ? n : rd->count;
  }
}

// The size comes from the image's index, not from the layout, so that a record stored shorter than
// its description can be recognised by field_stored.
static int32_t recsize(int block) { return static_cast<int32_t>(gimg->index[block].recsize); }

// Field `name` of record i of a record block; 0 when it is not stored.
static int32_t fval(int block, int32_t i, const char *name, int k = 0) {
  // Fields are matched by name on each call. A misspelled name is not reported: it gives 0, just
  // like a field that is not stored. k picks one part of a field with several values, such as one
  // exit of a path list.
  const record_desc_rec *rd = qgf_block_records(block);
  for (int f = 0; f < layout_count[block]; f++)
    if (strcmp(rd->desc[f].name, name) == 0)
      return field_int(qgf_record(gimg, block, i), recsize(block), &layout[block][f], k);
  return 0;
}

/* ------------------------------------------------------------------ */
/* Texts, words and objects                                             */

// Length of the NUL-terminated text at off in a text block (verified to end).
static int32_t text_len(int block, int32_t off) {
  // For a text block the record count is its number of bytes, so the scan stops at the end of the
  // block even if no NUL is met.
  int32_t n = 0;
  while (off + n < qgf_numrec(gimg, block) && qgf_text_byte(gimg, block, off + n) != 0) n++;
  return n;
}

// Unscrambled copy of len bytes at off of a text block (caller frees).
static char *text_copy(int block, int32_t off, int32_t len) {
  // The extra byte holds the final NUL, so a length of 0 still gives a valid empty string.
  char *p = static_cast<char *>(rmalloc_table(static_cast<size_t>(len) + 1));
  for (int32_t i = 0; i < len; i++) p[i] = static_cast<char>(qgf_text_byte(gimg, block, off + i));
  p[len] = 0;
  return p;
}

// The length is returned separately because the callers pass it on to nd_str and escape_text. The
// copy must be released with r_free.
static char *string_at(int block, int32_t off, int32_t *len) {
  *len = text_len(block, off);
  return text_copy(block, off, *len);
}

// The first bytes of that text, at most max: for names shown in fixed
// buffers, so that a long text referred to many times is not read whole
// each time.
static char *string_prefix(int block, int32_t off, int32_t max, int32_t *len) {
  int32_t n = 0;
  // At most max bytes are looked at, so the cost does not grow with the length of the text. The
  // length returned is that of the prefix, not of the whole text.
  while (n < max && off + n < qgf_numrec(gimg, block) && qgf_text_byte(gimg, block, off + n) != 0)
    n++;
  *len = n;
  return text_copy(block, off, n);
}

// A word of the dictionary, printable (escaped) or as stored (raw); "" for
// none.
static void word_bytes(int32_t w, char *buf, size_t size, bool raw) {
  // The buffer is emptied first, so a number outside the dictionary leaves "" behind. Number 0 is
  // inside the range and is looked up like any other; callers that take 0 to mean no word must
  // test for it themselves.
  buf[0] = 0;
  if (w < 0 || w >= gimg->words) return;
  int32_t len;
  // As many bytes as the buffer has are read, one more than fit beside the NUL, and snprintf cuts
  // the result.
  char *s = string_prefix(QB_DICTSTR, qgf_value(gimg, QB_DICT, w), static_cast<int32_t>(size), &len);
  char *e = raw ? s : escape_text(s, len);
  snprintf(buf, size, "%s", e);
  // With raw, e and s are the same block, which must be freed only once.
  if (e != s) r_free(e);
  r_free(s);
}

static void word_text(int32_t w, char *buf, size_t size) { word_bytes(w, buf, size, false); }

// A word as the text dump shows it: its number, and its text when it has one.
static void word_show(int32_t w, char *buf, size_t size) {
  // Zero and negative numbers have special meanings to the callers, so they are shown bare,
  // without a dictionary look-up.
  if (w <= 0) {
    snprintf(buf, size, "%d", w);
    return;
  }
  char t[128];
  word_text(w, t, sizeof t);
  snprintf(buf, size, "%d \"%s\"", w, t);
}

// Adds node `key` for the word list at s: its start and words.
static node_rec *slist_node(node_rec *parent, const char *key, int32_t s) {
  // The list ends at the first 0 entry or at the end of the block. The node's text has the form
  // "12 [take, get]"; callers take it apart or reformat it, so its shape matters, above all the
  // "[" that dump_wordlists searches for.
  node_rec *n = nd_object(parent, key);
  nd_int(n, "start", s);
  node_rec *w = nd_list(n, "words");
  char line[1024];
  size_t used = 0;
  for (int32_t i = s; i < qgf_numrec(gimg, QB_SYNTBL); i++) {
    int32_t x = qgf_value(gimg, QB_SYNTBL, i);
    if (x == 0) break;
    nd_int(w, nullptr, x);
    char t[128];
    word_text(x, t, sizeof t);
    // snprintf returns the length it wanted to write, so used can pass the size of line. The test
    // then stops further writing, while the number list above still receives every word.
    if (used < sizeof line)
      used += snprintf(line + used, sizeof line - used, "%s%s", i == s ? "" : ", ", t);
  }
  // An empty list never wrote to line, which would otherwise be printed uninitialised.
  if (used == 0) line[0] = 0;
  return nd_textf(n, "%d [%s]", s, line);
}

static int object_kind(int32_t v, int32_t *idx) {
  // Each kind owns a run of consecutive numbers: with first 300 and count 5, numbers 300 to 304
  // are found and 302 gives index 2. *idx is set only when a kind is found, so callers must check
  // the result before using it.
  for (int k = 0; k < 3; k++)
    if (gimg->count[k] > 0 && v >= gimg->first[k] && v < gimg->first[k] + gimg->count[k]) {
      *idx = v - gimg->first[k];
      return k;
    }
  return -1;
}

// What an object is called: a room its name, a noun or creature its
// adjective and name words, or its short description without them;
// printable, or as stored when raw.
static void object_name(int kind, int32_t idx, char *buf, size_t size, bool raw = false) {
  // This relies on the room, noun and creature blocks having consecutive numbers in that order,
  // matching kinds 0, 1 and 2.
  int block = QB_ROOM + kind;
  buf[0] = 0;
  if (kind != 0) {
    char a[128], n[128];
    word_bytes(fval(block, idx, "adj"), a, sizeof a, raw);
    word_bytes(fval(block, idx, "name"), n, sizeof n, raw);
    // word_bytes would return the text of dictionary entry 0, but here 0 means that no word was
    // given, so the text is dropped again.
    if (fval(block, idx, "adj") <= 0) a[0] = 0;
    if (fval(block, idx, "name") <= 0) n[0] = 0;
    snprintf(buf, size, "%s%s%s", a, a[0] && n[0] ? " " : "", n);
    // A noun or creature with neither word falls through to its short description; a room gets
    // here directly with its name.
    if (buf[0]) return;
  }
  int32_t len;
  char *s = string_prefix(QB_STATIC, fval(block, idx, kind == 0 ? "name" : "shortdesc"),
                          static_cast<int32_t>(size), &len);
  char *e = raw ? s : escape_text(s, len);
  snprintf(buf, size, "%s", e);
  if (e != s) r_free(e);
  r_free(s);
}

// Appends " [label]" to the text in buf when number v of type has a label.
static void add_label(char *buf, size_t size, int type, int32_t v) {
  // buf must already hold a terminated string, because the label is added behind it. A label that
  // does not fit is cut by snprintf.
  const char *l = sym_label_text(type, v);
  size_t used = strlen(buf);
  if (l != nullptr && used < size) snprintf(buf + used, size - used, " [%s]", l);
}

// Member `key` holding the label of number v of type, when it has one.
static void label_member(node_rec *parent, const char *key, int type, int32_t v) {
  const char *l = sym_label(type, v);
  if (l != nullptr) nd_str(parent, key, l, static_cast<int32_t>(strlen(l)));
}

static void object_show(int32_t v, char *buf, size_t size) {
  int32_t idx;
  // The object ranges are tried before the special numbers, so 0, 1 and 1000 get their fixed
  // meaning only when no object of this game has that number.
  int kind = object_kind(v, &idx);
  if (kind >= 0) {
    char name[256];
    object_name(kind, idx, name, sizeof name);
    if (name[0])
      snprintf(buf, size, "%s %d (%s)", kind_name[kind], v, name);
    else
      snprintf(buf, size, "%s %d", kind_name[kind], v);
  } else if (v == 0) {
    snprintf(buf, size, "0 (nothing)");
  } else if (v == 1) {
    snprintf(buf, size, "1 (player)");
  } else if (v == 1000) {
    snprintf(buf, size, "1000 (worn)");
  } else {
    snprintf(buf, size, "%d", v);
  }
  add_label(buf, size, AGT_ANY_OBJECT, v);
}

// A description: its place in the text block and its lines.
static node_rec *descr_node(node_rec *parent, const char *key, int32_t start, int32_t size) {
  // Without a key the members go straight into parent and no column label is written. In that form
  // a text is set only for an empty description; otherwise the caller has to supply the heading,
  // as dump_descrs does.
  node_rec *n = key != nullptr ? nd_object(parent, key) : parent;
  nd_int(n, "start", start);
  nd_int(n, "size", size);
  node_rec *lines = nd_list(n, "lines");
  const char *label = key != nullptr ? key : "";
  int pad = key != nullptr ? 24 : 0;
  if (size == 0) {
    if (start == 0)
      nd_textf(n, "%-*snone", pad, label);
    else
      nd_textf(n, "%-*snone (start %d)", pad, label, start);
    return n;
  }
  if (key != nullptr) nd_textf(n, "%-*sstart %d, size %d", pad, label, start, size);
  char *t = text_copy(QB_DESCR, start, size);
  // The lines are stored back to back, each ended by a NUL. For the 5 bytes "ab", NUL, "c", NUL
  // the loop finds lines at 0 and 3 and ends at 5. The NUL added by text_copy bounds strlen even
  // if the last line lacks its own.
  for (int32_t p = 0; p < size;) {
    int32_t len = static_cast<int32_t>(strlen(t + p));
    char *e = escape_text(t + p, len);
    nd_textf(nd_str(lines, nullptr, t + p, len), "| %s", e);
    r_free(e);
    p += len + 1;
  }
  r_free(t);
  return n;
}

/* ------------------------------------------------------------------ */
/* Records field by field                                               */

static const char *config_name(int32_t v) {
  return v == 0 ? "off" : v == 1 ? "on" : v == 2 ? "not set" : "?";
}

// The first line of a text of a description block (messages, questions,
// standard messages), cut to a readable length; "" when there is none.
static void descr_snippet(int block, int32_t n, char *buf, size_t size) {
  buf[0] = 0;
  // Numbers start at 1, so number n is record n - 1. Anything out of range leaves the empty
  // string, which callers append without a test.
  if (n < 1 || n > qgf_numrec(gimg, block)) return;
  int32_t start = fval(block, n - 1, "start"), len = fval(block, n - 1, "size");
  if (len <= 0) return;
  const int32_t cut = 40;
  // Only the part shown is read: a text may be named by many tokens.
  char *t = text_copy(QB_DESCR, start, len < cut + 1 ? len : cut + 1);
  int32_t first = static_cast<int32_t>(strlen(t));
  char *e = escape_text(t, first > cut ? cut : first);
  // The dots appear when the first line was cut or when more lines follow. For "Hi", NUL, "Bye",
  // NUL the length is 7 and first is 2; since 3 < 7, the result is "Hi...".
  snprintf(buf, size, " (\"%s%s\")", e, first > cut || first + 1 < len ? "..." : "");
  r_free(e);
  r_free(t);
}

static void exit_show(int32_t e, char *buf, size_t size) {
  // One number encodes three kinds of target: a negative value is a negated verb word, a value
  // from exitmsg_base up is a message, and the rest are objects. If exitmsg_base were 5000, 5007
  // would be message 7.
  if (e < 0) {
    char w[160];
    word_show(-e, w, sizeof w);
    snprintf(buf, size, "verb %s", w);
  } else if (e >= gimg->exitmsg_base) {
    char text[128];
    descr_snippet(QB_MSG, e - gimg->exitmsg_base, text, sizeof text);
    snprintf(buf, size, "message %d%s", e - gimg->exitmsg_base, text);
    add_label(buf, size, AGT_MSG, e - gimg->exitmsg_base);
  } else {
    object_show(e, buf, size);
  }
}

// The label of an exit's target: a room or a message; none for a verb.
static const char *exit_label(int32_t e) {
  // A verb exit is a dictionary word and 0 is no exit, so neither is looked up among the labels.
  if (e <= 0) return nullptr;
  if (e >= gimg->exitmsg_base) return sym_label(AGT_MSG, e - gimg->exitmsg_base);
  return sym_label(AGT_ANY_OBJECT, e);
}

// One exit as member `dir` of parent: the stored value, what it leads to
// (a room, another object, a message or a verb) and its label.
static node_rec *exit_node(node_rec *parent, const char *dir, int32_t e) {
  node_rec *x = nd_object(parent, dir);
  nd_int(x, "target", e);
  int32_t idx;
  // object_kind is asked only for values below the message range, so a message can't be mistaken
  // for an object. idx itself is not used afterwards.
  int kind = e > 0 && e < gimg->exitmsg_base ? object_kind(e, &idx) : -1;
  const char *what = e < 0                     ? "verb"
                     : e >= gimg->exitmsg_base ? "message"
                     : kind >= 0               ? kind_name[kind]
                                               : "object";
  nd_str(x, "kind", what, static_cast<int32_t>(strlen(what)));
  if (e < 0) {
    char w[128];
    // The JSON member gets the word as stored; the text form is written by exit_show with the
    // escaped word.
    word_bytes(-e, w, sizeof w, true);
    nd_str(x, "verb", w, static_cast<int32_t>(strlen(w)));
  } else if (e >= gimg->exitmsg_base) {
    nd_int(x, "message", e - gimg->exitmsg_base);
  }
  const char *l = exit_label(e);
  if (l != nullptr) nd_str(x, "label", l, static_cast<int32_t>(strlen(l)));
  return x;
}

// Number of the dummy verb a canonical verb word names ("dummy_verbN"), or 0.
static int32_t dummy_verb_of(int32_t w) {
  char t[128];
  word_text(w, t, sizeof t);
  // At least one character must follow the prefix, and the loop below accepts nothing but digits.
  if (strncmp(t, "dummy_verb", 10) != 0 || t[10] == 0) return 0;
  int32_t k = 0;
  for (const char *p = t + 10; *p; p++) {
    // Testing k before it is multiplied keeps it at 100009 or less, so a long run of digits can't
    // overflow.
    if (*p < '0' || *p > '9' || k > 10000) return 0;
    k = 10 * k + (*p - '0');
  }
  // The verb slots are the codes below OLD_BASE_VERB, then the author verbs, then the subroutines;
  // taking the first and last group away leaves the number of author verbs. A word naming a higher
  // number is treated as an ordinary word.
  int32_t ndummy = qgf_numrec(gimg, QB_SYNLIST) - OLD_BASE_VERB - qgf_numrec(gimg, QB_SUBNAME);
  return k >= 1 && k <= ndummy ? k : 0;
}

// The word a header's verb is written with: an author verb's first synonym.
static void verb_text(int32_t w, char *buf, size_t size, bool raw = false) {
  // Author verb k sits in slot OLD_BASE_VERB - 1 + k, so the first one is in slot OLD_BASE_VERB.
  // If the word is no author verb, or its list is empty, the word w itself is written.
  int32_t k = dummy_verb_of(w);
  int32_t s = k > 0 ? qgf_value(gimg, QB_SYNLIST, OLD_BASE_VERB - 1 + k) : 0;
  int32_t first = s > 0 && s < qgf_numrec(gimg, QB_SYNTBL) ? qgf_value(gimg, QB_SYNTBL, s) : 0;
  word_bytes(first > 0 ? first : w, buf, size, raw);
}

// Who a command is for; a negative actor marks a REDIRECT header.
static void actor_show(int32_t actor, char *buf, size_t size) {
  // The sign only marks the REDIRECT; who is meant comes from the absolute value. So -2 is shown
  // as "-2 (REDIRECT, anybody)".
  int32_t a = actor < 0 ? -actor : actor;
  char who[300];
  if (a == 1)
    snprintf(who, sizeof who, "player");
  else if (a == 2)
    snprintf(who, sizeof who, "anybody");
  else {
    int32_t idx;
    if (object_kind(a, &idx) == 2)
      object_name(2, idx, who, sizeof who);
    else
      snprintf(who, sizeof who, "not a creature");
  }
  snprintf(buf, size, "%d (%s%s)", actor, actor < 0 ? "REDIRECT, " : "", who);
  // 1 and 2 are the fixed actors, player and anybody, so only higher numbers are looked up as
  // labelled objects.
  if (a > 2) add_label(buf, size, AGT_ANY_OBJECT, a);
}

// The type of the number in a plain field of an object record that names
// something else: a picture, a room flag, an initial message; 0 for none.
static int object_field_type(int block, const char *name) {
  // The field names are tested only for object blocks, because the same name in another record
  // type need not refer to the same thing.
  if (block != QB_ROOM && block != QB_NOUN && block != QB_CREAT) return 0;
  if (strcmp(name, "pict") == 0) return AGT_PIC;
  if (strcmp(name, "flagnum") == 0) return AGT_ROOMFLAG;
  if (strcmp(name, "initdesc") == 0) return AGT_MSG;
  return 0;
}

static void field_node(node_rec *parent, int block, int32_t i, int f) {
  // f indexes both the description, which has the name and the kind of value, and the layout,
  // which has the stored position and type. Composite types return from inside the switch; the
  // cases that break share the one-line output at its end.
  const field_desc_rec *d = &qgf_block_records(block)->desc[f];
  const field_pos_rec *p = &layout[block][f];
  const uint8_t *rec = qgf_record(gimg, block, i);
  int32_t rs = recsize(block);
  int32_t v = field_int(rec, rs, p, 0);
  char show[512];
  switch (p->ftype) {
    case FLD_DESCR: descr_node(parent, d->name, v, field_int(rec, rs, p, 1)); return;
    case FLD_SLIST: {
      node_rec *n = slist_node(parent, d->name, v);
      // The text made by slist_node is detached first, because it is an argument of the nd_textf
      // call that gives the same node its new text. It then has to be freed here.
      char *t = n->text;
      n->text = nullptr;
      nd_textf(n, "%-23s %s", d->name, t);
      r_free(t);
      return;
    }
    case FLD_STRREF: {
      node_rec *n = nd_object(parent, d->name);
      int32_t len;
      // Unlike names in headings, this text is read in full, since the field itself is being
      // shown.
      char *s = string_at(QB_STATIC, v, &len);
      char *e = escape_text(s, len);
      nd_int(n, "offset", v);
      nd_str(n, "text", s, len);
      nd_textf(n, "%-23s \"%s\" (offset %d)", d->name, e, v);
      r_free(e);
      r_free(s);
      return;
    }
    case FLD_PATHS: {
      node_rec *n = nd_object(parent, d->name);
      bool any = false;
      for (int k = 0; k < 13; k++) {
        int32_t e = field_int(rec, rs, p, k);
        // A 0 means there is no exit in that direction; it adds no member, and if all are 0 the
        // whole field reads "none".
        if (e == 0) continue;
        exit_show(e, show, sizeof show);
        nd_textf(exit_node(n, exit_name[k], e), "%-8s%s", exit_name[k], show);
        any = true;
      }
      if (any)
        nd_textf(n, "%s", d->name);
      else
        nd_textf(n, "%-23s none", d->name);
      return;
    }
    case FLD_VERSION: {
      node_rec *n = nd_object(parent, d->name);
      nd_int(n, "code", v);
      nd_int(n, "aver", gimg->aver);
      nd_str(n, "name", averstr[gimg->aver], static_cast<int32_t>(strlen(averstr[gimg->aver])));
      nd_int(n, "ver", gimg->ver);
      nd_textf(n, "%-23s %d (%s), code %d, size class %s", d->name, gimg->aver,
               averstr[gimg->aver], v, verstr[gimg->ver]);
      return;
    }
    case FLD_CONFIG: snprintf(show, sizeof show, "%d (%s)", v, config_name(v)); break;
    default:
      // Order matters in this chain: the fields with special values come first, because the
      // general tests for words and objects further down would also accept some of them.
      if (block == QB_CMDHEAD && strcmp(d->name, "actor") == 0) {
        actor_show(v, show, sizeof show);
      } else if (block == QB_CMDHEAD && d->kind == FK_WORD && v <= 0) {
        // 0 matches any word; -1 (no-match dialects) only a missing one.
        bool adj = strstr(d->name, "_adj") != nullptr;
        // A noun of 0 becomes "0 (ANY)", an adjective of 0 just "0", and -1 becomes "-1 (none)"
        // for either.
        snprintf(show, sizeof show, "%d%s", v, v < 0 ? " (none)" : adj ? "" : " (ANY)");
      } else if (block == QB_CMDHEAD && strcmp(d->name, "verbcmd") == 0 && dummy_verb_of(v)) {
        char t[128];
        verb_text(v, t, sizeof t);
        snprintf(show, sizeof show, "%d \"%s\" (author verb %d)", v, t, dummy_verb_of(v));
      } else if (block == QB_ROOM && strcmp(d->name, "light") == 0) {
        // Only 0 and 1 are codes here; any other value is the number of an object.
        if (v == 0 || v == 1)
          snprintf(show, sizeof show, "%d (%s)", v, v == 1 ? "any light" : "none needed");
        else
          object_show(v, show, sizeof show);
      } else if (block == QB_CREAT && strcmp(d->name, "gender") == 0) {
        static const char *const gender[3] = {"thing", "female", "male"};
        snprintf(show, sizeof show, "%d (%s)", v, v >= 0 && v < 3 ? gender[v] : "?");
      } else if (d->kind == FK_WORD)
        word_show(v, show, sizeof show);
      else if (d->kind == FK_OBJECT)
        object_show(v, show, sizeof show);
      else if (strcmp(d->name, "flag_noun_bits") == 0 || strcmp(d->name, "PIX_bits") == 0 ||
               strcmp(d->name, "fileid") == 0)
        snprintf(show, sizeof show, "0x%08X", static_cast<uint32_t>(v));
      else {
        snprintf(show, sizeof show, "%d", v);
        add_label(show, sizeof show, object_field_type(block, d->name), v);
      }
  }
  nd_textf(nd_int(parent, d->name, v), "%-23s %s", d->name, show);
  // Beside the dictionary number of an object's word, the word itself.
  if (d->kind == FK_WORD && v > 0 && (block == QB_ROOM || block == QB_NOUN || block == QB_CREAT)) {
    // Two members describe the word: the field with its number, and one with "_word" appended, so
    // "adj" is joined by "adj_word" holding the unescaped text.
    char w[128], key[64];
    word_bytes(v, w, sizeof w, true);
    snprintf(key, sizeof key, "%s_word", d->name);
    nd_str(parent, key, w, static_cast<int32_t>(strlen(w)));
  }
}

// The labels of the numbers that the fields of record i name, as member
// "labels" of parent (JSON only; the text shows them beside the numbers).
static void record_symbols(node_rec *parent, int block, int32_t i) {
  // The node starts without a parent, so it can be dropped at the end if no label was found. That
  // way no record gets an empty "labels" member.
  node_rec *syms = nd_object(nullptr, "labels");
  const uint8_t *rec = qgf_record(gimg, block, i);
  for (int f = 0; f < layout_count[block]; f++) {
    const field_pos_rec *p = &layout[block][f];
    if (!field_stored(p, recsize(block))) continue;
    const field_desc_rec *d = &qgf_block_records(block)->desc[f];
    int32_t v = field_int(rec, recsize(block), p, 0);
    if (p->ftype == FLD_PATHS) {
      continue;  // each exit carries its own label
    } else if (block == QB_CMDHEAD && strcmp(d->name, "actor") == 0) {
      // Actors 1 and 2, with either sign, are player and anybody and not objects. For the others
      // the sign is removed before the look-up.
      if (v < -2 || v > 2) label_member(syms, d->name, AGT_ANY_OBJECT, v < 0 ? -v : v);
    } else if (d->kind == FK_OBJECT || (block == QB_ROOM && strcmp(d->name, "light") == 0)) {
      // A room's light value of 0 or 1 is a code, so it must not be given the label of an object
      // with that number.
      if (d->kind == FK_OBJECT || v > 1) label_member(syms, d->name, AGT_ANY_OBJECT, v);
    } else if (p->ftype != FLD_DESCR && p->ftype != FLD_SLIST && p->ftype != FLD_STRREF) {
      int type = object_field_type(block, d->name);
      if (type != 0) label_member(syms, d->name, type, v);
    }
  }
  if (syms->kids != nullptr)
    nd_adopt(parent, syms);
  else
    nd_free(syms);
}

// Every stored field of record i of a record block, as members of parent.
static void record_fields(node_rec *parent, int block, int32_t i) {
  // Fields beyond the record size of this image are left out altogether, so a missing field can be
  // told from one stored as 0.
  for (int f = 0; f < layout_count[block]; f++)
    if (field_stored(&layout[block][f], recsize(block))) field_node(parent, block, i, f);
  record_symbols(parent, block, i);
}

// A section: its heading in the text and its member in the JSON form.
static node_rec *section(node_rec *root, bool list, const char *key, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

static node_rec *section(node_rec *root, bool list, const char *key, const char *fmt, ...) {
  // The empty line goes to root, ahead of the new section, and so separates the sections in the
  // text.
  nd_line(root, "%s", "");
  node_rec *n = list ? nd_list(root, key) : nd_object(root, key);
  char head[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(head, sizeof head, fmt, ap);
  va_end(ap);
  return nd_textf(n, "%s", head);
}

/* ------------------------------------------------------------------ */
/* Sections                                                             */

static void dump_header(node_rec *root) {
  node_rec *s = section(root, false, "header", "Header");
  const file_head_rec &h = gimg->head;
  struct {
    const char *name;
    int64_t v;
  } f[] = {{"fileid", h.fileid},   {"ver_own", h.ver_own},   {"version", h.version},
           {"ext_own", h.ext_own}, {"extnum", h.extnum},     {"eol_chk1", h.eol_chk1},
           {"eol_chk2", h.eol_chk2}, {"res2", h.res2},       {"res1", h.res1}};
  for (const auto &x : f) {
    node_rec *n = nd_int(s, x.name, x.v);
    if (strcmp(x.name, "fileid") == 0)
      nd_textf(n, "%-23s 0x%08llX", x.name, static_cast<unsigned long long>(x.v));
    else
      nd_textf(n, "%-23s %lld", x.name, static_cast<long long>(x.v));
  }
  // The form is not a field of the file header; it is taken from the image's reduced flag and
  // listed here beside the stored values.
  const char *form = gimg->reduced ? "reduced" : "full";
  nd_textf(nd_str(s, "form", form, static_cast<int32_t>(strlen(form))), "%-23s %s", "form", form);
}

// Block b and its index entry as fields of e.
static void index_fields(node_rec *e, int b, const index_rec &x) {
  nd_int(e, "block", b);
  nd_str(e, "name", block_name[b], static_cast<int32_t>(strlen(block_name[b])));
  nd_int(e, "offset", x.file_offset);
  nd_int(e, "size", x.blocksize);
  nd_int(e, "numrec", x.numrec);
  nd_int(e, "recsize", x.recsize);
}

static void dump_index(node_rec *root) {
  // Entry 0 of the index describes the index block itself, so its record count is the number of
  // entries.
  node_rec *s = section(root, true, "index", "Index (%s form, %u entries)",
                        gimg->reduced ? "reduced" : "full", gimg->index[0].numrec);
  nd_line(s, "%5s %-22s %9s %9s %7s %7s", "block", "name", "offset", "size", "numrec", "recsize");
  for (int b = 0; b < QGF_NUM_BLOCKS; b++) {
    const index_rec &x = gimg->index[b];
    node_rec *e = nd_object(s, nullptr);
    index_fields(e, b, x);
    nd_textf(e, "%5d %-22s %9u %9u %7u %7u", b, block_name[b], x.file_offset, x.blocksize,
             x.numrec, x.recsize);
    e->flags |= NF_HIDE;
  }
}

static void dump_info(node_rec *root) {
  node_rec *s = section(root, false, "info", "Game information");
  // The game information block is read as a single record, number 0.
  record_fields(s, QB_GAMEINFO, 0);
}

static void dump_objects(node_rec *root, int kind) {
  static const char *const keys[3] = {"rooms", "nouns", "creatures"};
  static const char *const heads[3] = {"Rooms", "Nouns", "Creatures"};
  static const char *const items[3] = {"Room", "Noun", "Creature"};
  int block = QB_ROOM + kind;
  node_rec *s = section(root, true, keys[kind], "%s (%d)", heads[kind], gimg->count[kind]);
  for (int32_t i = 0; i < gimg->count[kind]; i++) {
    char name[256], raw[256];
    // The name is needed twice: escaped for the heading line, and as stored for the JSON member.
    object_name(kind, i, name, sizeof name);
    object_name(kind, i, raw, sizeof raw, true);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", gimg->first[kind] + i);
    nd_str(o, "name", raw, static_cast<int32_t>(strlen(raw)));
    label_member(o, "label", AGT_ANY_OBJECT, gimg->first[kind] + i);
    char head[300];
    snprintf(head, sizeof head, "%s %d%s%s", items[kind], gimg->first[kind] + i,
             name[0] ? ": " : "", name);
    add_label(head, sizeof head, AGT_ANY_OBJECT, gimg->first[kind] + i);
    nd_textf(o, "%s", head);
    // The record goes into a nested "fields" object because it has fields of its own called
    // "name", which would clash with the member added above.
    record_fields(nd_object(o, "fields"), block, i);
  }
}

// "Item n" with the label of number n of type, when it has one.
static void item_name(char *buf, size_t size, const char *item, int type, int32_t n) {
  snprintf(buf, size, "%s %d", item, n);
  add_label(buf, size, type, n);
}

static void dump_descrs(node_rec *root, int block, const char *key, const char *head,
                        const char *item) {
  node_rec *s = section(root, true, key, "%s (%d)", head, qgf_numrec(gimg, block));
  // Standard messages and game messages share this function and record form but have separate
  // label types.
  int type = block == QB_ERR ? AGT_ERR : AGT_MSG;
  for (int32_t i = 0; i < qgf_numrec(gimg, block); i++) {
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i + 1);
    label_member(o, "label", type, i + 1);
    int32_t start = fval(block, i, "start"), size = fval(block, i, "size");
    descr_node(o, nullptr, start, size);
    char name[300];
    item_name(name, sizeof name, item, type, i + 1);
    // For an empty description descr_node has just set the node's text to "none", with the start
    // if that is not 0, and the heading is built around it.
    if (size == 0)
      nd_textf(o, "%s: %s", name, o->text);
    else
      nd_textf(o, "%s: start %d, size %d", name, start, size);
  }
}

static void dump_questions(node_rec *root) {
  node_rec *s = section(root, true, "questions", "Questions and answers (%d)",
                        qgf_numrec(gimg, QB_QUEST));
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_QUEST); i++) {
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i + 1);
    label_member(o, "label", AGT_QUEST, i + 1);
    char name[300];
    item_name(name, sizeof name, "Question", AGT_QUEST, i + 1);
    nd_textf(o, "%s", name);
    // Questions and answers are parallel blocks: record i of one belongs to record i of the other.
    // Only the number of questions controls the loop.
    descr_node(o, "question", fval(QB_QUEST, i, "start"), fval(QB_QUEST, i, "size"));
    descr_node(o, "answer", fval(QB_ANS, i, "start"), fval(QB_ANS, i, "size"));
  }
}

static void dump_ustrings(node_rec *root) {
  node_rec *s = section(root, true, "ustrings", "User strings (%d)", qgf_numrec(gimg, QB_USTR));
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_USTR); i++) {
    const uint8_t *r = qgf_record(gimg, QB_USTR, i);
    // The text part of a user string is 80 bytes, scrambled, and ends early at a NUL. A string
    // that uses all 80 leaves t without a terminator, so it must be passed on together with len.
    char t[81];
    int32_t len = 0;
    for (; len < 80; len++) {
      t[len] = static_cast<char>(scramble_byte(r[len]));
      if (t[len] == 0) break;
    }
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i + 1);
    label_member(o, "label", AGT_STR, i + 1);
    nd_str(o, "text", t, len);
    char *e = escape_text(t, len);
    char lab[300] = "";
    add_label(lab, sizeof lab, AGT_STR, i + 1);
    nd_textf(o, "%3d: \"%s\"%s", i + 1, e, lab);
    r_free(e);
  }
}

// The NUL-terminated texts of a text block with their offsets.
static void dump_text_block(node_rec *root, int block, const char *key, const char *head) {
  node_rec *s = section(root, true, key, "%s (%d bytes)", head, qgf_numrec(gimg, block));
  // The next text begins right after the NUL of the last one. With "ab" at offset 0 the next
  // offset is 3; two NULs in a row give an entry with an empty text.
  for (int32_t p = 0; p < qgf_numrec(gimg, block);) {
    int32_t len;
    char *t = string_at(block, p, &len);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "offset", p);
    nd_str(o, "text", t, len);
    char *e = escape_text(t, len);
    nd_textf(o, "%6d: \"%s\"", p, e);
    r_free(e);
    r_free(t);
    p += len + 1;
  }
}

// Canonical name of built-in verb code (1..76): the first word of its entry
// in the built-in verb list.
static void builtin_verb_name(int code, char *buf, size_t size) {
  // Each ";", "." or "!" ends an entry, and at counts the entry that p stands in. For a list "a
  // b;c&d,e." and code 2 the scan stops behind the ";", and the copy below yields "c d", since "&"
  // stands for a blank inside a word.
  int at = 1;
  const char *p = verbdef;
  while (*p && at < code) {
    if (*p == ';' || *p == '.' || *p == '!') at++;
    p++;
  }
  while (*p == ' ') p++;
  size_t n = 0;
  // The copy stops one short of size to leave room for the NUL.
  for (; *p && !strchr(" ,;.!", *p) && n + 1 < size; p++) buf[n++] = *p == '&' ? ' ' : *p;
  buf[n] = 0;
}

// An author verb (code v) by the word the author gave it, its first
// synonym; "author_verbN" when it has none.
static void author_verb_name(int32_t v, char *buf, size_t size, bool raw) {
  // v is a verb slot and not an author verb number: slot OLD_BASE_VERB is the first one, which
  // without a synonym is named "author_verb1".
  int32_t s = qgf_value(gimg, QB_SYNLIST, v);
  int32_t first = s >= 0 && s < qgf_numrec(gimg, QB_SYNTBL) ? qgf_value(gimg, QB_SYNTBL, s) : 0;
  buf[0] = 0;
  if (first > 0) word_bytes(first, buf, size, raw);
  if (buf[0] == 0) snprintf(buf, size, "author_verb%d", v - OLD_BASE_VERB + 1);
}

static void dump_verbs(node_rec *root) {
  int32_t nverbs = qgf_numrec(gimg, QB_SYNLIST), nsubs = qgf_numrec(gimg, QB_SUBNAME);
  // Codes run through four groups in order: 0 for none, the built-in verbs, the author verbs, and
  // the subroutines. Only the sizes of the last two vary with the game, and the comparisons below
  // depend on this order.
  int32_t ndummy = nverbs - OLD_BASE_VERB - nsubs;
  node_rec *s = section(root, true, "verbs",
                        "Verbs (%d: %d built-in, %d author verbs, %d subroutines)", nverbs,
                        OLD_BASE_VERB - 1, ndummy, nsubs);
  for (int32_t v = 0; v < nverbs; v++) {
    char name[64];
    if (v == 0)
      snprintf(name, sizeof name, "none");
    else if (v < OLD_BASE_VERB)
      builtin_verb_name(v, name, sizeof name);
    else if (v < OLD_BASE_VERB + ndummy)
      author_verb_name(v, name, sizeof name, false);
    else
      snprintf(name, sizeof name, "subroutine%d", v - OLD_BASE_VERB - ndummy + 1);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "code", v);
    const char *kind = v == 0                        ? "none"
                       : v < OLD_BASE_VERB           ? "built-in"
                       : v < OLD_BASE_VERB + ndummy  ? "author"
                                                     : "subroutine";
    nd_str(o, "kind", kind, static_cast<int32_t>(strlen(kind)));
    if (v >= OLD_BASE_VERB && v < OLD_BASE_VERB + ndummy) {
      char raw[64];
      // name holds the escaped form for the text line, so an author verb's word is fetched again
      // as stored. The other names are generated or built in.
      author_verb_name(v, raw, sizeof raw, true);
      nd_str(o, "name", raw, static_cast<int32_t>(strlen(raw)));
    } else {
      nd_str(o, "name", name, static_cast<int32_t>(strlen(name)));
    }
    node_rec *syn = slist_node(o, "synonyms", qgf_value(gimg, QB_SYNLIST, v));
    char ident[200] = "";
    if (v >= OLD_BASE_VERB + ndummy) {
      // The position among the subroutines starts at 0 and indexes QB_SUBNAME; the subroutine's
      // number, used for its label, is one higher.
      int32_t w = qgf_value(gimg, QB_SUBNAME, v - OLD_BASE_VERB - ndummy);
      nd_int(o, "sub_name", w);
      char t[160];
      word_show(w, t, sizeof t);
      snprintf(ident, sizeof ident, ", id %s", t);
      add_label(ident, sizeof ident, AGT_SUB, v - OLD_BASE_VERB - ndummy + 1);
      label_member(o, "label", AGT_SUB, v - OLD_BASE_VERB - ndummy + 1);
    }
    nd_textf(o, "%3d %-18s synonyms %s%s", v, name, syn->text, ident);
    o->flags |= NF_HIDE;
  }
}

static void dump_wordlists(node_rec *root) {
  node_rec *s = section(root, true, "wordlists", "Word lists (%d entries)",
                        qgf_numrec(gimg, QB_SYNTBL));
  // Lists are stored back to back, each closed by a 0. The loop skips to that 0 and one past it,
  // so the next round starts at the next list; a 0 at the very start gives an empty list.
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_SYNTBL);) {
    node_rec *n = slist_node(s, nullptr, i);
    char *t = n->text;
    n->text = nullptr;
    // Only the part from "[" on is kept, because the start already stands in front as the entry's
    // number.
    nd_textf(n, "%5d: %s", i, strchr(t, '['));
    r_free(t);
    while (i < qgf_numrec(gimg, QB_SYNTBL) && qgf_value(gimg, QB_SYNTBL, i) != 0) i++;
    i++;
  }
}

static void dump_dict(node_rec *root) {
  node_rec *s = section(root, true, "dict", "Dictionary (%d words)", gimg->words);
  for (int32_t w = 0; w < gimg->words; w++) {
    // The dictionary block holds offsets into the block of word texts, one for each word number.
    int32_t off = qgf_value(gimg, QB_DICT, w), len;
    char *t = string_at(QB_DICTSTR, off, &len);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", w);
    nd_int(o, "offset", off);
    nd_str(o, "text", t, len);
    char *e = escape_text(t, len);
    nd_textf(o, "%5d %s", w, e);
    r_free(e);
    r_free(t);
  }
}

// A list of static strings (file names): number, offset and text.
static void dump_names(node_rec *root, int block, const char *key, const char *head) {
  node_rec *s = section(root, true, key, "%s (%d)", head, qgf_numrec(gimg, block));
  // The block alone decides the label type; any block other than the picture and font files is
  // taken as sounds, so a new caller needs a case here.
  int type = block == QB_PICTFILE ? AGT_PIC : block == QB_FONTFILE ? AGT_FONT : AGT_SONG;
  for (int32_t i = 0; i < qgf_numrec(gimg, block); i++) {
    int32_t off = qgf_value(gimg, block, i), len;
    char *t = string_at(QB_STATIC, off, &len);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i + 1);
    label_member(o, "label", type, i + 1);
    nd_int(o, "offset", off);
    nd_str(o, "text", t, len);
    char *e = escape_text(t, len);
    char lab[300] = "";
    add_label(lab, sizeof lab, type, i + 1);
    nd_textf(o, "%3d: \"%s\"%s", i + 1, e, lab);
    r_free(e);
    r_free(t);
  }
}

static void dump_roompix(node_rec *root) {
  node_rec *s = section(root, true, "roompix", "Room pictures (%d)", qgf_numrec(gimg, QB_PIXNAME));
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_PIXNAME); i++) {
    // Word and file name come from two parallel blocks read at the same index; the number of words
    // sets the length of the list.
    int32_t w = qgf_value(gimg, QB_PIXNAME, i), off = qgf_value(gimg, QB_PIXFILE, i), len;
    char *t = string_at(QB_STATIC, off, &len);
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i + 1);
    label_member(o, "label", AGT_PIX, i + 1);
    nd_int(o, "word", w);
    nd_int(o, "offset", off);
    nd_str(o, "file", t, len);
    char ws[160];
    word_show(w, ws, sizeof ws);
    char *e = escape_text(t, len);
    char lab[300] = "";
    add_label(lab, sizeof lab, AGT_PIX, i + 1);
    nd_textf(o, "%3d: %s, file \"%s\"%s", i + 1, ws, e, lab);
    r_free(e);
    r_free(t);
  }
}

// A block of words, one per line, numbered from `first`.
// Entry n of a block of flag nouns is room flag n, which may have a label.
static void dump_words(node_rec *root, int block, const char *key, const char *head, int first) {
  node_rec *s = section(root, true, key, "%s (%d)", head, qgf_numrec(gimg, block));
  int type = block == QB_FLAGNOUN ? AGT_ROOMFLAG : 0;
  // The label number includes first, so it is the same number that is printed in front of the
  // word.
  for (int32_t i = 0; i < qgf_numrec(gimg, block); i++) {
    int32_t w = qgf_value(gimg, block, i);
    char ws[300];
    word_show(w, ws, sizeof ws);
    add_label(ws, sizeof ws, type, i + first);
    nd_textf(nd_int(s, nullptr, w), "%3d: %s", i + first, ws);
  }
}

static void dump_opt(node_rec *root) {
  node_rec *s = section(root, true, "opt", "Interpreter options (%d bytes)", qgf_numrec(gimg, QB_OPT));
  char line[128] = "";
  size_t used = 0;
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_OPT); i++) {
    int32_t v = qgf_value(gimg, QB_OPT, i);
    nd_int(s, nullptr, v);
    used += snprintf(line + used, sizeof line - used, "%s%d", i ? " " : "", v);
  }
  if (used > 0) nd_line(s, "%s", line);
}

// Records of a record block with a heading line each.
static void dump_records(node_rec *root, int block, const char *key, const char *head,
                         const char *item) {
  node_rec *s = section(root, true, key, "%s (%d)", head, qgf_numrec(gimg, block));
  int type = block == QB_FLAGTABLE ? AGT_OBJFLAG : block == QB_PROPTABLE ? AGT_PROP : 0;
  // These tables are numbered from 0, unlike messages or user strings, and the labels are looked
  // up with the same number.
  for (int32_t i = 0; i < qgf_numrec(gimg, block); i++) {
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "number", i);
    label_member(o, "label", type, i);
    char name[300];
    item_name(name, sizeof name, item, type, i);
    nd_textf(o, "%s", name);
    record_fields(nd_object(o, "fields"), block, i);
  }
}

static void dump_slists(node_rec *root, int block, const char *key, const char *head) {
  node_rec *s = section(root, true, key, "%s (%d)", head, qgf_numrec(gimg, block));
  for (int32_t i = 0; i < qgf_numrec(gimg, block); i++) {
    node_rec *n = slist_node(s, nullptr, qgf_value(gimg, block, i));
    char *t = n->text;
    n->text = nullptr;
    nd_textf(n, "%3d: %s", i + 1, t);
    r_free(t);
  }
}

// The attribute bytes or values of every object that has some.
static void dump_objattrs(node_rec *root, bool flags) {
  int block = flags ? QB_OBJFLAG : QB_OBJPROP;
  node_rec *s = section(root, true, flags ? "objflags" : "objprops",
                        flags ? "Object flag bytes (%d)" : "Object property values (%d)",
                        qgf_numrec(gimg, block));
  // The block has no directory: all rooms come first, then nouns, then creatures, each object with
  // a fixed number of cells for its kind. So at runs on across the loops and must advance for each
  // cell. With 2 rooms of 3 cells, the first noun starts at 6.
  int32_t at = 0;
  for (int k = 0; k < 3; k++) {
    int32_t per = flags ? gimg->nflags[k] : gimg->nprops[k];
    // A kind without attributes takes no cells, and its objects are left out.
    for (int32_t i = 0; i < gimg->count[k] && per > 0; i++) {
      node_rec *o = nd_object(s, nullptr);
      nd_int(o, "object", gimg->first[k] + i);
      node_rec *vals = nd_list(o, "values");
      char line[2048];
      size_t used = 0;
      line[0] = 0;
      for (int32_t j = 0; j < per; j++, at++) {
        int32_t v = qgf_value(gimg, block, at);
        nd_int(vals, nullptr, v);
        // As with word lists, a long text line is cut while the JSON list keeps each value.
        if (used < sizeof line)
          used += snprintf(line + used, sizeof line - used, flags ? "%s%02X" : "%s%d",
                           j ? " " : "", static_cast<unsigned>(flags ? v & 0xFF : v));
      }
      char who[300];
      object_show(gimg->first[k] + i, who, sizeof who);
      nd_textf(o, "%s: %s", who, line);
      o->flags |= NF_HIDE;
    }
  }
}

/* ------------------------------------------------------------------ */
/* Commands                                                             */

static void typed_text(int type, int32_t v, char *buf, size_t size);

// An argument value of a token as its type names it, with its label.
static void typed_value(int type, int32_t v, char *buf, size_t size) {
  typed_text(type, v, buf, size);
  // Object types are not labelled here because object_show has already done it, and exit_show does
  // the same for exits; another call would print the label twice. The variable bit is tested first
  // because it can be combined with other type bits.
  if (type & AGT_VAR)
    add_label(buf, size, AGT_VAR, v);
  else if (type == AGT_GENFLAG)
    add_label(buf, size, v > 32 ? AGT_PIX : AGT_ROOMFLAG, v > 32 ? v - 32 : v);
  else if (type >= AGT_NUM && type != AGT_EXIT)
    add_label(buf, size, type, v);
}

static void typed_text(int type, int32_t v, char *buf, size_t size) {
  char text[128] = "";
  if (type & AGT_VAR) {  // every code with this bit names a variable
    snprintf(buf, size, "variable %d", v);
    return;
  }
  switch (type) {
    case AGT_FLAG: snprintf(buf, size, "flag %d", v); return;
    case AGT_QUEST:
      descr_snippet(QB_QUEST, v, text, sizeof text);
      snprintf(buf, size, "question %d%s", v, text);
      return;
    case AGT_MSG:
      descr_snippet(QB_MSG, v, text, sizeof text);
      snprintf(buf, size, "message %d%s", v, text);
      return;
    case AGT_STR: snprintf(buf, size, "user string %d", v); return;
    case AGT_CNT: snprintf(buf, size, "counter %d", v); return;
    case AGT_DIR:
      // Only directions 1 to 12 get a name: 1 is "N" and 12 is "OUT". The thirteenth entry of
      // exit_name is not offered as a direction.
      snprintf(buf, size, "direction %d%s%s%s", v, v >= 1 && v <= 12 ? " (" : "",
               v >= 1 && v <= 12 ? exit_name[v - 1] : "", v >= 1 && v <= 12 ? ")" : "");
      return;
    case AGT_SUB: snprintf(buf, size, "subroutine %d", v); return;
    case AGT_PIC: snprintf(buf, size, "picture %d", v); return;
    case AGT_PIX: snprintf(buf, size, "room pix %d", v); return;
    case AGT_FONT: snprintf(buf, size, "font %d", v); return;
    case AGT_SONG: snprintf(buf, size, "song %d", v); return;
    case AGT_ROOMFLAG: snprintf(buf, size, "room flag %d", v); return;
    case AGT_ERR:
      descr_snippet(QB_ERR, v, text, sizeof text);
      snprintf(buf, size, "standard message %d%s", v, text);
      return;
    case AGT_OBJFLAG: snprintf(buf, size, "objflag %d", v); return;
    case AGT_PROP: snprintf(buf, size, "prop %d", v); return;
    case AGT_EXIT: exit_show(v, buf, size); return;
    case AGT_GENFLAG:
      // One number range covers two things: up to 32 it is a room flag, above that a room pix
      // counted from 1, so 33 is room pix 1.
      if (v > 32)
        snprintf(buf, size, "room pix %d", v - 32);
      else
        snprintf(buf, size, "room flag %d", v);
      return;
    default:
      // Positive types below AGT_VAR that have no case above are shown as objects; the remaining
      // ones print as a bare number.
      if (type > 0 && type < AGT_VAR)
        object_show(v, buf, size);
      else
        snprintf(buf, size, "%d", v);
  }
}

static void arg_node(node_rec *args, int type, int mode, int32_t cell, bool jump,
                     char *buf, size_t size) {
  node_rec *a = nd_object(args, nullptr);
  static const char *const modes[4] = {"value", "variable", "noun", "object"};
  char tname[64];
  argtype_name(type, tname, sizeof tname);
  // A variable numbered -1 stands for the top of the stack. It names no variable, so no value or
  // label is added.
  if (mode == 1 && cell == -1) {
    nd_str(a, "mode", "tos", 3);
    nd_str(a, "type", tname, static_cast<int32_t>(strlen(tname)));
    snprintf(buf, size, "TOS");
    return;
  }
  nd_str(a, "mode", modes[mode], static_cast<int32_t>(strlen(modes[mode])));
  nd_str(a, "type", tname, static_cast<int32_t>(strlen(tname)));
  // NOUN and OBJECT refer to the current command's words; they have no cell in the token stream,
  // and the cell passed in is ignored.
  if (mode >= 2) {
    snprintf(buf, size, "%s", mode == 2 ? "NOUN" : "OBJECT");
    return;
  }
  nd_int(a, "value", cell);
  if (mode == 1) {
    snprintf(buf, size, "value of variable %d", cell);
    add_label(buf, size, AGT_VAR, cell);
    label_member(a, "label", AGT_VAR, cell);
  } else if (jump && cell == 32000)
    snprintf(buf, size, "-> end");
  else if (jump)
    snprintf(buf, size, "-> %d", cell);
  else {
    typed_value(type, cell, buf, size);
    // An exit's number can mean an object or a message, so exit_label has to choose the label
    // type; for the other types the argument type does.
    const char *l = type == AGT_EXIT ? exit_label(cell) : nullptr;
    if (l != nullptr)
      nd_str(a, "label", l, static_cast<int32_t>(strlen(l)));
    else if (type == AGT_GENFLAG)
      label_member(a, "label", cell > 32 ? AGT_PIX : AGT_ROOMFLAG, cell > 32 ? cell - 32 : cell);
    else
      label_member(a, "label", type, cell);
  }
}

// The header that RedirectTo (k 1) or XRedirect k of command i runs: the
// k-th of the REDIRECT headers stored right behind it; -1 for none.
static int32_t redirect_target(int32_t i, int32_t k) {
  int32_t j = i + k;
  bool ok = k >= 1 && j < qgf_numrec(gimg, QB_CMDHEAD);
  // Every header between the command and the target must be a REDIRECT too. For command 10 and k
  // 2, headers 11 and 12 both need a negative actor; an ordinary header at 11 ends the run and
  // gives -1.
  for (int32_t x = i + 1; ok && x <= j; x++) ok = fval(QB_CMDHEAD, x, "actor") < 0;
  return ok ? j : -1;
}

static void dump_tokens(node_rec *parent, int32_t cmd, int32_t base, int32_t n) {
  node_rec *list = nd_list(parent, "tokens");
  if (n > 0) nd_textf(list, "tokens (cells %d..%d of block %d)", base, base + n - 1, QB_CMDTOKEN);
  for (int32_t ip = 0; ip < n;) {
    int32_t cell = qgf_value(gimg, QB_CMDTOKEN, base + ip);
    const opdef *op = get_opdef(cell);
    // An opcode cell also carries how its arguments are given: bits 13 and 14 for the first, 11
    // and 12 for the second. For example, 12288 is 8192 + 4096, which gives mode 1 (variable) and
    // mode 2 (NOUN).
    int modes[2] = {(cell >> 13) & 3, (cell >> 11) & 3};
    int types[2] = {op->arg1, op->arg2};
    node_rec *t = nd_object(list, nullptr);
    nd_int(t, "cell", ip);
    nd_int(t, "code", cell & OP_CODE_MASK);
    nd_str(t, "name", op->opcode, static_cast<int32_t>(strlen(op->opcode)));
    node_rec *args = nd_list(t, "args");
    char line[1024];
    size_t used = snprintf(line, sizeof line, "%4d: %s", ip, op->opcode);
    int32_t at = ip + 1;
    int32_t first_value = 0;
    for (int a = 0; a < op->argnum; a++) {
      // Only values and variables are followed by a cell of their own. An instruction with a value
      // and a NOUN therefore takes two cells, and at ends on the next opcode.
      int32_t v = modes[a] < 2 ? qgf_value(gimg, QB_CMDTOKEN, base + at++) : 0;
      if (a == 0) first_value = v;
      char show[300];
      arg_node(args, types[a], modes[a], v, is_jump_op(cell & OP_CODE_MASK), show, sizeof show);
      if (used < sizeof line)
        used += snprintf(line + used, sizeof line - used, "%s%s", a ? ", " : " ", show);
    }
    int code = cell & OP_CODE_MASK;
    // XRedirect can be followed only when its number is written in the token itself; if it comes
    // from a variable, the target depends on the running game and is not shown.
    if (code == OP_RedirectTo || (code == OP_XRedirect && modes[0] == 0)) {
      int32_t j = redirect_target(cmd, code == OP_RedirectTo ? 1 : first_value);
      if (j >= 0) nd_int(t, "target", j);
      if (used < sizeof line) {
        if (j >= 0)
          used += snprintf(line + used, sizeof line - used, " -> command %d", j);
        else
          used += snprintf(line + used, sizeof line - used, " -> no REDIRECT header");
      }
    }
    nd_textf(t, "%s", line);
    t->flags |= NF_HIDE;
    // at has passed the opcode and exactly the argument cells that were read; a wrong count here
    // would make the rest of the command decode as nonsense.
    ip = at;
  }
}

// Appends one part of a header: ANY for 0, nothing for -1 (none given).
static void head_part(char *buf, size_t size, size_t *used, int32_t adj, int32_t w, bool verb) {
  // used can exceed size after a cut, so it must be tested before size - *used is computed, which
  // would wrap around otherwise.
  if (w < 0 || *used >= size) return;
  char a[128] = "", t[128] = "ANY";
  if (adj > 0) word_text(adj, a, sizeof a);
  if (w > 0 && verb)
    verb_text(w, t, sizeof t);
  else if (w > 0)
    word_text(w, t, sizeof t);
  *used += snprintf(buf + *used, size - *used, "%s%s%s%s", *used ? " " : "", a, a[0] ? " " : "", t);
}

// A header as a source line would give it: [actor,] verb noun prep object.
static void head_text(int32_t i, char *buf, size_t size) {
  size_t used = 0;
  buf[0] = 0;
  int32_t actor = fval(QB_CMDHEAD, i, "actor");
  if (actor < 0) actor = -actor;
  int32_t idx;
  if (actor == 2) {
    // A command for the player is the usual case and gets no actor in front. An actor that is no
    // creature, or one without a name word, is shown by its number.
    used += snprintf(buf, size, "anybody,");
  } else if (actor != 1) {
    char t[128] = "";
    if (object_kind(actor, &idx) == 2) word_text(fval(QB_CREAT, idx, "name"), t, sizeof t);
    if (t[0] != 0)
      used += snprintf(buf, size, "%s,", t);
    else
      used += snprintf(buf, size, "%d,", actor);
  }
  if (used >= size) return;
  head_part(buf, size, &used, 0, fval(QB_CMDHEAD, i, "verbcmd"), true);
  head_part(buf, size, &used, fval(QB_CMDHEAD, i, "noun_adj"), fval(QB_CMDHEAD, i, "nouncmd"),
            false);
  head_part(buf, size, &used, 0, fval(QB_CMDHEAD, i, "prep"), false);
  head_part(buf, size, &used, fval(QB_CMDHEAD, i, "obj_adj"), fval(QB_CMDHEAD, i, "objcmd"),
            false);
}

// Part `key` of a header as a word: "ANY" for 0 (no dictionary word is in
// capitals), left out for -1 (none given).
static void head_word(node_rec *head, const char *key, int32_t w, bool verb) {
  // A negative word adds no member at all, which keeps "none given" apart from "ANY".
  if (w < 0) return;
  char t[128] = "ANY";
  // verb_text turns an author verb into its first synonym, which would be wrong for a noun or
  // preposition that merely looks like "dummy_verb1". The next line therefore overwrites the
  // result for other words.
  if (w > 0) verb_text(w, t, sizeof t, true);
  if (w > 0 && !verb) word_bytes(w, t, sizeof t, true);
  nd_str(head, key, t, static_cast<int32_t>(strlen(t)));
}

// The header of command i as words, for the JSON form.
static void head_node(node_rec *parent, int32_t i) {
  node_rec *h = nd_object(parent, "head");
  int32_t actor = fval(QB_CMDHEAD, i, "actor");
  int32_t a = actor < 0 ? -actor : actor, idx;
  char who[256] = "";
  if (a == 1)
    snprintf(who, sizeof who, "player");
  else if (a == 2)
    snprintf(who, sizeof who, "anybody");
  else if (object_kind(a, &idx) == 2)
    object_name(2, idx, who, sizeof who, true);
  // An actor that is not a creature leaves who empty, but the member is still written.
  nd_str(h, "actor", who, static_cast<int32_t>(strlen(who)));
  if (a > 2) label_member(h, "actor_label", AGT_ANY_OBJECT, a);
  if (actor < 0) nd_int(h, "redirect", 1);
  head_word(h, "verb", fval(QB_CMDHEAD, i, "verbcmd"), true);
  int32_t adj = fval(QB_CMDHEAD, i, "noun_adj");
  // An adjective is added only when there is one: 0 would otherwise come out as "ANY", although it
  // only means that none was asked for.
  if (adj > 0) head_word(h, "noun_adj", adj, false);
  head_word(h, "noun", fval(QB_CMDHEAD, i, "nouncmd"), false);
  head_word(h, "prep", fval(QB_CMDHEAD, i, "prep"), false);
  adj = fval(QB_CMDHEAD, i, "obj_adj");
  if (adj > 0) head_word(h, "object_adj", adj, false);
  head_word(h, "object", fval(QB_CMDHEAD, i, "objcmd"), false);
}

static void dump_commands(node_rec *root) {
  node_rec *s = section(root, true, "commands", "Commands (%d, %d token cells)",
                        qgf_numrec(gimg, QB_CMDHEAD), qgf_numrec(gimg, QB_CMDTOKEN));
  for (int32_t i = 0; i < qgf_numrec(gimg, QB_CMDHEAD); i++) {
    node_rec *o = nd_object(s, nullptr);
    nd_int(o, "index", i);
    char head[600];
    head_text(i, head, sizeof head);
    nd_textf(o, "Command %d%s: %s", i, fval(QB_CMDHEAD, i, "actor") < 0 ? " (REDIRECT)" : "",
             head);
    head_node(o, i);
    node_rec *f = nd_object(o, "fields");
    record_fields(f, QB_CMDHEAD, i);
    // The header itself says where its tokens start in the shared token block and how many cells
    // they take.
    dump_tokens(o, i, fval(QB_CMDHEAD, i, "cmd_ptr"), fval(QB_CMDHEAD, i, "cmdsize"));
  }
}

// Only the pointer is kept, so the image must stay alive while any dump function is in use. The
// layouts are rebuilt each time and replace those of the image before.
void dump_use(const qgf_image_rec *img) {
  gimg = img;
  make_layouts();
}

int32_t dump_field(int block, int32_t i, const char *name, int k) { return fval(block, i, name, k); }

void dump_object_show(int32_t v, char *buf, size_t size) { object_show(v, buf, size); }

void dump_object_name(int32_t v, char *buf, size_t size, bool raw) {
  int32_t idx;
  int kind = object_kind(v, &idx);
  // A number that belongs to no object leaves an empty string; the special numbers that
  // object_show explains have no name here.
  buf[0] = 0;
  if (kind >= 0) object_name(kind, idx, buf, size, raw);
}

void dump_exit_show(int32_t e, char *buf, size_t size) { exit_show(e, buf, size); }

const char *dump_exit_dir(int k) { return k >= 0 && k < 13 ? exit_name[k] : "?"; }

// Walks all commands with the same cell arithmetic as dump_tokens, and the two must stay in step.
// It returns false as soon as visit does, and true after a full walk.
bool dump_each_arg(bool (*visit)(void *ctx, const token_arg_rec &a), void *ctx) {
  for (int32_t c = 0; c < qgf_numrec(gimg, QB_CMDHEAD); c++) {
    int32_t base = fval(QB_CMDHEAD, c, "cmd_ptr"), n = fval(QB_CMDHEAD, c, "cmdsize");
    for (int32_t ip = 0; ip < n;) {
      int32_t cell = qgf_value(gimg, QB_CMDTOKEN, base + ip);
      const opdef *op = get_opdef(cell);
      int modes[2] = {(cell >> 13) & 3, (cell >> 11) & 3};
      int types[2] = {op->arg1, op->arg2};
      int32_t at = ip + 1;
      for (int a = 0; a < op->argnum; a++) {
        // NOUN and OBJECT arguments have no cell, so at must not move for them.
        if (modes[a] >= 2) continue;
        int32_t v = qgf_value(gimg, QB_CMDTOKEN, base + at++);
        // The top of the stack names no variable and is not reported, but its cell has already
        // been counted.
        if (modes[a] == 1 && v == -1) continue;
        if (!visit(ctx, {c, ip, cell & OP_CODE_MASK, a, types[a], modes[a], v})) return false;
      }
      ip = at;
    }
  }
  return true;
}

node_rec *dump_game(const qgf_image_rec *img, const char *fname, const bool *show) {
  dump_use(img);
  node_rec *root = nd_object(nullptr, nullptr);
  nd_str(root, "file", fname, static_cast<int32_t>(strlen(fname)));
  nd_int(root, "size", img->size);
  nd_line(root, "Game file %s: %d bytes, %s form", fname, img->size,
          img->reduced ? "reduced" : "full");
  // Sections come out in the order of their numbers, whatever the order in show was set; show
  // needs NUM_SECTIONS entries. The caller owns the returned tree.
  for (int sct = 0; sct < NUM_SECTIONS; sct++) {
    if (!show[sct]) continue;
    switch (sct) {
      case S_HEADER: dump_header(root); break;
      case S_INDEX: dump_index(root); break;
      case S_INFO: dump_info(root); break;
      case S_ROOMS: dump_objects(root, 0); break;
      case S_NOUNS: dump_objects(root, 1); break;
      case S_CREATURES: dump_objects(root, 2); break;
      case S_STDMSGS:
        dump_descrs(root, QB_ERR, "stdmsgs", "Standard messages", "Standard message");
        break;
      case S_MESSAGES: dump_descrs(root, QB_MSG, "messages", "Messages", "Message"); break;
      case S_QUESTIONS: dump_questions(root); break;
      case S_USTRINGS: dump_ustrings(root); break;
      case S_TEXTS: dump_text_block(root, QB_DESCR, "texts", "Description text"); break;
      case S_STRINGS: dump_text_block(root, QB_STATIC, "strings", "Static strings"); break;
      case S_VERBS: dump_verbs(root); break;
      case S_WORDLISTS: dump_wordlists(root); break;
      case S_DICT: dump_dict(root); break;
      case S_ROOMPIX: dump_roompix(root); break;
      case S_GLOBALS: dump_words(root, QB_GLOBALNOUN, "globals", "Global nouns", 1); break;
      case S_FLAGNOUNS: dump_words(root, QB_FLAGNOUN, "flagnouns", "Flag nouns", 1); break;
      case S_OPT: dump_opt(root); break;
      case S_PICTURES: dump_names(root, QB_PICTFILE, "pictures", "Pictures"); break;
      case S_FONTS: dump_names(root, QB_FONTFILE, "fonts", "Fonts"); break;
      case S_SOUNDS: dump_names(root, QB_SONGFILE, "sounds", "Sounds"); break;
      case S_MENU: dump_records(root, QB_VERBINFO, "menu", "Menu vocabulary", "Entry"); break;
      case S_MULTIVERBS: dump_slists(root, QB_COMB, "multiverbs", "Multi-word verbs"); break;
      case S_PREPS: dump_slists(root, QB_PREP, "preps", "Prepositions"); break;
      case S_OBJFLAGS: dump_objattrs(root, true); break;
      case S_OBJPROPS: dump_objattrs(root, false); break;
      case S_FLAGTABLE:
        dump_records(root, QB_FLAGTABLE, "flagtable", "Object flag table", "Object flag");
        break;
      case S_PROPTABLE:
        dump_records(root, QB_PROPTABLE, "proptable", "Object property table",
                     "Object property");
        break;
      case S_COMMANDS: dump_commands(root); break;
    }
  }
  return root;
}

/* ------------------------------------------------------------------ */
/* Hex view                                                             */

// Text bytes are shown unscrambled in the character column.
static bool scrambled_at(int block, int32_t i) {
  // User strings are 81-byte records whose last byte is not scrambled. Byte 80 is therefore shown
  // as it is, and byte 81 begins the next record's text.
  if (block == QB_USTR) return i % 81 != 80;
  return block == QB_DESCR || block == QB_STATIC || block == QB_DICTSTR;
}

node_rec *dump_hex(const qgf_image_rec *img, const char *fname, int block) {
  // Only the image is switched here. The layouts stay those of the last dump_use, so call that
  // again before reading fields of this image.
  gimg = img;
  const index_rec &x = img->index[block];
  const uint8_t *p = qgf_block(img, block);
  node_rec *root = nd_object(nullptr, nullptr);
  nd_str(root, "file", fname, static_cast<int32_t>(strlen(fname)));
  index_fields(root, block, x);
  nd_line(root, "Block %d (%s) of %s: offset %u, %u bytes, %u records of size %u%s", block,
          block_name[block], fname, x.file_offset, x.blocksize, x.numrec, x.recsize,
          scrambled_at(block, 0) ? "; text unscrambled on the right" : "");
  char *hex = static_cast<char *>(rmalloc_table(2 * static_cast<size_t>(x.blocksize) + 1));
  // Each call writes two digits and a NUL, and the next call overwrites that NUL. This is why the
  // buffer has one byte more than two per input byte.
  for (uint32_t i = 0; i < x.blocksize; i++) snprintf(hex + 2 * i, 3, "%02x", p[i]);
  hex[2 * x.blocksize] = 0;
  nd_str(root, "bytes", hex, static_cast<int32_t>(2 * x.blocksize));
  r_free(hex);
  for (uint32_t at = 0; at < x.blocksize; at += 16) {
    char line[128];
    size_t used = snprintf(line, sizeof line, "%06x ", at);
    char chars[17];
    uint32_t k = 0;
    for (; k < 16 && at + k < x.blocksize; k++) {
      uint8_t c = p[at + k];
      used += snprintf(line + used, sizeof line - used, "%s%02x", k == 8 ? "  " : " ", c);
      // c is unscrambled only after its hex digits are written, so the left side shows the stored
      // byte and the right side the readable one.
      if (scrambled_at(block, static_cast<int32_t>(at + k))) c = scramble_byte(c);
      chars[k] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    chars[k] = 0;
    // A short last row is filled with blanks of the same width as the missing bytes, including the
    // wider gap before byte 8, so that the character column stays aligned.
    for (; k < 16; k++) used += snprintf(line + used, sizeof line - used, "%s  ", k == 8 ? "  " : " ");
    nd_line(root, "%s  |%s|", line, chars);
  }
  return root;
}
