/*   "preproc" : #INCLUDE, #COMMENT, #OPTIONS and the format code names   */
#include "source/preproc.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "diag/detail.h"
#include "diag/diag.h"
#include "diag/suggest.h"
#include "source/definehook.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "source/srcfiles.h"
#include "switches/switches.h"
#include "util/memory.h"

preproc_rec pp;
define_hook_rec define_hook;

// A few files that each include the next many times would open it
// exponentially often; no real game comes near.
static const int32_t MAX_INCLUDES = 10000;

// Indexed by format code - 1.
static const char *const fmt_code[14] = {
    "nobf",   "bf",     "black", "blue",  "green", "cyan",  "red",
    "magenta", "brown", "normal", "blink", "white", "fixed", "nofixed"};

// Flag options 5 to 10 of #OPTIONS: the value meaning "on" and the slot that
// ":" saves into and "=" restores from.
constexpr int FIRST_FLAGOPT = 5, LAST_FLAGOPT = 10;
static const rbool opton[6] = {0, 1, 0, 1, 0, 0};

static bool is_optctl(char c) { return c != 0 && strchr("/=-+:", c); }

// A #COMMENT block left open in one pass does not hide the next pass; the
// end of the source reports it instead (check_comment_closed).
void preproc_reset() {
  r_free(pp.comment_where);
  pp = preproc_rec{};
}

void preproc_begin_pass() {
  static const rbool saved_start[6] = {1, 0, 1, 1, 0, 0};
  memcpy(pp.save_optflag, saved_start, sizeof pp.save_optflag);
  pp.comment_mode = 0;
  pp.include_cnt = 0;
}

static void open_comment() {
  pp.comment_mode = 1;
  r_free(pp.comment_where);
  pp.comment_where = nullptr;
  const char *name = srcname ? srcname : "";
  size_t size = strlen(name) + 24;
  pp.comment_where = static_cast<char *>(rmalloc_table(size));
  snprintf(pp.comment_where, size, "%s line %ld", name, static_cast<long>(lineno));
}

void check_comment_closed() {
  if (!pp.comment_mode) return;
  reporterror(PASS_1, E_WARNING, "#COMMENT block begun in %s not closed by #END_COMMENT.",
              pp.comment_where);
  pp.comment_mode = 0;
}

static void p_include();
static void p_options();

// p_preproc -> #COMMENT | #END_COMMENT | #DEFINE [label] text | #INCLUDE name | #OPTIONS ...
bool p_preproc() {
  scan_skip(1);
  if (pp.comment_mode) {
    if (keymatch("end_comment")) pp.comment_mode = 0;
    return true;
  }
  switch (p_key()) {
    case kComment:
      if (blankline(sc.lineptr)) open_comment();
      return true;
    case kDefine:
      if (define_hook.directive != nullptr) define_hook.directive();
      return true;
    case kInclude:
      p_include();
      return true;
    case kOptions:
      p_options();
      return true;
    default:
      reporterror(PASS_1, E_WARNING, "Unrecognized compiler directive.", nullptr);
      return false;
  }
}

// p_include -> #INCLUDE name
// The name is taken as written, from its first non-blank character to the
// next blank: relative to the game's directory, or absolute.
static void p_include() {
  skip_blanks();
  char *end = sc.lineptr;
  while (*end && !is_blank(*end)) end++;
  *end = 0;
  if (++pp.include_cnt > MAX_INCLUDES) {
    char limit[12];
    snprintf(limit, sizeof limit, "%d", static_cast<int>(MAX_INCLUDES));
    reporterror(PASS_1, E_FATAL, "More than %s #INCLUDE files opened in one pass.", limit);
  }
  // Checked before the context is made: a fatal error leaves nothing behind.
  if (sf.fileptr >= MAX_SRCFILES)
    reporterror(PASS_1, E_FATAL, "Too many nested include files.", nullptr);
  fc_type fc = convert_file_context(sf.game_fc, fAGT, sc.lineptr);
  bool opened = false;
  try {
    opened = pushfile(fc, fNONE);
  } catch (...) {  // the context is the stack's only once the file is on it
    release_file_context(&fc);
    throw;
  }
  if (!opened) {
    release_file_context(&fc);
    reporterror(PASS_1, E_FATAL, "Couldn't open include file %s.", sc.lineptr);
  }
}

