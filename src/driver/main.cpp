/*   "main" : command line and start-up of qgfc   */
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "diag/diag.h"
#include "driver/cmdline.h"
#include "driver/run.h"
#include "filename/fileaccess.h"
#include "filename/provider.h"
#include "util/failure.h"
#include "util/stdstreams.h"

// A run stopped by a signal leaves no temporary game file behind: the
// handler removes it (unlink only, which is safe in a handler) and ends the
// run by the signal's own default action, so the parent sees that signal.
// A write to a pipe whose reader has gone raises SIGPIPE in the writer
// itself (the kernel names the process as its sender): then the handler
// returns, the write fails with EPIPE, and the run ends as any run whose
// output is lost, before or after the game file is in place: status 1, a
// message, no game file. A SIGPIPE sent by another process ends the run.
static void stop_on_signal(int sig, siginfo_t *info, void *) {
  if (sig == SIGPIPE && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid())
    return;
  remove_pending_output();
  signal(sig, SIG_DFL);
  raise(sig);  // blocked until the handler returns, then delivered
}

// Signals whose default action does not end the process, and the two that
// cannot be caught.
static bool leaves_process_running(int sig) {
  switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH: return true;
  }
  return false;
}

// Every signal that would end the run gets the handler, unless it is ignored
// (as the caller chose) or already handled (a sanitizer's fault handlers).
static void set_signals() {
  struct sigaction act;
  memset(&act, 0, sizeof act);
  act.sa_sigaction = stop_on_signal;
  act.sa_flags = SA_SIGINFO;
  sigfillset(&act.sa_mask);  // one handler at a time
  for (int sig = 1; sig < NSIG; sig++) {
    if (leaves_process_running(sig) || sig == SIGXFSZ) continue;
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    sigaction(sig, &act, nullptr);
  }
  // A file size limit then makes the write fail and the run end with a
  // message, instead of killing the process.
  signal(SIGXFSZ, SIG_IGN);
}

int main(int argc, char *argv[]) {
  ensure_std_streams();
  set_signals();
  compile_options opt;
  int status = 0;
  try {
    if (!parse_command_line(argc, argv, opt, &status)) exit(status);
  } catch (const run_failure &f) {
    report_failure(f);
    exit(1);
  }
  disk_provider disk;
  console_sinks sinks(opt);
  compile_result r = compile_game(opt, disk, sinks.chosen(opt));
  if (r.output_lost || console_lost(opt.form)) return 1;
  return r.status;
}
