/*   "descr" : description, message, question and string-list sections   */
#include "descr/descr.h"

#include <cstring>

#include "diag/diag.h"
#include "gamefile/writer.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/define.h"
#include "symbol/operand.h"
#include "symbol/replace.h"
#include "symbol/words.h"
#include "util/chars.h"
#include "util/failure.h"
#include "util/memory.h"

// The end-directive name and the table of each text_spec kind.
static const char *const desc_name[12] = {
    "room_descr", "help", "special", "noun_descr", "push", "play",
    "pull", "turn", "text", "creature_descr", "talk", "ask"};
static descr_ptr **const desc_array[12] = {
    &gd.room_ptr, &gd.help_ptr, &gd.special_ptr, &gd.noun_ptr, &gd.push_ptr, &gd.play_ptr,
    &gd.pull_ptr, &gd.turn_ptr, &gd.text_ptr, &gd.creat_ptr, &gd.talk_ptr, &gd.ask_ptr};

// p_descline -> "text" | text  (one description line; no_quote: the rest of the line)
// The closing quote is the last end_quote of the text, so an empty quoted
// text "" is a valid empty line.
bool p_descline(descr_ptr *dptr, bool no_quote) {
  if (!no_quote) {
    p_space();
  } else {
    // The "$" or "#" of a replacement code that begins the text stays.
    while (*sc.lineptr != '$' && *sc.lineptr != '#' && skip_space(sc.lineptr) != sc.lineptr) scan_skip(1);
  }
  if (!no_quote && *sc.lineptr != sc.start_quote) return false;
  if (pass == PASS_1) return true;
  char *text = expand_descr(no_quote ? sc.lineptr : sc.lineptr + 1);
  if (!no_quote) {
    char *close = strrchr(text, sc.end_quote);
    if (close) {
      *close = 0;
      // What follows the closing quote in the line as read.
      const char *end = strrchr(sc.lineptr + 1, sc.end_quote);
      if (end != nullptr) check_extra_text(PASS_2, end + 1);
    } else {
      reporterror(PASS_2, E_ERROR, "No end-quote found.", nullptr);
      text[0] = 0;
    }
  }
  if (dptr) {
    descr_line lines[2] = {text, nullptr};
    put_descr(dptr, lines);
  }
  r_free(text);
  return true;
}

// put_descr of lines gathered one after another in size bytes at text.
static void put_descr_block(descr_ptr *dptr, const char *text, size_t size) {
  if (!run_failed()) {
    write_descr_block(dptr, text, size);
    return;
  }
  dptr->start = 0;
  dptr->size = 1;
}

// The block that p_descr gathers a section's lines in, kept from section to
// section while it is small: a large one is given back, so that one long
// section does not hold memory to the end.
struct descr_state_rec {
  char *descr_text = nullptr;
  size_t descr_cap = 0;
};
static descr_state_rec dsc;
static const size_t KEPT_TEXT = 16384;

void descr_reset() {
  r_free(dsc.descr_text);
  dsc = descr_state_rec{};
}

// p_descr -> lines ... END_<keyword>
// Pass 2 gathers the expanded lines one after another, each with its NUL,
// in one growing block, and hands the block over at the end.
void p_descr(descr_ptr *dptr, const char *keyword) {
  char *text = dsc.descr_text;
  size_t used = 0, cap = dsc.descr_cap;
  set_section_class(1);
  begin_block(keyword);
  bool plain = true;  // the next line may be plain text
  for (;;) {
    const char *src;
    char *expanded = nullptr;
    size_t len;
    // Most lines are plain text: taken straight from the source block, a
    // run of them at a time.
    if (plain && take_plain_desclines(&src, &len, &plain)) {
      if (pass != PASS_2) continue;
    } else {
      plain = true;
      if (!nextline(LINE_TEXT, keyword)) break;
      if (pass != PASS_2) continue;
      if (line_may_hold_label() && strchr(lr.line, sc.start_label) != nullptr)
        expanded = expand_descr(lr.line);
      src = expanded != nullptr ? expanded : lr.line;
      len = strlen(src) + 1;
    }
    if (used + len > cap) {
      cap = cap == 0 ? 256 : cap;
      while (used + len > cap) cap *= 2;
      text = (char *)rrealloc_table(text, cap);
      dsc.descr_text = text;
      dsc.descr_cap = cap;
    }
    memcpy(text + used, src, len);
    used += len;
    if (expanded != nullptr) r_free(expanded);
  }
  if (pass != PASS_2) return;
  if (dptr != nullptr) put_descr_block(dptr, text, used);
  if (dsc.descr_cap > KEPT_TEXT) {
    r_free(dsc.descr_text);
    dsc.descr_text = nullptr;
    dsc.descr_cap = 0;
  }
}

// Entries of each description table; 0 for a table that does not exist.
static int32_t table_size(const descr_ptr *dptr) {
  if (dptr == nullptr) return 0;
  if (dptr == gd.err_ptr) return gd.NUM_ERR;
  if (dptr == gd.msg_ptr) return gd.last_message;
  if (dptr == gd.quest_ptr || dptr == gd.ans_ptr) return gd.MaxQuestion;
  if (dptr == gd.room_ptr || dptr == gd.help_ptr || dptr == gd.special_ptr)
    return gd.maxroom - gd.first_room + 1;
  if (dptr == gd.noun_ptr || dptr == gd.push_ptr || dptr == gd.pull_ptr ||
      dptr == gd.text_ptr || dptr == gd.turn_ptr || dptr == gd.play_ptr)
    return gd.maxnoun - gd.first_noun + 1;
  if (dptr == gd.creat_ptr || dptr == gd.talk_ptr || dptr == gd.ask_ptr)
    return gd.maxcreat - gd.first_creat + 1;
  return 0;
}

