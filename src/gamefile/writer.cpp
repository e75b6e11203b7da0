/*   "writer" : the game file writer   */
#include "gamefile/writer.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <unistd.h>

#include "gamedata/dict.h"
#include "gamedata/verbs.h"
#include "util/failure.h"
#include "gamefile/blockwriter.h"
#include "gamefile/fields.h"
#include "gamefile/format.h"
#include "gamefile/formatread.h"
#include "gamefile/formatsym.h"
#include "switches/options.h"
#include "util/hash.h"
#include "util/memory.h"

// The writer's state from qgf_create to qgf_wclose or qgf_wabort.
struct writer_rec {
  index_rec *gindex = nullptr;  // the index of the file being written
  // The size and digest of the last game file completed (the symbol file
  // written after it names them).
  int64_t written_size = -1;
  uint64_t written_digest = 0;
};
static writer_rec wr;

// Has to agree with the file_offset that qgf_compute_index gives QB_INDEX, since the description
// text is placed behind the index from that entry.
static const int32_t INDEX_OFFSET = QGF_HEADER_SIZE;

// The layouts of the game information, noun and creature records.
static const qgf_layout_rec &layout() {
  return options().old_format ? qgf_layout_08 : qgf_layout_full;
}

// Both ends count: 300 to 304 gives 304 - 300 + 1 = 5, and a last number one below the first gives
// 0.
static uint32_t objcount(int16_t first, int16_t last) {
  return static_cast<uint32_t>(rangefix(static_cast<int32_t>(last) - first + 1));
}

static int count_fields(const file_info *table) {
  int n = 0;
  while (table[n].ftype != FLD_END) n++;
  return n;
}

// Whether a field of the later layouts holds something at p: a reader of
// the earlier record takes a missing field as zero, a FLD_CONFIG one as
// not set (2).
static bool holds_value(const file_info *f, const void *p) {
  switch (f->ftype) {
    case FLD_INT16:
      return f->dtype == DT_WIDE ? *static_cast<const int32_t *>(p) != 0
                                 : *static_cast<const int16_t *>(p) != 0;
    case FLD_CONFIG: return *static_cast<const uint8_t *>(p) != 2;
    case FLD_BOOL:
    case FLD_BYTE: return *static_cast<const uint8_t *>(p) != 0;
  }
  assert(!"a field type the later layouts do not add");
  return false;
}

static int16_t plain_int(const file_info *f, const void *p) {
  if (f->ftype == FLD_INT16)
    return static_cast<int16_t>(f->dtype == DT_WIDE ? *static_cast<const int32_t *>(p)
                                                    : *static_cast<const int16_t *>(p));
  return *static_cast<const uint8_t *>(p);
}

static void append(char *out, size_t size, const char *text) {
  size_t len = strlen(out);
  if (len < size) snprintf(out + len, size - len, "%s", text);
}

// The record fields of one object kind that only the later layout stores:
// how many of the count records at base hold a value in each.
static void left_out_objects(char *out, size_t size, const record_desc_rec *rd,
                             const file_info *earlier, const void *base,
                             int32_t eltsize, int32_t count, const char *kind) {
  for (int i = count_fields(earlier); rd->fields[i].ftype != FLD_END; i++) {
    const file_info *f = &rd->fields[i];
    int32_t n = 0;
    for (int32_t r = 0; r < count; r++)
      n += holds_value(f, static_cast<const uint8_t *>(base) +
                              static_cast<size_t>(r) * static_cast<size_t>(eltsize) + f->offset);
    if (n == 0) continue;
    char item[120];
    snprintf(item, sizeof item, "%sthe %s of %d %s%s", out[0] ? ", " : "", rd->desc[i].name, n,
             kind, n == 1 ? "" : "s");
    append(out, size, item);
  }
}

