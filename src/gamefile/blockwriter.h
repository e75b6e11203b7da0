/*   "blockwriter" : the game file's block writer   */
#pragma once
#include <cstddef>
#include <cstdint>

#include "filename/filename.h"

// The block writer: one output file, each block of fixed-size records
// written at its own offset through a window of at most 16384 bytes; writes
// that continue each other reach the file together.
void bw_open(fc_type fc, filetype ft);
void bw_setblock(int32_t fofs, int32_t recnum, int32_t rsize);
// Slot of record index of the current block; a slot handed out is written at
// the next flush whether or not it was filled (unfilled slots are zeros).
uint8_t *bw_getbuff(int32_t index);
// Writes out everything handed to the writer so far.
void bw_flush();
void bw_blockwrite(const void *buff, int32_t size, int32_t offset);
// Room for size bytes at file offset among the writes gathered, to be
// filled by the caller before its next call of the writer; null when size
// is more than one gathered run holds.
uint8_t *bw_reserve(int32_t offset, int32_t size);
// Reads the whole file written so far back through the writer's own
// descriptor (never by name), handing it to take piece by piece, in order;
// a failed read ends the run naming the file.
void bw_read_back(void (*take)(void *ctx, const uint8_t *data, size_t len), void *ctx);
// Writes out what is gathered and gives back the gathered run's room until
// the next write.
void bw_release();
void bw_close();
void bw_abort();
