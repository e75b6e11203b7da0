/*   "blockwriter" : the game file's block writer   */
#include "gamefile/blockwriter.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "filename/fileaccess.h"
#include "util/failure.h"
#include "util/memory.h"

static const int32_t WINDOW_MAX = 16384;
// Writes that continue each other are gathered into one run of at most
// RUN_MAX bytes and go to the file in one call.
static const int32_t RUN_MAX = 131072;

// The game file being written: the file, its current block, and the slots
// of the buffer not yet written.
struct blockwriter_rec {
  genfile bfile = nullptr;
  file_id_type bw_fileid = nullptr;
  uint8_t *buffer = nullptr;
  int32_t buffsize = 0;
  int32_t record_size = 0;
  int32_t block_offset = 0;
  int32_t block_size = 0;
  int32_t buff_frame = 0;
  int32_t buff_fcnt = 0;
  int32_t bw_first = 0, bw_last = 0;
  int64_t unsynced = 0;  // bytes written since the disk writes last began
  uint8_t *run = nullptr;  // bytes for file offsets run_offset on, not yet written
  int32_t run_len = 0;
  int32_t run_offset = 0;
};
static blockwriter_rec bw;

void bw_open(fc_type fc, filetype ft) {
  assert(bw.buffer == nullptr && "buffer==NULL");
  char *errstr = nullptr;
  bw.bfile = writeopen(fc, ft, &bw.bw_fileid, &errstr);
  if (bw.bfile == nullptr) {
    r_free(bw.bw_fileid);
    bw.bw_fileid = nullptr;
    fatal_free(errstr);
  }
  bw.bw_first = bw.bw_last = 0;
  bw.buffsize = 0;
  bw.buffer = nullptr;
}

static void drop_window() {
  r_free(bw.buffer);
  bw.buffer = nullptr;
}

static void flush_window();

static void drop_run() {
  r_free(bw.run);
  bw.run = nullptr;
  bw.run_len = 0;
}

void bw_setblock(int32_t fofs, int32_t recnum, int32_t rsize) {
  assert(rsize > 0);
  if (bw.buffer != nullptr) {
    flush_window();
    drop_window();
  }
  bw.block_size = recnum * rsize;
  bw.block_offset = fofs;
  bw.record_size = rsize;
  bw.buff_frame = 0;
  bw.bw_first = bw.bw_last = 0;
  bw.buffsize = WINDOW_MAX;
  if (bw.block_size < bw.buffsize) bw.buffsize = bw.block_size;
  if (bw.buffsize < rsize) bw.buffsize = rsize;
  bw.buff_fcnt = bw.buffsize / rsize;
  bw.buffsize = bw.buff_fcnt * rsize;
  bw.buffer = static_cast<uint8_t *>(rmalloc(bw.buffsize));
}

uint8_t *bw_getbuff(int32_t index) {
  int32_t rel = index - bw.buff_frame;
  if (rel < bw.bw_first || rel > bw.bw_last || rel >= bw.buff_fcnt) {
    flush_window();
    bw.bw_first = bw.bw_last = 0;
    bw.buff_frame = index;
    rel = 0;
  }
  uint8_t *slot = bw.buffer + rel * bw.record_size;
  if (rel == bw.bw_last) {
    bw.bw_last++;
    memset(slot, 0, static_cast<size_t>(bw.record_size));
  }
  return slot;
}

// A failed write ends the run naming the game file (the fatal path removes
// the file).
// Every WRITEBACK_STEP bytes the disk writes begin, so that they overlap the
// rest of the compilation instead of all waiting for the final fsync.
static const int64_t WRITEBACK_STEP = 1 << 21;

static void write_at(const void *buff, int32_t size, int32_t offset) {
  if (!binwrite_at(bw.bfile, buff, static_cast<size_t>(size), offset))
    fatal_free(file_error("write", bw.bw_fileid, strerror(errno)));
  bw.unsynced += size;
  if (bw.unsynced >= WRITEBACK_STEP) {
    start_writeback(bw.bfile);
    bw.unsynced = 0;
  }
}

static void flush_run() {
  if (bw.run_len == 0) return;
  int32_t n = bw.run_len;
  bw.run_len = 0;
  write_at(bw.run, n, bw.run_offset);
}

// Room for size bytes (at most RUN_MAX) at offset at the run's end: the run
// is written out first when they would not continue it or not fit.
static uint8_t *run_room(int32_t offset, int32_t size) {
  if (bw.run_len > 0 && (offset != bw.run_offset + bw.run_len || bw.run_len + size > RUN_MAX))
    flush_run();
  if (bw.run == nullptr) bw.run = static_cast<uint8_t *>(rmalloc_table(RUN_MAX));
  if (bw.run_len == 0) bw.run_offset = offset;
  uint8_t *room = bw.run + bw.run_len;
  bw.run_len += size;
  return room;
}

static void write_out(const void *buff, int32_t size, int32_t offset) {
  if (size <= 0) return;
  if (size >= RUN_MAX) {
    flush_run();
    write_at(buff, size, offset);
    return;
  }
  memcpy(run_room(offset, size), buff, static_cast<size_t>(size));
}

uint8_t *bw_reserve(int32_t offset, int32_t size) {
  if (size <= 0 || size > RUN_MAX) return nullptr;
  flush_window();
  return run_room(offset, size);
}

static void flush_window() {
  if (bw.bw_first == bw.bw_last) return;
  write_out(bw.buffer + bw.bw_first * bw.record_size, (bw.bw_last - bw.bw_first) * bw.record_size,
            bw.block_offset + (bw.buff_frame + bw.bw_first) * bw.record_size);
  bw.bw_first = bw.bw_last = 0;
}

void bw_flush() {
  flush_window();
  flush_run();
}

void bw_blockwrite(const void *buff, int32_t size, int32_t offset) {
  flush_window();
  write_out(buff, size, offset);
}

void bw_read_back(void (*take)(void *ctx, const uint8_t *data, size_t len), void *ctx) {
  bw_flush();
  static const size_t PIECE = 65536;
  uint8_t *buf = static_cast<uint8_t *>(rmalloc_table(PIECE));
  int fd = fileno(bw.bfile);
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buf, PIECE, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r_free(buf);
      fatal(file_error("read", bw.bw_fileid, strerror(errno)));
    }
    if (n == 0) break;
    take(ctx, buf, static_cast<size_t>(n));
    at += n;
  }
  r_free(buf);
}

void bw_release() {
  bw_flush();
  drop_run();
}

// The writer lets go of the file before writeclose, which ends the run
// (removing the file itself) when the file cannot be completed.
void bw_close() {
  bw_flush();
  drop_window();
  drop_run();
  genfile f = bw.bfile;
  file_id_type id = bw.bw_fileid;
  bw.bfile = nullptr;
  bw.bw_fileid = nullptr;
  writeclose(f, id);
}

// Safe to call in any state, since a fatal error may arrive at any point.
void bw_abort() {
  drop_window();
  drop_run();
  bw.bw_first = bw.bw_last = 0;
  if (bw.bfile == nullptr) return;
  genfile f = bw.bfile;
  file_id_type id = bw.bw_fileid;
  bw.bfile = nullptr;
  bw.bw_fileid = nullptr;
  binremove(f, id);
}
