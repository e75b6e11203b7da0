/*   "fileaccess" : opening files by context, positioned binary access   */
#pragma once
#include <cstdint>
#include <cstdio>
#include "filename/filename.h"
#include "filename/provider.h"

typedef FILE *genfile;
// Names an open output file: its final name (a C string), followed in the
// same block by the temporary name it is written under until writeclose.
typedef char *file_id_type;

// Opens path + root + ext for reading in mode how; anything but a regular
// file (a FIFO, a device, a directory) is refused like a missing one.
genfile try_open_file(const char *path, const char *root, const char *ext,
                      const char *how, bool nofix);
genfile findread(fc_type fc, filetype ft);
// The names findread tries for the file of type ft of fc, in order, as new
// blocks in names; returns how many (1 or 2).
int read_names(fc_type fc, filetype ft, char *names[2]);
// findread that also gives the name that opened (a new block) in *opened
// and, when identity is given, what identifies the contents opened. A file
// that exists but cannot be read (any failure but "no such file" and "not
// a regular file") is a fatal error.
genfile findread_named(fc_type fc, filetype ft, char **opened,
                       source_stream_rec *identity = nullptr);
genfile readopen(fc_type fc, filetype ft, char **errstr);
// "Cannot <action> file <name>: <reason>." as a new block.
char *file_error(const char *action, const char *name, const char *reason);
// Output files are complete or absent under their own name: writeopen
// creates a temporary file beside it, writeclose moves it into place (and
// ends the run when that fails), binremove removes it.
genfile writeopen(fc_type fc, filetype ft, file_id_type *pfileid,
                  char **errstr);
// Removes the temporary file of an output file still being written; safe in
// a signal handler.
void remove_pending_output();
bool filevalid(genfile f, filetype ft);
void binseek(genfile f, int32_t offset);
int32_t varread(genfile f, void *buff, int32_t recsize, int32_t recnum,
                char **errstr);
bool binread(genfile f, void *buff, int32_t recsize, int32_t recnum,
             char **errstr);
bool binwrite(genfile f, const void *buff, int32_t recsize, int32_t recnum,
              bool ferr);
// Writes len bytes at offset without moving the file position; false (errno
// set) when the write fails or stops making progress.
bool binwrite_at(genfile f, const void *buff, size_t len, int64_t offset);
// Asks the system to begin writing f's data to disk now (where it can).
void start_writeback(genfile f);
void readclose(genfile f);
void writeclose(genfile f, file_id_type fileid);
void binremove(genfile f, file_id_type fileid);
int32_t binsize(genfile f);
bool textrewind(genfile f);
