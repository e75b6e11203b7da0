/*   "words" : dictionary words and synonym lists read from the line   */
#include "symbol/words.h"

#include <cstring>

#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "source/scanner.h"
#include "switches/switches.h"

/* ---------------------------------------------------------------------- */
/* Dictionary words and synonym lists                                     */

// The dictionary word of the text start..end; add_dict looks at no more
// than 48 characters, so no more are copied. Without fake spaces to turn
// into blanks the text needs no copy at all.
static word dict_word(const char *start, const char *end, bool fakespace) {
  if (!fakespace) return add_dict_n(start, static_cast<int32_t>(end - start));
  char buf[49];
  size_t n = 0;
  for (const char *p = start; p < end && n < sizeof buf - 1; p++)
    buf[n++] = fakespace && *p == sw.fake_space ? ' ' : *p;
  buf[n] = 0;
  return add_dict(buf);
}

static const char *word_end(const char *p) {
  while (*p != 0 && !is_blank(*p)) p++;
  return p;
}

// p_dict -> word
word p_dict() {
  p_space();
  const char *end = word_end(sc.lineptr);
  word w = dict_word(sc.lineptr, end, sw.enable_fakespace != 0);
  scan_skip(end - sc.lineptr);
  return w;
}

static void check_internal_space(const char *s) {
  for (const char *p = s; *p != 0; p++)
    if (is_blank(*p)) {
      reporterror(PASS_1, E_WARNING, "Multiple words treated as one word.", nullptr);
      return;
    }
}

// p_dictline -> rest of the line, one dictionary word
word p_dictline() {
  p_space();
  char *cut = sc.lineptr + strlen(sc.lineptr);
  while (cut > sc.lineptr && is_blank(cut[-1])) cut--;
  *cut = 0;
  check_internal_space(sc.lineptr);
  word w = add_dict(sc.lineptr);
  scan_to(cut);
  return w;
}

slist parse_synstr(const char **s, word skipword) {
  slist start = vb.synptr;
  for (;;) {
    const char *p = skip_space(*s);
    if (*p == 0) {
      *s = p;
      return start;
    }
    const char *end = p + 1;  // a delimiter set to a blank: one character
    word w = is_blank(*p) ? add_dict_n(p, 1) : add_dict_word(p, &end);
    if (w != skipword) addsyn(w);
    *s = end;
  }
}

// p_syns -> word word ...  (to the end of the line)
slist p_syns() {
  slist start = vb.synptr;
  while (*sc.lineptr != 0) {
    p_space();
    char *before = sc.lineptr;
    addsyn(p_dict());
    if (sc.lineptr == before && *sc.lineptr != 0) scan_skip(1);  // a blank delimiter
  }
  addsyn(-1);
  return start;
}

// p_syns_2 -> word word ...  (after the words of savename; skipword left out)
slist p_syns_2(const char *savename, word skipword) {
  slist start = vb.synptr;
  if (savename != nullptr) parse_synstr(&savename, skipword);
  const char *rest = sc.lineptr;
  parse_synstr(&rest, skipword);
  scan_skip(rest - sc.lineptr);
  addsyn(-1);
  return start;
}

slist default_syns(const char *savename, word skipword) {
  slist start = vb.synptr;
  if (savename != nullptr) parse_synstr(&savename, skipword);
  addsyn(-1);
  return start;
}
