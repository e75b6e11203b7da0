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

// One open source file; the reading state of the top entry lives in the
// globals below and is saved here only while another file is above it.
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

static filerec filestack[MAX_SRCFILES];
int16_t fileptr = 0;
fc_type game_fc = nullptr;
// 0 .agt or bare name, 1 .dat, 2 .cmd, 3 .msg, 4 standard messages
static int16_t whichfile = 0;

static genfile currfile = nullptr;
static uint8_t *filebuff = nullptr;
static int16_t bp = -1;        // last byte returned; -1 after end of file
static int32_t buffend = 0;    // valid bytes in filebuff

// What each source file held when the run first opened it, by the name it
// was opened under: both passes must read the same bytes.
struct source_identity_rec {
  int64_t size, version;
};
static std::map<std::string, source_identity_rec> identities;

// A file whose size or version (modification time) differs from the first
// open of the run has been changed in between: the passes would mix both.
static void check_identity(const char *opened, const source_stream_rec &now) {
  auto [it, fresh] = identities.try_emplace(opened, source_identity_rec{now.size, now.version});
  if (fresh || (it->second.size == now.size && it->second.version == now.version)) return;
  std::string name = opened;
  reporterror(PASS_1, E_FATAL, "Source file %s changed during compilation.", name.c_str());
}

bool pushfile(fc_type fc, filetype ext) {
  if (fileptr >= MAX_SRCFILES)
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
  if (fileptr > 0) {
    filerec &below = filestack[fileptr - 1];
    below.lineno = lineno;
    below.bp = bp;
    below.buffend = buffend;
  }
  filerec &top = filestack[fileptr++];
  top.f = f;
  top.name = name;
  top.opened = opened;
  top.fc = fc;
  top.buff = buff;
  currfile = f;
  filebuff = top.buff;
  srcname = top.name;
  srcpath = top.opened;
  bp = BLOCK - 1;  // the first nextchar reads a block
  buffend = BLOCK;
  lineno = 0;
  return true;
}

bool popfile() {
  if (fileptr == 0) internal_error("INTERNAL ERROR: File stack underflow.");
  filerec &top = filestack[--fileptr];
  readclose(top.f);
  r_free(top.name);
  r_free(top.opened);
  r_free(top.buff);
  fc_type closed_fc = top.fc;
  top = filerec{};
  if (fileptr == 0) {
    currfile = nullptr;
    filebuff = nullptr;
    srcname = nullptr;
    srcpath = nullptr;
    bp = -1;
    buffend = 0;
    return false;
  }
  // An include file's context belongs to the stack; the main file's and the
  // later parts' context is the driver's game_fc.
  if (closed_fc != game_fc) release_file_context(&closed_fc);
  const filerec &cur = filestack[fileptr - 1];
  currfile = cur.f;
  srcname = cur.name;
  srcpath = cur.opened;
  lineno = cur.lineno;
  bp = cur.bp;
  buffend = cur.buffend;
  filebuff = cur.buff;
  return true;
}

// A read error counts as end of file.
int nextchar() {
  if (++bp >= buffend) {
    char *err = nullptr;
    int32_t n = varread(currfile, filebuff, 1, BLOCK, &err);
    if (err) r_free(err);
    bp = 0;
    buffend = n;
    if (n <= 0) {
      bp = -1;
      return -1;
    }
  }
  return filebuff[bp];
}

int32_t buffered_bytes(uint8_t **p) {
  if (bp < -1 || bp + 1 >= buffend) return 0;
  *p = filebuff + bp + 1;
  return buffend - bp - 1;
}

void skip_bytes(int32_t n) { bp = static_cast<int16_t>(bp + n); }

void killchar(int c) {
  int ch = nextchar();
  if (ch >= 0 && ch != c) bp--;
}

void markeof(int c) {
  bp = -1;
  buffend = 1;
  filebuff[0] = static_cast<uint8_t>(c);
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
  while (fileptr > 0) popfile();
  game_fc = nullptr;
}

void opensrc(fc_type fc) {
  while (fileptr > 0) popfile();
  if (pass != PASS_2) identities.clear();
  scanner_begin_pass();
  preproc_begin_pass();
  linereader_begin_pass();
  whichfile = 0;
  if (!pushfile(fc, fAGT)) {
    whichfile = 1;
    if (!pushfile(fc, fDAT)) {
      whichfile = 0;
      if (!pushfile(fc, fNONE)) source_not_found(fc);
    }
  }
  game_fc = fc;
  release_lines();
}

// After .agt (or the bare name) the standard messages follow; after .dat the
// .cmd and .msg parts first, each skipped when it does not exist.
bool nextfile() {
  release_lines();
  for (;;) {
    if (whichfile == 0 || whichfile == 3)
      whichfile = 4;
    else if (whichfile >= 4)
      return false;
    else
      whichfile++;
    filetype ft = whichfile == 2 ? fCMD : whichfile == 3 ? fMSG : fSTD;
    if (pushfile(game_fc, ft)) return true;
    if (whichfile == 4 && pushfile(game_fc, fAGT_STD)) return true;
  }
}
