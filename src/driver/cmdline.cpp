/*   "cmdline" : the command line of qgfc, read into the options of a compile   */
#include "driver/cmdline.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/catalog.h"
#include "diag/control.h"
#include "diag/forms.h"
#include "diag/suggest.h"
#include "driver/run.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "util/memory.h"
#include "util/version.h"

namespace {

// Ends the reading of the command line with an exit status: a usage error,
// or a text (help, version) that is all the run does.
struct cmdline_stop {
  // Thrown from any depth of the option handling and caught in parse_command_line, which passes
  // the status on to its caller. This lets an option handler end the run without a result of its
  // own.
  int status;
};

// Shared by all the option functions. opt refers to the caller's options, so what was set before a
// stop stays set there.
struct cmdline_state {
  compile_options &opt;
  bool banner_shown = false;
  bool end_options = false;  // "--" seen: the rest are file names
};

}  // namespace

static void banner(cmdline_state &st) {
  // Quiet counts only once it has been read: a usage error before -q still shows the banner. The
  // flag makes repeated calls harmless, as when usage_error and then helpmsg both ask for it.
  if (st.banner_shown || st.opt.quiet) return;
  st.banner_shown = true;
  print_banner();
}

void print_banner() {
  rprintf("qgfc: adventure game compiler producing game data files (.qgf)\n");
  rprintf("Version %s\n", program_version);
  rprintf("[%s]\n", portstr);
  rprintf("\n");
}

static void helpmsg(cmdline_state &st) {
  banner(st);
  rprintf("Syntax: qgfc <options> <game name>\n");
  rprintf("Options:\n");
  rprintf("(most of these can be turned off by putting a - after the option)\n");
  rprintf("-h  Print this help message.\n");
  rprintf("-o <filename>  Specify base name for output file.\n");
  rprintf("-d Compile with debugging enabled.\n");
  rprintf("-e Send error messages to stderr instead of stdout.\n");
}

// A text that is all the run prints: status 0, or 1 when it was lost.
[[noreturn]] static void text_done(cmdline_state &st) {
  throw cmdline_stop{console_lost(st.opt.form) ? 1 : 0};
}

// *optptr is on an option letter: a "+" or "-" after it is its setting
// (and is stepped over); no suffix means on.
static bool setarg(const char **optptr) {
  // On the last letter this reads the ending null, which means on. A suffix leaves the pointer on
  // itself, and the caller's loop steps past it: in "-d-q" debugging is turned off and q is read
  // next.
  char c = (*optptr)[1];
  if (c == '+' || c == '-') {
    (*optptr)++;
    return c == '+';
  }
  return true;
}

// Prints the banner, the message and the short help, in that order, then stops with status 1. fmt
// must hold exactly one %s, which takes what. Callers rely on this not returning and have no
// return after it.
[[noreturn]] static void usage_error(cmdline_state &st, const char *fmt, const char *what) {
  banner(st);
  rprintf(fmt, what);
  helpmsg(st);
  throw cmdline_stop{1};
}

// The unused value parameter gives this the signature that the long_options table needs. The text
// is written by hand, so a new option has to be added here as well as to the parser.
static void long_help(cmdline_state &st, const char *) {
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
      "  --werror, -Werror    warnings make the run fail: no game file, status 1\n"
      "  -Wno-NAME, -WNAME    turn the warning or note NAME off / on again\n"
      "  -Werror=NAME         the warning NAME makes the run fail (-Wno-error=NAME:\n"
      "                       not even under --werror)\n"
      "  --max-errors=N       stop after N errors (0: no limit, the default)\n"
      "  --error-format=FORM  classic (the default): \"Error in FILE line N: ...\"\n"
      "                       gnu: \"FILE:LINE:COL: LEVEL: MESSAGE\" on standard error\n"
      "                       json: one JSON object a diagnostic on standard error\n"
      "  --sarif=FILE         also write the diagnostics to FILE as a SARIF log\n"
      "  --symbols            also write GAME.sym: every label, its kind, number\n"
      "                       and place of declaration (JSON)\n"
      "  -s                   list the symbol table after the first pass\n"
      "  -k                   report hash collisions of the keyword tables\n"
      "  -m                   write the records of the earlier file revision\n"
      "  --help               print this text\n"
      "  --version            print the version\n"
      "  --list-diagnostics   print every diagnostic: name, level and message\n"
      "  --                   the arguments after it are file names\n"
      "\n"
      "Exit status: 0 when the game file was written (and after the help or\n"
      "version text); 1 when errors prevented it, on a usage error and on a\n"
      "fatal error.\n");
  text_done(st);
}

