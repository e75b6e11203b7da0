/*   "filename" : file types, extensions and file contexts   */
#include "filename/filename.h"

#include <cstdio>
#include <cstring>

#include "diag/diag.h"
#include "filename/fileaccess.h"
#include "gamedata/gamedata.h"
#include "util/failure.h"
#include "util/memory.h"

// Splits a written file name into directory, base name and recognised extension, and joins such
// pieces into names again. init_file_context drives the split: find_path_sep cuts off the
// directory, search_for_ext measures the extension, extract_piece copies the parts.
// convert_file_context derives the context of a related file from an existing one, and
// assemble_filename builds new blocks that the caller frees. The table below is indexed by
// filetype, so its order must follow the enum.
const char *const extname[] = {
    "",     ".da1", ".da2", ".da3", ".da4", ".da5", ".da6", ".d$$",
    ".hnt", ".opt", ".ttl", ".sav", ".scr", ".log", ".qgf", ".ins",
    ".voc", ".cfg", ".agt", ".dat", ".msg", ".cmd", ".std", "agt.std", ".sym"};

// This host writes directories with "/" only.
static const char *const path_sep = "/";

bool absolute_path(const char *path) { return path[0] == '/'; }

bool smatch(char c, const char *matchset) {
  for (; *matchset != '\0'; matchset++)
    if (*matchset == c) return true;
  return false;
}

// Index of the last separator, or -1; "a/b/c" gives 3. Callers may use the result plus 1 as the
// start of the base name in both cases.
int find_path_sep(const char *name) {
  for (int i = static_cast<int>(strlen(name)) - 1; i >= 0; i--)
    if (smatch(name[i], path_sep)) return i;
  return -1;
}

const char *filetype_info(filetype ft, bool rw) {
  if (ft >= 0 && ft < 10) return "rb";
  // fSYM must be caught here: its number also satisfies the ft >= 17 test below, which ignores rw.
  if (ft == fQGF || ft == fSAV || ft == fSYM) return rw ? "wb" : "rb";
  if (ft == fTTL || ft == fINS || ft == fVOC) return "rb";
  if (ft >= 17) return "rb";
  if (ft == fSCR) {
    if (!rw) return "r";
    return "a";
  }
  if (ft == fLOG) return rw ? "w" : "r";
  internal_error("INTERNAL ERROR: Invalid filetype.");
}

// Decides which extensions count as such for a base type; others stay part of the base name. A
// base type without a case ends in internal_error.
static bool compat_ext(filetype ft, filetype ft_base) {
  switch (ft_base) {
    case fNONE:
    case fDA1:
    case fQGF:
      return (ft >= fDA1 && ft <= fDSS) || ft == fOPT || ft == fTTL ||
             ft == fQGF || ft == fINS || ft == fVOC || ft == fCFG;
    case fSAV:
    case fSCR:
    case fLOG:
      return ft == ft_base;
    case fAGT:
      return ft == fAGT || ft == fDAT || ft == fMSG || ft == fCMD ||
             ft == fTTL || ft == fCFG;
    default:
      internal_error("INTERNAL ERROR: Invalid file class.");
  }
}

// Whether name ends in ext, ignoring letter case.
static bool ends_with(const char *name, size_t len, const char *ext) {
  size_t n = strlen(ext);
  // Without this test, name + len - n would point before the start of name.
  if (n > len) return false;
  return qgf::strncasecmp(name + len - n, ext, static_cast<int>(n)) == 0;
}

// Returns the length of the extension to cut from name and puts its type in *pft. With base fAGT,
// "game.agt" gives 4 and fAGT, while "game.sav" gives 0 and fNONE.
int search_for_ext(const char *name, filetype base_ft, filetype *pft) {
  *pft = fNONE;
  size_t len = strlen(name);
  if (len == 0) return 0;
  for (int t = fDA1; t <= fSTD; t++) {
    filetype ft = static_cast<filetype>(t);
    if (compat_ext(ft, base_ft) && ends_with(name, len, extname[t])) {
      *pft = ft;
      return static_cast<int>(strlen(extname[t]));
    }
  }
  // A final dot is cut like an extension of length 1, but the type stays fNONE.
  if (name[len - 1] == '.') return 1;
  // Names cut to two letters of extension (".ag", ".da").
  if (ends_with(name, len, ".ag")) {
    if (base_ft == fDA1 || base_ft == fQGF) *pft = fQGF;
    else if (base_ft == fAGT) *pft = fAGT;
  } else if (ends_with(name, len, ".da")) {
    if (base_ft == fDA1 || base_ft == fQGF) *pft = fDA1;
    else if (base_ft == fAGT) *pft = fAGT;
  }
  return *pft != fNONE ? 3 : 0;
}