void earlier_layout_left_out(char *out, size_t size) {
  out[0] = '\0';
  char item[120];
  if (gd.oflag_cnt > 0 || gd.oprop_cnt > 0) {
    char flags[40] = "", props[40] = "";
    if (gd.oflag_cnt > 0)
      snprintf(flags, sizeof flags, "%d object flag%s", gd.oflag_cnt, gd.oflag_cnt == 1 ? "" : "s");
    if (gd.oprop_cnt > 0)
      snprintf(props, sizeof props, "%d object propert%s", gd.oprop_cnt, gd.oprop_cnt == 1 ? "y" : "ies");
    snprintf(item, sizeof item, "%s%s%s (no command uses them)", flags,
             flags[0] && props[0] ? " and " : "", props);
    append(out, size, item);
  }
  // Their counts are the attributes just named.
  const void *const attr_counts[] = {&gd.num_rflags, &gd.num_nflags, &gd.num_cflags,
                                     &gd.num_rprops, &gd.num_nprops, &gd.num_cprops};
  for (int i = count_fields(fi_gameinfo_08); fi_gameinfo[i].ftype != FLD_END; i++) {
    const file_info *f = &fi_gameinfo[i];
    if (!holds_value(f, f->ptr)) continue;
    if (std::find(std::begin(attr_counts), std::end(attr_counts), f->ptr) != std::end(attr_counts))
      continue;
    snprintf(item, sizeof item, "%s%s %d", out[0] ? ", " : "", rd_gameinfo.desc[i].name,
             plain_int(f, f->ptr));
    append(out, size, item);
  }
  left_out_objects(out, size, &rd_noun, fi_noun_08, gd.noun, sizeof(noun_rec),
                   static_cast<int32_t>(objcount(gd.first_noun, gd.maxnoun)), "noun");
  left_out_objects(out, size, &rd_creat, fi_creat_08, gd.creature, sizeof(creat_rec),
                   static_cast<int32_t>(objcount(gd.first_creat, gd.maxcreat)), "creature");
}

static void starts_after(int block, int prev) {
  wr.gindex[block].file_offset = wr.gindex[prev].file_offset + wr.gindex[prev].blocksize;
}

// Description text and command tokens follow the index, because the
// description block grows during pass 2; everything else comes after them.
static void qgf_compute_index() {
  for (int i = 0; i < QGF_NUM_BLOCKS; i++)
    wr.gindex[i].blocksize = wr.gindex[i].numrec * wr.gindex[i].recsize;
  wr.gindex[QB_INDEX].file_offset = QGF_HEADER_SIZE;
  starts_after(QB_DESCR, QB_INDEX);
  starts_after(QB_CMDTOKEN, QB_DESCR);
  starts_after(QB_GAMEINFO, QB_CMDTOKEN);
  for (int i = QB_ROOM; i < QGF_NUM_BLOCKS; i++) {
    if (i == QB_DESCR || i == QB_CMDTOKEN) continue;
    starts_after(i, i == QB_STATIC ? QB_USTR : i - 1);
  }
}

static void qgf_finish_index() {
  uint32_t n[QGF_NUM_BLOCKS] = {};
  n[QB_GAMEINFO] = 1;
  n[QB_ROOM] = objcount(gd.first_room, gd.maxroom);
  n[QB_NOUN] = objcount(gd.first_noun, gd.maxnoun);
  n[QB_CREAT] = objcount(gd.first_creat, gd.maxcreat);
  n[QB_CMDHEAD] = gd.last_cmd;
  n[QB_ERR] = gd.NUM_ERR;
  n[QB_MSG] = gd.last_message;
  n[QB_QUEST] = n[QB_ANS] = gd.MaxQuestion;
  n[QB_USTR] = gd.userstr != nullptr ? gd.MAX_USTR : 0;
  n[QB_STATIC] = gd.strptr;
  n[QB_SUBNAME] = gd.MAX_SUB;
  n[QB_SYNLIST] = gd.DVERB + gd.MAX_SUB + OLD_BASE_VERB;
  n[QB_PIXNAME] = gd.maxpix;
  n[QB_GLOBALNOUN] = gd.numglobal;
  n[QB_FLAGNOUN] = 31;
  n[QB_SYNTBL] = vb.synptr;
  n[QB_DICTSTR] = dc.dictstrptr;
  n[QB_DICT] = dc.dp;
  n[QB_OPT] = gd.have_opt ? sizeof gd.opt_data : 0;
  n[QB_PICTFILE] = gd.maxpict;
  n[QB_PIXFILE] = gd.maxpix;
  n[QB_FONTFILE] = gd.maxfont;
  n[QB_SONGFILE] = gd.maxsong;
  n[QB_VERBINFO] = gd.vm_size;
  n[QB_COMB] = vb.num_comb;
  n[QB_PREP] = gd.num_prep;
  // The earlier revision's files have no attribute blocks.
  if (!options().old_format) {
    n[QB_OBJFLAG] = objextsize(0);
    n[QB_OBJPROP] = objextsize(1);
    n[QB_FLAGTABLE] = gd.oflag_cnt;
    n[QB_PROPTABLE] = gd.oprop_cnt;
  }
  for (int i = 0; i < QGF_NUM_BLOCKS; i++)
    if (i != QB_INDEX && i != QB_DESCR && i != QB_CMDTOKEN)
      wr.gindex[i].numrec = n[i];
  qgf_compute_index();
}

