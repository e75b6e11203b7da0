/*   "memory_test" : allocator, console printer and string helpers   */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/run.h"
#include "filename/filename.h"
#include "gamefile/writer.h"
#include "util/memory.h"
#include "../support/run_end.h"

// Death-test statements print on stdout; send it where EXPECT_EXIT looks.
#define ON_STDERR(stmt) \
  do {                  \
    dup2(2, 1);         \
    stmt;               \
  } while (0)

// Checks the allocators, the console printer and the small string helpers. Plain blocks end at
// 65535 bytes while the table versions go beyond that, and r_free releases both kinds. Requests
// that fail end the program, so those cases run through EXPECT_RUN_EXIT, with standard output sent
// to standard error to match the message and exit code. The cases do not depend on one another.
TEST(Memory, ZeroSizeGivesNullAndReleases) {
  EXPECT_EQ(rmalloc(0), nullptr);
  EXPECT_EQ(rmalloc_table(0), nullptr);
  void *p = rmalloc(10);
  ASSERT_NE(p, nullptr);
  // A resize to 0 releases the block and returns null, so p must not be freed afterwards.
  EXPECT_EQ(rrealloc(p, 0), nullptr);
  p = rmalloc_table(10);
  EXPECT_EQ(rrealloc_table(p, 0), nullptr);
  EXPECT_EQ(rstrdup(nullptr), nullptr);
  r_free(nullptr);
}

// 65535 is the last size accepted, one below the 65536 refused further down. Every byte is written
// to show that the whole block can be used.
TEST(Memory, LargestSingleBlockIsUsable) {
  char *p = static_cast<char *>(rmalloc(65535));
  ASSERT_NE(p, nullptr);
  memset(p, 'x', 65535);
  p = static_cast<char *>(rrealloc(p, 65535));
  EXPECT_EQ(p[65534], 'x');
  r_free(p);
}

// Resizing a null pointer works as a first allocation. The 4 bytes are "abc" and its ending 0, and
// p is assigned anew each time because the block may move.
TEST(Memory, ReallocKeepsContents) {
  char *p = static_cast<char *>(rrealloc(nullptr, 4));
  memcpy(p, "abc", 4);
  p = static_cast<char *>(rrealloc(p, 5000));
  EXPECT_STREQ(p, "abc");
  r_free(p);
}

TEST(Memory, TablesGrowPast64K) {
  const size_t big = 300000;
  unsigned char *t = static_cast<unsigned char *>(rmalloc_table(big));
  // Each byte holds its index modulo 256, so t[300] is 44.
  for (size_t i = 0; i < big; i++) t[i] = static_cast<unsigned char>(i);
  t = static_cast<unsigned char *>(rrealloc_table(t, 2 * big));
  // Only the first half is compared; the bytes gained by growing have not been set.
  for (size_t i = 0; i < big; i++)
    ASSERT_EQ(t[i], static_cast<unsigned char>(i)) << "at " << i;
  r_free(t);
}

// One byte over the limit is enough. The two messages spell "Over-sized" and "Oversized"
// differently, so the patterns cannot be shared.
TEST(MemoryDeathTest, OversizedSingleRequestsEndTheRun) {
  EXPECT_RUN_EXIT(ON_STDERR(rmalloc(65536)), testing::ExitedWithCode(1),
              "^Memory allocation error: Over-sized structure requested\\.\n$");
  void *p = rmalloc(8);
  EXPECT_RUN_EXIT(ON_STDERR(rrealloc(p, 65536)), testing::ExitedWithCode(1),
              "^Memory reallocation error: Oversized structure requested\\.\n$");
  // The refused resize happened in the run that ended, so this block is still held here and has to
  // be released.
  r_free(p);
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator aborts on such requests instead of failing them.
TEST(MemoryDeathTest, ExhaustedHeapEndsTheRun) {
  // The table calls have no 64K limit, so a request for half the address range gets as far as the
  // heap and fails there.
  EXPECT_RUN_EXIT(ON_STDERR(rmalloc_table(SIZE_MAX / 2)),
              testing::ExitedWithCode(1),
              "^Memory allocation error: Out of memory\\.\n$");
  void *p = rmalloc(8);
  EXPECT_RUN_EXIT(ON_STDERR(rrealloc_table(p, SIZE_MAX / 2)),
              testing::ExitedWithCode(1),
              "^Memory reallocation error: Out of memory\\.\n$");
  r_free(p);
}
#endif

// An allocation failure while the game file is open removes the file.
TEST(MemoryDeathTest, FailureRemovesOpenGameFile) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/qgf_mem_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string base = std::string(dir) + "/doomed";
  std::string file = base + ".qgf";
  // The file is created and the run ended inside the statement; the disk is checked afterwards
  // from outside. Exit code 2 marks a file that shows its final name too early, which cannot be
  // mistaken for the expected 1. The 70000 bytes exceed the single-block limit and set off the
  // failure.
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        // Kept where a leak check at the exit still finds it.
        static fc_type out = nullptr;
        out = init_file_context(base.c_str(), fQGF);
        qgf_create(out);
        opened_qgf = true;
        if (access(file.c_str(), F_OK) == 0) exit(2);  // not yet under its name
        rmalloc(70000);
      },
      testing::ExitedWithCode(1), "Over-sized structure requested");
  EXPECT_NE(access(file.c_str(), F_OK), 0) << file << " was left behind";
  unlink(file.c_str());
  // rmdir succeeds only on an empty directory, so it also reveals a leftover under a temporary
  // name. The unlink before it keeps a leftover under the final name from failing this check too.
  EXPECT_EQ(rmdir(dir), 0) << "the temporary file was left behind";
}

