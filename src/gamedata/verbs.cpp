/*   "verbs" : built-in verbs, synonym tables and multi-word words   */
#include "gamedata/verbs.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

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

verbs_rec vb;

// Must equal the number of entries in verbdef: dummy verbs and subroutines are numbered straight
// after it, so a wrong count would make their lists overwrite built-in ones or leave a gap.
static const int NUM_BUILTIN = 76;  // verb codes 1..76
// List starts are kept in int16_t (synptr, auxsyn, preplist), so no index may pass 32767. Growing
// from 0 in steps of 32, the largest size accepted is 32736; the next, 32768, is fatal.
static const int MAXSYN = 32767;    // syntbl entries allocated at most
static const int SYNSTEP = 32;

// Verb codes in use: none, the built-ins, dummy verbs, subroutines.
static int num_verbcodes() { return NUM_BUILTIN + 1 + gd.DVERB + gd.MAX_SUB; }

// Lists lie end to end in syntbl, each closed by a 0 entry. A word of 0 would cut a list short, so
// it is dropped, and callers ask for the terminator with -1.
void addsyn(word w) {
  if (vb.no_syn || w == 0) return;
  if (w == -1) w = 0;
  if (vb.synptr >= vb.syntbl_size) {
    vb.syntbl_size += SYNSTEP;
    if (vb.syntbl_size > MAXSYN) fatal("Too many synonyms.");
    vb.syntbl = (word *)rrealloc_table(vb.syntbl, (size_t)vb.syntbl_size * sizeof(word));
  }
  vb.syntbl[vb.synptr++] = w;
}

// Appends a list holding the whole word, then its parts: "get in to" gives "get in to", "get",
// "in", "to", 0. Returns its start, or 0 when the word has no blank. It must not be called while
// another list is still open, as its entries would land in the middle of that one.
slist add_multi_word(word w) {
  if (strchr(gdict(w), ' ') == nullptr) return 0;
  // Adding the parts may move dictstr, so work on a copy of the text.
  char *text = rstrdup(gdict(w));
  block_guard<char> text_guard{text};
  slist start = vb.synptr;
  addsyn(w);
  for (char *p = text; *p;) {
    char *end = strchr(p, ' ');
    if (end != nullptr) *end = 0;
    // Blanks in a row leave an empty part, which is passed over.
    if (*p) addsyn(add0_dict(p));
    if (end == nullptr) break;
    p = end + 1;
  }
  addsyn(-1);
  return start;
}

// Needs the verb's synonym list to be closed already: the new lists go behind its 0, so the loop
// ends before reaching them. Indexing vb.syntbl afresh each time matters, since add_multi_word may
// move the table.
static void verb_multiword(int vp) {
  if (vb.no_syn) return;
  for (int i = vb.auxsyn[vp]; vb.syntbl[i] != 0; i++) {
    slist c = add_multi_word(vb.syntbl[i]);
    if (c == 0) continue;
    vb.auxcomb = (slist *)rrealloc_table(vb.auxcomb, (size_t)(vb.num_auxcomb + 1) * sizeof(slist));
    vb.auxcomb[vb.num_auxcomb++] = c;
  }
}

static bool ends_entry(char c) { return c == ';' || c == '.' || c == '!'; }

// Reads entries from s into verb codes vp, vp+1 and so on. A blank, comma or end mark completes
// the word in buf; a comma or end mark also closes the current list. In "open , with;" the blank
// stores "open", the comma only closes the synonyms and starts the prepositions, and ";" closes
// those and sets flag 1.
static void enter_verbs(int vp, const char *s) {
  char buf[49];  // longer words are cut; the built-in ones are far shorter
  int len = 0;
  bool multi = false;
  int ncodes = num_verbcodes();
  if (vp < 0 || vp >= ncodes) return;
  vb.verb_table_edits++;
  vb.auxsyn[vp] = vb.synptr;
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
        vb.preplist[vp] = vb.synptr;
        continue;
      }
      if (c == ';') vb.verbflag[vp] |= 1;
      if (c == '!') vb.verbflag[vp] |= 2;
      // Comes before the next auxsyn start is taken, so the combination lists fall between two
      // verbs' lists and belong to neither.
      if (multi) verb_multiword(vp);
      multi = false;
      if (++vp >= ncodes) return;
      vb.auxsyn[vp] = vb.synptr;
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
  // By position in verbdef: throw, put, get, drop, wear, remove.
  static const int objverbs[] = {14, 29, 33, 41, 51, 52};
  for (int v : objverbs) vb.verbflag[v] |= 4;
}

