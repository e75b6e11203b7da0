/*   "fileaccess" : opening files by context, positioned binary access   */
#pragma once
#include <cstdint>
#include <cstdio>
#include "filename/filename.h"

typedef FILE *genfile;
typedef char *file_id_type;

genfile try_open_file(const char *path, const char *root, const char *ext,
                      const char *how, bool nofix);
genfile findread(fc_type fc, filetype ft);
genfile readopen(fc_type fc, filetype ft, char **errstr);
genfile writeopen(fc_type fc, filetype ft, file_id_type *pfileid,
                  char **errstr);
bool filevalid(genfile f, filetype ft);
void binseek(genfile f, int32_t offset);
int32_t varread(genfile f, void *buff, int32_t recsize, int32_t recnum,
                char **errstr);
bool binread(genfile f, void *buff, int32_t recsize, int32_t recnum,
             char **errstr);
bool binwrite(genfile f, const void *buff, int32_t recsize, int32_t recnum,
              bool ferr);
void readclose(genfile f);
void writeclose(genfile f, file_id_type fileid);
void binremove(genfile f, file_id_type fileid);
int32_t binsize(genfile f);
bool textrewind(genfile f);
