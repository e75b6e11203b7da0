/*   "multi_main" : fuzz harness that compiles one input as a set of source files   */
// The input is cut at each line "%%" into the parts of a small game
// directory: the main source, three include files, the standard messages and
// the companion files. A directory "dir" is there too, and nothing named
// "none", so an include can name a directory or a missing file. The parts
// are written into the emptied work directory and the compiler's own main
// runs on them: every exit of the run ends this process, which the fuzzer
// (one process per input) expects.
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int qgfc_main(int argc, char *argv[]);

static const char *const part_names[] = {
    "game.agt", "a", "b", "sub/c", "game.std", "game.ttl", "game.ins", "game.voc"};
static const size_t num_parts = sizeof part_names / sizeof part_names[0];

static bool read_all(const char *name, std::string &data) {
  FILE *f = fopen(name, "rb");
  if (f == nullptr) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  return true;
}

static void write_all(const std::string &name, const char *data, size_t len) {
  FILE *f = fopen(name.c_str(), "wb");
  if (f == nullptr || fwrite(data, 1, len, f) != len || fclose(f) != 0) {
    perror(name.c_str());
    abort();
  }
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path);
}

int main(int argc, char *argv[]) {
  if (argc != 3) {
    fprintf(stderr, "usage: qgfc_multi <input> <work directory>\n");
    return 2;
  }
  std::string data;
  if (!read_all(argv[1], data)) {
    perror(argv[1]);
    return 2;
  }
  // The work directory is emptied first: nothing of an earlier input (or of
  // a run that was killed) is left over. One fuzzer per work directory.
  if (nftw(argv[2], remove_entry, 16, FTW_DEPTH | FTW_PHYS) != 0 &&
      errno != ENOENT) {
    perror(argv[2]);
    return 2;
  }
  if (mkdir(argv[2], 0777) != 0 || chdir(argv[2]) != 0) {
    perror(argv[2]);
    return 2;
  }
  mkdir("sub", 0777);
  mkdir("dir", 0777);
  size_t at = 0;
  for (size_t i = 0; i < num_parts && at <= data.size(); i++) {
    size_t cut = data.find("\n%%\n", at);
    size_t end = cut == std::string::npos ? data.size() : cut;
    write_all(part_names[i], data.data() + at, end - at);
    at = cut == std::string::npos ? data.size() + 1 : cut + 4;
  }
  char prog[] = "qgfc", game[] = "game";
  char *args[] = {prog, game, nullptr};
  return qgfc_main(2, args);
}
