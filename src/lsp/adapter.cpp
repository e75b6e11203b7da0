/*   "adapter" : how the language server calls the compiler   */
// The one file that knows how the compiler is called. The worker process
// compiles through the compile call (driver/run.h), reading the editor's
// buffers through a memory provider and collecting the diagnostics and
// labels as records. With --qgfc it runs that program instead, on a
// scratch copy of the game's directory (links to the files on disk, the
// unsaved texts written out), and reads its GNU-form diagnostics and its
// symbol file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "diag/diag.h"
#include "driver/run.h"
#include "filename/provider.h"
#include "lsp/check.h"

namespace fs = std::filesystem;


static std::string absolute_in(const std::string &dir, const std::string &file) {
  if (file.empty()) return "";
  fs::path p(file);
  if (p.is_relative()) p = fs::path(dir) / p;
  return p.lexically_normal().string();
}

static check_result_rec check_in_process(const check_request_rec &req) {
  if (chdir(req.dir.c_str()) != 0) throw std::runtime_error("cannot enter " + req.dir);
  memory_provider src;
  for (const auto &[path, bytes] : req.overlays) src.set(path, bytes);
  compile_options opt;
  opt.game = req.game;
  opt.quiet = true;
  opt.write_game = false;
  opt.collect_labels = true;
  collect_sink sink;
  compile_result res = compile_game(opt, src, sink);
  check_result_rec r;
  r.finished = true;
  r.status = res.status;
  for (const diag_rec &d : sink.diags) {
    check_diag_rec x;
    x.level = (int)d.level;
    x.name = d.name;
    x.file = absolute_in(req.dir, d.file);
    x.line = d.line;
    x.column = d.column;
    x.end_column = d.end_column;
    x.message = d.message;
    for (const diag_note_rec &n : d.notes)
      x.notes.push_back({n.message, absolute_in(req.dir, n.file), n.line, n.column, n.end_column});
    r.diags.push_back(std::move(x));
  }
  // A fatal error ends the run before the labels are collected.
  r.have_labels = res.fatals == 0 && !res.cancelled;
  for (const label_info_rec &l : res.labels)
    r.labels.push_back({l.name, l.kind, l.kind == "define" ? -1 : l.number,
                        absolute_in(req.dir, l.file), l.file.empty() ? 0 : l.line});
  return r;
}

// The scratch copy: every entry of dir linked into copy, and the unsaved
// texts of files below dir written as files (a linked folder on their way
// is made a folder of links first).
static void link_entries(const fs::path &from, const fs::path &to) {
  fs::create_directories(to);
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(from, ec))
    fs::create_symlink(e.path(), to / e.path().filename(), ec);
}

