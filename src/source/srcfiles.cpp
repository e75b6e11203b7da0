/*   "srcfiles" : the stack of open source files and the game's file sequence   */
#include "source/srcfiles.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "source/scanner.h"
#include "util/failure.h"
#include "util/memory.h"

constexpr int32_t BLOCK = 16384;  // bytes read at a time; bp (16 bits) indexes it

// One open source file; the reading state of the top entry lives in stk
// (below) and is saved here only while another file is above it.
struct filerec {
  genfile f;
  int32_t lineno;  // 32 bits: long sources keep their numbers across includes
  char *name;      // formal name, shown by diagnostics as srcname
  char *opened;    // the name it was opened under, shown as srcpath
  fc_type fc;
  uint8_t *buff;
  int16_t bp;
  int32_t buffend;
};

// What a source file held when the run first opened it.
struct source_identity_rec {
  int64_t size, version;
};

// The open files and the block being read.
struct source_stack_rec {
  filerec filestack[MAX_SRCFILES]{};
  int16_t whichfile = 0;  // 0 .agt or bare name, 1 .dat, 2 .cmd, 3 .msg, 4 standard messages
  genfile currfile = nullptr;
  // Each source file by the name it was opened under, as the run first
  // opened it: both passes must read the same bytes.
  std::map<std::string, source_identity_rec> identities;
};
static source_stack_rec stk;

srcfiles_rec sf;
srcblock_rec sb;

void srcfiles_reset() {
  while (sf.fileptr > 0) popfile();
  sf = srcfiles_rec{};
  sb = srcblock_rec{};
  stk = source_stack_rec{};
}


// A file whose size or version (modification time) differs from the first
// open of the run has been changed in between: the passes would mix both.
static void check_identity(const char *opened, const source_stream_rec &now) {
  auto [it, fresh] = stk.identities.try_emplace(opened, source_identity_rec{now.size, now.version});
  if (fresh || (it->second.size == now.size && it->second.version == now.version)) return;
  std::string name = opened;
  reporterror(PASS_1, E_FATAL, "Source file %s changed during compilation.", name.c_str());
}

bool pushfile(fc_type fc, filetype ext) {
  if (sf.fileptr >= MAX_SRCFILES)
    reporterror(PASS_1, E_FATAL, "Too many nested include files.", nullptr);
  char *opened = nullptr;
  source_stream_rec identity;
  genfile f = findread_named(fc, ext, &opened, &identity);
  if (!filevalid(f, ext)) return false;
  // Everything the entry needs is had before it goes on the stack: a
  // failure here leaves the stack, and the caller's context, as they were.
  char *name = nullptr;
  uint8_t *buff = nullptr;
  try {
    check_identity(opened, identity);
    name = formal_name(fc, ext);
    buff = static_cast<uint8_t *>(rmalloc(BLOCK));
  } catch (...) {
    readclose(f);
    r_free(opened);
    r_free(name);
    throw;
  }
  if (sf.fileptr > 0) {
    filerec &below = stk.filestack[sf.fileptr - 1];
    below.lineno = lineno;
    below.bp = sb.bp;
    below.buffend = sb.buffend;
  }
  filerec &top = stk.filestack[sf.fileptr++];
  top.f = f;
  top.name = name;
  top.opened = opened;
  top.fc = fc;
  top.buff = buff;
  stk.currfile = f;
  sb.filebuff = top.buff;
  srcname = top.name;
  srcpath = top.opened;
  sf.file_changes++;
  sb.bp = BLOCK - 1;  // the first nextchar reads a block
  sb.buffend = BLOCK;
  lineno = 0;
  return true;
}

bool popfile() {
  if (sf.fileptr == 0) internal_error("INTERNAL ERROR: File stack underflow.");
  filerec &top = stk.filestack[--sf.fileptr];
  readclose(top.f);
  r_free(top.name);
  r_free(top.opened);
  r_free(top.buff);
  fc_type closed_fc = top.fc;
  top = filerec{};
  if (sf.fileptr == 0) {
    stk.currfile = nullptr;
    sb.filebuff = nullptr;
    srcname = nullptr;
    srcpath = nullptr;
    sf.file_changes++;
    sb.bp = -1;
    sb.buffend = 0;
    return false;
  }
  // An include file's context belongs to the stack; the main file's and the
  // later parts' context is the driver's game_fc.
  if (closed_fc != sf.game_fc) release_file_context(&closed_fc);
  const filerec &cur = stk.filestack[sf.fileptr - 1];
  stk.currfile = cur.f;
  srcname = cur.name;
  srcpath = cur.opened;
  sf.file_changes++;
  lineno = cur.lineno;
  sb.bp = cur.bp;
  sb.buffend = cur.buffend;
  sb.filebuff = cur.buff;
  return true;
}

// A read error counts as end of file.
int nextchar() {
  if (++sb.bp >= sb.buffend) {
    char *err = nullptr;
    int32_t n = varread(stk.currfile, sb.filebuff, 1, BLOCK, &err);
    if (err) r_free(err);
    sb.bp = 0;
    sb.buffend = n;
    if (n <= 0) {
      sb.bp = -1;
      return -1;
    }
  }
  return sb.filebuff[sb.bp];
}

void killchar(int c) {
  int ch = nextchar();
  if (ch >= 0 && ch != c) sb.bp--;
}

void markeof(int c) {
  sb.bp = -1;
  sb.buffend = 1;
  sb.filebuff[0] = static_cast<uint8_t>(c);
}

// Ends the run: no part of the source opens. The names tried are those of
// the .agt, the .dat and the bare name, in that order.
[[noreturn]] static void source_not_found(fc_type fc) {
  std::vector<std::string> tried;
  for (filetype ft : {fAGT, fDAT, fNONE}) {
    char *names[2];
    int k = read_names(fc, ft, names);
    for (int i = 0; i < k; i++) {
      bool seen = false;
      for (const std::string &t : tried) seen = seen || t == names[i];
      if (!seen) tried.push_back(names[i]);
      r_free(names[i]);
    }
  }
  fatal_not_found("Could not open source file.", tried);
}

void closesrc() {
  while (sf.fileptr > 0) popfile();
  sf.game_fc = nullptr;
}

void opensrc(fc_type fc) {
  while (sf.fileptr > 0) popfile();
  if (pass != PASS_2) stk.identities.clear();
  stk.whichfile = 0;
  if (!pushfile(fc, fAGT)) {
    stk.whichfile = 1;
    if (!pushfile(fc, fDAT)) {
      stk.whichfile = 0;
      if (!pushfile(fc, fNONE)) source_not_found(fc);
    }
  }
  sf.game_fc = fc;
  release_lines();
}

// After .agt (or the bare name) the standard messages follow; after .dat the
// .cmd and .msg parts first, each skipped when it does not exist.
bool nextfile() {
  release_lines();
  for (;;) {
    if (stk.whichfile == 0 || stk.whichfile == 3)
      stk.whichfile = 4;
    else if (stk.whichfile >= 4)
      return false;
    else
      stk.whichfile++;
    filetype ft = stk.whichfile == 2 ? fCMD : stk.whichfile == 3 ? fMSG : fSTD;
    if (pushfile(sf.game_fc, ft)) return true;
    if (stk.whichfile == 4 && pushfile(sf.game_fc, fAGT_STD)) return true;
  }
}
