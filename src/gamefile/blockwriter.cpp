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

static genfile bfile = nullptr;
static file_id_type bw_fileid = nullptr;
static uint8_t *buffer = nullptr;
static int32_t buffsize = 0;
static int32_t record_size = 0;
static int32_t block_offset = 0;
static int32_t block_size = 0;
static int32_t buff_frame = 0;
static int32_t buff_fcnt = 0;
static int32_t bw_first = 0, bw_last = 0;

void bw_open(fc_type fc, filetype ft) {
  assert(buffer == nullptr && "buffer==NULL");
  char *errstr = nullptr;
  bfile = writeopen(fc, ft, &bw_fileid, &errstr);
  if (bfile == nullptr) {
    r_free(bw_fileid);
    bw_fileid = nullptr;
    fatal_free(errstr);
  }
  bw_first = bw_last = 0;
  buffsize = 0;
  buffer = nullptr;
}

static void drop_window() {
  r_free(buffer);
  buffer = nullptr;
}

void bw_setblock(int32_t fofs, int32_t recnum, int32_t rsize) {
  assert(rsize > 0);
  if (buffer != nullptr) {
    bw_flush();
    drop_window();
  }
  block_size = recnum * rsize;
  block_offset = fofs;
  record_size = rsize;
  buff_frame = 0;
  bw_first = bw_last = 0;
  buffsize = WINDOW_MAX;
  if (block_size < buffsize) buffsize = block_size;
  if (buffsize < rsize) buffsize = rsize;
  buff_fcnt = buffsize / rsize;
  buffsize = buff_fcnt * rsize;
  buffer = static_cast<uint8_t *>(rmalloc(buffsize));
}

uint8_t *bw_getbuff(int32_t index) {
  int32_t rel = index - buff_frame;
  if (rel < bw_first || rel > bw_last || rel >= buff_fcnt) {
    bw_flush();
    bw_first = bw_last = 0;
    buff_frame = index;
    rel = 0;
  }
  uint8_t *slot = buffer + rel * record_size;
  if (rel == bw_last) {
    bw_last++;
    memset(slot, 0, static_cast<size_t>(record_size));
  }
  return slot;
}

// A failed write ends the run naming the game file (the fatal path removes
// the file).
// Every WRITEBACK_STEP bytes the disk writes begin, so that they overlap the
// rest of the compilation instead of all waiting for the final fsync.
static const int64_t WRITEBACK_STEP = 1 << 21;
static int64_t unsynced = 0;

static void write_out(const void *buff, int32_t recsize, int32_t recnum) {
  if (!binwrite(bfile, buff, recsize, recnum, false))
    fatal_free(file_error("write", bw_fileid, strerror(errno)));
  unsynced += static_cast<int64_t>(recsize) * recnum;
  if (unsynced >= WRITEBACK_STEP) {
    start_writeback(bfile);
    unsynced = 0;
  }
}

void bw_flush() {
  if (bw_first == bw_last) return;
  binseek(bfile, block_offset + (buff_frame + bw_first) * record_size);
  write_out(buffer, record_size, bw_last - bw_first);
  bw_first = bw_last = 0;
}

void bw_seek(int32_t offset) { binseek(bfile, offset); }

void bw_blockwrite(const void *buff, int32_t size, int32_t offset) {
  bw_flush();
  binseek(bfile, offset);
  write_out(buff, size, 1);
}

void bw_read_back(void (*take)(void *ctx, const uint8_t *data, size_t len), void *ctx) {
  bw_flush();
  static const size_t PIECE = 65536;
  uint8_t *buf = static_cast<uint8_t *>(rmalloc_table(PIECE));
  int fd = fileno(bfile);
  for (off_t at = 0;;) {
    ssize_t n = pread(fd, buf, PIECE, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r_free(buf);
      fatal(file_error("read", bw_fileid, strerror(errno)));
    }
    if (n == 0) break;
    take(ctx, buf, static_cast<size_t>(n));
    at += n;
  }
  r_free(buf);
}

// The writer lets go of the file before writeclose, which ends the run
// (removing the file itself) when the file cannot be completed.
void bw_close() {
  bw_flush();
  drop_window();
  genfile f = bfile;
  file_id_type id = bw_fileid;
  bfile = nullptr;
  bw_fileid = nullptr;
  writeclose(f, id);
}

// Safe to call in any state, since a fatal error may arrive at any point.
void bw_abort() {
  drop_window();
  bw_first = bw_last = 0;
  if (bfile == nullptr) return;
  genfile f = bfile;
  file_id_type id = bw_fileid;
  bfile = nullptr;
  bw_fileid = nullptr;
  binremove(f, id);
}
