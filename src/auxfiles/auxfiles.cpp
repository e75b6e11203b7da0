/*   "auxfiles" : title, instruction and menu vocabulary companion files   */
#include "auxfiles/auxfiles.h"

#include <cstring>

#include "diag/diag.h"
#include "filename/fileaccess.h"
#include "filename/textfile.h"
#include "gamedata/dict.h"
#include "util/failure.h"
#include "util/memory.h"

auxfiles_rec ax;

// Built-in menu lines, in the order in which they sort.
static const char *const newvoc[3] = {"1 Menu", "1 Restart", "1 Undo"};

void auxfiles_reset() {
  close_ins_file();
  ax = auxfiles_rec{};
}

void build_fixchar() {
  for (int i = 0; i < 256; i++) ax.fixchar[i] = (uint8_t)i;
  ax.fixchar['\n'] = ' ';
  ax.fixchar['\r'] = ' ';
  ax.fixchar[0] = 0xFF;
  if (gd.bold_mode) ax.fixchar['\\'] = 0xFF;
}

bool check_dollar(const char *s) {
  int dollars = 0;
  for (; *s != 0; s++) {
    if (*s == '$')
      dollars++;
    else if (*s != ' ' && *s != '\t')
      return false;
  }
  return dollars == 1;
}

/* ------------------------------------------------------------------ */
/* Line blocks                                                          */

// The lines of a companion file gathered in one block, each followed by its
// NUL: a file of many short lines costs its own size, not an allocation and
// a pointer per line while it is read.
struct line_block {
  char *text;
  size_t used, cap;
  int32_t count;
};

// Closes a file that is still open when its scope ends (the run unwinds).
namespace {
struct file_guard {
  genfile &f;
  bool closed = false;
  ~file_guard() {
    if (!closed && f != nullptr) fclose(f);
  }
};
}  // namespace

static void add_line(line_block *lb, const char *s) {
  size_t len = strlen(s) + 1;
  if (lb->used + len > lb->cap) {
    size_t cap = lb->cap < 4096 ? 4096 : lb->cap;
    while (cap < lb->used + len) cap *= 2;
    lb->text = (char *)rrealloc_table(lb->text, cap);
    lb->cap = cap;
  }
  memcpy(lb->text + lb->used, s, len);
  lb->used += len;
  lb->count++;
}

// The first count lines (taking used bytes) as a line list in the layout
// free_descr releases: the text block at [0]. The block is released when no
// line is kept.
static descr_line *take_lines(line_block *lb, int32_t count, size_t used) {
  block_guard<char> text_guard{lb->text};  // also kept by a failed shrink
  descr_line *txt = (descr_line *)rmalloc_table((size_t)(count + 1) * sizeof(char *));
  block_guard<char *> txt_guard{txt};
  char *block = count > 0 ? (char *)rrealloc_table(lb->text, used) : nullptr;
  txt_guard.released = text_guard.released = true;
  if (count == 0) r_free(lb->text);
  for (int32_t i = 0; i < count; i++) {
    txt[i] = block;
    block += strlen(block) + 1;
  }
  txt[count] = nullptr;
  *lb = {nullptr, 0, 0, 0};
  return txt;
}

/* ------------------------------------------------------------------ */
/* Title file                                                           */

descr_line *read_ttl(fc_type fc) {
  genfile f = openfile(fc, fTTL, nullptr, false);
  if (!filevalid(f, fTTL)) return nullptr;
  build_fixchar();
  line_block lb = {nullptr, 0, 0, 0};
  // Trailing filler lines (empty or of one character) go, but the title
  // always keeps its first line: kept counts the lines up to the last longer
  // one, kept_used their bytes.
  int32_t kept = 0;
  size_t kept_used = 0;
  char *s = nullptr;
  // Out of memory on the way, the file and the lines so far are given back.
  block_guard<char> line_guard{s};
  block_guard<char> text_guard{lb.text};
  file_guard f_guard{f};
  while ((s = readln(f, nullptr, 0)) != nullptr) {
    if (strncmp(s, "END OF FILE", 11) == 0) {
      r_free(s);
      s = nullptr;
      break;
    }
    if ((gd.aver == 6 || gd.aver == 7) && check_dollar(s)) {
      gd.statusmode = 4;  // 1.83 marks the status line mode with a lone "$"
      r_free(s);
      s = nullptr;
      continue;
    }
    for (uint8_t *p = (uint8_t *)s; *p != 0; p++) *p = ax.fixchar[*p];
    add_line(&lb, s);
    if (lb.count == 1 || strlen(s) > 1) {
      kept = lb.count;
      kept_used = lb.used;
    }
    r_free(s);
    s = nullptr;
  }
  f_guard.closed = true;
  readclose(f);
  text_guard.released = true;
  return take_lines(&lb, kept, kept_used);
}

/* ------------------------------------------------------------------ */
/* Instruction file                                                     */

bool open_ins_file(fc_type fc, bool report_error) {
  r_free(ax.ins_buff);
  ax.ins_buff = nullptr;
  ax.ins_line = 0;
  if (ax.ins_descr != nullptr) return true;
  if (ax.insfile != nullptr) {
    textrewind(ax.insfile);
  } else {
    ax.insfile = openfile(fc, fINS,
                       report_error
                           ? "Sorry, Instructions aren't available for this game"
                           : nullptr,
                       false);
  }
  return filevalid(ax.insfile, fINS);
}

