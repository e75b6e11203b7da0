/*   "filename" : file types, extensions and file contexts   */
#pragma once
#include <cstdint>

enum filetype : int16_t {
  fNONE, fDA1, fDA2, fDA3, fDA4, fDA5, fDA6, fDSS, fHNT, fOPT, fTTL,
  fSAV, fSCR, fLOG, fQGF, fINS, fVOC, fCFG, fAGT, fDAT, fMSG, fCMD, fSTD,
  fAGT_STD,
  fSYM  // the labels of a game file, written beside it on request
};

extern const char *const extname[];

struct file_context_rec {
  char *gamename;   // whole name as written, or null
  char *path;       // directory with its final separator, or null
  char *shortname;  // base name without directory and recognised extension
  char *ext;        // recognised extension as written (with its dot), or null
  filetype ft;      // type of the recognised extension, fNONE if none
  int16_t special;  // always 0
};
typedef file_context_rec *fc_type;

fc_type init_file_context(const char *name, filetype ft);
fc_type convert_file_context(fc_type fc, filetype ft, const char *name);
void release_file_context(fc_type *pfc);
char *formal_name(fc_type fc, filetype ft);
char *assemble_filename(const char *path, const char *root, const char *ext);
const char *filetype_info(filetype ft, bool rw);
int search_for_ext(const char *name, filetype base_ft, filetype *pft);
char *extract_piece(const char *name, int extlen, bool isext);
int find_path_sep(const char *name);
bool smatch(char c, const char *matchset);
bool absolute_path(const char *path);
bool test_file(const char *path, const char *root, const char *ext);
bool file_exist(const char *fname);
