/*   "stdstreams" : standard descriptors of every program   */
#include "util/stdstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void ensure_std_streams() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one.
    int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd) _exit(1);
  }
}

int output_status(const char *prog, int rc) {
  errno = 0;
  if (fflush(stdout) == 0 && ferror(stdout) == 0) return rc;
  int err = errno != 0 ? errno : EIO;
  fprintf(stderr, "%s: cannot write the output: %s\n", prog, strerror(err));
  return 1;
}
