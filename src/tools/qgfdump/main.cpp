/*   "qgfdump" : verifies a compiled game file and shows what it holds   */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/diag.h"
#include "gamefile/formatread.h"
#include "tools/qgfdump/dump.h"
#include "tools/qgfdump/map.h"
#include "tools/qgfdump/summary.h"
#include "tools/qgfdump/symfile.h"
#include "tools/qgfdump/xref.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"
#include "util/stdstreams.h"
#include "util/version.h"

// Shows one compiled game file in the view that the command line selects. run_main drives it all:
// parse_options fills an options_rec, game_file_name settles the path, and load_game reads the
// bytes once the header and index agree with the file size. The image must then pass qgf_verify,
// and for views other than the hex one also xref_verify, before anything of it is printed. Labels
// are loaded after that, just ahead of the views that use them. Failures travel back as exit
// status 1, except a thrown run_failure, which main catches.
static const char help_text[] =
    "Usage: qgfdump [options] GAME[.qgf]\n"
    "Verifies a compiled game file and prints what it holds.\n"
    "\n"
    "Options:\n"
    "  -s, --show LIST   show only these parts; LIST is a comma-separated list of\n"
    "                    part names or block numbers (0..33):\n"
    "                      header index info rooms nouns creatures stdmsgs\n"
    "                      messages questions ustrings texts strings verbs\n"
    "                      wordlists dict roompix globals flagnouns opt pictures\n"
    "                      fonts sounds menu multiverbs preps objflags objprops\n"
    "                      flagtable proptable commands\n"
    "                    (texts, the raw description block, only when asked for)\n"
    "  -x, --hex BLOCK   hex view of block BLOCK (0..33) as stored\n"
    "  -j, --json        the same content as JSON\n"
    "  -c, --check       verify only, and print \"GAME.qgf: OK\"\n"
    "      --symbols FILE  labels from FILE (default: GAME.sym when it exists)\n"
    "      --map[=svg]   rooms and exits as a Graphviz graph (DOT, or SVG by dot)\n"
    "      --summary     counts, starting room, maximum score and author checks\n"
    "  -h, --help        print this text\n"
    "      --version     print the version\n"
    "\n"
    "The whole file is verified before anything is shown. A file that is not a\n"
    "game file, or is damaged or truncated, is reported on standard error with\n"
    "what is wrong, and the exit status is 1.\n";

// What parse_options leaves for run_main. The strings point into argv and are not owned, so they
// are never freed.
struct options_rec {
  bool show[NUM_SECTIONS];
  bool chosen;  // --show was given
  // Block for --hex, or -1 for no hex view; 0 is a real block and cannot mean "none".
  int hex_block;
  bool json, check;
  const char *game;
  const char *symbols;  // --symbols FILE
  int map;              // 1 --map (DOT), 2 --map=svg
  bool summary;
};

// fmt must hold exactly one %s, which takes arg; a message without an argument passes "%s" as fmt
// and its text as arg. The result is the exit status, so callers can return the call itself.
static int usage_error(const char *fmt, const char *arg) {
  fputs("qgfdump: ", stderr);
  fprintf(stderr, fmt, arg);
  fputs("\nTry 'qgfdump --help'.\n", stderr);
  return 1;
}

// A block number 0..33 as written, or -1.
static int block_number(const char *s, size_t len) {
  // Two digits at most keep n at 99 or below, so the sum cannot overflow. "7" and "07" both give
  // 7; "34" passes the digit test but fails the range test at the end.
  if (len == 0 || len > 2) return -1;
  int n = 0;
  for (size_t i = 0; i < len; i++) {
    if (s[i] < '0' || s[i] > '9') return -1;
    n = 10 * n + (s[i] - '0');
  }
  return n < QGF_NUM_BLOCKS ? n : -1;
}