static void write_overlay(const fs::path &dir, const fs::path &copy, const std::string &path,
                          const std::string &bytes) {
  fs::path rel = fs::path(path).lexically_relative(dir);
  if (rel.empty() || *rel.begin() == "..") return;  // the compiler reads only below its folder
  fs::path at = copy, real = dir;
  auto last = std::prev(rel.end());
  std::error_code ec;
  for (auto it = rel.begin(); it != last; ++it) {
    at /= *it;
    real /= *it;
    if (fs::is_symlink(at, ec)) {
      fs::remove(at, ec);
      link_entries(real, at);
    } else if (!fs::exists(at, ec)) {
      fs::create_directories(at, ec);
    }
  }
  at /= *last;
  fs::remove(at, ec);
  std::ofstream f(at, std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

// A file named by the compiler's output (relative to the copy, or a path
// inside it) as the path of the real file.
static std::string real_path(const fs::path &dir, const fs::path &copy, const std::string &file) {
  if (file.empty()) return "";
  fs::path p(file);
  if (p.is_relative()) p = copy / p;
  p = p.lexically_normal();
  fs::path rel = p.lexically_relative(copy);
  if (!rel.empty() && *rel.begin() != "..") return (dir / rel).lexically_normal().string();
  return p.string();
}

static int level_of(const std::string &w) {
  return w == "note" ? 0 : w == "warning" ? 1 : w == "error" ? 2 : 3;
}

static check_result_rec check_with_program(const check_request_rec &req) {
  fs::path dir(req.dir), scratch(req.scratch);
  fs::path copy = scratch / "src", out = scratch / "out";
  link_entries(dir, copy);
  fs::create_directories(out);
  for (const auto &[path, bytes] : req.overlays) write_overlay(dir, copy, path, bytes);

  int err[2];
  if (pipe(err) != 0) throw std::runtime_error("no pipe");
  std::string outbase = (out / req.game).string();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("no process");
  if (pid == 0) {
    close(err[0]);
    dup2(err[1], 2);
    close(err[1]);
    if (chdir(copy.c_str()) != 0) _exit(127);
    execl(req.qgfc.c_str(), "qgfc", "-q", "--error-format=gnu", "--symbols", "-o",
          outbase.c_str(), "--", req.game.c_str(), (char *)nullptr);
    _exit(127);
  }
  close(err[1]);
  std::string text;
  char block[65536];
  for (;;) {
    ssize_t n = read(err[0], block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, (size_t)n);
  }
  close(err[0]);
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(st))
    throw std::runtime_error(std::string("qgfc ended on signal ") + strsignal(WTERMSIG(st)));
  if (WIFEXITED(st) && WEXITSTATUS(st) == 127)
    throw std::runtime_error("cannot run " + req.qgfc);

  check_result_rec r;
  r.finished = true;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 1;
  static const std::regex head(
      "^(.+?):([0-9]+):(?:([0-9]+):)? (fatal error|error|warning|note): (.*)$");
  static const std::regex bare("^qgfc: (fatal error|error|warning|note): (.*)$");
  static const std::regex named("^(.*) \\[-W([a-z0-9-]+)\\]$");
  static const std::regex caret("^ *\\^~*$");
  std::istringstream lines(text);
  std::string l;
  while (std::getline(lines, l)) {
    std::smatch m;
    check_diag_rec d;
    // The caret line under the echoed source: the word's width.
    if (!r.diags.empty() && std::regex_match(l, caret)) {
      check_diag_rec &last = r.diags.back();
      size_t width = l.size() - l.find('^');
      if (!last.notes.empty()) {
        check_note_rec &n = last.notes.back();
        if (n.column > 0) n.end_column = n.column + (int32_t)width;
      } else if (last.column > 0) {
        last.end_column = last.column + (int32_t)width;
      }
      continue;
    }
    if (std::regex_match(l, m, head)) {
      d.file = real_path(dir, copy, m[1]);
      d.line = std::stoi(m[2]);
      d.column = m[3].matched ? std::stoi(m[3]) : 0;
      d.level = level_of(m[4]);
      d.message = m[5];
    } else if (std::regex_match(l, m, bare)) {
      d.level = level_of(m[1]);
      d.message = m[2];
    } else {
      continue;  // the echoed source line, a caret line
    }
    std::smatch n;
    if (std::regex_match(d.message, n, named)) {
      d.name = n[2];
      d.message = n[1];
    }
    // A note without a name right after a diagnostic is its hint; notes
    // of their own are named.
    if (d.level == 0 && d.name.empty() && !r.diags.empty()) {
      r.diags.back().notes.push_back({d.message, d.file, d.line, d.column, 0});
      continue;
    }
    r.diags.push_back(std::move(d));
  }
  std::ifstream sym(outbase + ".sym", std::ios::binary);
  if (sym) {
    std::ostringstream text;
    text << sym.rdbuf();
    r.sym_text = text.str();
    r.have_labels = !r.sym_text.empty();
  }
  return r;
}

check_result_rec check_run(const check_request_rec &req) {
  return req.qgfc.empty() ? check_in_process(req) : check_with_program(req);
}