// p_delim -> open-character [close-character]  (an #OPTIONS delimiter)
static void p_delim(int delim) {
  skip_blanks();
  if (!*sc.lineptr) {
    reporterror(PASS_1, E_ERROR, "Invalid delimiter in #OPTIONS.", nullptr);
    return;
  }
  char open = *sc.lineptr;
  switch (delim) {
    case 1: sc.start_label = open; break;
    case 2: sc.start_quote = open; break;
    case 3: sc.start_keyword = open; break;
    case 9: sw.fake_space = open; break;
  }
  if (delim != 1 && delim != 2) return;
  char close = open;
  if (sc.lineptr[1] && !is_blank(sc.lineptr[1])) {
    scan_skip(1);
    close = *sc.lineptr;
  }
  if (delim == 1)
    sc.end_label = close;
  else
    sc.end_quote = close;
}

static void setflagopt(char c, rbool *b, int opt) {
  if (opt < FIRST_FLAGOPT || opt > LAST_FLAGOPT) return;
  int i = opt - FIRST_FLAGOPT;
  switch (c) {
    case '+': *b = opton[i]; break;
    case '-': *b = opton[i] == 0 ? 1 : 0; break;
    case '/': *b = *b == 0 ? 1 : 0; break;
    case ':': pp.save_optflag[i] = *b; break;
    case '=': *b = pp.save_optflag[i]; break;
  }
}

static void setoption(int opt, char c) {
  switch (opt) {
    case 6: setflagopt(c, &sw.label_whitespace, opt); break;
    case 7: setflagopt(c, &sw.ignore_extra_text, opt); break;
    case 10: setflagopt(c, &sw.nomatch_active, opt); break;
  }
}

static const struct {
  const char *word;
  int id;
} options[] = {{"labels", 1},         {"labeldelimiters", 1},
               {"messages", 2},       {"messagedelimiters", 2},
               {"dictspace", 9},      {"warnings", 4},
               {"whitespace", 6},     {"warn_extratext", 7},
               {"warn_number", 8},    {"assume_any", 10}};

// Option id of the word at lineptr (moving past it), or 0.
static int match_option() {
  for (const auto &o : options)
    if (keymatch(o.word)) return o.id;
  return 0;
}

// p_options -> #OPTIONS [control characters]word ...
// The control characters are / = - + :
static void p_options() {
  bool warned = false;
  for (;;) {
    while (*sc.lineptr && !is_optctl(*sc.lineptr) && !is_alnum(*sc.lineptr)) scan_skip(1);
    if (!*sc.lineptr) return;
    const char *ctl = sc.lineptr;
    while (is_optctl(*sc.lineptr)) scan_skip(1);
    const char *ctl_end = sc.lineptr;
    if (!is_alnum(*sc.lineptr)) {
      if (*sc.lineptr) scan_skip(1);
      if (!warned) reporterror(PASS_1, E_WARNING, "Expected option.", nullptr);
      warned = true;
      continue;
    }
    int id = match_option();
    switch (id) {
      case 1:
      case 2:
      case 9:
        p_delim(id);
        break;
      case 4:
      case 8:
        break;
      case 6:
      case 7:
      case 10:
        for (const char *c = ctl; c < ctl_end; c++) setoption(id, *c);
        break;
      default: {
        // The word is copied: lineptr lies in the echoed litline.
        char *end = sc.lineptr;
        while (*end && !is_blank(*end)) end++;
        size_t len = static_cast<size_t>(end - sc.lineptr);
        char *word = static_cast<char *>(rmalloc_table(len + 1));
        memcpy(word, sc.lineptr, len);
        word[len] = 0;
        if (pass == PASS_1) {
          about_word(sc.lineptr, len);
          suggest_rec s(std::string_view(sc.lineptr, len));
          for (const auto &o : options) s.offer(o.word);
          diag_did_you_mean(s.best());
        }
        reporterror(PASS_1, E_WARNING, "Invalid option '%s' in #OPTIONS.", word);
        r_free(word);
        scan_to(end);
      }
    }
  }
}

uint8_t find_format_code(const char *fstr) {
  for (int i = 0; i < 14; i++)
    if (qgf::strncasecmp(fstr, fmt_code[i], strlen(fmt_code[i]) + 1) == 0)
      return static_cast<uint8_t>(i + 1);
  if (qgf::strncasecmp(fstr, "bold", 5) == 0) return 2;
  if (qgf::strncasecmp(fstr, "nobold", 7) == 0) return 1;
  return 0;
}

uint8_t format_code(const char *fstr) {
  uint8_t code = find_format_code(fstr);
  if (!code) reporterror(PASS_1, E_WARNING, "Unrecognized format code \\%s\\.", fstr);
  return code;
}
