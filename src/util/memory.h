/*   "memory" : allocator, console printer and string helpers   */
#pragma once
#include <cstddef>
#include <cstdint>

// Single requests (texts, small records) are capped at 65535 bytes; a
// larger request ends the run with the over-size message.
void *rmalloc(int32_t size);
void *rrealloc(void *old, int32_t size);
char *rstrdup(const char *s);
void r_free(void *p);

// Game tables (object records, commands, dictionary, synonyms, description
// tables) grow past 64 KiB on this host; they are bounded only by the game's
// own limits, so they take this path instead of the 65535-byte cap.
void *rmalloc_table(size_t size);
void *rrealloc_table(void *old, size_t size);

// For tests of the unwinding: the n-th allocation from now on (counting
// every call of the functions above that asks for memory) fails as if
// memory had run out; 0 fails none. Returns how many allocations were
// asked for since the last call.
int64_t fail_allocation_at(int64_t n);

int32_t rangefix(int32_t n);
void rprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char *concdup(const char *s1, const char *s2);

// Case-insensitive compare of at most n characters; -1, 0 or 1.
// Named in a namespace because libc already has strncasecmp.
namespace qgf {
int strncasecmp(const char *s1, const char *s2, int n);
}

void print_error(const char *fname, int ft, const char *err, bool ferr);
