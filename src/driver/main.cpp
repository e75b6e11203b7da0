/*   "main" : command line and start-up of qgfc   */
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "driver/compile.h"
#include "driver/diag.h"
#include "filename/fileaccess.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "gamefile/writer.h"
#include "symbol/symtab.h"
#include "util/host.h"
#include "util/memory.h"

static bool end_cmd_options = false;  // "--" seen: the rest are file names
static fc_type out_fc = nullptr;

static void helpmsg() {
  rprintf("Syntax: qgfc <options> <game name>\n");
  rprintf("Options:\n");
  rprintf("(most of these can be turned off by putting a - after the option)\n");
  rprintf("-h  Print this help message.\n");
  rprintf("-o <filename>  Specify base name for output file.\n");
  rprintf("-d Compile with debugging enabled.\n");
  rprintf("-e Send error messages to stderr instead of stdout.\n");
}

static void set_defaults() {
  init_flags();
  sym_dumpflag = 0;
  REPORT_COLLISION = 0;
  label_whitespace = 0;
  label_case = 1;
  err_to_stdout = 1;
  no_auxsyn = 1;
  debug_mode = 1;
  for (uint8_t *sw : {&PURE_ROOMTITLE, &PURE_TIME, &PURE_ANSWER, &PURE_ADJ,
                      &PURE_NOUN, &PURE_SYN, &PURE_METAVERB, &PURE_AND,
                      &PURE_HOSTILE, &PURE_PROSUB, &PURE_SUBNAME, &PURE_DUMMY,
                      &PURE_ALL, &PURE_DISAMBIG, &PURE_GETHOSTILE,
                      &PURE_GRAMMAR, &verboseflag, &irun_mode})
    *sw = 2;
}

// *optptr is on an option letter: a "+" or "-" after it is its setting
// (and is stepped over); no suffix means on.
static bool setarg(const char **optptr) {
  char c = (*optptr)[1];
  if (c == '+' || c == '-') {
    (*optptr)++;
    return c == '+';
  }
  return true;
}

// opt is one argument without its leading "-", next the argument after it.
// Returns 1 when next was used as the name of "-o".
static int parse_options(const char *opt, const char *next) {
  if (strcmp(opt, "-") == 0) {
    end_cmd_options = true;
    return 0;
  }
  for (; *opt != '\0'; opt++) {
    switch (tolower(static_cast<unsigned char>(*opt))) {
      case 'h':
      case '?':
        helpmsg();
        exit(0);
      case 'd': debug_mode = setarg(&opt); break;
      case 'e': err_to_stdout = !setarg(&opt); break;
      case 'i': DIAG = setarg(&opt); break;
      case 'k': REPORT_COLLISION = setarg(&opt); break;
      case 's': sym_dumpflag = setarg(&opt); break;
      case 'm': patch_08(); break;
      case 'o': {
        const char *name = opt + 1;
        int used = 0;
        if (*name == '\0') {
          name = next;
          used = 1;
        }
        if (name == nullptr) {
          rprintf("-o requires a file name\n");
          exit(1);
        }
        release_file_context(&out_fc);
        out_fc = init_file_context(name, fQGF);
        return used;
      }
      default:
        rprintf("Do not recognize option %c\n", *opt);
        helpmsg();
        exit(1);
    }
  }
  return 0;
}

// A run stopped by a signal leaves no temporary game file behind: the
// handler removes it (unlink only, which is safe in a handler) and ends the
// run by the signal's own default action, so the parent sees that signal.
static void stop_on_signal(int sig) {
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
  act.sa_handler = stop_on_signal;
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
  set_signals();
  rprintf("qgfc: adventure game compiler producing game data files (.qgf)\n");
  rprintf("Version 1.0\n");
  rprintf("[%s]\n", portstr);
  writeln("");

  end_cmd_options = false;
  set_defaults();
  out_fc = nullptr;
  fc_type fc = nullptr;
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] == '-' && !end_cmd_options) {
      i += parse_options(argv[i] + 1, argv[i + 1]);
    } else if (fc != nullptr) {
      helpmsg();
      exit(1);
    } else {
      fc = init_file_context(argv[i], fAGT);
    }
  }
  if (fc == nullptr) {
    helpmsg();
    exit(1);
  }
  if (out_fc == nullptr) out_fc = convert_file_context(fc, fQGF, nullptr);
  compile_game(fc, out_fc);
  check_console();
  return 0;
}
