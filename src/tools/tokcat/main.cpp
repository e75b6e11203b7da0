/*   "tokcat" : prints the metacommand token table   */
#include <cstdio>
#include <cstring>

#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "gamedata/optable.h"
#include "tools/tokcat/argtypes.h"
#include "tools/tokcat/markdown.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"
#include "util/stdstreams.h"
#include "util/version.h"

// Prints the condition, action and terminator tables, one token per line with its code, name and
// argument types. main first hands the arguments to parse_options, which looks them up in the
// options table and runs the matching function. A status of 0 or more ends the program there,
// while -1 lets the listing follow. Both ways out pass through output_status. The help text draws
// its argument types from shared tables, so it follows changes to them.
static void typeout(int t) {
  char name[64];
  argtype_name(t, name, sizeof name);
  rprintf("%s", name);
}

static void print_opcode(const opdef *op) {
  rprintf("%s", op->opcode);
  // Gives Name, Name(ARG1) or Name(ARG1,ARG2); the type fields are read only as far as argnum says
  // they count.
  if (op->argnum >= 1) {
    rprintf("(");
    typeout(op->arg1);
    if (op->argnum == 2) {
      rprintf(",");
      typeout(op->arg2);
    }
    rprintf(")");
  }
  rprintf("\n");
}

// No description texts are ever read.
descr_line *qgf_read_descr(int32_t start, int32_t len) {
  (void)start, (void)len;
  return nullptr;
}

// The argument types: the same list, in the same order, as the token
// reference's.
static int print_help() {
  fputs("Usage: tokcat [--help | --version | --markdown]\n"
        "Prints the metacommand tokens that compiled commands use: the conditions\n"
        "(codes 0..142), then the actions (1000..1160) followed by the terminators\n"
        "(2000..2004), each as \"CODE: Name(ARG1,ARG2)\" with the types of its\n"
        "arguments. An argument is written as a label or a number.\n"
        "\n"
        "Argument types; object kinds joined by \"/\" accept any of them:\n",
        stdout);
  argtype_list_rec used = used_argtypes();
  for (int i = 0; i < used.count; i++)
    printf("  %-12s %s\n", used.type[i]->name, used.type[i]->brief);
  fputs("\n"
        "Options:\n"
        "  --help       print this text\n"
        "  --version    print the version\n"
        "  --markdown   print the token reference for authors (docs/tokens.md)\n",
        stdout);
  return 0;
}

static int print_version() {
  printf("tokcat %s\n", program_version);
  printf("lists the metacommand tokens of qgfc\n");
  return 0;
}

// The options: each returns the exit status of the program, or -1 when
// the listing follows.
struct option_rec {
  const char *name;
  int (*run)();
};

static const option_rec options[] = {
    {"--help", print_help},
    {"--version", print_version},
    {"--markdown", print_token_markdown},
};

// The exit status the arguments call for, or -1 to print the listing.
static int parse_options(int argc, char **argv) {
  // The three options in the table all return 0, so the first argument decides the outcome and
  // later ones are not examined.
  for (int i = 1; i < argc; i++) {
    const option_rec *found = nullptr;
    for (const option_rec &o : options)
      if (strcmp(argv[i], o.name) == 0) found = &o;
    if (found == nullptr) {
      fprintf(stderr, "tokcat: unknown argument %s\nTry 'tokcat --help'.\n", argv[i]);
      return 1;
    }
    int rc = found->run();
    if (rc >= 0) return rc;
  }
  return -1;
}

static int run_main(int argc, char **argv) {
  ensure_std_streams();
  int rc = parse_options(argc, argv);
  if (rc >= 0) return output_status("tokcat", rc);
  rprintf("CONDITIONS\n");
  for (int i = 0; i <= LAST_COND; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&cond_def[i]);
  }
  rprintf("\n\nACTIONS\n");
  for (int i = START_ACT; i <= LAST_ACT; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&act_def[i - START_ACT]);
  }
  // The terminators follow the actions under the same heading.
  for (int i = START_END; i <= LAST_END; i++) {
    rprintf(" %4d: ", i);
    print_opcode(&end_def[i - START_END]);
  }
  return output_status("tokcat", 0);
}

// A fatal error of the shared modules unwinds to here.
int main(int argc, char **argv) {
  try {
    return run_main(argc, argv);
  } catch (const run_failure &f) {
    report_failure(f);
    close_interface();
    return 1;
  }
}
