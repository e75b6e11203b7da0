/*   "descr" : description, message, question and string-list sections   */
#include "compile/descr.h"

#include <cstring>

#include "compile/game.h"
#include "driver/diag.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "symbol/decl.h"
#include "symbol/define.h"
#include "util/host.h"
#include "util/memory.h"

// The end-directive name and the table of each text_spec kind.
static const char *const desc_name[12] = {
    "room_descr", "help", "special", "noun_descr", "push", "play",
    "pull", "turn", "text", "creature_descr", "talk", "ask"};
static descr_ptr **const desc_array[12] = {
    &room_ptr, &help_ptr, &special_ptr, &noun_ptr, &push_ptr, &play_ptr,
    &pull_ptr, &turn_ptr, &text_ptr, &creat_ptr, &talk_ptr, &ask_ptr};

static bool is_blank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Offsets of the gathered lines in p_descr's block: kept from section to
// section, grown to the longest one.
static size_t *line_starts = nullptr;
static size_t starts_cap = 0;

// <keyword> ... lines ... END_<keyword>
// Pass 2 gathers the expanded lines one after another, each with its NUL,
// in one growing block, and hands them over as a list of lines at the end.
void p_descr(descr_ptr *dptr, const char *keyword) {
  char *text = nullptr;
  size_t used = 0, cap = 0, count = 0;
  set_section_class(1);
  while (nextline(1, keyword)) {
    if (pass != 2) continue;
    char *expanded = line_may_hold_label() && strchr(line, start_label) != nullptr
                         ? expand_descr(line)
                         : nullptr;
    const char *src = expanded != nullptr ? expanded : line;
    size_t len = strlen(src) + 1;
    if (used + len > cap) {
      cap = cap == 0 ? 256 : cap;
      while (used + len > cap) cap *= 2;
      text = (char *)rrealloc_table(text, cap);
    }
    memcpy(text + used, src, len);
    if (count == starts_cap) {
      starts_cap = starts_cap == 0 ? 64 : 2 * starts_cap;
      line_starts = (size_t *)rrealloc_table(line_starts, starts_cap * sizeof(size_t));
    }
    line_starts[count++] = used;
    used += len;
    if (expanded != nullptr) r_free(expanded);
  }
  if (pass != 2) return;
  descr_line *lines = (descr_line *)rmalloc_table((count + 1) * sizeof(descr_line));
  for (size_t i = 0; i < count; i++) lines[i] = text + line_starts[i];
  lines[count] = nullptr;
  if (dptr != nullptr) put_descr(dptr, lines);
  r_free(lines);
  if (text != nullptr) r_free(text);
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
descr_ptr *descindex(descr_ptr *dptr, int32_t index) {
  if (index < 0 || pass == 1 || index >= table_size(dptr)) return nullptr;
  descr_ptr *entry = dptr + index;
  if (entry->size > 0) {
    if (dptr == err_ptr) {
      reporterror(2, 1, "Duplicate STANDARD Message.", nullptr);
      return nullptr;
    }
    reporterror(2, 2, "Duplicate description.", nullptr);
  }
  return entry;
}

// "quoted text" on this line, or a <keyword> section.
void p_gendescr(descr_ptr *dptr, const char *keyword) {
  if (p_descline(dptr, false)) return;
  if (keyword[0] < 'A' || keyword[0] > 'Z') {
    p_descr(dptr, keyword);
    return;
  }
  char *lower = rstrdup(keyword);
  for (char *p = lower; *p != 0; p++)
    if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
  p_descr(dptr, lower);
  r_free(lower);
}

// ROOM_DESCR [object] ... END_ROOM_DESCR, and the other eleven kinds.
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
  if (pass == 2) index = p_prop(otype, desc_name[desctype]) - first;
  p_descr(descindex(*desc_array[desctype], index), desc_name[desctype]);
}

// MESSAGE n ... END_MESSAGE
void p_message() {
  int32_t n = p_declare(131);
  p_descr(descindex(msg_ptr, n - 1), "message");
}

// STANDARD n ... END_STANDARD
void p_errmsg() {
  int32_t n = p_declare(142);
  p_descr(descindex(err_ptr, n - 1), "standard");
}

// QUESTION n text
void p_question() {
  int32_t n = p_declare(130);
  p_descline(descindex(quest_ptr, n - 1), true);
}

// ANSWER n text
void p_answer() {
  int32_t n = pass == 2 ? p_prop(130, "Answer") : -1;
  p_descline(descindex(ans_ptr, n - 1), true);
}

char *p_string(int dtype) {
  while (is_blank(*lineptr)) lineptr++;
  char *s = lineptr;
  if (dtype == 132 && multiword_ustr) {
    lineptr += strlen(lineptr);
    return s;
  }
  while (*lineptr != 0 && !is_blank(*lineptr)) lineptr++;
  if (*lineptr != 0) *lineptr++ = 0;
  return s;
}

static void store_ustr(int32_t val, const char *s) {
  if (val < 1 || val > MAX_USTR || userstr == nullptr) return;
  size_t len = strlen(s);
  if (len > 80) {
    reporterror(2, 1, "User string longer than 80 characters; truncated.", nullptr);
    len = 80;
  }
  memcpy(userstr[val - 1], s, len);
  userstr[val - 1][len] = 0;
}

// A file-name list entry; numbers outside the table store nothing.
static void store_name(char **list, int32_t count, int32_t val, char *s) {
  if (list != nullptr && val >= 1 && val <= count) list[val - 1] = s;
}

// STRINGS / [label] text / END_STRINGS, and the four file-name lists.
void p_stringlist(int dtype) {
  const char *name;
  switch (dtype) {
    case 132: name = "strings"; break;
    case 136: name = "pictures"; break;
    case 137: name = "room_pix"; break;
    case 138: name = "fonts"; break;
    case 139: name = "sounds"; break;
    default: fatal("INT ERROR: invalid string-list type.");
  }
  while (nextline(0, name)) {
    int32_t val = p_declare(dtype);
    char *s = p_string(dtype);
    word w = dtype == 137 ? p_dict() : 0;
    if (dtype == 132) {
      if (pass == 2) store_ustr(val, s);
      continue;
    }
    s = new_string(s);
    if (pass != 2) continue;
    switch (dtype) {
      case 136: store_name(pictlist, maxpict, val, s); break;
      case 138: store_name(fontlist, maxfont, val, s); break;
      case 139: store_name(songlist, maxsong, val, s); break;
      case 137:
        if (val < 1 || val > 31 || val > maxpix) {
          reporterror(2, 2, "RoomPIX out of range.", nullptr);
          break;
        }
        pixlist[val - 1] = s;
        pix_name[val - 1] = w;
        break;
    }
  }
}
