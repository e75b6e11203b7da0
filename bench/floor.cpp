/*   "floor" : the input floor of a compilation: every source byte read twice   */
// Reads the named files in order, twice (as the compiler's two passes do),
// in 2048-byte blocks, and copies every byte into a line buffer, ending a
// line at each CR or LF. That much work no two-pass compiler of this source
// can avoid; the benchmark driver compares compile times with it.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs("usage: floor FILE...\n", stderr);
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  unsigned long lines = 0, sum = 0, bytes = 0;
  char buf[2048];
  static char line[1 << 17];
  size_t len = 0;
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 1; i < argc; i++) {
      int fd = open(argv[i], O_RDONLY);
      if (fd < 0) {
        perror(argv[i]);
        return 1;
      }
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) {
        bytes += (unsigned long)n;
        for (ssize_t k = 0; k < n; k++) {
          char c = buf[k];
          if (c == '\n' || c == '\r') {
            lines++;
            sum += (unsigned char)line[len / 2] + len;
            len = 0;
          } else if (len < sizeof line) {
            line[len++] = c;
          }
        }
      }
      close(fd);
    }
  }
  auto t1 = std::chrono::steady_clock::now();
  double secs = std::chrono::duration<double>(t1 - t0).count();
  // The checksum is printed so that the byte loop cannot be optimised away.
  printf("%.6f %lu %lu %lx\n", secs, bytes, lines, sum);
  return 0;
}
