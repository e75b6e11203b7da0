/*   "pending" : placeholders for entry points still being built   */
// Weak definitions: any real definition elsewhere replaces them at link time.
// This file shrinks as the stages are written and goes away when empty.

#include "driver/diag.h"
#include "filename/fileaccess.h"
#include "gamedata/gamedata.h"
#include "gamefile/writer.h"
#include "symbol/define.h"
#include "symbol/symtab.h"
#include "util/host.h"
#include "util/memory.h"

// #DEFINE and text expansion: no defines, texts unchanged, no description
// text written.
__attribute__((weak)) void p_define() {}
__attribute__((weak)) char *expand_line(const char *src, int) {
  return rstrdup(src);
}
__attribute__((weak)) char *expand_descr(const char *s) { return rstrdup(s); }
__attribute__((weak)) void put_descr(descr_ptr *dptr, descr_line *) {
  dptr->start = 0;
  dptr->size = 1;
}

// ---- Callees of the top-level parser and the pass set-up (temporary) ----
// Section parsers below only keep both passes reading the same lines and
// declare what the section's head names; nothing is stored.
#include <cstdlib>
#include <cstring>
#include "auxfiles/auxfiles.h"
#include "command/cmdhead.h"
#include "command/metatoken.h"
#include "compile/descr.h"
#include "compile/game.h"
#include "compile/vocab.h"
#include "gamedata/dict.h"
#include "objects/objdefaults.h"
#include "objects/objects.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "symbol/userattr.h"

static void pending_skip_section(int raw, const char *name) {
  while (nextline(raw, name)) {
  }
}

// Descriptions, messages, questions and string lists.
__attribute__((weak)) void p_descr(descr_ptr *, const char *keyword) {
  set_section_class(1);
  pending_skip_section(1, keyword);
}
__attribute__((weak)) void p_objdesc(int desctype) {
  static const char *const names[12] = {
      "room_descr", "help", "special", "noun_descr", "push", "play",
      "pull", "turn", "text", "creature_descr", "talk", "ask"};
  p_descr(nullptr, names[desctype]);
}
__attribute__((weak)) void p_message() {
  p_declare(131);
  p_descr(nullptr, "message");
}
__attribute__((weak)) void p_errmsg() {
  p_declare(142);
  p_descr(nullptr, "standard");
}
__attribute__((weak)) void p_question() { p_declare(130); }
__attribute__((weak)) void p_answer() { p_prop(130, "Answer"); }
__attribute__((weak)) void p_stringlist(int dtype) {
  const char *name = dtype == 132   ? "strings"
                     : dtype == 136 ? "pictures"
                     : dtype == 137 ? "room_pix"
                     : dtype == 138 ? "fonts"
                                    : "sounds";
  while (nextline(0, name)) p_declare(dtype);
}

// Verb, vocabulary and noun-list sections.
__attribute__((weak)) void p_verb() { pending_skip_section(0, "verb"); }
__attribute__((weak)) void p_sublist() {
  while (nextline(0, "subroutine")) p_declare(135);
}
__attribute__((weak)) void p_vocab() {
  while (nextline(0, "vocabulary"))
    if (pass == 2) add_verbrec(lineptr, false);
}
__attribute__((weak)) void p_globalnoun() {
  pending_skip_section(0, "global_nouns");
}
__attribute__((weak)) void p_flagnoun() {
  pending_skip_section(0, "flag_nouns");
}
__attribute__((weak)) void p_preplist() {}
__attribute__((weak)) void p_userattr(int t) {
  pending_skip_section(0, t == 143 ? "objflag" : "prop");
}

// Operands: a label's value or a number, no type or range checks.
__attribute__((weak)) int32_t p_lookup_label(int dtype, bool do_declare) {
  p_skipjunk(1, 2);
  int32_t r;
  if (*lineptr == 0) {
    reporterror(2, 2, "Expected label or number, found nothing.", nullptr);
    return 0;
  }
  if (*lineptr == start_label) {
    symbol_def *sym = scan_label(&lineptr, !do_declare);
    if (sym == nullptr) {
      if (do_declare && pass == 2) return p_basic_declare(dtype);
      return 0;
    }
    r = sym->dtype == 256 ? 0 : sym->value.n;
  } else {
    r = p_number();
    if ((dtype & 64) || dtype == 129 || dtype == 133) make_obj(r, dtype);
  }
  game_sig += r < 0 ? -r : r;
  return r;
}
__attribute__((weak)) int32_t p_label(int dtype) {
  return pass == 1 ? 0 : p_lookup_label(dtype, false);
}

// User attributes: none are placed.
__attribute__((weak)) void init_userattr() {}

// Object sections: the head line's label or number only.
__attribute__((weak)) void p_room() {
  p_declare(8);
  if (nextline(1, "room")) pending_skip_section(0, "room");
}
__attribute__((weak)) void p_noun() {
  p_declare(16);
  pending_skip_section(2, "noun");
}
__attribute__((weak)) void p_creat() {
  p_declare(32);
  pending_skip_section(2, "creature");
}

// Object defaults: the dialect records; no user-attribute areas.
__attribute__((weak)) room_rec default0_room, default_room;
__attribute__((weak)) noun_rec default0_noun, default_noun;
__attribute__((weak)) creat_rec default0_creat, default_creat;
__attribute__((weak)) void init_def_obj() {
  default0_room = room_rec{};
  default0_room.oclass = 1;
  default0_room.unused = 1;
  default0_noun = noun_rec{};
  default0_noun.weight = default0_noun.size = 10;
  default0_noun.oclass = 1;
  default0_noun.movable = 1;
  default0_creat = creat_rec{};
  default0_creat.threshold = 3;
  default0_creat.timethresh = -1;
  default0_creat.oclass = 1;
}
__attribute__((weak)) void set_obj_defaults() {
  default_room = default0_room;
  default_noun = default0_noun;
  default_creat = default0_creat;
}
__attribute__((weak)) void init_room(int32_t numrec) {
  room = (room_rec *)rmalloc_table((size_t)numrec * sizeof(room_rec));
  for (int32_t i = 0; i < numrec; i++) room[i] = default0_room;
}
__attribute__((weak)) void set_userattr_defaults() {}

// Command headers: the parser words enter the dictionary.
__attribute__((weak)) void compiler_ext_dict() {
  static const char *const words[73] = {
      "the", "my", "a", "an", "then", ".", ";", "and", ",", "its", "all",
      "undo", "pick", "go", "exits", "talk", "take", "door", "again", "but",
      "except", "scene", "everything", "listexit", "listexits", "close",
      "verb", "noun", "adjective", "prep", "object", "name", "step", "after",
      "he", "she", "it", "they", "him", "her", "them", "is", "are", "oops",
      "in", "out", "into", "at", "to", "across", "inside", "with", "near",
      "for", "of", "behind", "beside", "on", "off", "under", "from",
      "through", "toward", "towards", "between", "around", "upon", "thru",
      "by", "over", "up", "down", "about"};
  for (const char *w : words) add_dict(w);
}

// Command bodies: read past the section; no command is counted.
__attribute__((weak)) void build_ophash() {}
__attribute__((weak)) void p_command(bool is_after) {
  pending_skip_section(0, is_after ? "after" : "command");
}
