/*   "verbs" : built-in verbs, synonym tables and multi-word words   */
#include "gamedata/verbs.h"

#include <cstdio>
#include <cstring>

#include "gamedata/dict.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/host.h"
#include "util/memory.h"

// One entry per verb code from 1: synonyms (canonical first), after a comma
// the prepositions; ";" "." "!" end an entry, "&" is a blank inside a word.
const char verbdef[] =
    "north n."
    " south s."
    " east e."
    " west w."
    "northeast ne."
    " northwest nw."
    " southeast se."
    " southwest sw."
    "up u."
    " down d."
    "enter in inside go&in go&into go&in&to get&in get&into get&in&to."
    "exit leave out go&out get&out get&out&of."
    " special."
    "throw cast dump, at to in into across inside;"
    "open , with;"
    " close shut;"
    " lock, with;"
    " unlock, with;"
    "look l."
    " examine x ex check inspect look&at look&in;"
    "change_locations change_location;"
    "read;"
    " eat;"
    " drink;"
    " score!"
    " attack kill fight hit, with;"
    "wait z."
    " yell shout scream."
    "put place, in with inside into near behind over under on;"
    "quit q!"
    " tell talk talk&to talk&with, to about;"
    "inventory inv i."
    " get take pick pick&up;"
    " ask, about for;"
    "turn, on off;"
    " push touch press, with;"
    " pull;"
    " play play&with;"
    "list."
    " show, to;"
    " drop;"
    "listexit listexits list_exits list&exits show&exits."
    "brief!"
    " verbose!"
    " save!"
    " restore!"
    "light;"
    " extinguish ext put&out;"
    " fire shoot, at with;"
    "help h."
    " wear put&on;"
    " remove take&off;"
    "script script&on!"
    " unscript script&off!"
    " magic_word."
    " view;"
    " after."
    "instructions ins!"
    "again g."
    " restart!"
    " oops;"
    " undo."
    " notify!"
    "listexit_on listexit&on listexits&on!"
    "listexit_off listexit&off listexits&off!"
    "zuzavovavav derevove!"
    " log!"
    " logoff log&off log&close!"
    " replay!"
    "replay_step replay&step!"
    " menu!"
    " replay_fast replay&fast."
    "sound sound_on sound&on!"
    " sound_off sound&off!"
    " introduction intro!"
    "dir_addr.";

word *syntbl = nullptr;
int16_t synptr = 0;
int32_t syntbl_size = 0;
rbool no_syn = 0;

word *csyntbl = nullptr;
int32_t csynptr = 0;

slist *synlist = nullptr;
int16_t *auxsyn = nullptr;
int16_t *preplist = nullptr;
uint8_t *verbflag = nullptr;
static words *verblist = nullptr;
word *sub_name = nullptr;
uint32_t verb_table_edits = 0;

slist *comblist = nullptr;
int32_t num_comb = 0;
slist *auxcomb = nullptr;
int32_t num_auxcomb = 0;

static const int NUM_BUILTIN = 76;  // verb codes 1..76
static const int MAXSYN = 32767;    // syntbl entries allocated at most
static const int SYNSTEP = 32;

// Verb codes in use: none, the built-ins, dummy verbs, subroutines.
static int num_verbcodes() { return NUM_BUILTIN + 1 + DVERB + MAX_SUB; }

void init_dict() {
  verb_table_edits++;
  r_free(dict);
  dict = nullptr;
  r_free(verblist);
  verblist = nullptr;
  r_free(syntbl);
  syntbl = nullptr;
  synptr = 0;
  syntbl_size = 0;
  r_free(csyntbl);
  csyntbl = nullptr;
  csynptr = 0;
  r_free(synlist);
  synlist = nullptr;
  r_free(comblist);
  comblist = nullptr;
  num_comb = 0;
  r_free(auxsyn);
  auxsyn = nullptr;
  r_free(preplist);
  preplist = nullptr;
  r_free(verbflag);
  verbflag = nullptr;
  r_free(auxcomb);
  auxcomb = nullptr;
  num_auxcomb = 0;
  no_syn = 0;
}

void addsyn(word w) {
  if (no_syn || w == 0) return;
  if (w == -1) w = 0;
  if (synptr >= syntbl_size) {
    syntbl_size += SYNSTEP;
    if (syntbl_size > MAXSYN) fatal("Too many synonyms.");
    syntbl = (word *)rrealloc_table(syntbl, (size_t)syntbl_size * sizeof(word));
  }
  syntbl[synptr++] = w;
}

