/*   "fileaccess" : opening files by context, positioned binary access   */
#include "filename/fileaccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "util/host.h"
#include "util/memory.h"

genfile try_open_file(const char *path, const char *root, const char *ext,
                      const char *how, bool nofix) {
  (void)nofix;
  char *name = assemble_filename(path, root, ext);
  genfile f = fopen(name, how);
  r_free(name);
  // A directory opens as a stream here but is never a file of the game.
  struct stat st;
  if (f != nullptr && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
}

genfile findread(fc_type fc, filetype ft) {
  const char *how = filetype_info(ft, false);
  if (ft == fAGT_STD) return try_open_file(fc->path, "agt.std", nullptr, how, false);
  genfile f = nullptr;
  // The name with the extension the user wrote comes first.
  if (ft == fQGF || ft == fNONE)
    f = try_open_file(fc->path, fc->shortname, fc->ext, how, false);
  if (f == nullptr)
    f = try_open_file(fc->path, fc->shortname, extname[ft], how, false);
  return f;
}

// "Cannot open file <name>: <reason>." as a new block.
static char *open_error(const char *name, int err) {
  const char *reason = strerror(err);
  size_t size = strlen(name) + strlen(reason) + 22;
  char *msg = static_cast<char *>(rmalloc_table(size));
  snprintf(msg, size, "Cannot open file %s: %s.", name, reason);
  return msg;
}

genfile readopen(fc_type fc, filetype ft, char **errstr) {
  genfile f = findread(fc, ft);
  int err = errno;
  *errstr = nullptr;
  if (f == nullptr) {
    char *name = formal_name(fc, ft);
    *errstr = open_error(name, err);
    r_free(name);
  }
  return f;
}

genfile writeopen(fc_type fc, filetype ft, file_id_type *pfileid,
                  char **errstr) {
  char *name = assemble_filename(fc->path, fc->shortname, extname[ft]);
  genfile f = try_open_file(nullptr, name, nullptr, filetype_info(ft, true),
                            false);
  *errstr = f == nullptr ? open_error(name, errno) : nullptr;
  if (pfileid != nullptr)
    *pfileid = name;
  else
    r_free(name);
  return f;
}

bool filevalid(genfile f, filetype ft) {
  (void)ft;
  return f != nullptr;
}

void binseek(genfile f, int32_t offset) {
  assert(f != nullptr);
  assert(offset >= 0);
  if (lseek(fileno(f), offset, SEEK_SET) < 0) fatal(strerror(errno));
}

// Reads until the request is met or the file ends.
int32_t varread(genfile f, void *buff, int32_t recsize, int32_t recnum,
                char **errstr) {
  assert(f != nullptr);
  *errstr = nullptr;
  size_t want = static_cast<size_t>(recsize) * static_cast<size_t>(recnum);
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(fileno(f), static_cast<char *>(buff) + got, want - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      *errstr = rstrdup(strerror(errno));
      return 0;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int32_t>(got);
}

bool binread(genfile f, void *buff, int32_t recsize, int32_t recnum,
             char **errstr) {
  int32_t got = varread(f, buff, recsize, recnum, errstr);
  if (got < static_cast<int64_t>(recsize) * recnum && *errstr == nullptr)
    *errstr = rstrdup("Unexpected end of file.");
  return *errstr == nullptr;
}

// A short write is continued; a write that stops making progress (a full
// disk) is an error, so no data is lost silently.
bool binwrite(genfile f, const void *buff, int32_t recsize, int32_t recnum,
              bool ferr) {
  assert(f != nullptr);
  size_t want = static_cast<size_t>(recsize) * static_cast<size_t>(recnum);
  size_t done = 0;
  while (done < want) {
    ssize_t n =
        write(fileno(f), static_cast<const char *>(buff) + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      if (ferr) fatal(strerror(errno));
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void readclose(genfile f) {
  assert(f != nullptr);
  if (fclose(f) != 0) fatal(strerror(errno));
}

void writeclose(genfile f, file_id_type fileid) {
  assert(f != nullptr);
  r_free(fileid);
  fclose(f);
}

void binremove(genfile f, file_id_type fileid) {
  assert(f != nullptr);
  assert(fileid != nullptr);
  fclose(f);
  remove(fileid);
  r_free(fileid);
}

int32_t binsize(genfile f) {
  assert(f != nullptr);
  int fd = fileno(f);
  off_t pos = lseek(fd, 0, SEEK_CUR);
  off_t end = lseek(fd, 0, SEEK_END);
  lseek(fd, pos, SEEK_SET);
  return static_cast<int32_t>(end);
}

bool textrewind(genfile f) {
  assert(f != nullptr);
  rewind(f);
  return false;
}
