/*   "replace" : replacement codes and the static string area   */
#include "symbol/replace.h"

#include <cstring>

#include "diag/diag.h"
#include "gamedata/gamedata.h"
#include "source/scanner.h"
#include "symbol/decl.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/memory.h"

/* ---------------------------------------------------------------------- */
/* Replacement codes                                                      */

struct replacecode_rec {
  char lead;
  const char *name;
};

static const replacecode_rec replacecodes[] = {
    {'$', "str"}, {'$', "open"}, {'$', "on"}, {'$', "locked"},
    {'$', "flag"}, {'#', "var"}, {'#', "cnt"}};

// Whether s begins with name (lower case), case aside.
static bool begins_with(const char *s, const char *name) {
  for (; *name != 0; s++, name++)
    if (lower(*s) != *name) return false;
  return true;
}

static bool match_replacecode(const char *subs) {
  for (const replacecode_rec &r : replacecodes)
    if (subs[0] == r.lead && begins_with(subs + 1, r.name)) return true;
  return false;
}

struct codetype_rec {
  char letter;
  int16_t dtype;
  const char *msg;
};

// Only lower-case letters are checked.
static const codetype_rec codetypes[] = {
    {'s', AGT_STR, "[%s] is not a string."}, {'f', AGT_FLAG, "[%s] is not a flag."},
    {'o', AGT_NOUN, "[%s] is not a noun."},    {'l', AGT_NOUN, "[%s] is not a noun."},
    {'v', AGT_VAR, "[%s] is not a variable."}, {'c', AGT_CNT, "[%s] is not a counter."}};

static bool validate_replacecode(const char *subs, const symbol_def *sym) {
  for (const codetype_rec &t : codetypes)
    if (subs[1] == t.letter) {
      if (sym->dtype == t.dtype) return true;
      reporterror(PASS_2, E_WARNING, t.msg, sym->name);
      return false;
    }
  return true;
}

static void mismatch_error(char c) {
  char s[2] = {c, 0};
  reporterror(PASS_2, E_WARNING, "Ignoring mismatched '%s'.", s);
}

// The number a code's label becomes; false (with a warning) when it does not
// fit the five digits that a label's place in the text is sized for.
static bool code_value(const symbol_def *sym, int32_t *v) {
  *v = sym->dtype == AGT_DEFINE ? 0 : sym->value.n;
  if (*v >= 0 && *v < 32767) return true;
  reporterror(PASS_2, E_WARNING, "Value out of range for %s.", type_name(sym->dtype));
  return false;
}

// The decimal digits of v (0 <= v < 32767) at out, without a NUL; their
// count.
static size_t put_decimal(char *out, int32_t v) {
  char digits[5];
  size_t k = 0;
  do {
    digits[k++] = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (size_t i = 0; i < k; i++) out[i] = digits[k - 1 - i];
  return k;
}

char *expand_descr(char *s) {
  size_t len = strlen(s);
  if (strchr(s, sc.start_label) == nullptr) return rstrdup(s);
  // A label takes at least two characters ("[]") and becomes at most five
  // digits: three more bytes per code. The block has room for a few codes
  // and grows when a line has more.
  size_t cap = len + 3 * 4 + 1, codes = 0;
  char *buf = (char *)rmalloc_table(cap);
  block_guard<char> buf_guard{buf};  // a report may end the run
  size_t n = 0;
  const char *code = nullptr;  // the last "$" or "#"
  char *pos = s;
  label_end_rec ends;
  // Only a code's lead ("$", "#") and a label start need a look; the bytes
  // between them are copied as they are.
  const char stops[] = {'$', '#', sc.start_label, 0};
  while (*pos != 0) {
    size_t run = strcspn(pos, stops);
    memcpy(buf + n, pos, run);
    n += run;
    pos += run;
    if (*pos == 0) break;
    if (*pos == sc.start_label && code != nullptr && match_replacecode(code)) {
      char *after = pos;
      symbol_def *sym = scan_label_at(&after, ends.behind(pos), true);
      int32_t v;
      if (sym != nullptr) {
        if (*after != *code) mismatch_error(*code);
        else if (validate_replacecode(code, sym) && code_value(sym, &v)) {
          if (len + 3 * ++codes + 1 > cap) {
            cap += 3 * 16;
            buf = (char *)rrealloc_table(buf, cap);
          }
          n += put_decimal(buf + n, v);
          pos = after;
          continue;
        }
      }
    }
    if (*pos == '$' || *pos == '#') code = pos;
    buf[n++] = *pos++;
  }
  buf[n] = 0;
  buf_guard.released = true;
  return buf;
}

/* ---------------------------------------------------------------------- */
/* Static strings                                                         */

// Pass 2 stores only what fits the area that pass 1 sized; strptr still
// counts everything, so that finish_game sees that the passes differed.
char *new_string(const char *s) {
  int32_t size = (int32_t)strlen(s) + 1;
  if (pass == PASS_1) {
    gd.ss_size += size;
    return nullptr;
  }
  if (gd.static_str == nullptr) return nullptr;
  char *res = gd.static_str;  // the empty string, when the text does not fit
  if (gd.strptr >= 0 && gd.strptr <= gd.ss_size - size) {
    res = gd.static_str + gd.strptr;
    memcpy(res, s, (size_t)size);
  }
  gd.strptr += size;
  return res;
}
