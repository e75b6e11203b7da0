/*   "qgfc_run" : runs the built qgfc on a source and reads its game file   */
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gamefile/fields.h"

namespace qgfc_test {

struct run_result {
  int rc = -1;
  std::string out;             // standard output and standard error
  bool has_qgf = false;
  std::vector<uint8_t> qgf;    // the game file, when one was written
};

// The compiler sits next to the tests directory of the build.
inline std::filesystem::path qgfc_path() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
         "qgfc";
}

inline std::string read_file(const std::filesystem::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Compiles source as game.agt in a fresh directory that also holds the
// companion files given as {name, contents}.
inline run_result run_qgfc(
    const std::string &source,
    const std::vector<std::pair<std::string, std::string>> &companions = {}) {
  char tmpl[] = "/tmp/qgfc_test_XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  std::ofstream(dir / "game.agt", std::ios::binary) << source;
  for (const auto &[name, text] : companions)
    std::ofstream(dir / name, std::ios::binary) << text;
  std::string exe = qgfc_path().string();
  std::string outname = (dir / "stdout").string();
  run_result r;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (freopen(outname.c_str(), "w", stdout) == nullptr) _exit(127);
    dup2(fileno(stdout), fileno(stderr));
    execl(exe.c_str(), "qgfc", "game", (char *)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(dir / "stdout");
  if (std::filesystem::exists(dir / "game.qgf")) {
    r.has_qgf = true;
    std::string q = read_file(dir / "game.qgf");
    r.qgf.assign(q.begin(), q.end());
  }
  std::filesystem::remove_all(dir);
  return r;
}

// Little-endian fields of the game file.
inline uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | (uint32_t)b.at(at + 3) << 24;
}
inline int16_t i16(const std::vector<uint8_t> &b, size_t at) {
  return (int16_t)(b.at(at) | b.at(at + 1) << 8);
}

struct index_entry {
  uint32_t file_offset, blocksize, numrec, recsize;
};
inline index_entry block(const std::vector<uint8_t> &b, int i) {
  size_t at = 16 + 16 * (size_t)i;
  return {u32(b, at), u32(b, at + 4), u32(b, at + 8), u32(b, at + 12)};
}

// Offset of a field of the game information record (block 1).
inline size_t info(const std::vector<uint8_t> &b, size_t field) {
  return block(b, 1).file_offset + field;
}

// The dictionary words in number order.
inline std::vector<std::string> dictionary(const std::vector<uint8_t> &b) {
  index_entry text = block(b, 20), idx = block(b, 21);
  std::string plain;
  for (uint32_t i = 0; i < text.numrec; i++)
    plain += (char)scramble_byte(b.at(text.file_offset + i));
  std::vector<std::string> words;
  for (uint32_t w = 0; w < idx.numrec; w++) {
    uint32_t ofs = u32(b, idx.file_offset + 4 * w);
    words.push_back(ofs < plain.size() ? std::string(plain.c_str() + ofs) : "<bad offset>");
  }
  return words;
}

}  // namespace qgfc_test
