/*   "cmdhead" : command headers, the word scanner and the parser word list   */
#include "command/cmdhead.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "command/objwords.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/operand.h"
#include "symbol/verbcode.h"
#include "util/host.h"
#include "util/memory.h"

const char *const ext_voc[EXT_VOC_CNT] = {
    "the", "my", "a", "an", "then", ".", ";", "and", ",", "its", "all",
    "undo", "pick", "go", "exits", "talk", "take", "door", "again", "but",
    "except", "scene", "everything", "listexit", "listexits", "close",
    "verb", "noun", "adjective", "prep", "object", "name", "step", "after",
    "he", "she", "it", "they", "him", "her", "them", "is", "are", "oops",
    "in", "out", "into", "at", "to", "across", "inside", "with", "near",
    "for", "of", "behind", "beside", "on", "off", "under", "from",
    "through", "toward", "towards", "between", "around", "upon", "thru",
    "by", "over", "up", "down", "about"};
cmdhead_rec ch;

// Built-in verb codes that take a second word or are rewritten.
static const int VERB_TELL = 31;
static const int VERB_TURN = 35;
static const int VERB_LIST = 39;
static const int VERB_LISTEXIT = 42;
static const int VERB_FIRE = 49;

void cmdhead_reset() {
  r_free(ch.spare);
  ch = cmdhead_rec{};
}

void compiler_ext_dict() {
  for (int i = 0; i < EXT_VOC_CNT; i++) ch.ext_code[i] = add_dict(ext_voc[i]);
}

void grow_cmdsize(cmd_rec *cmd, int n) {
  int32_t size = (int32_t)cmd->cmdsize + n;
  // Cells are addressed by 16-bit indexes, in the game file as here.
  if (size > 32767) {
    reporterror(pass, E_FATAL, "Command too long: more than 32767 cells.", nullptr);
    return;
  }
  int32_t had = cmd->cmdsize;
  cmd->cmdsize = (int16_t)size;
  if (pass != PASS_2) return;
  if (size == 0) {
    if (cmd->data == ch.grown_block) ch.grown_block = nullptr;
    r_free(cmd->data);
    cmd->data = nullptr;
    return;
  }
  // A new stream grows in the room the last one left.
  if (cmd->data == nullptr && ch.spare != nullptr) {
    cmd->data = ch.spare;
    ch.grown_block = ch.spare;
    ch.grown_cap = ch.spare_cap;
    ch.spare = nullptr;
    ch.spare_cap = 0;
  }
  // A stream grown elsewhere holds at least the cells it had.
  int32_t cap = cmd->data == nullptr ? 0 : cmd->data == ch.grown_block ? ch.grown_cap : had;
  if (size <= cap) return;
  cap = cap < 8 ? 16 : 2 * cap;
  if (cap < size) cap = size;
  if (cap > 32767) cap = 32767;
  cmd->data = (int16_t *)rrealloc(cmd->data, cap * (int32_t)sizeof(int16_t));
  ch.grown_block = cmd->data;
  ch.grown_cap = cap;
}

void fit_cmdsize(cmd_rec *cmd) {
  if (cmd->data == nullptr || cmd->data != ch.grown_block) return;
  if (ch.grown_cap > cmd->cmdsize) {
    int16_t *fitted = (int16_t *)rmalloc(cmd->cmdsize * (int32_t)sizeof(int16_t));
    memcpy(fitted, cmd->data, (size_t)cmd->cmdsize * sizeof(int16_t));
    // The larger of two rooms is kept.
    if (ch.spare_cap < ch.grown_cap) {
      r_free(ch.spare);
      ch.spare = cmd->data;
      ch.spare_cap = ch.grown_cap;
    } else {
      r_free(cmd->data);
    }
    cmd->data = fitted;
  }
  ch.grown_block = nullptr;
  ch.grown_cap = 0;
}

/* ---------------------------------------------------------------------- */
/* Word scanner                                                           */

// p_cmdspace -> blanks
static void p_cmdspace() {
  skip_blanks();
}

static bool noise_word(word w) {
  if (w == ch.ext_code[wthe] || w == ch.ext_code[wmy] || w == ch.ext_code[wa] ||
      w == ch.ext_code[wan])
    return true;
  return gd.verflag == v_183 && w == ch.ext_code[wis];
}

