/*   "msgref" : exits and messages that may be written in place   */
#include "descr/msgref.h"

#include <cstring>

#include "descr/descr.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "symbol/verbcode.h"

// The rest of the line as one dictionary word, read as p_dictline does but
// without its warning about inner blanks.
static word exit_word() {
  char *end = sc.lineptr + strlen(sc.lineptr);
  while (end > sc.lineptr && is_blank(end[-1])) end--;
  char save = *end;
  *end = 0;
  word w = add_dict(sc.lineptr);
  *end = save;
  scan_to(end);
  return w;
}

// A text written in place: a quoted string or a block of lines named
// sectname; a message in pass 2. The text takes the rest of the line, and
// after a block the old line is gone: callers see an empty rest.
static int16_t message_in_place(const char *sectname) {
  static char no_rest[1] = "";
  descr_ptr d{0, 0};
  p_gendescr(&d, sectname);
  scan_to(no_rest);
  return create_message(&d);
}

// p_exit -> [label] | number | "text" | verb | (end of line) lines ... END_<field>
// Whether lines follow as message text must not depend on which verbs are
// known, since pass 1 knows only those declared above: so after a word
// that is not a verb the exit never takes the next lines as its text.
int16_t p_exit(const char *field) {
  p_space();
  bool had_word = false;
  if (gd.verflag == v_qgf && *sc.lineptr != 0 && *sc.lineptr != sc.start_quote &&
      *sc.lineptr != sc.start_label && !is_digit(*sc.lineptr)) {
    char *start = sc.lineptr;
    word w = exit_word();
    if (w != 0 && lookup_verb(w, false, false) != 0) return pass == PASS_2 ? (int16_t)-w : 0;
    scan_to(start);
    had_word = true;
  }
  p_skipjunk(SKIP_TO_QUOTE, PASS_2);
  if (*sc.lineptr == sc.start_quote || (*sc.lineptr == 0 && !had_word)) {
    int16_t m = message_in_place(field);
    return pass == PASS_2 ? (int16_t)(gd.exitmsg_base + m) : 0;
  }
  return (int16_t)p_label(AGT_EXIT);
}

// p_genmsg -> [label] | number | "text" | (end of line) lines ... END_<sectname>
int16_t p_genmsg(const char *sectname) {
  p_skipjunk(SKIP_TO_QUOTE, PASS_2);
  if (*sc.lineptr == 0 || *sc.lineptr == sc.start_quote) return message_in_place(sectname);
  return (int16_t)p_label(AGT_MSG);
}