// A second standard message keeps the first text; any other second text
// replaces the first.
static descr_ptr *descindex(descr_ptr *dptr, int32_t index) {
  if (index < 0 || pass == PASS_1 || index >= table_size(dptr)) return nullptr;
  descr_ptr *entry = dptr + index;
  if (entry->size > 0) {
    if (dptr == gd.err_ptr) {
      reporterror(PASS_2, E_WARNING, "Duplicate STANDARD Message.", nullptr);
      return nullptr;
    }
    reporterror(PASS_2, E_ERROR, "Duplicate description.", nullptr);
  }
  return entry;
}

// p_gendescr -> "text" | lines ... END_<keyword>
void p_gendescr(descr_ptr *dptr, const char *keyword) {
  if (p_descline(dptr, false)) return;
  if (lower(keyword[0]) == keyword[0]) {  // not upper case: used as it is
    p_descr(dptr, keyword);
    return;
  }
  char *folded = rstrdup(keyword);
  for (char *p = folded; *p != 0; p++) *p = lower(*p);
  p_descr(dptr, folded);
  r_free(folded);
}

// p_objdesc -> ROOM_DESCR [object] / lines / END_ROOM_DESCR  (and the other eleven kinds)
void p_objdesc(int desctype) {
  int otype = 8;
  int16_t first = gd.first_room;
  if (desctype >= T_NOUN && desctype <= T_TEXT) {
    otype = 16;
    first = gd.first_noun;
  } else if (desctype >= T_CREAT) {
    otype = 32;
    first = gd.first_creat;
  }
  int32_t index = -1;
  if (pass == PASS_2) index = p_prop(otype, desc_name[desctype]) - first;
  p_descr(descindex(*desc_array[desctype], index), desc_name[desctype]);
}

// p_message -> MESSAGE n / lines / END_MESSAGE
void p_message() {
  int32_t n = p_declare(AGT_MSG);
  p_descr(descindex(gd.msg_ptr, n - 1), "message");
}

// p_errmsg -> STANDARD n / lines / END_STANDARD
void p_errmsg() {
  int32_t n = p_declare(AGT_ERR);
  p_descr(descindex(gd.err_ptr, n - 1), "standard");
}

// p_question -> QUESTION n text
void p_question() {
  int32_t n = p_declare(AGT_QUEST);
  p_descline(descindex(gd.quest_ptr, n - 1), true);
}

// p_answer -> ANSWER n text
void p_answer() {
  int32_t n = pass == PASS_2 ? p_prop(AGT_QUEST, "Answer") : -1;
  p_descline(descindex(gd.ans_ptr, n - 1), true);
}

// p_string -> word  (a user string under LONG_STRING: the rest of the line)
static char *p_string(int dtype) {
  skip_blanks();
  char *s = sc.lineptr;
  if (dtype == AGT_STR && sw.multiword_ustr) {
    scan_skip(strlen(sc.lineptr));
    return s;
  }
  while (*sc.lineptr != 0 && !is_blank(*sc.lineptr)) scan_skip(1);
  if (*sc.lineptr != 0) {
    *sc.lineptr = 0;
    scan_skip(1);
  }
  return s;
}

static void store_ustr(int32_t val, const char *s) {
  if (val < 1 || val > gd.MAX_USTR || gd.userstr == nullptr) return;
  size_t len = strlen(s);
  if (len > 80) {
    reporterror(PASS_2, E_WARNING, "User string longer than 80 characters; truncated.", nullptr);
    len = 80;
  }
  memcpy(gd.userstr[val - 1], s, len);
  gd.userstr[val - 1][len] = 0;
}

// A file-name list entry; numbers outside the table store nothing.
static void store_name(char **list, int32_t count, int32_t val, char *s) {
  if (list != nullptr && val >= 1 && val <= count) list[val - 1] = s;
}

// p_stringlist -> STRINGS / [label] text / END_STRINGS  (and the four file-name lists)
void p_stringlist(int dtype) {
  const char *name;
  switch (dtype) {
    case AGT_STR: name = "strings"; break;
    case AGT_PIC: name = "pictures"; break;
    case AGT_PIX: name = "room_pix"; break;
    case AGT_FONT: name = "fonts"; break;
    case AGT_SONG: name = "sounds"; break;
    default: internal_error("INT ERROR: invalid string-list type.");
  }
  while (nextline(LINE_CODE, name)) {
    int32_t val = p_declare(dtype);
    char *s = p_string(dtype);
    word w = dtype == AGT_PIX ? p_dict() : 0;
    if (dtype == AGT_STR) {
      if (pass == PASS_2) store_ustr(val, s);
      continue;
    }
    s = new_string(s);
    if (pass != PASS_2) continue;
    switch (dtype) {
      case AGT_PIC: store_name(gd.pictlist, gd.maxpict, val, s); break;
      case AGT_FONT: store_name(gd.fontlist, gd.maxfont, val, s); break;
      case AGT_SONG: store_name(gd.songlist, gd.maxsong, val, s); break;
      case AGT_PIX:
        if (val < 1 || val > 31 || val > gd.maxpix) {
          reporterror(PASS_2, E_ERROR, "RoomPIX out of range.", nullptr);
          break;
        }
        gd.pixlist[val - 1] = s;
        gd.pix_name[val - 1] = w;
        break;
    }
  }
}

void put_descr(descr_ptr *dptr, descr_line *txt) {
  if (!run_failed()) {
    write_descr(dptr, txt);
    return;
  }
  dptr->start = 0;
  dptr->size = 1;
}
