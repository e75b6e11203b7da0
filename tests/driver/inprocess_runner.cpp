/*   "inprocess_runner" : many compiles in one process, each as qgfc would run it   */
// Reads jobs, one a line: a working directory, the provider ("disk" or
// "memory"), the file that takes the job's standard output, the one that
// takes its standard error, then the arguments of qgfc; fields are
// separated by tabs. Each job runs as qgfc's main would: the command line
// is read into the options, the banner printed, the game compiled; its
// exit status and the number of opens answered from memory buffers (the
// opens asked for, with "inject") are written to the standard output
// file's name + ".rc". With
// "memory" every regular file of the directory tree (but game and symbol
// files) is loaded into a memory_provider buffer and removed from the disk
// for the compile, then put back. With "check" a check-only compile and a
// full one run on the disk, and every difference between their diagnostics
// (or a file the check-only one changed) is written to the standard output
// file's name + ".check". With "inject:KIND:N" the files are read from the
// disk, and the N-th open of the compile (counting from 1 over both passes)
// fails as KIND says instead: "fatal" (the file cannot be read: EACCES),
// "internal" (an internal error), "alloc" (the provider runs out of memory:
// std::bad_alloc) or "cancel" (the caller's cancel flag is set; the compile
// stops at the next line); with KIND "oom" the N-th allocation of the
// compile's allocator fails instead, and the number written in place of
// the opens served is the number of allocations asked for. "--repeat N"
// runs the job list N times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "driver/cmdline.h"
#include "driver/run.h"
#include "filename/provider.h"
#include "util/failure.h"
#include "util/memory.h"

namespace {

struct job_rec {
  std::string dir, provider, out, err;
  std::vector<std::string> args;
};

// The disk, but the n-th open fails the compile as kind says.
struct injecting_provider : source_provider {
  std::string kind;
  int32_t n = 0, opens = 0;
  std::atomic<bool> stop{false};
  disk_provider disk;
  int open(const char *path, source_stream_rec &out) override {
    if (++opens != n) return disk.open(path, out);
    if (kind == "fatal") return EACCES;
    if (kind == "internal") internal_error("INTERNAL ERROR: injected at an open.");
    if (kind == "alloc") throw std::bad_alloc();
    stop = true;
    return disk.open(path, out);
  }
};

std::vector<std::string> split_tabs(const std::string &line) {
  std::vector<std::string> f;
  size_t i = 0;
  for (;;) {
    size_t j = line.find('\t', i);
    f.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return f;
    i = j + 1;
  }
}

std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_output(const std::string &name) {
  auto ends = [&](const char *ext) {
    size_t n = strlen(ext);
    return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
  };
  return ends(".qgf") || ends(".sym");
}

// Every regular file under dir (a relative path), but game and symbol files.
void source_files(const std::string &dir, std::vector<std::string> &out) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      source_files(path, out);
    else if (S_ISREG(st.st_mode) && !is_output(name) && access(path.c_str(), R_OK) == 0)
      out.push_back(path);
  }
  closedir(d);
}

// Every entry of the tree under dir, sorted.
void list_files(const std::string &dir, std::vector<std::string> &out) {
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    out.push_back(path);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) list_files(path, out);
  }
  closedir(d);
  std::sort(out.begin(), out.end());
}

