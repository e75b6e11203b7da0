/*   "config" : interpreter options of the CONFIG section   */
#include "auxfiles/config.h"

#include <cstdint>

#include "diag/suggest.h"
#include "gamedata/gamedata.h"
#include "util/chars.h"
#include "util/host.h"
#include "util/memory.h"

// Splits a configuration line into words in place and looks up the first one, less any "no_", in a
// table that ties option names to global switches. The entry's kind decides how on or off is
// stored. A word that finds no applicable entry is handed to pellam_option. The lastpass flag
// holds most entries back until the last pass, and the same table supplies the names for spelling
// hints.
enum { MAX_CFG_WORDS = 50 };  // word slots including the NULL end

// How an option word's value reaches its switch.
enum cfg_kind : uint8_t {
  c_set,     // switch = value
  c_invert,  // switch = not value
  c_debug,   // dialect rule of "debug"
  c_font     // font_status 1 or 2
};

struct cfg_rec {
  const char *name;
  cfg_kind kind;
  uint8_t *target;  // null for the kinds that name their own global
  bool always;      // applied also when lastpass is not set
};

static const cfg_rec cfg_table[] = {
    {"slash_bold", c_set, &gd.bold_mode, true},
    {"irun", c_set, &gd.irun_mode, false},
    {"block_hostile", c_set, &gd.PURE_HOSTILE, false},
    {"get_hostile", c_set, &gd.PURE_GETHOSTILE, false},
    {"debug", c_debug, nullptr, false},
    {"pure_answer", c_set, &gd.PURE_ANSWER, false},
    {"const_time", c_invert, &gd.PURE_TIME, false},
    {"fix_multinoun", c_invert, &gd.PURE_AND, false},
    {"fix_metaverb", c_invert, &gd.PURE_METAVERB, false},
    {"roomtitle", c_invert, &gd.PURE_ROOMTITLE, false},
    {"pure_synonym", c_set, &gd.PURE_SYN, false},
    {"adj_noun", c_invert, &gd.PURE_ADJ, false},
    {"pure_dummy", c_set, &gd.PURE_DUMMY, false},
    {"pure_subroutine", c_set, &gd.PURE_SUBNAME, false},
    {"pronoun_subs", c_invert, &gd.PURE_PROSUB, false},
    {"verbose", c_set, &gd.verboseflag, false},
    {"fixed_font", c_font, nullptr, false},
    {"alt_any", c_set, &gd.mars_fix, false},
    {"smart_disambig", c_invert, &gd.PURE_DISAMBIG, false},
    {"expand_all", c_invert, &gd.PURE_ALL, false},
    {"object_notes", c_set, &gd.PURE_OBJ_DESC, false},
    {"error", c_invert, &gd.PURE_ERROR, false},
    {"ignore_size", c_invert, &gd.PURE_SIZE, false},
    {"check_grammar", c_invert, &gd.PURE_GRAMMAR, false},
    {"default_errors", c_invert, &gd.PURE_SYSMSG, false},
    {"pure_after", c_invert, &gd.PURE_AFTER, false},
};

static bool same_word(const char *a, const char *b) {
  int n = 0;
  while (a[n] != 0 && b[n] != 0) n++;
  // Without this test the compare over n characters would accept a prefix: "debu" against "debug"
  // stops at n = 4, where all four letters agree.
  if (a[n] != b[n]) return false;  // lengths differ
  return qgf::strncasecmp(a, b, n) == 0;
}

static void apply_option(const cfg_rec *opt, uint8_t value) {
  switch (opt->kind) {
    case c_set:
      *opt->target = value;
      break;
    // For names that state the opposite of their switch: "const_time" stores 0 in PURE_TIME,
    // "no_const_time" stores 1.
    case c_invert:
      *opt->target = !value;
      break;
    case c_debug:
      // Later dialects let a game switch debugging off, never on.
      if (gd.aver <= 11 || value == 0) gd.debug_mode = value;
      break;
    case c_font:
      gd.font_status = value ? 1 : 2;
      break;
  }
}

// Applies one configuration line of optnum words; only optstr[0] is read.
static void cfg_option(int optnum, char *optstr[], bool lastpass) {
  if (optnum <= 0 || optstr[0] == nullptr) return;
  const char *opt = optstr[0];
  uint8_t value = 1;
  if (qgf::strncasecmp(opt, "no_", 3) == 0) {
    opt += 3;
    value = 0;
  }
  for (const cfg_rec &rec : cfg_table) {
    // A table word held back because lastpass is not set matches nothing here, so it too reaches
    // pellam_option below.
    if ((rec.always || lastpass) && same_word(opt, rec.name)) {
      apply_option(&rec, value);
      return;
    }
  }
  // Only opt was moved past "no_", so optstr[0] still carries the prefix while the value arrives
  // already decoded.
  pellam_option(optnum, optstr, value != 0, lastpass);
}

std::string closest_config_option(const char *word) {
  bool no = qgf::strncasecmp(word, "no_", 3) == 0;
  suggest_rec s(no ? word + 3 : word);
  for (const cfg_rec &rec : cfg_table) s.offer(rec.name);
  std::string best = s.best();
  // The prefix is copied from word to keep its letter case: "NO_debgu" can give "NO_debug".
  return best.empty() || !no ? best : std::string(word, 3) + best;
}

bool parse_config_line(char *buff, bool lastpass) {
  char *optstr[MAX_CFG_WORDS];
  int optnum = 0;
  bool in_word = false;
  for (char *p = buff; *p != 0; p++) {
    if (is_blank(*p)) {
      if (in_word) *p = 0;
      in_word = false;
    } else if (!in_word) {
      // At most 49 words fit, as the last slot is for the NULL. By now buff has been cut up by
      // NULs, so after false the caller no longer has the whole line in it.
      if (optnum == MAX_CFG_WORDS - 1) return false;
      optstr[optnum++] = p;
      in_word = true;
    }
  }
  // A blank line leaves optnum at 0: cfg_option then does nothing and the result is still true.
  optstr[optnum] = nullptr;
  cfg_option(optnum, optstr, lastpass);
  return true;
}
