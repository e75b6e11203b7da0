/*   "multi_main" : fuzz harness that compiles one input as a set of source files, several times in one process   */
// The input is cut at each line "%%" into the parts of a small game
// directory: the main source, three include files, the standard messages and
// the companion files. A directory "dir" is there too, and nothing named
// "none", so an include can name a directory or a missing file. The parts
// are written into the emptied work directory and compiled through
// compile_game several times in this one process, each run into a
// collect_sink:
//   1. from the disk: the reference;
//   2. cancelled at the start of pass 2 (the game file is open then): no
//      file of the run may stay in the directory (a run that ends before
//      it reads a line of pass 2 is not cancelled and equals the reference);
//   3. from the disk again: equal to the reference in everything (status,
//      counts, diagnostics, other output, game and symbol file bytes);
//   4. check-only: the reference's diagnostics, and no file written;
//   5. for about half the inputs, every part served from a memory_provider
//      buffer and removed from the disk: equal to the reference.
// Some bits of a digest of the input choose the options (-m, --symbols,
// -d-, --werror). A difference aborts, which the fuzzer counts as a crash.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "filename/provider.h"

namespace {

const char *const part_names[] = {
    "game.agt", "a", "b", "sub/c", "game.std", "game.ttl", "game.ins", "game.voc"};
const size_t num_parts = sizeof part_names / sizeof part_names[0];

bool read_all(const char *name, std::string &data) {
  FILE *f = fopen(name, "rb");
  if (f == nullptr) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  return true;
}

void write_all(const std::string &name, const char *data, size_t len) {
  FILE *f = fopen(name.c_str(), "wb");
  if (f == nullptr || fwrite(data, 1, len, f) != len || fclose(f) != 0) {
    perror(name.c_str());
    abort();
  }
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path);
}

// Every entry of the tree under dir, sorted, "/" after a directory.
void list_files(const std::string &dir, std::vector<std::string> &out) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir == "." ? name : dir + "/" + name;
    struct stat st;
    bool is_dir = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(is_dir ? path + "/" : path);
    if (is_dir) list_files(path, out);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
}

std::vector<std::string> listing() {
  std::vector<std::string> l;
  list_files(".", l);
  return l;
}

[[noreturn]] void differs(const char *run, const char *what) {
  fprintf(stderr, "qgfc_multi: run %s: %s\n", run, what);
  abort();
}

bool same_note(const diag_note_rec &a, const diag_note_rec &b) {
  return a.message == b.message && a.file == b.file && a.line == b.line &&
         a.column == b.column && a.end_column == b.end_column;
}

bool same_diag(const diag_rec &a, const diag_rec &b) {
  if (a.pass != b.pass || a.level != b.level || a.origin != b.origin || a.name != b.name ||
      a.file != b.file || a.formal != b.formal || a.line != b.line || a.column != b.column ||
      a.end_column != b.end_column || a.has_source != b.has_source || a.source != b.source ||
      a.message != b.message || a.notes.size() != b.notes.size())
    return false;
  for (size_t i = 0; i < a.notes.size(); i++)
    if (!same_note(a.notes[i], b.notes[i])) return false;
  return true;
}

bool same_diags(const std::vector<diag_rec> &a, const std::vector<diag_rec> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!same_diag(a[i], b[i])) return false;
  return true;
}

// What one compile gave: its result, its sink and the files it wrote (read
// and then removed, so that every run starts from the same directory).
struct outcome_rec {
  compile_result r;
  collect_sink sink;
  std::string game, sym;
  bool has_game = false, has_sym = false;
};

void take_file(const std::string &name, std::string &bytes, bool &has) {
  if (name.empty()) return;
  has = read_all(name.c_str(), bytes);
  remove(name.c_str());
}

void run(const compile_options &opt, source_provider &src, outcome_rec &o) {
  o.r = compile_game(opt, src, o.sink);
  take_file(o.r.game_file, o.game, o.has_game);
  take_file(o.r.sym_file, o.sym, o.has_sym);
}