// Copies the last extlen characters, or what precedes them, into a new block; an empty piece gives
// null. extlen must not exceed the length of name.
char *extract_piece(const char *name, int extlen, bool isext) {
  size_t len = strlen(name);
  size_t base = len - static_cast<size_t>(extlen);
  const char *from = isext ? name + base : name;
  size_t n = isext ? static_cast<size_t>(extlen) : base;
  if (n == 0) return nullptr;
  char *s = static_cast<char *>(rmalloc_table(n + 1));
  memcpy(s, from, n);
  s[n] = '\0';
  return s;
}

static fc_type new_context() {
  fc_type fc = static_cast<fc_type>(rmalloc(sizeof(file_context_rec)));
  // The pointers must be null before anything is allocated, because release_file_context may run
  // on a half-filled context.
  fc->gamename = fc->path = fc->shortname = fc->ext = nullptr;
  fc->ft = fNONE;
  fc->special = 0;
  return fc;
}

// A context half made when memory ran out is given back whole.
static void fill_context(fc_type fc, const char *name, filetype ft);

fc_type init_file_context(const char *name, filetype ft) {
  fc_type fc = new_context();
  try {
    fill_context(fc, name, ft);
  } catch (...) {
    release_file_context(&fc);
    throw;
  }
  return fc;
}

static void fill_context(fc_type fc, const char *name, filetype ft) {
  fc->gamename = rstrdup(name);
  int sep = find_path_sep(fc->gamename);
  if (sep >= 0) {
    // Room for the separator and the NUL: in "dir/game.agt" sep is 3, and "dir/" takes 5 bytes.
    fc->path = static_cast<char *>(rmalloc_table(static_cast<size_t>(sep) + 2));
    memcpy(fc->path, fc->gamename, static_cast<size_t>(sep) + 1);
    fc->path[sep + 1] = '\0';
  }
  const char *rest = fc->gamename + sep + 1;
  int extlen = search_for_ext(rest, ft, &fc->ft);
  fc->shortname = extract_piece(rest, extlen, false);
  fc->ext = extract_piece(rest, extlen, true);
}

// Without a name, the new context borrows the base name of fc and has no extension. Unless the
// type is local, a missing directory is taken from fc and a relative one is put behind that of fc:
// "games/" and "sub/" give "games/sub/".
fc_type convert_file_context(fc_type fc, filetype ft, const char *name) {
  // Saves, scripts and logs stay in the current directory.
  bool local = ft == fSAV || ft == fSCR || ft == fLOG;
  fc_type nfc = name == nullptr ? new_context() : init_file_context(name, ft);
  try {
    if (name == nullptr) nfc->shortname = rstrdup(fc->shortname);
    if (!local) {
      if (nfc->path == nullptr) {
        nfc->path = rstrdup(fc->path);
      } else if (!absolute_path(nfc->path)) {
        // Joined before the old path is freed, since it is read here and must stay valid for the
        // release if this allocation throws.
        char *joined = assemble_filename(fc->path, nfc->path, nullptr);
        r_free(nfc->path);
        nfc->path = joined;
      }
    }
  } catch (...) {
    release_file_context(&nfc);
    throw;
  }
  return nfc;
}

void release_file_context(fc_type *pfc) {
  fc_type fc = *pfc;
  if (fc == nullptr) return;
  r_free(fc->gamename);
  r_free(fc->path);
  r_free(fc->shortname);
  r_free(fc->ext);
  r_free(fc);
  *pfc = nullptr;
}

// Never null: a name that was only a directory has the empty formal name.
char *formal_name(fc_type fc, filetype ft) {
  if (ft == fNONE) return rstrdup(fc->shortname ? fc->shortname : "");
  // The table entry is already a whole name, so no base name goes before it.
  if (ft == fAGT_STD) return rstrdup("agt.std");
  return assemble_filename(nullptr, fc->shortname, extname[ft]);
}

// Null pieces count as empty. No separator is inserted, so path must end with its own.
char *assemble_filename(const char *path, const char *root, const char *ext) {
  size_t n1 = path ? strlen(path) : 0;
  size_t n2 = root ? strlen(root) : 0;
  size_t n3 = ext ? strlen(ext) : 0;
  char *s = static_cast<char *>(rmalloc_table(n1 + n2 + n3 + 1));
  if (n1) memcpy(s, path, n1);
  if (n2) memcpy(s + n1, root, n2);
  if (n3) memcpy(s + n1 + n2, ext, n3);
  s[n1 + n2 + n3] = '\0';
  return s;
}

// Tests by opening, so a file that cannot be opened for reading counts as absent.
bool file_exist(const char *fname) {
  genfile f = try_open_file(nullptr, fname, nullptr, "rb", false);
  if (f == nullptr) return false;
  fclose(f);
  return true;
}

bool test_file(const char *path, const char *root, const char *ext) {
  char *name = assemble_filename(path, root, ext);
  bool ok = file_exist(name);
  r_free(name);
  return ok;
}
