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

void nd_adopt(node_rec *parent, node_rec *child) {
  if (parent->last != nullptr)
    parent->last->next = child;
  else
    parent->kids = child;
  parent->last = child;
}

static node_rec *add_node(node_rec *parent, node_type type, const char *key) {
  node_rec *n = static_cast<node_rec *>(rmalloc_table(sizeof(node_rec)));
  memset(n, 0, sizeof *n);
  n->type = type;
  if (key != nullptr) n->key = copy_bytes(key, strlen(key));
  if (parent != nullptr) nd_adopt(parent, n);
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

void print_text(FILE *out, const node_rec *root) {
  for (const node_rec *k = root->kids; k != nullptr; k = k->next) text_node(out, k, 0);
}

/* ------------------------------------------------------------------ */
/* JSON form                                                            */

// Game text is bytes; each byte above 127 is written as the character of
// the same number, so that the output is plain ASCII.
static void json_string(FILE *out, const char *s, int32_t len) {
  fputc('"', out);
  for (int32_t i = 0; i < len; i++) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (c == '"' || c == '\\')
      fprintf(out, "\\%c", c);
    else if (c == '\n')
      fputs("\\n", out);
    else if (c < 0x20 || c >= 0x7F)
      fprintf(out, "\\u%04x", c);
    else
      fputc(c, out);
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
  json_node(out, root, 0, false);
  fputc('\n', out);
}
