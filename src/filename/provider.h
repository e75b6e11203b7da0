/*   "provider" : where the compile gets the bytes of the files it reads   */
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

// An open source: read through f in blocks (never as a whole file), with
// what identifies its contents, so that a later open can tell whether the
// file changed in between.
struct source_stream_rec {
  FILE *f = nullptr;
  int64_t size = 0;      // bytes
  int64_t version = 0;   // disk: modification time in nanoseconds; memory: the buffer's version
};

// Value of open() for a file that exists but is not a regular file.
constexpr int SRC_NOT_REGULAR = -1;

// Whether an error of open() means that there is no such file.
bool source_absent(int err);

struct source_provider {
  virtual ~source_provider() = default;
  // Opens path (already resolved by the name rules) for reading. Returns 0,
  // or the errno of the failure (SRC_NOT_REGULAR, EISDIR for what is not a
  // regular file; ENOENT or ENOTDIR when there is no such file).
  virtual int open(const char *path, source_stream_rec &out) = 0;
};

// The file system: regular files only, opened without blocking on a FIFO
// and without becoming a controlling terminal, then read in blocks.
struct disk_provider : source_provider {
  int open(const char *path, source_stream_rec &out) override;
};

// Named buffers first, the disk for every other name. A path names a
// buffer when both, made absolute against the working directory and
// lexically normalised (".", "..", "//"), are equal.
struct memory_provider : source_provider {
  void set(const std::string &path, std::string bytes);
  void remove(const std::string &path);
  int open(const char *path, source_stream_rec &out) override;
  int32_t served = 0;  // opens answered from a buffer

 private:
  struct buffer_rec {
    std::string bytes;
    int64_t version;
  };
  std::map<std::string, buffer_rec> buffers;
  int64_t next_version = 1;
  disk_provider disk;
};

// path made absolute against the working directory and lexically
// normalised.
std::string normal_path(const std::string &path);

// The provider of the running compile (the disk outside one).
void set_source_provider(source_provider *p);
source_provider &sources();
