/*   "floor" : the I/O floor of a compilation   */
// The I/O that no two-pass compiler of a game can avoid: every source file
// read twice (once per pass) and the game file written once. Reads and
// writes go in 128 KiB blocks, as cat does, and touch no byte; the game
// file's bytes come from memory. Then the written file is made durable the
// way the compiler makes its game file durable (fsync, rename), timed
// apart. The file is left in place, so that the next run replaces it as a
// compile replaces the game file of the one before (dropping the replaced
// file's cached pages is part of that rename).
//
//   floor OUTSIZE OUTPATH FILE...
// prints: seconds for reading and writing, seconds for fsync and rename,
// bytes read.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fputs("usage: floor OUTSIZE OUTPATH FILE...\n", stderr);
    return 1;
  }
  long long outsize = atoll(argv[1]);
  std::string out = argv[2];
  std::string tmp = out + ".floor-tmp";
  static char buf[1 << 17];
  unsigned long long bytes = 0;
  double t0 = now();
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 3; i < argc; i++) {
      int fd = open(argv[i], O_RDONLY);
      if (fd < 0) {
        perror(argv[i]);
        return 1;
      }
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) bytes += (unsigned long long)n;
      close(fd);
    }
  }
  memset(buf, 0x5a, sizeof buf);
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    perror(tmp.c_str());
    return 1;
  }
  for (long long left = outsize; left > 0;) {
    size_t n = left < (long long)sizeof buf ? (size_t)left : sizeof buf;
    ssize_t w = write(fd, buf, n);
    if (w <= 0) {
      perror(tmp.c_str());
      return 1;
    }
    left -= w;
  }
  double t1 = now();
  if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), out.c_str()) != 0) {
    perror(tmp.c_str());
    return 1;
  }
  double t2 = now();
  printf("%.6f %.6f %llu\n", t1 - t0, t2 - t1, bytes);
  return 0;
}