// p_nextword -> word  (the pushed-back word first)
char *p_nextword() {
  if (ch.oldword1 != nullptr) {
    char *s = ch.oldword1;
    ch.oldword1 = ch.oldword2;
    ch.oldword2 = nullptr;
    return s;
  }
  for (;;) {
    p_cmdspace();
    char *s = sc.lineptr;
    while (*sc.lineptr != 0 && !is_blank(*sc.lineptr)) {
      if (sw.enable_fakespace && *sc.lineptr == sw.fake_space)
        *sc.lineptr = ' ';
      else
        *sc.lineptr = lower(*sc.lineptr);
      scan_skip(1);
    }
    if (*sc.lineptr != 0) {
      *sc.lineptr = 0;
      scan_skip(1);
    }
    if (*s == 0) return s;
    word w = search0_dict(s);  // lowered above
    if (!noise_word(w)) {
      ch.looked_up = s;
      ch.looked_up_word = w;
      ch.looked_up_dp = dc.dp;
      return s;
    }
  }
}

// The dictionary word of a word that p_nextword returned: its own look-up
// while the dictionary has gained no word since.
static word word_of(const char *s) {
  if (s == ch.looked_up && dc.dp == ch.looked_up_dp) return ch.looked_up_word;
  return search_dict(s);
}

void pushback_word(char *s) {
  if (ch.oldword2 != nullptr) internal_error("oldword2==NULL", "COMMAND", __LINE__);
  ch.oldword2 = ch.oldword1;
  ch.oldword1 = s;
}

/* ---------------------------------------------------------------------- */
/* Verbs and prepositions                                                 */

// What strtol reads whole: blanks, a sign and digits; also the empty text.
bool is_a_number(const char *s) {
  const char *p = s;
  while (is_blank(*p)) p++;
  if (*p == '+' || *p == '-') p++;
  if (!is_digit(*p)) return *s == 0;
  while (is_digit(*p)) p++;
  return *p == 0;
}

// Whether w opens one of the game's preposition lists.
static bool is_userprep(word w) {
  for (int32_t i = 0; i < gd.num_prep; i++)
    if (gd.userprep[i] >= 0 && gd.userprep[i] < vb.synptr && vb.syntbl[gd.userprep[i]] == w)
      return true;
  return false;
}

bool is_prep(word w) {
  if (is_userprep(w)) return true;
  for (int i = win; i <= wabout; i++)
    if (w == ch.ext_code[i]) return true;
  return false;
}

// p_multiprep -> prep | IN TO | OUT OF
// "in to" is "into", "out of" is "from".
static word p_multiprep(word w) {
  if (is_userprep(w)) return w;
  if (w == ch.ext_code[win] || w == ch.ext_code[wout]) {
    char *next = p_nextword();
    if (w == ch.ext_code[win] && strcmp(next, "to") == 0) return ch.ext_code[winto];
    if (w == ch.ext_code[wout] && strcmp(next, "of") == 0) return ch.ext_code[wfrom];
    pushback_word(next);
    return w;
  }
  return is_prep(w) ? w : 0;
}

// p_multiverb -> LIST EXIT[S] | TELL TO | TELL WITH | verb
// "list exits" is listexit; "tell to" and "tell with" drop their second word.
static int p_multiverb(int vb) {
  if (vb != VERB_LIST && vb != VERB_TELL) return vb;
  char *next = p_nextword();
  if (vb == VERB_LIST) {
    if (strcmp(next, "exit") == 0 || strcmp(next, "exits") == 0)
      return VERB_LISTEXIT;
  } else if (strcmp(next, "to") == 0 || strcmp(next, "with") == 0) {
    return vb;
  }
  pushback_word(next);
  return vb;
}

// p_sub_verb -> subroutine[label] | subroutine<digits>
static word p_sub_verb() {
  char *start = sc.lineptr;
  char name[40];
  scan_skip(10);
  if (*sc.lineptr == sc.start_label) {
    int16_t n = label_val(&sc.lineptr, AGT_SUB);
    snprintf(name, sizeof name, "subroutine%d", n);
    word w = search_dict(name);
    if (w < 0) scan_to(start);
    return w;
  }
  if (!is_digit(*sc.lineptr)) internal_error("isdigit(*s)", "COMMAND", __LINE__);
  char *digits = sc.lineptr;
  skip_digits();
  int len = (int)(sc.lineptr - digits);
  // A line may be megabytes long: the name is sized to its digits.
  char *subname = (char *)rmalloc_table((size_t)len + 11);
  memcpy(subname, "subroutine", 10);
  memcpy(subname + 10, digits, (size_t)len);
  subname[len + 10] = 0;
  word w = search_dict(subname);
  if (w <= 0) reporterror(PASS_2, E_ERROR, "Invalid subroutine name %s.", subname);
  r_free(subname);
  return w;
}

