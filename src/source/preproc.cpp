/*   "preproc" : #INCLUDE, #COMMENT, #OPTIONS and the format code names   */
#include "source/preproc.h"

#include <cstdio>
#include <cstring>

#include "diag/diag.h"
#include "source/definehook.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "source/srcfiles.h"
#include "switches/switches.h"
#include "util/memory.h"

rbool comment_mode = 0;
define_hook_rec define_hook;

static char *comment_where = nullptr;  // "file line n" of the open #COMMENT

// Include files opened in this pass. A few files that each include the next
// many times would open it exponentially often; no real game comes near.
static const int32_t MAX_INCLUDES = 10000;
static int32_t include_cnt = 0;

// Indexed by format code - 1.
static const char *const fmt_code[14] = {
    "nobf",   "bf",     "black", "blue",  "green", "cyan",  "red",
    "magenta", "brown", "normal", "blink", "white", "fixed", "nofixed"};

// Flag options 5 to 10 of #OPTIONS: the value meaning "on" and the slot that
// ":" saves into and "=" restores from.
constexpr int FIRST_FLAGOPT = 5, LAST_FLAGOPT = 10;
static const rbool opton[6] = {0, 1, 0, 1, 0, 0};
static rbool save_optflag[6];

static bool is_optctl(char c) { return c != 0 && strchr("/=-+:", c); }

// A #COMMENT block left open in one pass does not hide the next pass; the
// end of the source reports it instead (check_comment_closed).
void preproc_begin_pass() {
  static const rbool saved_start[6] = {1, 0, 1, 1, 0, 0};
  memcpy(save_optflag, saved_start, sizeof save_optflag);
  comment_mode = 0;
  include_cnt = 0;
}

static void open_comment() {
  comment_mode = 1;
  r_free(comment_where);
  comment_where = nullptr;
  const char *name = srcname ? srcname : "";
  size_t size = strlen(name) + 24;
  comment_where = static_cast<char *>(rmalloc_table(size));
  snprintf(comment_where, size, "%s line %ld", name, static_cast<long>(lineno));
}

void check_comment_closed() {
  if (!comment_mode) return;
  reporterror(PASS_1, E_WARNING, "#COMMENT block begun in %s not closed by #END_COMMENT.",
              comment_where);
  comment_mode = 0;
}

static void p_include();
static void p_options();

// p_preproc -> #COMMENT | #END_COMMENT | #DEFINE [label] text | #INCLUDE name | #OPTIONS ...
bool p_preproc() {
  scan_skip(1);
  if (comment_mode) {
    if (keymatch("end_comment")) comment_mode = 0;
    return true;
  }
  switch (p_key()) {
    case kComment:
      if (blankline(lineptr)) open_comment();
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
  char *end = lineptr;
  while (*end && !is_blank(*end)) end++;
  *end = 0;
  if (++include_cnt > MAX_INCLUDES) {
    char limit[12];
    snprintf(limit, sizeof limit, "%d", static_cast<int>(MAX_INCLUDES));
    reporterror(PASS_1, E_FATAL, "More than %s #INCLUDE files opened in one pass.", limit);
  }
  // Checked before the context is made: a fatal error leaves nothing behind.
  if (fileptr >= MAX_SRCFILES)
    reporterror(PASS_1, E_FATAL, "Too many nested include files.", nullptr);
  fc_type fc = convert_file_context(game_fc, fAGT, lineptr);
  bool opened = false;
  try {
    opened = pushfile(fc, fNONE);
  } catch (...) {  // the context is the stack's only once the file is on it
    release_file_context(&fc);
    throw;
  }
  if (!opened) {
    release_file_context(&fc);
    reporterror(PASS_1, E_FATAL, "Couldn't open include file %s.", lineptr);
  }
}

// p_delim -> open-character [close-character]  (an #OPTIONS delimiter)
static void p_delim(int delim) {
  skip_blanks();
  if (!*lineptr) {
    reporterror(PASS_1, E_ERROR, "Invalid delimiter in #OPTIONS.", nullptr);
    return;
  }
  char open = *lineptr;
  switch (delim) {
    case 1: start_label = open; break;
    case 2: start_quote = open; break;
    case 3: start_keyword = open; break;
    case 9: fake_space = open; break;
  }
  if (delim != 1 && delim != 2) return;
  char close = open;
  if (lineptr[1] && !is_blank(lineptr[1])) {
    scan_skip(1);
    close = *lineptr;
  }
  if (delim == 1)
    end_label = close;
  else
    end_quote = close;
}

static void setflagopt(char c, rbool *b, int opt) {
  if (opt < FIRST_FLAGOPT || opt > LAST_FLAGOPT) return;
  int i = opt - FIRST_FLAGOPT;
  switch (c) {
    case '+': *b = opton[i]; break;
    case '-': *b = opton[i] == 0 ? 1 : 0; break;
    case '/': *b = *b == 0 ? 1 : 0; break;
    case ':': save_optflag[i] = *b; break;
    case '=': *b = save_optflag[i]; break;
  }
}

static void setoption(int opt, char c) {
  switch (opt) {
    case 6: setflagopt(c, &label_whitespace, opt); break;
    case 7: setflagopt(c, &ignore_extra_text, opt); break;
    case 10: setflagopt(c, &nomatch_active, opt); break;
  }
}

// Option id of the word at lineptr (moving past it), or 0.
static int match_option() {
  static const struct {
    const char *word;
    int id;
  } options[] = {{"labels", 1},         {"labeldelimiters", 1},
                 {"messages", 2},       {"messagedelimiters", 2},
                 {"dictspace", 9},      {"warnings", 4},
                 {"whitespace", 6},     {"warn_extratext", 7},
                 {"warn_number", 8},    {"assume_any", 10}};
  for (const auto &o : options)
    if (keymatch(o.word)) return o.id;
  return 0;
}

// p_options -> #OPTIONS [control characters]word ...
// The control characters are / = - + :
static void p_options() {
  bool warned = false;
  for (;;) {
    while (*lineptr && !is_optctl(*lineptr) && !is_alnum(*lineptr)) scan_skip(1);
    if (!*lineptr) return;
    const char *ctl = lineptr;
    while (is_optctl(*lineptr)) scan_skip(1);
    const char *ctl_end = lineptr;
    if (!is_alnum(*lineptr)) {
      if (*lineptr) scan_skip(1);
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
        char *end = lineptr;
        while (*end && !is_blank(*end)) end++;
        size_t len = static_cast<size_t>(end - lineptr);
        char *word = static_cast<char *>(rmalloc_table(len + 1));
        memcpy(word, lineptr, len);
        word[len] = 0;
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