void qgf_create(fc_type fc) {
  wr.written_size = -1;
  bw_open(fc, fQGF);
  wr.gindex = static_cast<index_rec *>(rmalloc(QGF_NUM_BLOCKS * sizeof(index_rec)));
  memset(wr.gindex, 0, QGF_NUM_BLOCKS * sizeof(index_rec));
  wr.gindex[QB_INDEX].numrec = QGF_NUM_BLOCKS;
  // Claimed now, written by qgf_wclose.
  write_recarray(nullptr, sizeof(file_head_rec), 1, fi_header, 0);
  write_recarray(nullptr, sizeof(index_rec), QGF_NUM_BLOCKS, fi_index,
                 INDEX_OFFSET);
  old_base_verb = OLD_BASE_VERB;

  static const struct {
    int block;
    int16_t ftype;
  } widths[] = {
      {QB_USTR, FLD_TEXTLINE},    {QB_DESCR, FLD_CHAR},
      {QB_STATIC, FLD_CHAR},      {QB_DICTSTR, FLD_CHAR},
      {QB_CMDTOKEN, FLD_INT16},   {QB_SUBNAME, FLD_INT16},
      {QB_PIXNAME, FLD_INT16},    {QB_GLOBALNOUN, FLD_INT16},
      {QB_FLAGNOUN, FLD_INT16},   {QB_SYNTBL, FLD_INT16},
      {QB_SYNLIST, FLD_SLIST},    {QB_COMB, FLD_SLIST},
      {QB_PREP, FLD_SLIST},       {QB_DICT, FLD_DICTREF},
      {QB_OPT, FLD_BYTE},         {QB_OBJFLAG, FLD_BYTE},
      {QB_PICTFILE, FLD_STRREF},  {QB_PIXFILE, FLD_STRREF},
      {QB_FONTFILE, FLD_STRREF},  {QB_SONGFILE, FLD_STRREF},
      {QB_OBJPROP, FLD_INT32},
  };
  for (const auto &w : widths) wr.gindex[w.block].recsize = ft_leng[w.ftype];
  const struct {
    int block;
    const file_info *fields;
  } records[] = {
      {QB_INDEX, fi_index},         {QB_GAMEINFO, layout().gameinfo},
      {QB_ROOM, fi_room},           {QB_NOUN, layout().noun},
      {QB_CREAT, layout().creat},   {QB_CMDHEAD, fi_cmdhead},
      {QB_ERR, fi_descptr},         {QB_MSG, fi_descptr},
      {QB_QUEST, fi_descptr},       {QB_ANS, fi_descptr},
      {QB_VERBINFO, fi_verbentry},  {QB_FLAGTABLE, fi_flagrec},
      {QB_PROPTABLE, fi_proprec},
  };
  for (const auto &r : records)
    wr.gindex[r.block].recsize = compute_recsize(r.fields);
  qgf_compute_index();
}

// The lines of txt one after another at q, each with its NUL; scrambled
// as the file stores them where scrambled is set.
static void put_lines(char *q, descr_line *txt, bool scrambled) {
  for (descr_line *l = txt; *l != nullptr; l++) {
    size_t len = strlen(*l) + 1;
    if (scrambled) scramble_copy(q, *l, len);
    else memcpy(q, *l, len);
    q += len;
  }
}