// p_cmdword -> ANY | word | subroutine<n> | subroutine[label]
static word p_cmdword(int wordtype, bool report_error) {
  p_cmdspace();
  if (wordtype == 0 && qgf::strncasecmp(sc.lineptr, "subroutine", 10) == 0 &&
      (is_digit(sc.lineptr[10]) || sc.lineptr[10] == sc.start_label))
    return p_sub_verb();
  char *w = p_nextword();
  if (strcmp(w, "any") == 0) return 0;
  if (*w == 0) {
    if (wordtype == 0) {
      reporterror(PASS_2, E_WARNING, "Command without verb; assuming ANY.", nullptr);
      return 0;
    }
    return sw.nomatch_active ? -1 : 0;
  }
  word t = word_of(w);
  if (wordtype == 1) {
    word p = p_multiprep(t);
    if (p > 0) return p;
    about_text(w);
    reporterror(PASS_2, E_ERROR, "Unrecognized preposition '%s'; ignoring.", w);
    return 0;
  }
  int v = t > 0 ? lookup_verb(t, false, report_error) : 0;
  v = p_multiverb(v);
  if (v > 0) return vb.csyntbl[vb.auxsyn[v]];
  if (report_error) {
    about_text(w);
    reporterror(PASS_2, E_ERROR, "Unrecognized verb '%s'.", w);
    return 0;
  }
  pushback_word(w);
  return -1;
}

/* ---------------------------------------------------------------------- */
/* Objects                                                                */

static bool synmatch(slist syns, word w) {
  if (syns < 0) return false;
  for (int32_t i = syns; i < vb.synptr && vb.syntbl[i] != 0; i++)
    if (vb.syntbl[i] == w) return true;
  return false;
}

bool adjmatch(int pat, word adj) {
  if (pat == 0) return true;
  if (pat > 0) return adj == pat;
  return adj != -pat;
}

// Headers are read in pass 2, when the word index (objwords) holds the
// final names, adjectives and synonyms; any earlier call looks at every
// object.
int first_adj(word w, bool iscreat) {
  if (pass == PASS_2) {
    int32_t n = 0;
    const int16_t *c = nullptr;
    if (!iscreat) c = objwords_list(OW_NOUN, OW_ADJ, w, 0, &n);
    if (n == 0) c = objwords_list(OW_CREAT, OW_ADJ, w, 0, &n);
    return n > 0 ? c[0] : 0;
  }
  if (!iscreat)
    for (int i = gd.first_noun; i <= gd.maxnoun; i++)
      if (gd.noun[i - gd.first_noun].adj == w) return i;
  for (int i = gd.first_creat; i <= gd.maxcreat; i++)
    if (gd.creature[i - gd.first_creat].adj == w) return i;
  return 0;
}

// One sweep of adjnoun: by name (by_syns false) or by synonym list.
static int adjnoun_sweep(int adjnum, int w1, word w2, bool iscreat,
                         bool by_syns) {
  if (pass == PASS_2) {
    objword_rel rel = by_syns ? OW_SYN : OW_NAME;
    int32_t n;
    const int16_t *c;
    if (!iscreat) {
      c = objwords_list(OW_NOUN, rel, w2, adjnum, &n);
      for (int32_t k = 0; k < n; k++)
        if (adjmatch(w1, gd.noun[c[k] - gd.first_noun].adj)) return c[k];
    }
    c = objwords_list(OW_CREAT, rel, w2, adjnum, &n);
    for (int32_t k = 0; k < n; k++)
      if (adjmatch(w1, gd.creature[c[k] - gd.first_creat].adj)) return c[k];
    return 0;
  }
  if (!iscreat)
    for (int i = adjnum > gd.first_noun ? adjnum : gd.first_noun; i <= gd.maxnoun; i++) {
      const noun_rec &n = gd.noun[i - gd.first_noun];
      if ((by_syns ? synmatch(n.syns, w2) : n.name == w2) && adjmatch(w1, n.adj))
        return i;
    }
  for (int i = adjnum > gd.first_creat ? adjnum : gd.first_creat; i <= gd.maxcreat;
       i++) {
    const creat_rec &c = gd.creature[i - gd.first_creat];
    if ((by_syns ? synmatch(c.syns, w2) : c.name == w2) && adjmatch(w1, c.adj))
      return i;
  }
  return 0;
}

int adjnoun(int adjnum, int w1, word w2, bool iscreat) {
  int r = adjnoun_sweep(adjnum, w1, w2, iscreat, false);
  return r != 0 ? r : adjnoun_sweep(adjnum, w1, w2, iscreat, true);
}

