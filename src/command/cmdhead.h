/*   "cmdhead" : command headers, the word scanner and the parser word list   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"
#include "util/types.h"

// The parser words, in dictionary order after the built-in verb words.
enum wtype {
  wthe, wmy, wa, wan, wthen, wp, wsc, wand, wc, wits, wall, wundo, wpick,
  wgo, wexits, wtalk, wtake, wdoor, wagain, wbut, wexcept, wscene,
  weverything, wlistexit, wlistexits, wclose, wdverb, wdnoun, wdadjective,
  wdprep, wdobject, wdname, wstep, wafter, whe, wshe, wit, wthey, whim, wher,
  wthem, wis, ware, woops, win, wout, winto, wat, wto, wacross, winside,
  wwith, wnear, wfor, wof, wbehind, wbeside, won, woff, wunder, wfrom,
  wthrough, wtoward, wtowards, wbetween, waround, wupon, wthru, wby, wover,
  wup, wdown, wabout
};
constexpr int EXT_VOC_CNT = wabout + 1;

extern const char *const ext_voc[EXT_VOC_CNT];
struct cmdhead_rec {
  word ext_code[EXT_VOC_CNT]{};  // dictionary word of each parser word
  int32_t nextcmd = 0;           // index in command of the next header to fill
  // The push-back buffer: oldword1 is returned next, then oldword2 (words
  // of the current line).
  char *oldword1 = nullptr, *oldword2 = nullptr;
  // The last word p_nextword looked up in the dictionary, while the
  // dictionary had looked_up_dp words (words of the current header only).
  const char *looked_up = nullptr;
  word looked_up_word = 0;
  int32_t looked_up_dp = 0;
  // The token stream that enlarge_cmdsize grew last and the cells it has
  // room for; a stream grows by doubling, not cell by cell.
  int16_t *grown_block = nullptr;
  int32_t grown_cap = 0;
  // The room a finished stream grew in, owned here until the next stream
  // grows in it (a finished stream keeps a block of its own size).
  int16_t *spare = nullptr;
  int32_t spare_cap = 0;
};
extern cmdhead_rec ch;

void cmdhead_reset();

// Enters the parser words into the dictionary, after the built-in verbs.
void compiler_ext_dict();

// The header at lineptr into command[nextcmd]; returns that index.
int p_cmdhead(bool is_redir);
// Adds n cells to cmd; pass 2 also makes room for them in its token stream
// (which may hold more cells than cmdsize).
void grow_cmdsize(cmd_rec *cmd, int n);  // the general case of enlarge_cmdsize
inline void enlarge_cmdsize(cmd_rec *cmd, int n) {
  int32_t size = (int32_t)cmd->cmdsize + n;
  // Most calls find room in the stream grown last (only pass 2 grows one).
  if (n >= 0 && size > 0 && cmd->data != nullptr && cmd->data == ch.grown_block &&
      size <= ch.grown_cap) {
    cmd->cmdsize = (int16_t)size;
    return;
  }
  grow_cmdsize(cmd, n);
}

// A finished token stream moves to a block of its own size, so that a
// game's streams hold no more than their cells; the room it grew in is kept
// for the next stream.
void fit_cmdsize(cmd_rec *cmd);

// Whether w is a preposition: one the game declares or a built-in one.
bool is_prep(word w);

// Words of lineptr, lowered in place, with a push-back of two words.
char *p_nextword();
void pushback_word(char *s);

// Object lookup by adjective and noun word.
int first_adj(word w, bool iscreat);
int adjnoun(int adjnum, int w1, word w2, bool iscreat);
bool adjmatch(int pat, word adj);
bool is_a_number(const char *s);
