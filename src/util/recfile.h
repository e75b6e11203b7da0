/*   "recfile" : companion file opener, line reader and the block writer   */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filename/fileaccess.h"
#include "filename/filename.h"

// Opens the file of type ft of context fc for reading. When it cannot be
// opened and err is given, err (a format taking one %s) is printed, or ends
// the run when ferr is set. Null when the file cannot be opened.
genfile openfile(fc_type fc, filetype ft, const char *err, bool ferr);

// The next line of f, or null at the end of the input (or at a Ctrl-Z).
// With buff null the line is a new block sized to fit (the caller frees it);
// otherwise buff holds n + 1 bytes and a longer line is cut to n characters.
char *readln(genfile f, char *buff, int n);

// The block writer: one output file, each block of fixed-size records
// written at its own offset through a window of at most 16384 bytes.
void bw_open(fc_type fc, filetype ft);
void bw_setblock(int32_t fofs, int32_t recnum, int32_t rsize);
// Slot of record index of the current block; a slot handed out is written at
// the next flush whether or not it was filled (unfilled slots are zeros).
uint8_t *bw_getbuff(int32_t index);
void bw_flush();
void bw_seek(int32_t offset);
void bw_blockwrite(const void *buff, int32_t size, int32_t offset);
// Reads the whole file written so far back through the writer's own
// descriptor (never by name), handing it to take piece by piece, in order;
// a failed read ends the run naming the file.
void bw_read_back(void (*take)(void *ctx, const uint8_t *data, size_t len), void *ctx);
void bw_close();
void bw_abort();