static word add_numbered(const char *fmt, int n) {
  char name[32];
  snprintf(name, sizeof(name), fmt, n);
  return add0_dict(name);
}

// DVERB and MAX_SUB must be final by now, as they size the tables. With DVERB 50 and MAX_SUB 100
// there are 227 codes: dummy verbs 77..126, subroutines 127..226.
void reinit_dict() {
  // Only the lists are suppressed: add0_dict still runs for each word, so the vocabulary itself is
  // entered.
  if (gd.no_auxsyn) vb.no_syn = 1;
  int ncodes = num_verbcodes();
  r_free(vb.auxsyn);
  r_free(vb.preplist);
  r_free(vb.verbflag);
  // None while the new ones are made: a failed allocation leaves nothing
  // freed behind for the next run to free again.
  vb.auxsyn = vb.preplist = nullptr;
  vb.verbflag = nullptr;
  vb.auxsyn = (int16_t *)rmalloc_table((size_t)ncodes * sizeof(int16_t));
  vb.preplist = (int16_t *)rmalloc_table((size_t)ncodes * sizeof(int16_t));
  vb.verbflag = (uint8_t *)rmalloc_table((size_t)ncodes);
  memset(vb.auxsyn, 0, (size_t)ncodes * sizeof(int16_t));
  // A verb without a comma in its entry keeps 0 here, the empty list.
  memset(vb.preplist, 0, (size_t)ncodes * sizeof(int16_t));
  init0_dict();
  memset(vb.verbflag, 0, (size_t)ncodes);

  // In the emptied table this puts the 0 at index 0, which makes list 0 the empty list. It has to
  // precede every other addsyn.
  vb.auxsyn[0] = vb.synptr;
  addsyn(-1);
  enter_verbs(1, verbdef);
  set_verbflag();

  for (int n = 1; n <= gd.DVERB; n++) {
    vb.auxsyn[NUM_BUILTIN + n] = vb.synptr;
    addsyn(add_numbered("dummy_verb%d", n));
    addsyn(-1);
  }
  if (gd.MAX_SUB > 0) {
    r_free(vb.sub_name);
    vb.sub_name = nullptr;
    vb.sub_name = (word *)rmalloc_table((size_t)gd.MAX_SUB * sizeof(word));
  }
  for (int n = 1; n <= gd.MAX_SUB; n++) {
    vb.auxsyn[NUM_BUILTIN + gd.DVERB + n] = vb.synptr;
    vb.sub_name[n - 1] = add_numbered("subroutine%d", n);
    addsyn(vb.sub_name[n - 1]);
    addsyn(-1);
  }
  // The suppression covers the built-in lists only; later addsyn calls work again.
  vb.no_syn = 0;
  vb.verb_table_edits++;
}

void verbs_reset() {
  for (void *table : {(void *)vb.syntbl, (void *)vb.csyntbl, (void *)vb.synlist,
                      (void *)vb.auxsyn, (void *)vb.preplist, (void *)vb.verbflag,
                      (void *)vb.verblist, (void *)vb.sub_name, (void *)vb.comblist,
                      (void *)vb.auxcomb})
    r_free(table);
  uint32_t edits = vb.verb_table_edits;
  // Clears the freed pointers too, so a second reset does not free them again.
  vb = verbs_rec{};
  vb.verb_table_edits = edits + 1;  // never repeats: answers kept by a lookup go stale
}
