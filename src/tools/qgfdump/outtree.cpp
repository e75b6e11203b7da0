/*   "outtree" : the dump's content as a tree, printed as text or as JSON   */
#include "tools/qgfdump/outtree.h"

#include <cstdarg>
#include <cstring>

#include "util/memory.h"

static char *copy_bytes(const char *s, size_t len) {
  char *p = static_cast<char *>(rmalloc_table(len + 1));
  memcpy(p, s, len);
  p[len] = 0;
  return p;
}

static void stream_before_add(node_rec *parent);
static void stream_root(node_rec *n);

static void link_kid(node_rec *parent, node_rec *child) {
  if (parent->last != nullptr)
    parent->last->next = child;
  else
    parent->kids = child;
  parent->last = child;
}

void nd_adopt(node_rec *parent, node_rec *child) {
  stream_before_add(parent);
  link_kid(parent, child);
}

static node_rec *add_node(node_rec *parent, node_type type, const char *key) {
  if (parent != nullptr) stream_before_add(parent);
  node_rec *n = static_cast<node_rec *>(rmalloc_table(sizeof(node_rec)));
  memset(n, 0, sizeof *n);
  n->type = type;
  if (key != nullptr) n->key = copy_bytes(key, strlen(key));
  if (parent != nullptr)
    link_kid(parent, n);
  else
    stream_root(n);
  return n;
}

node_rec *nd_object(node_rec *parent, const char *key) { return add_node(parent, N_OBJECT, key); }

node_rec *nd_list(node_rec *parent, const char *key) { return add_node(parent, N_LIST, key); }

node_rec *nd_int(node_rec *parent, const char *key, int64_t v) {
  node_rec *n = add_node(parent, N_INT, key);
  n->num = v;
  return n;
}

node_rec *nd_str(node_rec *parent, const char *key, const char *s, int32_t len) {
  node_rec *n = add_node(parent, N_STR, key);
  n->str = copy_bytes(s, static_cast<size_t>(len));
  n->len = len;
  return n;
}

static char *vformat(const char *fmt, va_list ap) {
  va_list again;
  va_copy(again, ap);
  int len = vsnprintf(nullptr, 0, fmt, ap);
  char *p = static_cast<char *>(rmalloc_table(static_cast<size_t>(len) + 1));
  vsnprintf(p, static_cast<size_t>(len) + 1, fmt, again);
  va_end(again);
  return p;
}

node_rec *nd_line(node_rec *parent, const char *fmt, ...) {
  node_rec *n = add_node(parent, N_TEXT, nullptr);
  va_list ap;
  va_start(ap, fmt);
  n->text = vformat(fmt, ap);
  va_end(ap);
  return n;
}

node_rec *nd_textf(node_rec *n, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *t = vformat(fmt, ap);
  va_end(ap);
  r_free(n->text);
  n->text = t;
  return n;
}

void nd_free(node_rec *n) {
  while (n != nullptr) {
    node_rec *next = n->next;
    nd_free(n->kids);
    r_free(n->key);
    r_free(n->str);
    r_free(n->text);
    r_free(n);
    n = next;
  }
}

char *escape_text(const char *s, int32_t len) {
  char *p = static_cast<char *>(rmalloc_table(4 * static_cast<size_t>(len) + 1));
  char *q = p;
  for (int32_t i = 0; i < len; i++) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (c == '\\') {
      *q++ = '\\';
      *q++ = '\\';
    } else if (c < 0x20 || c == 0x7F) {
      q += snprintf(q, 5, "\\x%02X", c);
    } else {
      *q++ = static_cast<char>(c);
    }
  }
  *q = 0;
  return p;
}

/* ------------------------------------------------------------------ */
/* Text form                                                            */

static void text_node(FILE *out, const node_rec *n, int indent) {
  int kid_indent = indent;
  if (n->text != nullptr) {
    if (n->text[0] != 0) fprintf(out, "%*s%s", indent, "", n->text);
    fputc('\n', out);
    kid_indent = indent + 2;
  }
  if (n->flags & NF_HIDE) return;
  for (const node_rec *k = n->kids; k != nullptr; k = k->next) text_node(out, k, kid_indent);
}

static bool stream_end(const node_rec *root);

void print_text(FILE *out, const node_rec *root) {
  if (stream_end(root)) return;
  for (const node_rec *k = root->kids; k != nullptr; k = k->next) text_node(out, k, 0);
}