// Appends size bytes of description text to the description block: those
// at packed, or (packed null) the lines of txt one after another. The text
// is put straight into the writer's gathered run where it fits there.
static void append_descr(descr_ptr *dp, const char *packed, descr_line *txt, size_t size) {
  if (size > INT32_MAX) size = INT32_MAX;  // still over the block limit
  index_rec *text = &wr.gindex[QB_DESCR];
  dp->start = static_cast<int32_t>(text->numrec);
  dp->size = static_cast<int32_t>(size);
  if (size == 0) return;
  int32_t offset = text->file_offset + static_cast<int32_t>(text->numrec);
  // A text over 65535 bytes takes the allocator's path, which refuses it.
  char *room = size <= 65535
                   ? reinterpret_cast<char *>(bw_reserve(offset, static_cast<int32_t>(size)))
                   : nullptr;
  if (room != nullptr) {
    if (packed) scramble_copy(room, packed, size);
    else put_lines(room, txt, true);
    text->numrec += static_cast<uint32_t>(size);
    return;
  }
  char *buff = static_cast<char *>(rmalloc(static_cast<int32_t>(size)));
  if (packed) memcpy(buff, packed, size);
  else put_lines(buff, txt, false);
  text->numrec += write_recblock(buff, FLD_CHAR, static_cast<int32_t>(size), offset);
  r_free(buff);
}

// One description is one single block, so a text of more than 65535 bytes
// ends the run with the allocator's over-size message.
// Without a game file (a check-only compile) a description keeps the size
// it would have, so that the checks that follow see it as stored, and the
// same over-size limit.
static void size_only(descr_ptr *dp, size_t size) {
  if (size > 65535) rmalloc(static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size));
  dp->size = static_cast<int32_t>(size);
}

void write_descr(descr_ptr *dp, descr_line *txt) {
  dp->start = 0;
  dp->size = 0;
  if (txt == nullptr) return;
  // Lines that lie one after another, each behind the NUL of the one
  // before (as a section's lines are gathered), are copied in one piece.
  size_t size = 0;
  bool packed = true;
  for (descr_line *l = txt; *l != nullptr; l++) {
    if (reinterpret_cast<uintptr_t>(*l) != reinterpret_cast<uintptr_t>(txt[0]) + size)
      packed = false;
    size += strlen(*l) + 1;
  }
  if (wr.gindex == nullptr) {
    size_only(dp, size);
    return;
  }
  append_descr(dp, packed ? txt[0] : nullptr, txt, size);
}

void write_descr_block(descr_ptr *dp, const char *text, size_t size) {
  dp->start = 0;
  dp->size = 0;
  if (wr.gindex == nullptr) {
    size_only(dp, size);
    return;
  }
  append_descr(dp, text, nullptr, size);
}

// The token streams of consecutive commands go out together, in runs of
// at most CMD_BATCH values; a longer stream is written by itself.
static const int32_t CMD_BATCH = 4096;

static int32_t write_command(int32_t file_offset) {
  r_free(gd.cmd_ptr);
  gd.cmd_ptr = nullptr;
  gd.cmd_ptr = static_cast<int32_t *>(
      rmalloc_table(static_cast<size_t>(rangefix(gd.last_cmd)) * sizeof(int32_t)));
  int16_t *run = static_cast<int16_t *>(rmalloc_table(CMD_BATCH * sizeof(int16_t)));
  block_guard<int16_t> run_guard{run};
  int32_t run_len = 0, run_start = 0;
  int32_t total = 0;
  for (int32_t i = 0; i < gd.last_cmd; i++) {
    gd.cmd_ptr[i] = total;
    int32_t n = gd.command[i].cmdsize;
    if (run_len > 0 && run_len + n > CMD_BATCH) {
      write_recblock(run, FLD_INT16, run_len, file_offset + 2 * run_start);
      run_len = 0;
    }
    if (n > CMD_BATCH) {
      write_recblock(gd.command[i].data, FLD_INT16, n, file_offset + 2 * total);
    } else if (n > 0) {
      if (run_len == 0) run_start = total;
      memcpy(run + run_len, gd.command[i].data, static_cast<size_t>(n) * sizeof(int16_t));
      run_len += n;
    }
    total += n;
  }
  if (run_len > 0) write_recblock(run, FLD_INT16, run_len, file_offset + 2 * run_start);
  return total;
}

