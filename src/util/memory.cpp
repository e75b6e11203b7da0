/*   "memory" : allocator, console printer and string helpers   */
#include "util/memory.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/chars.h"
#include "util/failure.h"
#include "util/host.h"

// An allocation failure unwinds the run with the message still to be
// printed: the catcher reports it, once memory has been given back.
[[noreturn]] static void alloc_failure(const char *msg) { throw run_failure{F_ALLOC, msg}; }

static int64_t allocs_asked = 0, fail_at = 0;

int64_t fail_allocation_at(int64_t n) {
  int64_t asked = allocs_asked;
  allocs_asked = 0;
  fail_at = n;
  return asked;
}

// malloc or realloc, but the allocation fail_at names fails.
static void *get(void *old, size_t size) {
  if (++allocs_asked == fail_at) return nullptr;
  return old != nullptr ? realloc(old, size) : malloc(size);
}

void *rmalloc(int32_t size) {
  if (size > 65535)
    alloc_failure("Memory allocation error: Over-sized structure requested.\n");
  assert(size >= 0);
  if (size == 0) return nullptr;
  void *p = get(nullptr, static_cast<size_t>(size));
  if (p == nullptr) alloc_failure("Memory allocation error: Out of memory.\n");
  return p;
}

void *rrealloc(void *old, int32_t size) {
  if (size > 65535)
    alloc_failure(
        "Memory reallocation error: Oversized structure requested.\n");
  assert(size >= 0);
  if (size == 0) {
    r_free(old);
    return nullptr;
  }
  void *p = get(old, static_cast<size_t>(size));
  if (p == nullptr)
    alloc_failure("Memory reallocation error: Out of memory.\n");
  return p;
}

void *rmalloc_table(size_t size) {
  if (size == 0) return nullptr;
  void *p = get(nullptr, size);
  if (p == nullptr) alloc_failure("Memory allocation error: Out of memory.\n");
  return p;
}

void *rrealloc_table(void *old, size_t size) {
  if (size == 0) {
    r_free(old);
    return nullptr;
  }
  void *p = get(old, size);
  if (p == nullptr)
    alloc_failure("Memory reallocation error: Out of memory.\n");
  return p;
}

char *rstrdup(const char *s) {
  if (s == nullptr) return nullptr;
  size_t n = strlen(s) + 1;
  char *p = static_cast<char *>(get(nullptr, n));
  if (p == nullptr)
    alloc_failure("Memory duplication error: Out of memory.\n");
  memcpy(p, s, n);
  return p;
}

void r_free(void *p) { free(p); }

int32_t rangefix(int32_t n) { return n > 0 ? n : 0; }

// A line ending in a newline goes to writeln without it, anything else to
// writestr. Text that does not fit the local buffer is formatted again into
// a block of its own size, so it is printed whole.
void rprintf(const char *fmt, ...) {
  char local[100];
  va_list ap, again;
  va_start(ap, fmt);
  va_copy(again, ap);
  int len = vsnprintf(local, sizeof local, fmt, ap);
  va_end(ap);
  char *text = local;
  if (len >= static_cast<int>(sizeof local)) {
    text = static_cast<char *>(malloc(static_cast<size_t>(len) + 1));
    if (text != nullptr) vsnprintf(text, static_cast<size_t>(len) + 1, fmt, again);
  }
  va_end(again);
  if (text == nullptr) alloc_failure("Memory allocation error: Out of memory.\n");
  if (len > 0) {
    if (text[len - 1] == '\n') {
      text[len - 1] = '\0';
      writeln(text);
    } else {
      writestr(text);
    }
  }
  if (text != local) free(text);
}

char *concdup(const char *s1, const char *s2) {
  if (s1 == nullptr) s1 = "";
  if (s2 == nullptr) s2 = "";
  size_t n1 = strlen(s1), n2 = strlen(s2);
  char *p = static_cast<char *>(rmalloc(static_cast<int32_t>(n1 + n2 + 2)));
  memcpy(p, s1, n1);
  p[n1] = ' ';
  memcpy(p + n1 + 1, s2, n2 + 1);
  return p;
}

namespace qgf {
int strncasecmp(const char *s1, const char *s2, int n) {
  int i = 0;
  int c1 = 0, c2 = 0;
  for (; i < n; i++) {
    c1 = lower(static_cast<unsigned char>(s1[i]));
    c2 = lower(static_cast<unsigned char>(s2[i]));
    if (c1 != c2 || s1[i] == '\0') break;
  }
  if (i == n || c1 == c2) return 0;
  if (s1[i] == '\0') return -1;
  if (s2[i] == '\0') return 1;
  return c1 < c2 ? -1 : 1;
}
}  // namespace qgf

void print_error(const char *fname, int ft, const char *err, bool ferr) {
  (void)ft;
  size_t size = strlen(err) + strlen(fname) + 2;
  char *msg = static_cast<char *>(rmalloc_table(size));
  snprintf(msg, size, err, fname);
  if (ferr) fatal_free(msg);
  writeln(msg);
  r_free(msg);
}
