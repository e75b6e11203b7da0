/*   "check" : a check-only compile of one game, run in a worker process   */
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct check_note_rec {
  std::string message;
  std::string file;  // absolute path, empty = the diagnostic's own file
  int32_t line = 0, column = 0, end_column = 0;  // 0 = unknown; columns are bytes from 1
};

struct check_diag_rec {
  int level = 2;       // 0 note, 1 warning, 2 error, 3 fatal error
  std::string name;    // the diagnostic's name, may be empty
  std::string file;    // absolute path, empty = none (the game's main file is meant)
  int32_t line = 0;    // 0 = none
  int32_t column = 0, end_column = 0;
  std::string message;
  std::vector<check_note_rec> notes;
};

struct check_label_rec {
  std::string name, kind;
  int32_t number = -1;  // -1: none (a define)
  std::string file;     // absolute path; empty for a label declared nowhere
  int32_t line = 0;
};

struct check_request_rec {
  std::string dir;   // the game's directory (absolute)
  std::string game;  // the game's name as the command line gives it (file name, no extension)
  std::map<std::string, std::string> overlays;  // absolute path -> the editor's unsaved text
  std::string qgfc;  // a compiler program to run instead of the compile linked in; empty = none
  std::string scratch;  // a directory the compile may create and use; removed after it
};

struct check_result_rec {
  bool finished = false;    // the worker delivered a result
  std::string failure;      // why not, when it did not
  int status = 1;
  std::vector<check_diag_rec> diags;
  bool have_labels = false;
  std::vector<check_label_rec> labels;
  // Or, where the labels come as the compiler's symbol file, its text (file
  // names in it relative to the game's directory), read when first needed.
  std::string sym_text;
  // On their way from the worker, the labels travel as one line each
  // (name, kind, number, file, line, tab-separated), read when first needed.
  std::string label_lines;
};

// The labels of label_lines.
std::vector<check_label_rec> read_label_lines(const std::string &lines);

// Runs the compile of req in this process and returns what it found. Lives
// in adapter.cpp: the one place that knows how the compiler is called.
check_result_rec check_run(const check_request_rec &req);

// The worker: a child process running check_run, its result coming back
// through a pipe as JSON. The server polls fd; a newer edit kills it.
struct worker_rec {
  pid_t pid = -1;
  int fd = -1;
  std::string out;
  std::string game;         // key of the game being compiled
  uint64_t generation = 0;  // of the game's sources when it started
  double started = 0;       // monotonic seconds
  std::string scratch;      // removed when the worker has ended
};

// Limits of a worker: address space and processor time.
constexpr uint64_t WORKER_MEMORY = 4ull << 30;
constexpr int WORKER_SECONDS = 120;

bool worker_start(worker_rec &w, const check_request_rec &req);
// Reads what the worker has sent; true when it has finished (then
// worker_finish gives its result).
bool worker_read(worker_rec &w);
check_result_rec worker_finish(worker_rec &w);
// Stops a running worker at once; nothing of it is kept.
void worker_kill(worker_rec &w);
bool worker_busy(const worker_rec &w);

// Removes a directory tree (scratch files of a compile).
void remove_tree(const std::string &path);

double monotonic_seconds();