TEST(Memory, Rangefix) {
  EXPECT_EQ(rangefix(5), 5);
  EXPECT_EQ(rangefix(0), 0);
  EXPECT_EQ(rangefix(-3), 0);
}

// The parts are joined by one blank and null counts as empty, so two nulls still give " ". The
// result is a new block that the caller releases.
TEST(Memory, Concdup) {
  struct {
    const char *a, *b, *want;
  } cases[] = {
      {"north", "east", "north east"}, {nullptr, "x", " x"},
      {"x", nullptr, "x "},             {nullptr, nullptr, " "},
  };
  for (auto &c : cases) {
    char *s = concdup(c.a, c.b);
    EXPECT_STREQ(s, c.want);
    r_free(s);
  }
}

// Results are compared with exactly -1, 0 and 1, stricter than the sign alone. In the last row "_"
// is 95 and "a" is 97, giving -1; folding to capitals would compare 95 with 65 and give 1.
TEST(Memory, Strncasecmp) {
  struct {
    const char *a, *b;
    int n, want;
  } cases[] = {
      {"ABx", "aby", 2, 0},   // case-blind over the first two only
      {"ABx", "aby", 3, -1},  {"aby", "ABx", 3, 1},
      {"ab", "abc", 5, -1},   // first is a proper prefix
      {"abc", "ab", 5, 1},    {"same", "SAME", 10, 0},
      {"x", "y", 0, 0},       {"", "", 3, 0},
      {"_", "A", 1, -1},      // lower-case forms: "_" sorts before "a"
  };
  for (auto &c : cases)
    EXPECT_EQ(qgf::strncasecmp(c.a, c.b, c.n), c.want)
        << c.a << " vs " << c.b << " n=" << c.n;
}

// A line may be built from several calls, and an empty piece adds nothing to it.
TEST(Memory, RprintfLines) {
  testing::internal::CaptureStdout();
  rprintf("line %d\n", 1);
  rprintf("part %s", "two");
  rprintf("%s", "");
  rprintf("\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "line 1\npart two\n");
}

TEST(Memory, RprintfLongTextIsPrintedWhole) {
  std::string longtext(5000, 'w');
  // One odd character at a known place makes a shifted or repeated stretch visible among the w's.
  longtext[99] = 'A';
  testing::internal::CaptureStdout();
  rprintf("<%s>\n", longtext.c_str());
  rprintf("%s", longtext.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "<" + longtext + ">\n" + longtext);
}

// The last argument decides: false prints the text with a newline and returns, true puts "Fatal
// error: " in front and ends the run with code 1.
TEST(Memory, PrintErrorReportsOrEnds) {
  testing::internal::CaptureStdout();
  print_error("castle.ttl", fTTL, "Cannot open file %s.", false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot open file castle.ttl.\n");
  EXPECT_RUN_EXIT(ON_STDERR(print_error("castle.ttl", fTTL, "No %s here", true)),
              testing::ExitedWithCode(1), "^Fatal error: No castle\\.ttl here\n$");
}
