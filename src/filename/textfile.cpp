/*   "textfile" : companion file opener and line reader   */
#include "filename/textfile.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/failure.h"
#include "util/memory.h"

genfile openfile(fc_type fc, filetype ft, const char *err, bool ferr) {
  char *errstr = nullptr;
  genfile f = readopen(fc, ft, &errstr);
  r_free(errstr);
  if (f == nullptr && err != nullptr) print_error("", ft, err, ferr);
  return f;
}

static const int TAB_WIDTH = 5;
static const size_t GROW_STEP = 64;

// Growing mode keeps limit = allocated size - 1, so the NUL always fits.
// The block grows by half its size (at least 64 bytes): a line of many
// megabytes is not copied once per 64 bytes.
char *readln(genfile f, char *buff, int n) {
  bool growing = buff == nullptr;
  size_t limit = n > 0 ? static_cast<size_t>(n) : 0;
  if (growing) {
    buff = static_cast<char *>(rmalloc(GROW_STEP));
    limit = GROW_STEP - 1;
  }
  // A line of our own is given back if growing it fails.
  block_guard<char> guard{buff, !growing};
  size_t len = 0;
  int c;
  for (;;) {
    c = getc(f);
    if (c == EOF || c == '\n' || c == '\r' || c == 26) break;
    size_t width = c == '\t' ? TAB_WIDTH : 1;
    if (growing && len + width >= limit) {
      limit += limit / 2 > GROW_STEP ? limit / 2 : GROW_STEP;
      buff = static_cast<char *>(rrealloc_table(buff, limit + 1));
    }
    if (c == 0) continue;
    if (c == '\t') {
      for (int i = 0; i < TAB_WIDTH && len < limit; i++) buff[len++] = ' ';
    } else if (len < limit) {
      buff[len++] = static_cast<char>(c);
    }
  }
  buff[len] = '\0';
  if (c == '\r') {
    int next = getc(f);
    if (next != '\n' && next != EOF) ungetc(next, f);
  } else if (c == 26) {
    ungetc(c, f);  // every later call stops here as well
  }
  if (len == 0 && (c == EOF || c == 26)) return nullptr;  // the guard frees a line of our own
  if (growing) buff = static_cast<char *>(rrealloc_table(buff, len + 1));
  guard.released = true;
  return buff;
}