static void wset_roomdesc(file_info *fi) {
  fi[0].ptr = gd.help_ptr;
  fi[1].ptr = gd.room_ptr;
  fi[2].ptr = gd.special_ptr;
}

static void wset_noundesc(file_info *fi) {
  fi[0].ptr = gd.noun_ptr;
  fi[1].ptr = gd.text_ptr;
  fi[2].ptr = gd.turn_ptr;
  fi[3].ptr = gd.push_ptr;
  fi[4].ptr = gd.pull_ptr;
  fi[5].ptr = gd.play_ptr;
}

static void wset_creatdesc(file_info *fi) {
  fi[0].ptr = gd.creat_ptr;
  fi[1].ptr = gd.talk_ptr;
  fi[2].ptr = gd.ask_ptr;
}

static void wset_cmdptr(file_info *fi) { fi[0].ptr = gd.cmd_ptr; }

// A record layout to be written: a copy of its table, whose array entries
// the wset_ functions point at the arrays of the game data.
struct layout_copy_rec {
  file_info fields[MAX_RECORD_FIELDS + 1];
};

static void copy_layout(layout_copy_rec *c, const file_info *table) {
  int n = count_fields(table);
  assert(n <= MAX_RECORD_FIELDS);
  memcpy(c->fields, table, static_cast<size_t>(n + 1) * sizeof(file_info));
}

static void write_records(int block, void *base, int32_t eltsize,
                          const file_info *fields) {
  write_recarray(base, eltsize, wr.gindex[block].numrec, fields,
                 wr.gindex[block].file_offset);
}

static void write_values(int block, void *base, int ftype) {
  write_recblock(base, ftype, wr.gindex[block].numrec, wr.gindex[block].file_offset);
}

void qgf_pause() { bw_release(); }

void qgf_write() {
  index_rec *text = &wr.gindex[QB_DESCR];
  text->blocksize = text->numrec * text->recsize;
  wr.gindex[QB_CMDTOKEN].file_offset = text->file_offset + text->blocksize;
  wr.gindex[QB_CMDTOKEN].numrec = write_command(wr.gindex[QB_CMDTOKEN].file_offset);
  qgf_finish_index();

  write_globalrec(layout().gameinfo, wr.gindex[QB_GAMEINFO].file_offset);
  layout_copy_rec c;
  copy_layout(&c, fi_room);
  wset_roomdesc(c.fields);
  write_records(QB_ROOM, gd.room, sizeof(room_rec), c.fields);
  copy_layout(&c, layout().noun);
  wset_noundesc(c.fields);
  write_records(QB_NOUN, gd.noun, sizeof(noun_rec), c.fields);
  copy_layout(&c, layout().creat);
  wset_creatdesc(c.fields);
  write_records(QB_CREAT, gd.creature, sizeof(creat_rec), c.fields);
  copy_layout(&c, fi_cmdhead);
  wset_cmdptr(c.fields);
  write_records(QB_CMDHEAD, gd.command, sizeof(cmd_rec), c.fields);

  write_records(QB_ERR, gd.err_ptr, sizeof(descr_ptr), fi_descptr);
  write_records(QB_MSG, gd.msg_ptr, sizeof(descr_ptr), fi_descptr);
  write_records(QB_QUEST, gd.quest_ptr, sizeof(descr_ptr), fi_descptr);
  write_records(QB_ANS, gd.ans_ptr, sizeof(descr_ptr), fi_descptr);
  if (gd.userstr != nullptr) write_records(QB_USTR, gd.userstr, sizeof(tline), fi_tline);

  write_values(QB_STATIC, gd.static_str, FLD_CHAR);
  write_values(QB_SUBNAME, vb.sub_name, FLD_INT16);
  write_values(QB_SYNLIST, vb.synlist, FLD_SLIST);
  write_values(QB_PIXNAME, gd.pix_name, FLD_INT16);
  write_values(QB_GLOBALNOUN, gd.globalnoun, FLD_INT16);
  write_values(QB_FLAGNOUN, gd.flag_noun, FLD_INT16);
  write_values(QB_SYNTBL, vb.syntbl, FLD_INT16);
  write_values(QB_DICTSTR, dc.dictstr, FLD_CHAR);
  write_values(QB_DICT, dc.dict, FLD_DICTREF);
  if (gd.have_opt) write_values(QB_OPT, gd.opt_data, FLD_BYTE);
  write_values(QB_PICTFILE, gd.pictlist, FLD_STRREF);
  write_values(QB_PIXFILE, gd.pixlist, FLD_STRREF);
  write_values(QB_FONTFILE, gd.fontlist, FLD_STRREF);
  write_values(QB_SONGFILE, gd.songlist, FLD_STRREF);
  write_records(QB_VERBINFO, gd.verbinfo, sizeof(verbentry_rec), fi_verbentry);
  write_values(QB_COMB, vb.comblist, FLD_SLIST);
  write_values(QB_PREP, gd.userprep, FLD_SLIST);
  write_values(QB_OBJFLAG, gd.objflag, FLD_BYTE);
  write_values(QB_OBJPROP, gd.objprop, FLD_INT32);
  write_records(QB_FLAGTABLE, gd.flagtable, sizeof(flagdef_rec), fi_flagrec);
  write_records(QB_PROPTABLE, gd.proptable, sizeof(propdef_rec), fi_proprec);
}