// Words taken as written outside the actor position.
static bool literal_word(word t) {
  if (t == ch.ext_code[wall]) return true;
  if (t == ch.ext_code[wdoor] && gd.verflag != v_qgf) return true;
  for (int32_t i = 0; i < gd.numglobal; i++)
    if (gd.globalnoun[i] == t) return true;
  for (int i = 0; i < gd.flag_noun_cnt && i < 31; i++)
    if (gd.flag_noun[i] == t) return true;
  for (int32_t i = 0; i < gd.maxpix && i < 31; i++)
    if (gd.pix_name[i] == t) return true;
  return false;
}

// p_substitution -> $word$
// $word$ in a RedirectTo header: -word, 0 after an error, -1 pushed back.
static int p_substitution(char *w, bool redir, bool report_error) {
  if (!redir) {
    if (!report_error) {
      pushback_word(w);
      return -1;
    }
    about_text(w);
    reporterror(PASS_2, E_ERROR, "'%s' only allowed in RedirecTo.", w);
    return 0;
  }
  char *s = rstrdup(w + 1);
  size_t n = strlen(s);
  if (n > 0 && s[n - 1] == '$') s[--n] = 0;
  word t = n > 0 ? search_dict(s) : -1;
  int r;
  if (t >= 0) {  // $any$ is word 0: ANY
    r = -t;
  } else if (!report_error) {
    pushback_word(w);
    r = -1;
  } else {
    if (n == 0)
      reporterror(PASS_2, E_ERROR, "Expected word after '$'.", nullptr);
    else
      reporterror(PASS_2, E_ERROR, "$%s$ not a valid substitution.", s);
    r = 0;
  }
  r_free(s);
  return r;
}

// p_obj -> [adjective] noun | [label] | $word$ | ANY | (nothing)
// Returns an object number, -word for a word taken as written, 0 for none,
// ANY or an error, -1 for nothing given (nomatch) or a word pushed back.
static int p_obj(bool iscreat, bool first_obj, bool redir, bool report_error,
          bool *has_adj) {
  if (has_adj != nullptr) *has_adj = false;
  char *w = p_nextword();
  if (*w == 0) {
    if (!iscreat) return sw.nomatch_active ? -1 : 0;
    if (!report_error) {
      pushback_word(w);
      return -1;
    }
    reporterror(PASS_2, E_WARNING, "Unexpected comma in COMMAND.", nullptr);
    return 1;
  }
  if (*w == '$') return p_substitution(w, redir, report_error);
  if (iscreat && strcmp(w, "anybody") == 0) return 0;
  if (strcmp(w, "any") == 0) {
    if (iscreat && report_error)
      reporterror(PASS_2, E_WARNING, "Use of ANY where ANYBODY is expected.", nullptr);
    return 0;
  }
  // A number is never an actor: a negative actor would mark a REDIRECT.
  bool isnum = !iscreat && is_a_number(w);
  word t = word_of(w);

  if (t <= 0) {
    if (isnum) return -add_dict(w);
    if (first_obj || !report_error) {
      pushback_word(w);
      return first_obj ? 0 : -1;
    }
    about_text(w);
    reporterror(PASS_2, E_ERROR, "Unrecognized word '%s'.", w);
    return 0;
  }
  if (!iscreat && literal_word(t)) return -t;

  int a = first_adj(t, iscreat);
  if (a != 0) {
    char *w2 = p_nextword();
    word t2 = word_of(w2);
    int r = t2 > 0 ? adjnoun(a, t, t2, iscreat) : 0;
    if (r != 0) {
      if (report_error && gd.verflag != v_qgf &&
          adjnoun(r + 1, -t, t2, iscreat) != 0)
        reporterror(PASS_2, E_NOTE, "Adjective '%s' will be ignored.", gdict(t));
      if (has_adj != nullptr) *has_adj = true;
      return r;
    }
    pushback_word(w2);
  }
  int r = adjnoun(0, 0, t, iscreat);
  if (r != 0) return r;

  if (isnum) return -t;
  if (first_obj && is_prep(t)) {
    pushback_word(w);
    return 0;
  }
  if (!report_error) {
    pushback_word(w);
    return -1;
  }
  about_text(w);
  reporterror(PASS_2, E_ERROR, "Do not recognize object '%s'.", w);
  return 0;
}