// Marks the parts of one comma-separated list. Repeated --show options add up, since nothing is
// cleared here. On false, the items before the bad one stay marked, which does no harm because the
// caller then gives up.
static bool add_sections(options_rec *o, const char *list) {
  for (const char *p = list;;) {
    const char *end = strchr(p, ',');
    size_t len = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
    int s = -1;
    // The lengths must be equal as well: strncmp over len bytes alone would take "room" for
    // "rooms".
    for (int i = 0; i < NUM_SECTIONS; i++)
      if (strlen(section_name[i]) == len && strncmp(section_name[i], p, len) == 0) s = i;
    int b = block_number(p, len);
    // A name wins over a number. A valid block number can still be refused here, when
    // section_of_block knows no part that shows it.
    if (s < 0 && b >= 0) s = section_of_block(b);
    if (s < 0) return false;
    o->show[s] = true;
    o->chosen = true;
    if (end == nullptr) return true;
    p = end + 1;
  }
}

// The value of option `name` (given as "--name=VALUE", "-xVALUE" or in the
// next argument); null when it is missing.
static const char *option_value(int argc, char **argv, int *i, const char *arg) {
  const char *eq = strchr(arg, '=');
  // Stepping *i moves the caller's loop past the value, so it is not parsed again as an option or
  // game name. The next argument is taken even if it starts with '-'. "--show=" yields an empty
  // string, not null.
  if (arg[1] == '-') return eq != nullptr ? eq + 1 : *i + 1 < argc ? argv[++*i] : nullptr;
  if (arg[2] != 0) return arg + 2;
  return *i + 1 < argc ? argv[++*i] : nullptr;
}

// The long name must end at the argument's end or at '=', so "--shown" is not "--show". The short
// name needs only its two characters to match, which lets "-srooms" carry its value.
static bool is_option(const char *arg, const char *shortname, const char *longname) {
  size_t n = strlen(longname);
  if (strncmp(arg, longname, n) == 0 && (arg[n] == 0 || arg[n] == '=')) return true;
  return strncmp(arg, shortname, 2) == 0;
}

// Returns -1 when the options are fine, else the exit status.
static int parse_options(int argc, char **argv, options_rec *o) {
  memset(o, 0, sizeof *o);
  // The memset made this 0, which would ask for a hex view of block 0.
  o->hex_block = -1;
  bool only_names = false;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    // A lone "-" counts as a file name, and after "--" so does everything else.
    if (only_names || a[0] != '-' || a[1] == 0) {
      if (o->game != nullptr) return usage_error("more than one game file: %s", a);
      o->game = a;
    } else if (strcmp(a, "--") == 0) {
      only_names = true;
    } else if (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0) {
      // Help ends parsing at once: later arguments are not looked at, and no game file is needed.
      fputs(help_text, stdout);
      return 0;
    } else if (strcmp(a, "--version") == 0) {
      printf("qgfdump %s\n", program_version);
      printf("verifies and shows qgfc game files\n");
      return 0;
    } else if (strcmp(a, "-j") == 0 || strcmp(a, "--json") == 0) {
      o->json = true;
    } else if (strcmp(a, "-c") == 0 || strcmp(a, "--check") == 0) {
      o->check = true;
    } else if (strcmp(a, "--symbols") == 0 || strncmp(a, "--symbols=", 10) == 0) {
      o->symbols = option_value(argc, argv, &i, a);
      // "--symbols=" and "--symbols ''" name no file either.
      if (o->symbols == nullptr || o->symbols[0] == 0)
        return usage_error("%s needs a file name", "--symbols");
    } else if (strcmp(a, "--map") == 0 || strcmp(a, "--map=dot") == 0) {
      // The spellings of --map are matched whole, so "--map=png" ends as an unknown option. If
      // --map is repeated, the last one counts.
      o->map = 1;
    } else if (strcmp(a, "--map=svg") == 0) {
      o->map = 2;
    } else if (strcmp(a, "--summary") == 0) {
      o->summary = true;
    } else if (is_option(a, "-s", "--show")) {
      const char *v = option_value(argc, argv, &i, a);
      if (v == nullptr) return usage_error("%s needs a list of parts", a);
      if (!add_sections(o, v)) return usage_error("unknown part in '%s'", v);
    } else if (is_option(a, "-x", "--hex")) {
      const char *v = option_value(argc, argv, &i, a);
      if (v == nullptr) return usage_error("%s needs a block number", a);
      o->hex_block = block_number(v, strlen(v));
      if (o->hex_block < 0) return usage_error("no block '%s' (blocks are 0..33)", v);
    } else {
      return usage_error("unknown option %s", a);
    }
  }
  // Conflicts are checked after the loop, so the order of the options does not matter.
  if (o->game == nullptr) return usage_error("%s", "no game file given");
  if (o->hex_block >= 0 && o->chosen)
    return usage_error("%s", "--hex shows one block; it does not go with --show");
  // Each flag counts as 0 or 1. "--summary --check" gives 2 and is refused; "--show rooms --check"
  // also gives 2 but passes, as neither --map nor --summary is set. --json is not counted, because
  // it only changes the format.
  int views = (o->map != 0) + o->summary + (o->hex_block >= 0) + o->chosen + o->check;
  if ((o->map != 0 || o->summary) && views > 1)
    return usage_error("%s", "--map and --summary are views of their own: not with --show, "
                             "--hex, --check or each other");
  if (o->map != 0 && o->json)
    return usage_error("%s", "--map writes a graph; it does not go with --json");
  if (!o->chosen)
    for (int s = 0; s < NUM_SECTIONS; s++) o->show[s] = section_default(s);
  return -1;
}