static void long_version(cmdline_state &st, const char *) {
  rprintf("qgfc %s\n", program_version);
  rprintf("adventure game compiler producing game data files (.qgf)\n");
  text_done(st);
}

// One line per kind: name, level and message text, separated by tabs.
static void list_diagnostics(cmdline_state &st, const char *) {
  for (size_t i = 0; i < diag_catalog_size; i++) {
    const diag_kind_rec &k = diag_catalog[i];
    rprintf("%s\t%s\t%s\n", k.name, gnu_level_word[k.level], k.text);
  }
  text_done(st);
}

static void set_quiet(cmdline_state &st, const char *) { st.opt.quiet = true; }

static void set_werror(cmdline_state &st, const char *) { st.opt.werror = true; }

static void set_symbols(cmdline_state &st, const char *) { st.opt.symbols = true; }

static void set_error_format(cmdline_state &st, const char *form) {
  if (strcmp(form, "gnu") == 0)
    st.opt.form = FORM_GNU;
  else if (strcmp(form, "classic") == 0)
    st.opt.form = FORM_CLASSIC;
  else if (strcmp(form, "json") == 0)
    st.opt.form = FORM_JSON;
  else
    usage_error(st, "Do not recognize error format %s\n", form);
}

static void set_sarif(cmdline_state &st, const char *file) {
  // "--sarif=" arrives here as an empty value. The %s in the text is filled with nothing, as
  // usage_error expects one.
  if (*file == '\0') usage_error(st, "--sarif requires a file name%s\n", "");
  st.opt.sarif = file;
}

static void set_max_errors(cmdline_state &st, const char *value) {
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old value would make a good number
  // look bad.
  errno = 0;
  long n = strtol(value, &end, 10);
  // Refuses an empty value, trailing text as in "12x", negative numbers and what does not fit an
  // int32_t. The INT32_MAX test matters where long is wider than 32 bits; errno catches what
  // overflows long itself. 0 passes.
  if (*value == '\0' || *end != '\0' || n < 0 || n > INT32_MAX || errno != 0)
    usage_error(st, "Invalid value for --max-errors: %s\n", value);
  st.opt.control.max_errors = static_cast<int32_t>(n);
}

// The long options: the name after "--", whether a value follows (as
// "--name=VALUE" or as the next argument), and what the option does.
struct long_option_rec {
  const char *name;
  bool takes_value;
  // value is null for an option that takes none. The function may throw cmdline_stop instead of
  // returning.
  void (*apply)(cmdline_state &st, const char *value);
};

// Used both to recognise an option and to suggest one for a misspelt name, so a new row serves
// both.
static const long_option_rec long_options[] = {
    {"help", false, long_help},
    {"version", false, long_version},
    {"quiet", false, set_quiet},
    {"werror", false, set_werror},
    {"symbols", false, set_symbols},
    {"error-format", true, set_error_format},
    {"sarif", true, set_sarif},
    {"max-errors", true, set_max_errors},
    {"list-diagnostics", false, list_diagnostics},
};

// arg is one argument without its leading "--", next the argument after it.
// Returns 1 when next was used as the option's value.
static int parse_long_option(cmdline_state &st, const char *arg, const char *next) {
  // The length of the name alone: 5 for "sarif=x" and also for "sarif".
  size_t len = strcspn(arg, "=");
  for (const long_option_rec &o : long_options) {
    // Comparing the lengths first rules out prefixes, so neither "quie" nor "quietly" is taken for
    // "quiet".
    if (strlen(o.name) != len || strncmp(o.name, arg, len) != 0) continue;
    if (!o.takes_value) {
      // A value given to an option that takes none leaves the loop, so "--quiet=1" is reported as
      // not recognised.
      if (arg[len] == '=') break;
      o.apply(st, nullptr);
      return 0;
    }
    if (arg[len] == '=') {
      o.apply(st, arg + len + 1);
      return 0;
    }
    // next is null when the option is the last argument.
    if (next == nullptr) {
      banner(st);
      rprintf("--%s requires a value\n", o.name);
      throw cmdline_stop{1};
    }
    o.apply(st, next);
    return 1;
  }
  // The closest long option as a hint, on the same line.
  std::string name(arg, len);
  // s keeps only a view of name, so name must be a variable that lives as long. For "quite" the
  // limit is 1 and "quiet" is one transposition away, so it becomes the hint.
  suggest_rec s(name);
  for (const long_option_rec &o : long_options) s.offer(o.name);
  std::string hint = s.best();
  if (!hint.empty()) {
    std::string text = "Do not recognize option --" + std::string(arg) + "; did you mean '--" +
                       hint + "'?\n";
    // The text contains the user's argument, so it is passed through %s; a percent sign in it
    // would otherwise be read as a format.
    usage_error(st, "%s", text.c_str());
  }
  usage_error(st, "Do not recognize option --%s\n", arg);
}