char *read_ins_line() {
  if (ax.ins_descr != nullptr) {
    if (ax.ins_descr[ax.ins_line] == nullptr) return nullptr;
    return ax.ins_descr[ax.ins_line++];
  }
  r_free(ax.ins_buff);
  ax.ins_buff = nullptr;
  ax.ins_buff = ax.insfile != nullptr ? readln(ax.insfile, nullptr, 0) : nullptr;
  return ax.ins_buff;
}

void close_ins_file() {
  if (ax.ins_descr != nullptr) {
    free_descr(ax.ins_descr);
    ax.ins_descr = nullptr;
    return;
  }
  r_free(ax.ins_buff);
  ax.ins_buff = nullptr;
  if (ax.insfile != nullptr) readclose(ax.insfile);
  ax.insfile = nullptr;
}

descr_line *read_ins(fc_type fc) {
  if (!open_ins_file(fc, false)) {
    close_ins_file();
    return nullptr;
  }
  line_block lb = {nullptr, 0, 0, 0};
  char *s;
  while ((s = read_ins_line()) != nullptr) add_line(&lb, s);
  close_ins_file();
  if (lb.count == 0) return nullptr;
  return take_lines(&lb, lb.count, lb.used);
}

void free_ins(descr_line *lines) {
  if (lines == nullptr) return;
  r_free(lines[0]);
  r_free(lines);
}

/* ------------------------------------------------------------------ */
/* Verb menu                                                            */

void init_verbrec() {
  r_free(gd.verbinfo);
  gd.verbinfo = nullptr;
  gd.vm_size = 0;
  // A frozen game offers no Menu entry.
  ax.newindex = gd.freeze_mode ? 1 : 0;
}

// Whether built-in line a sorts before line b, by the text after the digit
// and its separator (a line shorter than that compares as empty).
static bool sorts_before(const char *a, const char *b) {
  size_t blen = strlen(b);
  const char *btext = b + (blen < 2 ? blen : 2);
  return qgf::strncasecmp(a + 2, btext, (int)strlen(a + 2) + 1) < 0;
}

// The count digit of a menu line: one more than the objects the verb takes
// (none, a noun, a noun and an object).
static const int MENU_COUNT_MIN = 1, MENU_COUNT_MAX = 3;

// "d verb prep": d-1 objects; the preposition is the rest of the line.
void add_verbrec(const char *verbline, bool addnew) {
  const char *s = verbline;
  while (*s == ' ' || *s == '\t') s++;
  if (*s == 0 || *s == '!') return;
  if (*s < '0' + MENU_COUNT_MIN || *s > '0' + MENU_COUNT_MAX) {
    reporterror(PASS_2, E_WARNING,
                "Invalid object count in verb menu line (a digit from 1 to 3 expected); line skipped.",
                nullptr);
    return;
  }
  if (!addnew) {
    while (ax.newindex < 3 && sorts_before(newvoc[ax.newindex], s)) {
      add_verbrec(newvoc[ax.newindex], true);
      ax.newindex++;
    }
  }
  gd.verbinfo = (verbentry_rec *)rrealloc(
      gd.verbinfo, (int32_t)((gd.vm_size + 1) * sizeof(verbentry_rec)));
  verbentry_rec *entry = &gd.verbinfo[gd.vm_size];
  entry->objnum = (int16_t)(s[0] - '0' - 1);
  entry->verb = 0;
  entry->prep = 0;
  s++;
  if (*s != 0) s++;  // the separator
  if (*s != 0) {
    size_t len = strcspn(s, " \t");
    char *verb = (char *)rmalloc_table(len + 1);
    memcpy(verb, s, len);
    verb[len] = 0;
    word w = search_dict(verb);
    r_free(verb);
    if (w == -1) return;  // slot is reused by the next entry
    entry->verb = w;
    s += len;
    if (*s != 0 && s[1] != 0) {
      word p = search_dict(s + 1);
      entry->prep = p == -1 ? 0 : p;
    }
  }
  gd.vm_size++;
}

void finish_verbrec() {
  for (; ax.newindex < 3; ax.newindex++) add_verbrec(newvoc[ax.newindex], true);
}

void read_voc(fc_type fc) {
  init_verbrec();
  genfile f = openfile(fc, fVOC, nullptr, false);
  if (!filevalid(f, fVOC)) return;
  // Diagnostics about its lines name the file and the line, as those of a
  // source do; the source position comes back afterwards.
  file_guard f_guard{f};
  char *name = formal_name(fc, fVOC);
  block_guard<char> name_guard{name};
  char *opened = assemble_filename(fc->path, fc->shortname, extname[fVOC]);
  block_guard<char> opened_guard{opened};
  const char *saved_name = srcname, *saved_path = srcpath, *saved_lit = litline;
  int32_t saved_line = lineno;
  srcname = name;
  srcpath = opened;
  lineno = 0;
  char buffer[80];
  while (readln(f, buffer, 79) != nullptr) {
    lineno++;
    litline = buffer;
    add_verbrec(buffer, false);
  }
  flush_left_out();
  srcname = saved_name;
  srcpath = saved_path;
  litline = saved_lit;
  lineno = saved_line;
  f_guard.closed = true;
  readclose(f);
  finish_verbrec();
}