// p_objname -> [adjective] noun | [label] | ANY  (an object of a command head)
static void p_objname(bool first_obj, bool redir, word *adjword, word *nounword) {
  *adjword = *nounword = 0;
  bool has_adj;
  int r = p_obj(false, first_obj, redir, true, &has_adj);
  if (r == -1) {
    if (gd.verflag == v_qgf) *adjword = *nounword = -1;
  } else if (r < 0) {
    *nounword = (word)-r;
  } else if (r == 0) {
  } else if (r >= gd.first_noun && r <= gd.maxnoun) {
    *nounword = gd.noun[r - gd.first_noun].name;
    if (gd.verflag == v_qgf && has_adj) *adjword = gd.noun[r - gd.first_noun].adj;
  } else if (r >= gd.first_creat && r <= gd.maxcreat) {
    *nounword = gd.creature[r - gd.first_creat].name;
    if (gd.verflag == v_qgf && has_adj) *adjword = gd.creature[r - gd.first_creat].adj;
  } else {
    rprintf("Internal Error: Invalid object number %d returned from Parse "
            "Object.\n",
            r);
    rprintf(">>%s\n", litline != nullptr ? litline : "");
  }
}

/* ---------------------------------------------------------------------- */
/* Headers                                                                */

// "turn on lamp" is "turn lamp on"; "fire gun at troll" is "fire troll with
// gun".
static void translate_cmd(cmd_rec *cmd) {
  if (cmd->verbcmd == vb.csyntbl[vb.auxsyn[VERB_TURN]] && cmd->nouncmd == 0 &&
      (cmd->prep == ch.ext_code[won] || cmd->prep == ch.ext_code[woff])) {
    cmd->nouncmd = cmd->objcmd;
    cmd->noun_adj = cmd->obj_adj;
    cmd->objcmd = cmd->obj_adj = 0;
  } else if (cmd->verbcmd == vb.csyntbl[vb.auxsyn[VERB_FIRE]] &&
             cmd->prep == ch.ext_code[wat]) {
    word n = cmd->nouncmd, a = cmd->noun_adj;
    cmd->nouncmd = cmd->objcmd;
    cmd->noun_adj = cmd->obj_adj;
    cmd->objcmd = n;
    cmd->obj_adj = a;
    cmd->prep = ch.ext_code[wwith];
  }
}

// p_actor_before_comma -> object ,
// The actor named before the comma: 1 for none, 2 for ANYBODY or unknown.
static int16_t p_actor_before_comma(char *comma) {
  *comma = 0;
  int a = p_obj(true, false, false, true, nullptr);
  *comma = ',';
  // The actor's words end at the comma: one left pushed back is dropped,
  // and the last of them now runs on into the text after the comma.
  ch.oldword1 = ch.oldword2 = nullptr;
  ch.looked_up = nullptr;
  scan_to(comma + 1);
  if (strchr(sc.lineptr, ',') != nullptr)
    reporterror(PASS_2, E_WARNING, "Extra comma ignored.", nullptr);
  return (int16_t)(a == 0 ? 2 : a);
}

// p_cmdhead -> [actor,] verb [[adj] noun] [prep] [[adj] object]
int p_cmdhead(bool is_redir) {
  if (ch.nextcmd >= gd.last_cmd) {
    reporterror(PASS_2, E_FATAL, "INTERNAL ERROR: More commands in pass 2 than in pass 1.",
                nullptr);
    return 0;
  }
  cmd_rec *cmd = &gd.command[ch.nextcmd];
  ch.oldword1 = ch.oldword2 = nullptr;
  ch.looked_up = nullptr;
  cmd->verbcmd = -1;
  sw.enable_fakespace = 1;

  char *comma = strchr(sc.lineptr, ',');
  if (comma != nullptr) {
    cmd->actor = p_actor_before_comma(comma);
  } else {
    cmd->actor = 1;
    cmd->verbcmd = p_cmdword(0, false);
    if (cmd->verbcmd == -1) {
      int a = p_obj(true, false, false, false, nullptr);
      cmd->actor = (int16_t)(a == 0 ? 2 : a == -1 ? 1 : a);
    }
  }
  if (cmd->verbcmd == -1) cmd->verbcmd = p_cmdword(0, true);
  p_objname(true, is_redir, &cmd->noun_adj, &cmd->nouncmd);
  cmd->prep = p_cmdword(1, true);
  p_objname(false, is_redir, &cmd->obj_adj, &cmd->objcmd);
  translate_cmd(cmd);
  cmd->data = nullptr;
  cmd->cmdsize = 0;
  if (is_redir) cmd->actor = (int16_t)-cmd->actor;

  sw.enable_fakespace = 0;
  ch.oldword1 = ch.oldword2 = nullptr;
  return ch.nextcmd++;
}
