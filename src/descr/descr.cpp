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
    &room_ptr, &help_ptr, &special_ptr, &noun_ptr, &push_ptr, &play_ptr,
    &pull_ptr, &turn_ptr, &text_ptr, &creat_ptr, &talk_ptr, &ask_ptr};

// p_descline -> "text" | text  (one description line; no_quote: the rest of the line)
// The closing quote is the last end_quote of the text, so an empty quoted
// text "" is a valid empty line.
bool p_descline(descr_ptr *dptr, bool no_quote) {
  if (!no_quote) {
    p_space();
  } else {
    // The "$" or "#" of a replacement code that begins the text stays.
    while (*lineptr != '$' && *lineptr != '#' && skip_space(lineptr) != lineptr) scan_skip(1);
  }
  if (!no_quote && *lineptr != start_quote) return false;
  if (pass == PASS_1) return true;
  char *text = expand_descr(no_quote ? lineptr : lineptr + 1);
  if (!no_quote) {
    char *close = strrchr(text, end_quote);
    if (close) {
      *close = 0;
      // What follows the closing quote in the line as read.
      const char *end = strrchr(lineptr + 1, end_quote);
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
static char *descr_text = nullptr;
static size_t descr_cap = 0;
static const size_t KEPT_TEXT = 16384;

// p_descr -> lines ... END_<keyword>
// Pass 2 gathers the expanded lines one after another, each with its NUL,
// in one growing block, and hands the block over at the end.
void p_descr(descr_ptr *dptr, const char *keyword) {
  char *text = descr_text;
  size_t used = 0, cap = descr_cap;
  set_section_class(1);
  begin_block(keyword);
  for (;;) {
    const char *src;
    char *expanded = nullptr;
    size_t len;
    int32_t plain_len;
    // Most lines are plain text: taken straight from the source block.
    if (take_plain_descline(&src, &plain_len)) {
      if (pass != PASS_2) continue;
      len = static_cast<size_t>(plain_len) + 1;
    } else {
      if (!nextline(1, keyword)) break;
      if (pass != PASS_2) continue;
      if (line_may_hold_label() && strchr(line, start_label) != nullptr)
        expanded = expand_descr(line);
      src = expanded != nullptr ? expanded : line;
      len = strlen(src) + 1;
    }
    if (used + len > cap) {
      cap = cap == 0 ? 256 : cap;
      while (used + len > cap) cap *= 2;
      text = (char *)rrealloc_table(text, cap);
      descr_text = text;
      descr_cap = cap;
    }
    memcpy(text + used, src, len);
    used += len;
    if (expanded != nullptr) r_free(expanded);
  }
  if (pass != PASS_2) return;
  if (dptr != nullptr) put_descr_block(dptr, text, used);
  if (descr_cap > KEPT_TEXT) {
    r_free(descr_text);
    descr_text = nullptr;
    descr_cap = 0;
  }
}

// Entries of each description table; 0 for a table that does not exist.
static int32_t table_size(const descr_ptr *dptr) {
  if (dptr == nullptr) return 0;
  if (dptr == err_ptr) return NUM_ERR;
  if (dptr == msg_ptr) return last_message;
  if (dptr == quest_ptr || dptr == ans_ptr) return MaxQuestion;
  if (dptr == room_ptr || dptr == help_ptr || dptr == special_ptr)
    return maxroom - first_room + 1;
  if (dptr == noun_ptr || dptr == push_ptr || dptr == pull_ptr ||
      dptr == text_ptr || dptr == turn_ptr || dptr == play_ptr)
    return maxnoun - first_noun + 1;
  if (dptr == creat_ptr || dptr == talk_ptr || dptr == ask_ptr)
    return maxcreat - first_creat + 1;
  return 0;
}

// A second standard message keeps the first text; any other second text
// replaces the first.
static descr_ptr *descindex(descr_ptr *dptr, int32_t index) {
  if (index < 0 || pass == PASS_1 || index >= table_size(dptr)) return nullptr;
  descr_ptr *entry = dptr + index;
  if (entry->size > 0) {
    if (dptr == err_ptr) {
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
  int16_t first = first_room;
  if (desctype >= T_NOUN && desctype <= T_TEXT) {
    otype = 16;
    first = first_noun;
  } else if (desctype >= T_CREAT) {
    otype = 32;
    first = first_creat;
  }
  int32_t index = -1;
  if (pass == PASS_2) index = p_prop(otype, desc_name[desctype]) - first;
  p_descr(descindex(*desc_array[desctype], index), desc_name[desctype]);
}

// p_message -> MESSAGE n / lines / END_MESSAGE
void p_message() {
  int32_t n = p_declare(AGT_MSG);
  p_descr(descindex(msg_ptr, n - 1), "message");
}

// p_errmsg -> STANDARD n / lines / END_STANDARD
void p_errmsg() {
  int32_t n = p_declare(AGT_ERR);
  p_descr(descindex(err_ptr, n - 1), "standard");
}

// p_question -> QUESTION n text
void p_question() {
  int32_t n = p_declare(AGT_QUEST);
  p_descline(descindex(quest_ptr, n - 1), true);
}

// p_answer -> ANSWER n text
void p_answer() {
  int32_t n = pass == PASS_2 ? p_prop(AGT_QUEST, "Answer") : -1;
  p_descline(descindex(ans_ptr, n - 1), true);
}

// p_string -> word  (a user string under LONG_STRING: the rest of the line)
static char *p_string(int dtype) {
  skip_blanks();
  char *s = lineptr;
  if (dtype == AGT_STR && multiword_ustr) {
    scan_skip(strlen(lineptr));
    return s;
  }
  while (*lineptr != 0 && !is_blank(*lineptr)) scan_skip(1);
  if (*lineptr != 0) {
    *lineptr = 0;
    scan_skip(1);
  }
  return s;
}

static void store_ustr(int32_t val, const char *s) {
  if (val < 1 || val > MAX_USTR || userstr == nullptr) return;
  size_t len = strlen(s);
  if (len > 80) {
    reporterror(PASS_2, E_WARNING, "User string longer than 80 characters; truncated.", nullptr);
    len = 80;
  }
  memcpy(userstr[val - 1], s, len);
  userstr[val - 1][len] = 0;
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
  while (nextline(0, name)) {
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
      case AGT_PIC: store_name(pictlist, maxpict, val, s); break;
      case AGT_FONT: store_name(fontlist, maxfont, val, s); break;
      case AGT_SONG: store_name(songlist, maxsong, val, s); break;
      case AGT_PIX:
        if (val < 1 || val > 31 || val > maxpix) {
          reporterror(PASS_2, E_ERROR, "RoomPIX out of range.", nullptr);
          break;
        }
        pixlist[val - 1] = s;
        pix_name[val - 1] = w;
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
