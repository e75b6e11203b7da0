/*   "symfile" : the symbol file written beside the game file   */
#include "gamefile/symfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "filename/fileaccess.h"
#include "gamedata/gamedata.h"
#include "gamefile/formatsym.h"
#include "gamefile/writer.h"
#include "symbol/symtab.h"
#include "util/failure.h"
#include "util/hash.h"
#include "util/memory.h"

// Label text and define text are bytes: each byte above 126 is written as
// the character of the same number, so that the file is plain ASCII.
static void json_string(FILE *f, const char *s) {
  fputc('"', f);
  for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
    if (*p == '"' || *p == '\\')
      fprintf(f, "\\%c", *p);
    else if (*p < 0x20 || *p >= 0x7F)
      fprintf(f, "\\u%04x", *p);
    else
      fputc(*p, f);
  }
  fputc('"', f);
}

static int by_declaration(const void *a, const void *b) {
  const symbol_def *x = *(const symbol_def *const *)a;
  const symbol_def *y = *(const symbol_def *const *)b;
  return (x->decl_seq > y->decl_seq) - (x->decl_seq < y->decl_seq);
}

symbol_def **labels_in_order(size_t *count) {
  size_t n = 0;
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) n++;
  symbol_def **list = (symbol_def **)rmalloc_table((n + 1) * sizeof(symbol_def *));
  size_t k = 0;
  for (int i = 0; i < SYM_BUCKETS; i++)
    for (symbol_def *p = hashsym[i]; p != nullptr; p = p->next) list[k++] = p;
  qsort(list, n, sizeof *list, by_declaration);
  *count = n;
  return list;
}

static void range_member(FILE *f, const char *key, int32_t first, int32_t last) {
  fprintf(f, "  \"%s\": {\"first\": %ld, \"count\": %ld},\n", key, (long)first,
          (long)rangefix(last - first + 1));
}

static void write_label(FILE *f, const symbol_def *s, bool last) {
  fputs("    {\"label\": ", f);
  json_string(f, s->name);
  fprintf(f, ", \"kind\": \"%s\", ", sym_kind_name(s->dtype));
  if (s->dtype == AGT_DEFINE) {
    fputs("\"text\": ", f);
    json_string(f, s->value.s != nullptr ? s->value.s : "");
  } else {
    fprintf(f, "\"number\": %ld", (long)s->value.n);
  }
  if (s->decl_file != nullptr) {
    fputs(", \"file\": ", f);
    json_string(f, s->decl_file);
    fprintf(f, ", \"line\": %ld", (long)s->decl_line);
  }
  fputs(last ? "}\n" : "},\n", f);
}

// The signature and the object ranges tie the file to its game, the size
// and digest to the very game file.
static void write_contents(FILE *f, fc_type fc, int64_t size, uint64_t digest) {
  char *game = formal_name(fc, fQGF);
  fprintf(f, "{\n  \"format\": \"%s\",\n  \"game\": ", symfile_format);
  json_string(f, game);
  r_free(game);
  fprintf(f, ",\n  \"signature\": %ld,\n", (long)gd.game_sig);
  fprintf(f, "  \"game_size\": %lld,\n  \"game_digest\": \"%016llx\",\n", (long long)size,
          (unsigned long long)digest);
  range_member(f, "rooms", gd.first_room, gd.maxroom);
  range_member(f, "nouns", gd.first_noun, gd.maxnoun);
  range_member(f, "creatures", gd.first_creat, gd.maxcreat);
  size_t n;
  symbol_def **list = labels_in_order(&n);
  fputs(n > 0 ? "  \"labels\": [\n" : "  \"labels\": [", f);
  for (size_t i = 0; i < n; i++) write_label(f, list[i], i + 1 == n);
  fputs(n > 0 ? "  ]\n}\n" : "]\n}\n", f);
  r_free(list);
}

// unlink, not remove: a directory of that name is not the symbol file. A
// write-protected symbol file stays, like a write-protected game file.
// Returns the permissions of the file removed, or -1 when none was.
static int remove_symfile(fc_type fc) {
  char *name = assemble_filename(fc->path, fc->shortname, extname[fSYM]);
  struct stat st;
  int mode = -1;
  if (access(name, W_OK) == 0 && lstat(name, &st) == 0 && S_ISREG(st.st_mode))
    mode = static_cast<int>(st.st_mode & 0777);
  if (access(name, W_OK) == 0) unlink(name);
  r_free(name);
  return mode;
}

void symfile_write(fc_type fc) {
  file_id_type id = nullptr;
  char *err = nullptr;
  // The game file is in place already: the earlier symbol file goes first,
  // so that a run stopped while this one is written leaves none beside it.
  int mode = remove_symfile(fc);
  int64_t size;
  uint64_t digest;
  if (!qgf_written_digest(&size, &digest))
    internal_error("a symbol file without its game file", "symfile", __LINE__);
  genfile f = writeopen(fc, fSYM, &id, &err);
  if (f == nullptr) {
    r_free(id);
    fatal_free(err);
  }
  // It replaces the one removed above, and keeps its permissions as a
  // replaced game file does.
  if (mode >= 0) fchmod(fileno(f), static_cast<mode_t>(mode));
  try {
    write_contents(f, fc, size, digest);
  } catch (...) {  // out of memory: the temporary file goes with the run
    binremove(f, id);
    throw;
  }
  if (ferror(f) != 0) {
    char *msg = file_error("write", id, strerror(errno != 0 ? errno : EIO));
    binremove(f, id);
    fatal_free(msg);
  }
  writeclose(f, id);
}

void symfile_remove(fc_type fc) {
  if (fc != nullptr) remove_symfile(fc);
}