// A file without object attributes is marked so that a reader of the first
// 30 blocks accepts it; all 34 entries are stored either way.
static void write_header() {
  file_head_rec head = {};
  head.fileid = QGF_FILEID;
  head.ver_own = QGF_VER_OWN;
  head.version = QGF_VERSION;
  head.ext_own = QGF_EXT_OWN;
  head.extnum = QGF_EXTNUM;
  head.eol_chk1 = 10;
  head.eol_chk2 = 13;
  if (wr.gindex[QB_OBJFLAG].numrec == 0 && wr.gindex[QB_OBJPROP].numrec == 0 &&
      wr.gindex[QB_FLAGTABLE].numrec == 0 && wr.gindex[QB_PROPTABLE].numrec == 0) {
    wr.gindex[QB_INDEX].numrec = QGF_NUM_BLOCKS_REDUCED;
    wr.gindex[QB_INDEX].blocksize =
        QGF_NUM_BLOCKS_REDUCED * wr.gindex[QB_INDEX].recsize;
    head.version = QGF_VERSION_REDUCED;
    head.extnum = QGF_EXTNUM_REDUCED;
  }
  write_recarray(&head, sizeof head, 1, fi_header, 0);
}

static void digest_piece(void *ctx, const uint8_t *data, size_t len) {
  (void)ctx;
  wr.written_digest = qgf_digest(wr.written_digest, data, len);
  wr.written_size += static_cast<int64_t>(len);
}

bool qgf_written_digest(int64_t *size, uint64_t *digest) {
  *size = wr.written_size;
  *digest = wr.written_digest;
  return wr.written_size >= 0;
}

void qgf_wclose() {
  write_header();
  write_recarray(wr.gindex, sizeof(index_rec), QGF_NUM_BLOCKS, fi_index,
                 INDEX_OFFSET);
  // Before the file gets its name: what another run may write under that
  // name later is not this file. Only the symbol file needs the digest.
  wr.written_size = -1;
  if (options().symbols) {
    wr.written_size = 0;
    wr.written_digest = FNV_BASIS;
    bw_read_back(digest_piece, nullptr);
  }
  bw_close();
  r_free(wr.gindex);
  wr.gindex = nullptr;
}

void qgf_wabort() {
  bw_abort();
  r_free(wr.gindex);
  wr.gindex = nullptr;
}

// unlink, not remove: a directory of that name is not the game file. A
// write-protected game file stays, as the file access layer never replaces one.
void qgf_remove(fc_type fc) {
  char *name = assemble_filename(fc->path, fc->shortname, extname[fQGF]);
  // access fails for a missing file as well, so having no game file to remove is not an error.
  if (access(name, W_OK) == 0) unlink(name);
  r_free(name);
}