/* ------------------------------------------------------------------ */
/* JSON form                                                            */

// Length of the UTF-8 sequence of a character from U+00A0 up that starts
// s (at most len bytes), or 0 when none does: no overlong form, no
// surrogate, nothing above U+10FFFF. U+0080..U+009F are control characters
// and are escaped like those below 0x20.
static int32_t utf8_run(const uint8_t *s, int32_t len) {
  uint8_t c = s[0];
  int32_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || n > len) return 0;
  for (int32_t i = 1; i < n; i++)
    if ((s[i] & 0xC0) != 0x80) return 0;
  if (c == 0xC2 && s[1] < 0xA0) return 0;
  if (c == 0xE0 && s[1] < 0xA0) return 0;
  if (c == 0xED && s[1] >= 0xA0) return 0;
  if (c == 0xF0 && s[1] < 0x90) return 0;
  if (c == 0xF4 && s[1] >= 0x90) return 0;
  return n;
}

// Game text is bytes: a run that is valid UTF-8 is that text, any other
// byte from 0x80 up the Latin-1 character of the same value (written as an
// escape, as are control characters).
static void json_string(FILE *out, const char *s, int32_t len) {
  const uint8_t *u = reinterpret_cast<const uint8_t *>(s);
  fputc('"', out);
  for (int32_t i = 0; i < len; i++) {
    uint8_t c = u[i];
    int32_t run = c >= 0x80 ? utf8_run(u + i, len - i) : 0;
    if (run > 0) {
      fwrite(u + i, 1, static_cast<size_t>(run), out);
      i += run - 1;
    } else if (c == '"' || c == '\\') {
      fprintf(out, "\\%c", c);
    } else if (c == '\n') {
      fputs("\\n", out);
    } else if (c < 0x20 || c >= 0x7F) {
      fprintf(out, "\\u%04x", c);
    } else {
      fputc(c, out);
    }
  }
  fputc('"', out);
}

static bool in_json(const node_rec *n) { return n->type != N_TEXT; }

// A list of plain values is written on one line.
static bool flat_list(const node_rec *n) {
  if (n->type != N_LIST) return false;
  for (const node_rec *k = n->kids; k != nullptr; k = k->next)
    if (k->type == N_OBJECT || k->type == N_LIST) return false;
  return true;
}

static void json_node(FILE *out, const node_rec *n, int indent, bool with_key) {
  if (with_key) {
    json_string(out, n->key, static_cast<int32_t>(strlen(n->key)));
    fputs(": ", out);
  }
  switch (n->type) {
    case N_INT: fprintf(out, "%lld", static_cast<long long>(n->num)); return;
    case N_STR: json_string(out, n->str, n->len); return;
    case N_TEXT: return;
    case N_OBJECT:
    case N_LIST: break;
  }
  bool obj = n->type == N_OBJECT;
  bool flat = flat_list(n);
  fputc(obj ? '{' : '[', out);
  bool first = true;
  for (const node_rec *k = n->kids; k != nullptr; k = k->next) {
    if (!in_json(k)) continue;
    if (!first) fputc(',', out);
    if (flat)
      fputs(first ? "" : " ", out);
    else
      fprintf(out, "\n%*s", indent + 2, "");
    json_node(out, k, indent + 2, obj);
    first = false;
  }
  if (!first && !flat) fprintf(out, "\n%*s", indent, "");
  fputc(obj ? '}' : ']', out);
}

void print_json(FILE *out, const node_rec *root) {
  if (stream_end(root)) return;
  json_node(out, root, 0, false);
  fputc('\n', out);
}

/* ------------------------------------------------------------------ */
/* Streaming                                                            */

// The root and the section it is filling (its last member, when that is an
// object or a list) are open: their heads are printed, and each member
// added to them is printed and released as soon as the next one begins.
// The builder never changes a member once it has begun the next, so what
// is printed is what the whole tree would have printed.
struct open_rec {
  node_rec *n;
  int indent;      // text indent of its members
  int jindent;     // JSON indent of the node itself
  bool first;      // no JSON member printed yet
  bool flat;       // a list of plain values, written on one line
  bool decided;    // flat is known (from the first JSON member)
};

static FILE *stream_out = nullptr;
static bool stream_json = false;
static bool stream_waiting = false;  // nd_stream called, root not yet made
static open_rec open_nodes[2];
static int open_count = 0;