slist add_multi_word(word w) {
  if (strchr(gdict(w), ' ') == nullptr) return 0;
  // Adding the parts may move dictstr, so work on a copy of the text.
  char *text = rstrdup(gdict(w));
  block_guard<char> text_guard{text};
  slist start = synptr;
  addsyn(w);
  for (char *p = text; *p;) {
    char *end = strchr(p, ' ');
    if (end != nullptr) *end = 0;
    if (*p) addsyn(add0_dict(p));
    if (end == nullptr) break;
    p = end + 1;
  }
  addsyn(-1);
  return start;
}

static void verb_multiword(int vp) {
  if (no_syn) return;
  for (int i = auxsyn[vp]; syntbl[i] != 0; i++) {
    slist c = add_multi_word(syntbl[i]);
    if (c == 0) continue;
    auxcomb = (slist *)rrealloc_table(auxcomb, (size_t)(num_auxcomb + 1) * sizeof(slist));
    auxcomb[num_auxcomb++] = c;
  }
}

static bool ends_entry(char c) { return c == ';' || c == '.' || c == '!'; }

static void enter_verbs(int vp, const char *s) {
  char buf[49];  // longer words are cut; the built-in ones are far shorter
  int len = 0;
  bool multi = false;
  int ncodes = num_verbcodes();
  if (vp < 0 || vp >= ncodes) return;
  verb_table_edits++;
  auxsyn[vp] = synptr;
  for (; *s; s++) {
    char c = *s;
    bool space = is_blank(c);
    if (space || c == ',' || ends_entry(c)) {
      if (len > 0) {
        buf[len] = 0;
        addsyn(add0_dict(buf));
        len = 0;
      }
      if (space) continue;
      addsyn(-1);
      if (c == ',') {
        preplist[vp] = synptr;
        continue;
      }
      if (c == ';') verbflag[vp] |= 1;
      if (c == '!') verbflag[vp] |= 2;
      if (multi) verb_multiword(vp);
      multi = false;
      if (++vp >= ncodes) return;
      auxsyn[vp] = synptr;
    } else if (len < (int)sizeof(buf) - 1) {
      if (c == '&') {
        c = ' ';
        multi = true;
      }
      buf[len++] = c;
    }
  }
}

static void set_verbflag() {
  static const int objverbs[] = {14, 29, 33, 41, 51, 52};
  for (int v : objverbs) verbflag[v] |= 4;
}

static word add_numbered(const char *fmt, int n) {
  char name[32];
  snprintf(name, sizeof(name), fmt, n);
  return add0_dict(name);
}

void reinit_dict() {
  if (no_auxsyn) no_syn = 1;
  int ncodes = num_verbcodes();
  r_free(auxsyn);
  r_free(preplist);
  r_free(verbflag);
  // None while the new ones are made: a failed allocation leaves nothing
  // freed behind for the next run to free again.
  auxsyn = preplist = nullptr;
  verbflag = nullptr;
  auxsyn = (int16_t *)rmalloc_table((size_t)ncodes * sizeof(int16_t));
  preplist = (int16_t *)rmalloc_table((size_t)ncodes * sizeof(int16_t));
  verbflag = (uint8_t *)rmalloc_table((size_t)ncodes);
  memset(auxsyn, 0, (size_t)ncodes * sizeof(int16_t));
  memset(preplist, 0, (size_t)ncodes * sizeof(int16_t));
  init0_dict();
  memset(verbflag, 0, (size_t)ncodes);

  auxsyn[0] = synptr;
  addsyn(-1);
  enter_verbs(1, verbdef);
  set_verbflag();

  for (int n = 1; n <= DVERB; n++) {
    auxsyn[NUM_BUILTIN + n] = synptr;
    addsyn(add_numbered("dummy_verb%d", n));
    addsyn(-1);
  }
  if (MAX_SUB > 0) {
    r_free(sub_name);
    sub_name = nullptr;
    sub_name = (word *)rmalloc_table((size_t)MAX_SUB * sizeof(word));
  }
  for (int n = 1; n <= MAX_SUB; n++) {
    auxsyn[NUM_BUILTIN + DVERB + n] = synptr;
    sub_name[n - 1] = add_numbered("subroutine%d", n);
    addsyn(sub_name[n - 1]);
    addsyn(-1);
  }
  no_syn = 0;
  verb_table_edits++;
}
