/*   "main" : command line and message loop of qgfc-lsp   */
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lsp/check.h"
#include "lsp/rpc.h"
#include "lsp/server.h"
#include "util/version.h"

// Reads the options, makes a scratch directory and then serves one editor from a single poll loop.
// The loop waits on standard input and, while there is one, on the check worker's descriptor.
// Input bytes are gathered in a buffer, cut into messages and handed to the server; a finished
// check is handed over for publishing. When the server is done or the input ends, the server is
// stopped first and the scratch directory removed after it.
static const char *help_text =
    "Usage: qgfc-lsp [options]\n"
    "A language server for adventure games written in the AGT source language:\n"
    "speaks the Language Server Protocol over standard input and output, and\n"
    "logs to standard error. An editor starts it; it is not run by hand.\n"
    "\n"
    "It checks each game as it is edited (with the qgfc compiler, from the\n"
    "editor's unsaved texts) and offers diagnostics, an outline, folding,\n"
    "hover, completion, go to definition, references, label search and\n"
    "rename.\n"
    "\n"
    "Options:\n"
    "  --qgfc PATH   check with the compiler program PATH (run on a scratch\n"
    "                copy of the game) instead of the compiler built in\n"
    "  --verbose     log each message and the time of each check\n"
    "  --stdio       talk over standard input and output (the default)\n"
    "  --help        print this text\n"
    "  --version     print the version\n";

int main(int argc, char **argv) {
  server_options_rec opt;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      fputs(help_text, stdout);
      return 0;
    }
    if (a == "--version") {
      printf("qgfc-lsp %s\nlanguage server for the AGT source language\n", program_version);
      return 0;
    }
    if (a == "--stdio") continue;
    if (a == "--verbose") {
      opt.verbose = true;
      continue;
    }
    // Without a following argument this does not match, and the option ends in the unknown-option
    // message below.
    if (a == "--qgfc" && i + 1 < argc) {
      opt.qgfc = argv[++i];
      continue;
    }
    if (a.rfind("--qgfc=", 0) == 0) {
      // 7 is the length of "--qgfc=".
      opt.qgfc = a.substr(7);
      continue;
    }
    fprintf(stderr, "qgfc-lsp: unknown option %s (try --help)\n", a.c_str());
    return 1;
  }
  // With the signal ignored, writing to an editor that has gone makes write fail, which rpc_send
  // reports, instead of killing the process before its cleanup.
  signal(SIGPIPE, SIG_IGN);
  const char *tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/qgfc-lsp-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back(0);
  if (mkdtemp(dir.data()) == nullptr) {
    fprintf(stderr, "qgfc-lsp: cannot make a scratch directory %s: %s\n", pattern.c_str(),
            strerror(errno));
    return 1;
  }
  opt.scratch = dir.data();
  server_init(opt);

  rpc_input_rec in;
  while (!server_done()) {
    worker_rec &w = server_worker();
    pollfd fds[2] = {{0, POLLIN, 0}, {w.fd, POLLIN, 0}};
    int n = poll(fds, w.fd >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The worker first: a finished check is published before the edits
    // read in this round supersede it (they would discard it otherwise).
    if (w.fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && worker_read(w))
      server_worker_done();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      rpc_fill(0, in);
      std::string body;
      int got;
      // One read may bring several messages or only part of one, so whole ones are taken until
      // none is left; the rest waits in the buffer.
      while (!server_done() && (got = rpc_take(in, body)) != 0) {
        if (got > 0) server_message(body);
        else log_line("a message with a bad header was dropped");
      }
      // Tested only after the buffered messages have been handled, so the last ones before the end
      // still count.
      if (in.eof) break;
    }
  }
  server_stop();
  remove_tree(opt.scratch);
  // Input that ends before the server is done gives status 1.
  return server_done() ? server_exit_status() : 1;
}