// Runs one job as qgfc's main does; returns its exit status. served: the
// opens a memory provider answered from its buffers.
int run_job(const job_rec &job, int32_t &served) {
  std::vector<char *> argv;
  static char prog[] = "qgfc";
  argv.push_back(prog);
  std::vector<std::string> args = job.args;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  compile_options opt;
  int status = 0;
  try {
    if (!parse_command_line(static_cast<int>(argv.size()) - 1, argv.data(), opt, &status))
      return status;
  } catch (const run_failure &f) {
    report_failure(f);
    return 1;
  }
  console_sinks sinks(opt);
  compile_result r;
  if (job.provider == "check") {
    // A check-only compile writes nothing and reports what the full compile
    // then reports; "check" runs both and prints each difference.
    std::vector<std::string> before;
    list_files(".", before);
    disk_provider disk;
    compile_options check = opt;
    check.write_game = false;
    collect_sink checked, full;
    compile_result c = compile_game(check, disk, checked);
    std::vector<std::string> after;
    list_files(".", after);
    FILE *said = fopen((job.out + ".check").c_str(), "w");
    if (said == nullptr) exit(2);
    if (after != before) fprintf(said, "check-only compile changed the files\n");
    r = compile_game(opt, disk, full);
    // What only writing can meet: the output file cannot be made.
    bool write_failed = !full.diags.empty() && full.diags.back().origin == D_MODULE &&
                        full.diags.back().level == E_FATAL && c.status == 0;
    if (write_failed) full.diags.pop_back();
    if (c.status != r.status && !write_failed)
      fprintf(said, "status %d, full compile %d\n", c.status, r.status);
    size_t n = std::max(checked.diags.size(), full.diags.size());
    for (size_t i = 0; i < n; i++) {
      const diag_rec *a = i < checked.diags.size() ? &checked.diags[i] : nullptr;
      const diag_rec *b = i < full.diags.size() ? &full.diags[i] : nullptr;
      if (a != nullptr && b != nullptr && a->message == b->message && a->line == b->line &&
          a->level == b->level && a->file == b->file)
        continue;
      fprintf(said, "diagnostic %zu: check-only [%s] full [%s]\n", i,
              a ? a->message.c_str() : "-", b ? b->message.c_str() : "-");
    }
    fclose(said);
    return r.status;
  }
  if (job.provider.compare(0, 7, "inject:") == 0) {
    injecting_provider inject;
    size_t colon = job.provider.rfind(':');
    inject.kind = job.provider.substr(7, colon - 7);
    inject.n = atoi(job.provider.c_str() + colon + 1);
    opt.cancel = &inject.stop;
    bool oom = inject.kind == "oom";
    fail_allocation_at(oom ? inject.n : 0);
    if (oom) inject.n = 0;
    r = compile_game(opt, inject, sinks.chosen(opt));
    int64_t allocations = fail_allocation_at(0);
    served = oom ? static_cast<int32_t>(allocations) : inject.opens;
  } else if (job.provider == "memory") {
    memory_provider mem;
    std::vector<std::string> files;
    source_files(".", files);
    struct saved_rec {
      std::string path, bytes;
      mode_t mode;
    };
    std::vector<saved_rec> saved;
    for (const std::string &f : files) {
      struct stat st;
      stat(f.c_str(), &st);
      saved.push_back({f, slurp(f), st.st_mode & 07777});
      mem.set(f, saved.back().bytes);
      unlink(f.c_str());
    }
    r = compile_game(opt, mem, sinks.chosen(opt));
    for (const saved_rec &s : saved) {
      std::ofstream o(s.path, std::ios::binary);
      o.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
      o.close();
      chmod(s.path.c_str(), s.mode);
    }
    served = mem.served;
  } else {
    disk_provider disk;
    r = compile_game(opt, disk, sinks.chosen(opt));
  }
  if (r.output_lost || console_lost(opt.form)) return 1;
  return r.status;
}

// Sends descriptor fd to path (created anew) until the returned copy of
// the old one is put back.
int redirect(int fd, const std::string &path) {
  int saved = dup(fd);
  int to = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0 || saved < 0) {
    perror(path.c_str());
    exit(2);
  }
  dup2(to, fd);
  close(to);
  return saved;
}

}  // namespace

int main(int argc, char *argv[]) {
  int repeat = 1;
  const char *list = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
      repeat = atoi(argv[++i]);
    else
      list = argv[i];
  }
  if (list == nullptr) {
    fprintf(stderr, "usage: inprocess_runner [--repeat N] JOBS\n");
    return 2;
  }
  std::vector<job_rec> jobs;
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f = split_tabs(line);
    if (f.size() < 4) continue;
    jobs.push_back({f[0], f[1], f[2], f[3], {f.begin() + 4, f.end()}});
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 2;
  for (int round = 0; round < repeat; round++) {
    for (const job_rec &job : jobs) {
      if (chdir(job.dir.c_str()) != 0) {
        perror(job.dir.c_str());
        return 2;
      }
      fflush(stdout);
      fflush(stderr);
      int out = redirect(1, job.out), err = redirect(2, job.err);
      int32_t served = 0;
      int status = run_job(job, served);
      fflush(stdout);
      fflush(stderr);
      clearerr(stdout);
      clearerr(stderr);
      dup2(out, 1);
      dup2(err, 2);
      close(out);
      close(err);
      if (chdir(cwd) != 0) return 2;
      FILE *rc = fopen((job.out + ".rc").c_str(), "w");
      if (rc == nullptr) return 2;
      fprintf(rc, "%d %ld\n", status, static_cast<long>(served));
      fclose(rc);
    }
  }
  return 0;
}