void nd_stream(FILE *out, bool json) {
  stream_out = out;
  stream_json = json;
  stream_waiting = true;
  open_count = 0;
}

static void stream_root(node_rec *n) {
  if (!stream_waiting) return;
  stream_waiting = false;
  open_nodes[0] = {n, 0, 0, true, false, false};
  open_count = 1;
  if (stream_json) fputc('{', stream_out);
}

// Prints member k of open node o in the form of the whole tree's printer.
static void stream_member(open_rec *o, const node_rec *k) {
  if (!stream_json) {
    if (!(o->n->flags & NF_HIDE)) text_node(stream_out, k, o->indent);
    return;
  }
  if (!in_json(k)) return;
  bool obj = o->n->type == N_OBJECT;
  if (!o->decided) {
    o->flat = !obj && k->type != N_OBJECT && k->type != N_LIST;
    o->decided = true;
  }
  if (!o->first) fputc(',', stream_out);
  if (o->flat)
    fputs(o->first ? "" : " ", stream_out);
  else
    fprintf(stream_out, "\n%*s", o->jindent + 2, "");
  json_node(stream_out, k, o->jindent + 2, obj);
  o->first = false;
}

// Prints and releases the members of open node d before `upto` (all of
// them when upto is null).
static void stream_flush(int d, node_rec *upto) {
  open_rec *o = &open_nodes[d];
  node_rec *k = o->n->kids;
  while (k != nullptr && k != upto) {
    node_rec *next = k->next;
    stream_member(o, k);
    k->next = nullptr;
    nd_free(k);
    k = next;
  }
  o->n->kids = k;
  if (k == nullptr) o->n->last = nullptr;
}

// Ends the open node at d: its remaining members and its closing bracket;
// the node itself goes from its parent (whose last member it is).
static void stream_close(int d) {
  stream_flush(d, nullptr);
  open_rec *o = &open_nodes[d];
  if (stream_json) {
    if (!o->first && !o->flat) fprintf(stream_out, "\n%*s", o->jindent, "");
    fputc(o->n->type == N_OBJECT ? '}' : ']', stream_out);
  }
  open_count = d;
  if (d > 0) {
    node_rec *parent = open_nodes[d - 1].n;
    node_rec *k = parent->kids;
    if (k == o->n) {
      parent->kids = parent->last = nullptr;
    } else {
      while (k->next != o->n) k = k->next;
      k->next = nullptr;
      parent->last = k;
    }
    nd_free(o->n);
  }
}

// Opens the section n, the last member of the root.
static void stream_open(node_rec *n) {
  open_rec *root = &open_nodes[0];
  stream_flush(0, n);
  open_rec *o = &open_nodes[1];
  *o = {n, root->indent, root->jindent + 2, true, false, false};
  if (!stream_json) {
    if (n->text != nullptr) {
      if (n->text[0] != 0) fprintf(stream_out, "%*s%s", root->indent, "", n->text);
      fputc('\n', stream_out);
      o->indent = root->indent + 2;
    }
  } else {
    if (!root->first) fputc(',', stream_out);
    fprintf(stream_out, "\n%*s", root->jindent + 2, "");
    json_string(stream_out, n->key, static_cast<int32_t>(strlen(n->key)));
    fputs(": ", stream_out);
    fputc(n->type == N_OBJECT ? '{' : '[', stream_out);
    root->first = false;
  }
  open_count = 2;
}

static void stream_before_add(node_rec *parent) {
  if (open_count == 0) return;
  if (parent == open_nodes[0].n) {
    if (open_count == 2) stream_close(1);
    stream_flush(0, nullptr);
  } else if (open_count == 2 && parent == open_nodes[1].n) {
    stream_flush(1, nullptr);
  } else if (open_count == 1 && parent == open_nodes[0].n->last && parent->key != nullptr &&
             (parent->type == N_OBJECT || parent->type == N_LIST)) {
    stream_open(parent);
  }
}

// Prints whatever of a streamed root is still open; false when root is not
// being streamed.
static bool stream_end(const node_rec *root) {
  if (open_count == 0 || open_nodes[0].n != root) return false;
  if (open_count == 2) stream_close(1);
  stream_close(0);
  if (stream_json) fputc('\n', stream_out);
  stream_out = nullptr;
  return true;
}