// The file name: GAME as given, with ".qgf" added when it has no extension.
static char *game_file_name(const char *game) {
  // Only the part after the last slash is searched for a dot: "v1.2/meadow" becomes
  // "v1.2/meadow.qgf", while "meadow.dat" stays as it is.
  const char *base = strrchr(game, '/');
  base = base != nullptr ? base + 1 : game;
  size_t len = strlen(game);
  bool has_ext = strchr(base, '.') != nullptr;
  // The 5 extra bytes hold ".qgf" and its terminating null. The caller releases the name with
  // r_free.
  char *name = static_cast<char *>(rmalloc_table(len + 5));
  memcpy(name, game, len + 1);
  if (!has_ext) memcpy(name + len, ".qgf", 5);
  return name;
}

// Reads all of fd into buf (len bytes); false with errno set on an error,
// or with errno 0 when the file ends early.
static bool read_all(int fd, uint8_t *buf, size_t len) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = read(fd, buf + got, len - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // read does not set errno at the end of a file, so a stale value has to be cleared;
      // load_game tells a shortened file from a read error by this 0.
      if (n == 0) errno = 0;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// Game files are regular files of at most 1 GiB.
static const int64_t MAX_GAME_FILE = 0x40000000;

// Reads the game file whole, but only after its size has been checked
// against what its header and index announce: a device, a pipe or a file far
// larger than its index says is refused before its contents are read.
// Returns the data (size in *size), or null after printing why not.
static uint8_t *load_game(const char *name, int32_t *size, qgf_image_rec *img) {
  // Non-blocking: opening a FIFO must not wait for a writer.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  // fstat asks about the open descriptor, not the path, so the type and size checked below belong
  // to the very file that is read.
  if (fd < 0 || fstat(fd, &st) != 0) {
    fprintf(stderr, "qgfdump: cannot read %s: %s\n", name, strerror(errno));
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // Text for a failure that errno cannot express. When both this and data are null at the end,
  // errno gives the reason.
  const char *refusal = nullptr;
  uint8_t head[QGF_INDEX_END];
  // A file shorter than QGF_INDEX_END is read only as far as it goes, and the layout check is told
  // that smaller length.
  int32_t head_len = st.st_size < QGF_INDEX_END ? static_cast<int32_t>(st.st_size) : QGF_INDEX_END;
  uint8_t *data = nullptr;
  if (S_ISDIR(st.st_mode)) {
    // Opening a directory for reading succeeds, so the error is set by hand to get the system's
    // usual message.
    errno = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    refusal = "not a game file: not a regular file";
  } else if (!read_all(fd, head, static_cast<size_t>(head_len))) {
    if (errno == 0) refusal = "the file became shorter while it was read";
  } else if (!qgf_check_layout(img, head, head_len, st.st_size)) {
    // Points into the caller's image record, so it is still valid when printed below.
    refusal = img->error;
  } else if (st.st_size > MAX_GAME_FILE) {
    refusal = "not a game file: larger than any game file can be";
  } else {
    // The size is at most 0x40000000 here, so it also fits the int32_t that *size receives.
    data = static_cast<uint8_t *>(rmalloc_table(static_cast<size_t>(st.st_size)));
    // The descriptor already stands behind the header, so those bytes are copied and reading goes
    // on at head_len. If nothing remains, read_all succeeds with a length of 0.
    memcpy(data, head, static_cast<size_t>(head_len));
    if (!read_all(fd, data + head_len, static_cast<size_t>(st.st_size - head_len))) {
      r_free(data);
      data = nullptr;
      if (errno == 0) refusal = "the file became shorter while it was read";
    }
  }
  // Saved first because close may change errno.
  int err = errno;
  close(fd);
  if (data != nullptr) {
    *size = static_cast<int32_t>(st.st_size);
    return data;
  }
  if (refusal != nullptr)
    fprintf(stderr, "qgfdump: %s: %s\n", name, refusal);
  else
    fprintf(stderr, "qgfdump: cannot read %s: %s\n", name, strerror(err));
  return nullptr;
}

// The labels of the game: from --symbols FILE, else from GAME.sym beside
// the game file when there is one.
static void load_labels(const options_rec *o, const char *name, const qgf_image_rec *img) {
  // A file named by the user replaces the default one; the two are not merged.
  if (o->symbols != nullptr) {
    sym_load(o->symbols, true, img);
    return;
  }
  char *sym = symfile_beside(name);
  sym_load(sym, false, img);
  r_free(sym);
}

static int run_main(int argc, char **argv) {
  ensure_std_streams();
  options_rec o;
  int rc = parse_options(argc, argv, &o);
  // -1 means go on; 0 after --help or --version and 1 after a usage error end the run here.
  if (rc >= 0) return output_status("qgfdump", rc);
  char *name = game_file_name(o.game);
  int32_t size = 0;
  qgf_image_rec img;
  uint8_t *data = load_game(name, &size, &img);
  // load_game has already printed the reason, and only the name is left to release.
  if (data == nullptr) {
    r_free(name);
    return 1;
  }
  char xerr[sizeof img.error];
  if (!qgf_verify(&img, data, size)) {
    fprintf(stderr, "qgfdump: %s: %s\n", name, img.error);
    rc = 1;
  } else if (o.hex_block < 0 && !xref_verify(&img, xerr, sizeof xerr)) {
    // The hex view shows the bytes as stored, whatever they name.
    fprintf(stderr, "qgfdump: %s: %s\n", name, xerr);
    rc = 1;
  } else if (o.check) {
    // Comes before the views, so --json has no effect on this line.
    printf("%s: OK\n", name);
    rc = 0;
  } else if (o.map != 0) {
    // Labels must be in place before the graph is written, since the room boxes ask sym_label for
    // them.
    load_labels(&o, name, &img);
    rc = o.map == 2 ? map_svg(stdout, &img) : map_dot(stdout, &img);
  } else {
    // The hex view shows stored bytes and gets no labels.
    if (o.hex_block < 0) load_labels(&o, name, &img);
    nd_stream(stdout, o.json);
    // parse_options has refused --hex together with --summary, so the order of these two tests
    // decides nothing. The tree belongs to this function until nd_free.
    node_rec *root = o.hex_block >= 0 ? dump_hex(&img, name, o.hex_block)
                     : o.summary      ? dump_summary(&img, name)
                                      : dump_game(&img, name, o.show);
    if (o.json)
      print_json(stdout, root);
    else
      print_text(stdout, root);
    nd_free(root);
    rc = 0;
  }
  // Every branch meets here, including those that loaded no labels, so sym_unload must accept
  // having nothing to unload.
  sym_unload();
  r_free(data);
  r_free(name);
  return output_status("qgfdump", rc);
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
