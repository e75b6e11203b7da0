/*   "main" : command line and start-up of qgfc   */
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "diag/diag.h"
#include "driver/compile.h"
#include "filename/fileaccess.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "gamefile/symfile.h"
#include "gamefile/writer.h"
#include "switches/switches.h"
#include "symbol/symtab.h"
#include "util/host.h"
#include "util/memory.h"
#include "util/report.h"
#include "util/stdstreams.h"
#include "util/version.h"

static bool end_cmd_options = false;  // "--" seen: the rest are file names
static fc_type out_fc = nullptr;

// The banner comes before anything else the run prints, and only then: the
// long options --help and --version print without it, -q leaves it out.
static void banner() {
  static bool shown = false;
  if (shown || quiet_mode) return;
  shown = true;
  rprintf("qgfc: adventure game compiler producing game data files (.qgf)\n");
  rprintf("Version %s\n", program_version);
  rprintf("[%s]\n", portstr);
  writeln("");
}

static void helpmsg() {
  banner();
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
  debug_mode = 1;
  // The dialect's PURE_ settings come from version_defaults.
  for (uint8_t *sw : {&PURE_TIME, &PURE_ADJ, &PURE_NOUN, &PURE_SYN, &verboseflag, &irun_mode})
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

[[noreturn]] static void usage_error(const char *fmt, const char *what) {
  banner();
  rprintf(fmt, what);
  helpmsg();
  exit(1);
}

[[noreturn]] static void long_help(const char *) {
  rprintf(
      "Usage: qgfc [options] <game name>\n"
      "Compiles an adventure game written in the AGT source language into a\n"
      "game data file (.qgf). The game is <name>.agt, or the split form\n"
      "<name>.dat, .cmd, .msg with <name>.std or agt.std.\n"
      "\n"
      "Options (a letter may be followed by + or - to turn it on or off; several\n"
      "letters may follow one -; long options and letters mix in any order):\n"
      "  -h, -?               print the short help text\n"
      "  -o <name>            base name of the game file (default: the game's\n"
      "                       directory and name, with .qgf)\n"
      "  -d, -d-              debugging enabled in the game (the default; the\n"
      "                       source can turn it off with NO_DEBUG) / disabled\n"
      "  -e, -e-              diagnostics to standard error / standard output\n"
      "  -q, --quiet          print only diagnostics, and the line saying that\n"
      "                       no game file was created when the run fails\n"
      "  --werror             warnings make the run fail: no game file, status 1\n"
      "  --error-format=FORM  classic (the default): \"Error in FILE line N: ...\"\n"
      "                       gnu: \"FILE:LINE: LEVEL: MESSAGE\" on standard error\n"
      "  --symbols            also write GAME.sym: every label, its kind, number\n"
      "                       and place of declaration (JSON)\n"
      "  -s                   list the symbol table after the first pass\n"
      "  -k                   report hash collisions of the keyword tables\n"
      "  -m                   write the records of the earlier file revision\n"
      "  --help               print this text\n"
      "  --version            print the version\n"
      "  --                   the arguments after it are file names\n"
      "\n"
      "Exit status: 0 when the game file was written (and after the help or\n"
      "version text); 1 when errors prevented it, on a usage error and on a\n"
      "fatal error.\n");
  check_console();
  exit(0);
}

[[noreturn]] static void long_version(const char *) {
  rprintf("qgfc %s\n", program_version);
  rprintf("adventure game compiler producing game data files (.qgf)\n");
  check_console();
  exit(0);
}

static void set_quiet(const char *) { quiet_mode = true; }

static void set_werror(const char *) { werror_mode = true; }

static void set_symbols(const char *) { symfile_wanted = true; }

static void set_error_format(const char *form) {
  if (strcmp(form, "gnu") == 0)
    gnu_form = true;
  else if (strcmp(form, "classic") == 0)
    gnu_form = false;
  else
    usage_error("Do not recognize error format %s\n", form);
  // The shared modules' warnings and fatal errors follow the same form.
  report_prog = gnu_form ? "qgfc" : nullptr;
}

// The long options: the name after "--", whether a value follows (as
// "--name=VALUE" or as the next argument), and what the option does.
struct long_option_rec {
  const char *name;
  bool takes_value;
  void (*apply)(const char *value);
};

static const long_option_rec long_options[] = {
    {"help", false, long_help},
    {"version", false, long_version},
    {"quiet", false, set_quiet},
    {"werror", false, set_werror},
    {"symbols", false, set_symbols},
    {"error-format", true, set_error_format},
};

// arg is one argument without its leading "--", next the argument after it.
// Returns 1 when next was used as the option's value.
static int parse_long_option(const char *arg, const char *next) {
  size_t len = strcspn(arg, "=");
  for (const long_option_rec &o : long_options) {
    if (strlen(o.name) != len || strncmp(o.name, arg, len) != 0) continue;
    if (!o.takes_value) {
      if (arg[len] == '=') break;
      o.apply(nullptr);
      return 0;
    }
    if (arg[len] == '=') {
      o.apply(arg + len + 1);
      return 0;
    }
    if (next == nullptr) {
      banner();
      rprintf("--%s requires a value\n", o.name);
      exit(1);
    }
    o.apply(next);
    return 1;
  }
  usage_error("Do not recognize option --%s\n", arg);
}

// opt is one argument without its leading "-", next the argument after it.
// Returns 1 when next was used as the name of "-o" or a long option's value.
static int parse_options(const char *opt, const char *next) {
  if (strcmp(opt, "-") == 0) {
    end_cmd_options = true;
    return 0;
  }
  if (opt[0] == '-') return parse_long_option(opt + 1, next);
  for (; *opt != '\0'; opt++) {
    switch (tolower(static_cast<unsigned char>(*opt))) {
      case 'h':
      case '?':
        helpmsg();
        check_console();
        exit(0);
      case 'q': quiet_mode = setarg(&opt); break;
      case 'd': debug_mode = setarg(&opt); break;
      case 'e': err_to_stdout = !setarg(&opt); break;
      case 'i': setarg(&opt); break;  // accepted; it has no effect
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
        release_file_context(&out_fc);
        if (name != nullptr) out_fc = init_file_context(name, fQGF);
        // A name without a base name ("", "dir/", ".qgf") names no file.
        if (out_fc == nullptr || out_fc->shortname == nullptr) {
          banner();
          rprintf("-o requires a file name\n");
          exit(1);
        }
        return used;
      }
      default: {
        char letter[2] = {*opt, '\0'};
        usage_error("Do not recognize option %s\n", letter);
      }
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
  ensure_std_streams();
  set_signals();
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
  banner();
  int status = compile_game(fc, out_fc);
  check_console();
  return status;
}