void compare(const char *name, const outcome_rec &want, const outcome_rec &got) {
  const compile_result &a = want.r, &b = got.r;
  if (a.status != b.status) differs(name, "status differs");
  if (a.errors != b.errors || a.warnings != b.warnings || a.notes != b.notes ||
      a.fatals != b.fatals)
    differs(name, "counts differ");
  if (a.game_file != b.game_file || a.sym_file != b.sym_file) differs(name, "file names differ");
  if (!same_diags(want.sink.diags, got.sink.diags)) differs(name, "diagnostics differ");
  if (want.sink.text != got.sink.text) differs(name, "other output differs");
  if (want.has_game != got.has_game || want.game != got.game) differs(name, "game file differs");
  if (want.has_sym != got.has_sym || want.sym != got.sym) differs(name, "symbol file differs");
}

uint32_t digest(const std::string &data) {
  uint32_t h = 2166136261u;
  for (unsigned char c : data) h = (h ^ c) * 16777619u;
  return h;
}

struct cancel_rec {
  std::atomic<bool> stop{false};
};

void cancel_now(void *context) { static_cast<cancel_rec *>(context)->stop = true; }

}  // namespace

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
  std::vector<std::pair<std::string, std::string>> parts;
  size_t at = 0;
  for (size_t i = 0; i < num_parts && at <= data.size(); i++) {
    size_t cut = data.find("\n%%\n", at);
    size_t end = cut == std::string::npos ? data.size() : cut;
    parts.emplace_back(part_names[i], data.substr(at, end - at));
    write_all(part_names[i], data.data() + at, end - at);
    at = cut == std::string::npos ? data.size() + 1 : cut + 4;
  }

  uint32_t h = digest(data);
  compile_options opt;
  opt.game = "game";
  opt.old_format = (h & 1) != 0;
  opt.symbols = (h & 2) != 0;
  opt.debug = (h & 4) == 0;
  opt.werror = (h & 8) != 0;
  bool from_memory = (h & 16) != 0;
  const std::vector<std::string> before = listing();

  disk_provider disk;
  outcome_rec ref;
  run(opt, disk, ref);
  if (listing() != before) differs("1", "files left besides the game and symbol files");

  cancel_rec c;
  compile_options cancelled = opt;
  cancelled.cancel = &c.stop;
  cancelled.between_passes = cancel_now;
  cancelled.between_context = &c;
  outcome_rec stopped;
  run(cancelled, disk, stopped);
  if (stopped.r.cancelled) {
    // It reports what the reference reported in pass 1, and nothing more.
    const std::vector<diag_rec> &got = stopped.sink.diags, &want = ref.sink.diags;
    if (stopped.r.status != 1 || got.size() > want.size() ||
        !std::equal(got.begin(), got.end(), want.begin(), same_diag))
      differs("2", "a cancelled run reported otherwise");
    if (stopped.has_game || stopped.has_sym || listing() != before)
      differs("2", "a cancelled run left files");
  } else {
    compare("2", ref, stopped);
  }

  outcome_rec again;
  run(opt, disk, again);
  compare("3", ref, again);

  compile_options check = opt;
  check.write_game = false;
  outcome_rec checked;
  run(check, disk, checked);
  if (checked.r.status != ref.r.status) differs("4", "check-only status differs");
  if (!same_diags(ref.sink.diags, checked.sink.diags))
    differs("4", "check-only diagnostics differ");
  if (checked.has_game || checked.has_sym || listing() != before)
    differs("4", "a check-only run wrote files");

  if (from_memory) {
    memory_provider mem;
    for (const auto &p : parts) {
      mem.set(p.first, p.second);
      remove(p.first.c_str());
    }
    outcome_rec served;
    run(opt, mem, served);
    compare("5", ref, served);
  }
  return 0;
}
