/*   "outtree" : the dump's content as a tree, printed as text or as JSON   */
#pragma once
#include <cstdint>
#include <cstdio>

enum node_type : int16_t {
  N_OBJECT,  // members with keys
  N_LIST,    // elements without keys
  N_INT,
  N_STR,     // bytes of game text, any value
  N_TEXT     // a line of the text dump only; not part of the JSON form
};

// One value of the dump. Its text line (if any) is what the text dump shows
// for it; the children follow, indented, unless NF_HIDE is set. A node
// without a text line shows only its children.
struct node_rec {
  node_type type;
  uint8_t flags;
  char *key;
  int64_t num;
  char *str;
  int32_t len;
  char *text;
  node_rec *kids, *last, *next;
};

const uint8_t NF_HIDE = 1;  // the text dump shows none of its children

node_rec *nd_object(node_rec *parent, const char *key);
node_rec *nd_list(node_rec *parent, const char *key);
node_rec *nd_int(node_rec *parent, const char *key, int64_t v);
node_rec *nd_str(node_rec *parent, const char *key, const char *s, int32_t len);
// A line of the text dump that has no JSON counterpart.
node_rec *nd_line(node_rec *parent, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// Sets the node's line in the text dump; returns the node.
node_rec *nd_textf(node_rec *n, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Makes the detached node child the last member of parent.
void nd_adopt(node_rec *parent, node_rec *child);
void nd_free(node_rec *n);

// Game text made printable for the text dump: control bytes and the
// backslash as escapes. The result belongs to the caller (r_free).
char *escape_text(const char *s, int32_t len);

void print_text(FILE *out, const node_rec *root);
void print_json(FILE *out, const node_rec *root);

// Streams the next tree made (its root is the next node without a parent)
// to out as it is built, in the form print_text or print_json would give
// (json chooses which); that print call then prints what is left. Memory
// stays that of one section member, whatever the size of the tree. The
// builder must finish each member of the root and of its sections before it
// begins the next, and make each list hold either plain values or records.
void nd_stream(FILE *out, bool json);