// Whether name names a game file: it has a base name ("", "dir/" and
// ".qgf" do not).
static bool names_game_file(const char *name) {
  fc_type fc = init_file_context(name, fQGF);
  // Must come before the release, since it reads the context.
  bool ok = fc != nullptr && fc->shortname != nullptr;
  release_file_context(&fc);
  return ok;
}

// opt is one argument without its leading "-", next the argument after it.
// Returns 1 when next was used as the name of "-o" or a long option's value.
static int parse_options(cmdline_state &st, const char *opt, const char *next) {
  // The first "-" is already gone, so "--" arrives as "-" and "--help" as "-help". A lone "-"
  // arrives empty, passes through the loop below and sets nothing.
  if (strcmp(opt, "-") == 0) {
    st.end_options = true;
    return 0;
  }
  if (opt[0] == '-') return parse_long_option(st, opt + 1, next);
  // Tested before the letters because the loop folds case and has no w. It holds only for the
  // first letter: in "-qWerror" the W is refused.
  if (opt[0] == 'W') {
    std::string err = diag_control_option(st.opt.control, opt + 1, &st.opt.werror);
    if (!err.empty()) usage_error(st, "%s\n", err.c_str());
    return 0;
  }
  for (; *opt != '\0'; opt++) {
    // Letters count in either case. The cast is needed because tolower is undefined for a negative
    // char.
    switch (tolower(static_cast<unsigned char>(*opt))) {
      case 'h':
      case '?':
        helpmsg(st);
        // Does not return, so no break is needed before the next case.
        text_done(st);
      case 'q': st.opt.quiet = setarg(&opt); break;
      case 'd': st.opt.debug = setarg(&opt); break;
      // The option and the field have opposite senses: "-e" sets the field to false, "-e-" to
      // true.
      case 'e': st.opt.diag_to_stdout = !setarg(&opt); break;
      // setarg is still called to step over a suffix; otherwise the "-" of "-i-" would be read as
      // an unknown option letter.
      case 'i': setarg(&opt); break;  // accepted; it has no effect
      case 'k': st.opt.report_collisions = setarg(&opt); break;
      case 's': st.opt.dump_symbols = setarg(&opt); break;
      case 'm': st.opt.old_format = true; break;
      // Takes the rest of the argument as the name, or the next argument if nothing is left:
      // "-ofoo" and "-o foo" both give foo. It returns at once, as no option letters can follow
      // the name.
      case 'o': {
        const char *name = opt + 1;
        int used = 0;
        if (*name == '\0') {
          name = next;
          used = 1;
        }
        // The null test must come first: next is null when -o ends the command line.
        if (name == nullptr || !names_game_file(name)) {
          banner(st);
          rprintf("-o requires a file name\n");
          throw cmdline_stop{1};
        }
        st.opt.output = name;
        return used;
      }
      default: {
        // usage_error wants a string, so the single letter gets an ending null.
        char letter[2] = {*opt, '\0'};
        usage_error(st, "Do not recognize option %s\n", letter);
      }
    }
  }
  return 0;
}

// Returns true when the compile can go ahead, or false when the run is to end with *status.
// *status is set in both cases.
bool parse_command_line(int argc, char *argv[], compile_options &opt, int *status) {
  cmdline_state st{opt};
  bool have_game = false;
  try {
    for (int i = 1; i < argc; i++) {
      if (argv[i][0] == '-' && !st.end_options) {
        // Skips the next argument when it was used as a value. For the last argument argv[i + 1]
        // is the null that ends argv.
        i += parse_options(st, argv[i] + 1, argv[i + 1]);
      } else if (have_game) {
        helpmsg(st);
        throw cmdline_stop{1};
      } else {
        // The context serves only to test whether the argument gives a file name and is released
        // again. An argument that gives none leaves have_game false, so a later one can still name
        // the game.
        fc_type fc = init_file_context(argv[i], fAGT);
        have_game = fc != nullptr;
        if (have_game) opt.game = argv[i];
        release_file_context(&fc);
      }
    }
    if (!have_game) {
      helpmsg(st);
      throw cmdline_stop{1};
    }
  } catch (const cmdline_stop &stop) {
    *status = stop.status;
    return false;
  }
  // Printed only after all arguments are read, so -q silences it wherever it stands.
  banner(st);
  *status = 0;
  return true;
}
