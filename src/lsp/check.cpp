/*   "check" : a check-only compile of one game, run in a worker process   */
#include "lsp/check.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Counts from an arbitrary start and does not follow changes of the wall clock, so only
// differences of two readings mean anything; 2 s and 500000000 ns give 2.5.
double monotonic_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// Runs in the worker; from_json in the server reads the same keys back, so a key changed in one
// must change in the other. The finished and failure fields are not sent.
static json to_json(const check_result_rec &r) {
  json diags = json::array();
  for (const check_diag_rec &d : r.diags) {
    json notes = json::array();
    for (const check_note_rec &n : d.notes)
      notes.push_back({{"message", n.message}, {"file", n.file}, {"line", n.line},
                       {"column", n.column}, {"end_column", n.end_column}});
    diags.push_back({{"level", d.level}, {"name", d.name}, {"file", d.file}, {"line", d.line},
                     {"column", d.column}, {"end_column", d.end_column},
                     {"message", d.message}, {"notes", notes}});
  }
  // Tens of thousands of labels as JSON objects would cost more than the
  // compile: they go as lines in one string.
  std::string lines;
  // A tab or newline inside a name would split the record, so each becomes a space.
  auto field = [&](const std::string &f) {
    for (char c : f) lines += c == '\t' || c == '\n' ? ' ' : c;
  };
  for (const check_label_rec &l : r.labels) {
    field(l.name);
    lines += '\t';
    field(l.kind);
    lines += '\t' + std::to_string(l.number) + '\t';
    field(l.file);
    lines += '\t' + std::to_string(l.line) + '\n';
  }
  return {{"status", r.status}, {"diags", diags}, {"have_labels", r.have_labels},
          {"label_lines", lines}, {"sym_text", r.sym_text}};
}

// Leaves labels empty and keeps label_lines as text for read_label_lines. A missing key or wrong
// type throws, which worker_finish turns into a failure.
static check_result_rec from_json(const json &j) {
  check_result_rec r;
  r.finished = true;
  r.status = j.at("status").get<int>();
  for (const json &d : j.at("diags")) {
    check_diag_rec x;
    x.level = d.at("level").get<int>();
    x.name = d.at("name").get<std::string>();
    x.file = d.at("file").get<std::string>();
    x.line = d.at("line").get<int32_t>();
    x.column = d.at("column").get<int32_t>();
    x.end_column = d.at("end_column").get<int32_t>();
    x.message = d.at("message").get<std::string>();
    for (const json &n : d.at("notes"))
      x.notes.push_back({n.at("message").get<std::string>(), n.at("file").get<std::string>(),
                         n.at("line").get<int32_t>(), n.at("column").get<int32_t>(),
                         n.at("end_column").get<int32_t>()});
    r.diags.push_back(std::move(x));
  }
  r.have_labels = j.at("have_labels").get<bool>();
  r.label_lines = j.at("label_lines").get<std::string>();
  r.sym_text = j.at("sym_text").get<std::string>();
  return r;
}

std::vector<check_label_rec> read_label_lines(const std::string &lines) {
  std::vector<check_label_rec> r;
  size_t pos = 0;
  while (pos < lines.size()) {
    size_t eol = lines.find('\n', pos);
    if (eol == std::string::npos) eol = lines.size();
    std::string f[5];
    int n = 0;
    // The loop includes eol itself, since reaching it closes the last field. "lamp, noun, 200,
    // /g/a.agt, 12" with tabs for the commas has four tabs, and the end brings n to 5; a line with
    // fewer fields is dropped. Stopping at 5 keeps f[n] inside the array.
    for (size_t i = pos; i <= eol && n < 5; i++) {
      if (i == eol || lines[i] == '\t') n++;
      else f[n] += lines[i];
    }
    if (n == 5) r.push_back({f[0], f[1], (int32_t)atol(f[2].c_str()), f[3], (int32_t)atol(f[4].c_str())});
    pos = eol + 1;
  }
  return r;
}

// A pipe may take only part of the text in one write, so this goes on from where the last one
// stopped.
static bool write_all(int fd, const std::string &s) {
  const char *p = s.data();
  size_t left = s.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= (size_t)n;
  }
  return true;
}

// On false, w is unchanged. On success its pid and fd are overwritten, so w must not hold a
// running worker; game and generation are left to the caller.
bool worker_start(worker_rec &w, const check_request_rec &req) {
  int p[2];
  // Close-on-exec keeps a program started by the worker from holding the write end open, which
  // would delay the end of file that worker_read waits for.
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    return false;
  }
  if (pid == 0) {
    // The worker: its own process group, so that killing it ends whatever
    // it started too; bounded; its output only through the pipe.
    setpgid(0, 0);
    close(p[0]);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer reserves far more address space for its shadow.)
    rlimit mem{WORKER_MEMORY, WORKER_MEMORY};
    setrlimit(RLIMIT_AS, &mem);
#endif
    rlimit cpu{(rlim_t)WORKER_SECONDS, (rlim_t)WORKER_SECONDS};
    setrlimit(RLIMIT_CPU, &cpu);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
    }
    // A handler setting inherited from the parent could otherwise ignore the signal.
    signal(SIGPIPE, SIG_DFL);
    std::string msg;
    try {
      // Text that is not valid UTF-8 would make dump throw; replace puts a substitute character
      // there instead.
      msg = to_json(check_run(req)).dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception &e) {
      msg = json({{"failure", e.what()}}).dump();
    }
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(write_all(p[1], msg) ? 0 : 1);
  }
  // Set on both sides of the fork, so the group exists whichever process runs first.
  setpgid(pid, pid);
  close(p[1]);
  // Lets worker_read drain what is there and return instead of waiting.
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
  w.pid = pid;
  w.fd = p[0];
  w.out.clear();
  w.started = monotonic_seconds();
  w.scratch = req.scratch;
  return true;
}

bool worker_read(worker_rec &w) {
  char block[65536];
  for (;;) {
    ssize_t n = read(w.fd, block, sizeof block);
    if (n > 0) {
      w.out.append(block, (size_t)n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    return true;  // end of the pipe: the worker is done (or dead)
  }
}

// To be called once worker_read has returned true, as the group is killed first and w.out is then
// taken as complete.
check_result_rec worker_finish(worker_rec &w) {
  close(w.fd);
  w.fd = -1;
  int st = 0;
  kill(-w.pid, SIGKILL);  // anything the worker left running
  while (waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
  }
  w.pid = -1;
  remove_tree(w.scratch);
  check_result_rec r;
  if (WIFSIGNALED(st)) {
    r.failure = std::string("the compile ended on signal ") + strsignal(WTERMSIG(st));
    return r;
  }
  // Empty or cut-off output makes parse throw, so it ends as a failure with finished still false.
  try {
    json j = json::parse(w.out);
    if (j.contains("failure")) {
      r.failure = j["failure"].get<std::string>();
      return r;
    }
    return from_json(j);
  } catch (const std::exception &e) {
    r.failure = std::string("the compile gave no result (") + e.what() + ")";
  }
  return r;
}

void worker_kill(worker_rec &w) {
  // Needed for more than speed: with pid -1, the second kill would signal every process the server
  // may signal.
  if (w.pid <= 0) return;
  kill(-w.pid, SIGKILL);
  kill(w.pid, SIGKILL);
  close(w.fd);
  w.fd = -1;
  while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  w.pid = -1;
  remove_tree(w.scratch);
}

void remove_tree(const std::string &path) {
  // An empty path means there is no scratch directory; errors in removing one are ignored.
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool worker_busy(const worker_rec &w) { return w.pid > 0; }
