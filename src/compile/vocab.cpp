/*   "vocab" : verb, vocabulary, noun-list and user-attribute sections   */
#include "compile/vocab.h"

#include <cstdio>

#include "auxfiles/auxfiles.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/userattr.h"
#include "symbol/verbcode.h"
#include "symbol/words.h"
#include "util/memory.h"

// p_verb -> VERB / verb synonym ... / END_VERB
// Each line: a verb word, then its synonyms. Pass 1 only.
void p_verb() {
  if (gd.verflag == v_qgf) sw.enable_fakespace = 1;
  while (nextline(LINE_CODE, "verb")) {
    if (pass != PASS_1) continue;
    word w = p_dict();
    int16_t slot = lookup_verb(w, true, true);
    if (slot < 0) {
      p_syns();
    } else if (vb.synlist[slot] == 0) {
      slist syns = p_syns();
      vb.synlist[slot] = syns;
      vb.verb_table_edits++;
    } else {
      reporterror(PASS_1, E_WARNING, "Multiple sets of synonyms for the verb '%s' ignored.",
                  gdict(vb.csyntbl[vb.auxsyn[slot]]));
    }
  }
  sw.enable_fakespace = 0;
}

// p_sublist -> SUBROUTINES / [label] | number / END_SUBROUTINES
// One subroutine label or number per line.
void p_sublist() {
  while (nextline(LINE_CODE, "subroutine")) {
    int32_t n = p_declare(AGT_SUB);
    char name[32];
    snprintf(name, sizeof name, "subroutine%ld", (long)n);
    add_dict(name);
  }
}

// p_vocab -> VOCABULARY / verb-menu lines / END_VOCABULARY
// Verb menu lines; pass 2 only.
void p_vocab() {
  while (nextline(LINE_CODE, "vocabulary"))
    if (pass == PASS_2) add_verbrec(sc.lineptr, false);
}

// p_globalnoun -> GLOBAL_NOUNS / noun / END_GLOBAL_NOUNS
// One global noun per line, the whole line as one word. Pass 1 only.
void p_globalnoun() {
  while (nextline(LINE_CODE, "global_nouns")) {
    if (pass != PASS_1) continue;
    gd.globalnoun = (word *)rrealloc_table(gd.globalnoun, (size_t)(gd.numglobal + 1) * sizeof(word));
    gd.globalnoun[gd.numglobal++] = p_dictline();
  }
}

// p_flagnoun -> FLAG_NOUNS / [roomflag] noun / END_FLAG_NOUNS
// A room flag and the noun that stands for it. Pass 1 only.
void p_flagnoun() {
  while (nextline(LINE_CODE, "flag_nouns")) {
    if (pass != PASS_1) continue;
    int32_t n = p_declare(AGT_ROOMFLAG);
    if (n >= 1 && n <= 31) {
      gd.flag_noun[n - 1] = p_dictline();
      // A numbered flag noun counts as well, so command headers know it.
      if (n > gd.flag_noun_cnt) gd.flag_noun_cnt = (int16_t)n;
    } else {
      reporterror(PASS_1, E_ERROR, "RoomFLAG value out of range.", nullptr);
    }
  }
}

// p_preplist -> PREPOSITION word ...
// Every word of the head line. Pass 1 only.
void p_preplist() {
  if (pass != PASS_1) return;
  while (*sc.lineptr != 0) {
    p_space();
    uint8_t saved = sw.enable_fakespace;
    if (gd.verflag == v_qgf) sw.enable_fakespace = 1;
    word w = p_dict();
    sw.enable_fakespace = saved;
    if (w == 0) continue;
    gd.userprep = (slist *)rrealloc_table(gd.userprep, (size_t)(gd.num_prep + 1) * sizeof(slist));
    slist entry = add_multi_word(w);
    // A single word gets the list (w, w).
    if (entry == 0) {
      entry = vb.synptr;
      addsyn(w);
      addsyn(w);
      addsyn(-1);
    }
    gd.userprep[gd.num_prep++] = entry;
  }
}

// p_objtype -> ROOM | NOUN | CREATURE | (nothing)
static int p_objtype() {
  switch (p_key()) {
    case kRoom: return 1;
    case kNoun: return 2;
    case kCreature: return 4;
    case kEOL: return 0;
    default:
      reporterror(PASS_1, E_WARNING, "Invalid object type.", nullptr);
      return 0;
  }
}

// p_userattr -> OBJFLAG | PROP kind ... / [label] | number / END_OBJFLAG | END_PROP
// One label or number per line.
void p_userattr(int t) {
  if (gd.min_ver < 1) gd.min_ver = 1;
  int mask = 0;
  for (int kind = p_objtype(); kind != 0; kind = p_objtype()) mask |= kind;
  if (mask == 0) reporterror(PASS_1, E_ERROR, "ROOM, NOUN, or CREATURE expected.", nullptr);
  const char *name = t == AGT_OBJFLAG ? "objflag" : "prop";
  while (nextline(LINE_CODE, name)) {
    int32_t n = p_declare(t);
    if (pass == PASS_1) alloc_userattr(n, mask, t);
  }
}
