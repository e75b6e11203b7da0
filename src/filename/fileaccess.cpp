/*   "fileaccess" : opening files by context, positioned binary access   */
#include "filename/fileaccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/diag.h"
#include "filename/provider.h"
#include "util/failure.h"
#include "util/memory.h"

// errno as try_open_file leaves it for a file that exists but is neither a
// regular file nor a directory; open_error names the reason.
static const int NOT_REGULAR = SRC_NOT_REGULAR;

// Every file the compile reads comes from the run's source provider.
static genfile open_source(const char *name, source_stream_rec *identity) {
  source_stream_rec src;
  int err = sources().open(name, src);
  if (err != 0) {
    errno = err;
    return nullptr;
  }
  if (identity != nullptr) *identity = src;
  return src.f;
}

genfile try_open_file(const char *path, const char *root, const char *ext,
                      const char *how, bool nofix) {
  (void)how, (void)nofix;
  char *name = assemble_filename(path, root, ext);
  genfile f = open_source(name, nullptr);
  int err = errno;
  r_free(name);
  errno = err;
  return f;
}

int read_names(fc_type fc, filetype ft, char *names[2]) {
  if (ft == fAGT_STD) {
    names[0] = assemble_filename(fc->path, "agt.std", nullptr);
    return 1;
  }
  int n = 0;
  // The name with the extension the user wrote comes first.
  if (ft == fQGF || ft == fNONE) names[n++] = assemble_filename(fc->path, fc->shortname, fc->ext);
  char *std_name = assemble_filename(fc->path, fc->shortname, extname[ft]);
  if (n == 1 && strcmp(names[0], std_name) == 0)
    r_free(std_name);
  else
    names[n++] = std_name;
  return n;
}

// A file that exists but cannot be read ends the run: only a name that
// names nothing (or what is not a regular file) counts as absent.
[[noreturn]] static void unreadable(const char *name, int err) {
  char *msg = file_error("open", name, strerror(err));
  std::string text = msg;
  r_free(msg);
  reporterror(PASS_1, E_FATAL, "%s", text.c_str());
  throw run_failure{F_REPORTED, {}};  // not reached: a fatal diagnostic unwinds
}

// The names tried, given back however the search ends (the provider's open
// too may unwind).
namespace {
struct names_rec {
  char *names[2] = {nullptr, nullptr};
  ~names_rec() {
    for (char *name : names) r_free(name);
  }
};
}  // namespace

genfile findread_named(fc_type fc, filetype ft, char **opened, source_stream_rec *identity) {
  names_rec tried;
  char **names = tried.names;
  int n = read_names(fc, ft, names);
  genfile f = nullptr;
  for (int i = 0; i < n && f == nullptr; i++) {
    f = open_source(names[i], identity);
    if (f == nullptr && !source_absent(errno) && errno != EISDIR && errno != NOT_REGULAR)
      unreadable(names[i], errno);
    if (f != nullptr && opened != nullptr) {
      *opened = names[i];
      names[i] = nullptr;
    }
  }
  int err = errno;
  for (int i = 0; i < n; i++) {
    r_free(names[i]);
    names[i] = nullptr;
  }
  errno = err;
  return f;
}

genfile findread(fc_type fc, filetype ft) { return findread_named(fc, ft, nullptr); }

char *file_error(const char *action, const char *name, const char *reason) {
  size_t size = strlen(action) + strlen(name) + strlen(reason) + 17;
  char *msg = static_cast<char *>(rmalloc_table(size));
  snprintf(msg, size, "Cannot %s file %s: %s.", action, name, reason);
  return msg;
}

static char *open_error(const char *name, int err) {
  return file_error("open", name, err == NOT_REGULAR ? "Not a regular file" : strerror(err));
}

genfile readopen(fc_type fc, filetype ft, char **errstr) {
  genfile f = findread(fc, ft);
  int err = errno;
  *errstr = nullptr;
  if (f == nullptr) {
    char *name = formal_name(fc, ft);
    block_guard<char> name_guard{name};
    *errstr = open_error(name, err);
  }
  return f;
}

// The output file being written, for removal by a signal handler: a fixed
// buffer, so that the handler needs no allocation.
static char pending_output[4096];

static void set_pending(const char *tmp) {
  size_t n = strlen(tmp);
  if (n >= sizeof pending_output) n = 0;  // too long to remember: not kept
  memcpy(pending_output, tmp, n);
  pending_output[n] = '\0';
}

void remove_pending_output() {
  if (pending_output[0] != '\0') unlink(pending_output);
}

// The temporary name lies behind the final name in the same block.
static char *temp_name(file_id_type fileid) { return fileid + strlen(fileid) + 1; }

// An output file is written under a temporary name in its directory
// ("." + its name + a unique suffix) and moved into place by writeclose, so
// its own name never holds a partial file. The file id is the final name, a
// NUL and the temporary name.
genfile writeopen(fc_type fc, filetype ft, file_id_type *pfileid,
                  char **errstr) {
  const char *path = fc->path ? fc->path : "";
  const char *base = fc->shortname ? fc->shortname : "";
  char *name = assemble_filename(path, base, extname[ft]);
  size_t nlen = strlen(name);
  // The temporary name must fit wherever the final name fits: when "." and
  // ".XXXXXX" make it too long for the directory, the final name is cut.
  const char *last = strrchr(name, '/');
  last = last != nullptr ? last + 1 : name;
  size_t keep = strlen(last);
  long name_max = pathconf(path[0] != '\0' ? path : ".", _PC_NAME_MAX);
  if (name_max < 16) name_max = 255;
  if (keep + 8 > static_cast<size_t>(name_max)) keep = static_cast<size_t>(name_max) - 8;
  size_t tsize = static_cast<size_t>(last - name) + keep + 9;
  block_guard<char> name_guard{name};
  char *id = static_cast<char *>(rmalloc_table(nlen + 1 + tsize));
  memcpy(id, name, nlen + 1);
  char *tmp = temp_name(id);
  snprintf(tmp, tsize, "%.*s.%.*s.XXXXXX", static_cast<int>(last - name), name,
           static_cast<int>(keep), last);
  r_free(name);
  name = nullptr;

  genfile f = nullptr;
  int err = 0;
  struct stat st;
  bool replaces = stat(id, &st) == 0;
  if (replaces && S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (access(id, F_OK) == 0 && access(id, W_OK) != 0) {
    err = errno;  // a write-protected game file stays as it is
  } else {
    // No signal between the creation and set_pending: the handler that
    // removes the temporary file must know its name.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    int fd = mkstemp(tmp);
    if (fd >= 0) set_pending(tmp);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
      err = errno;
    } else {
      // A file that replaces another keeps its permissions; a new one
      // follows the umask.
      mode_t mode;
      if (replaces && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 0777;
      } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      fchmod(fd, mode);
      f = fdopen(fd, filetype_info(ft, true));
      if (f == nullptr) {
        err = errno;
        close(fd);
        unlink(tmp);
        pending_output[0] = '\0';
      }
    }
  }
  if (f != nullptr) {
    *errstr = nullptr;
  } else {
    tmp[0] = '\0';
    *errstr = open_error(id, err);
  }
  if (pfileid != nullptr)
    *pfileid = id;
  else
    r_free(id);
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
  if (fileno(f) < 0) {  // a buffer served from memory
    got = fread(buff, 1, want, f);
    return static_cast<int32_t>(got);
  }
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

bool binwrite_at(genfile f, const void *buff, size_t len, int64_t offset) {
  assert(f != nullptr);
  size_t done = 0;
  while (done < len) {
    ssize_t n = pwrite(fileno(f), static_cast<const char *>(buff) + done, len - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Starts the disk writes of what is written so far without waiting for
// them, so that the fsync of writeclose has less left to wait for.
void start_writeback(genfile f) {
  assert(f != nullptr);
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)f;
#endif
}

void readclose(genfile f) {
  assert(f != nullptr);
  if (fclose(f) != 0) fatal(strerror(errno));
}

// The file reaches the disk and its name only when every step succeeds; a
// failure removes the temporary file and ends the run, since a game file
// that was not written must not be reported as written.
void writeclose(genfile f, file_id_type fileid) {
  assert(f != nullptr);
  assert(fileid != nullptr);
  char *tmp = temp_name(fileid);
  int err = 0;
  if (fflush(f) != 0) err = errno;
  if (err == 0 && fsync(fileno(f)) != 0 && errno != EINVAL) err = errno;
  if (fclose(f) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp, fileid) != 0) err = errno;
  pending_output[0] = '\0';
  if (err != 0) {
    unlink(tmp);
    char *msg = file_error("write", fileid, strerror(err));
    r_free(fileid);
    fatal_free(msg);
  }
  r_free(fileid);
}

// The discarded file leaves nothing under either name: an earlier game file
// of the same name goes too, as the run that failed was to replace it.
void binremove(genfile f, file_id_type fileid) {
  assert(f != nullptr);
  assert(fileid != nullptr);
  fclose(f);
  unlink(temp_name(fileid));
  pending_output[0] = '\0';
  unlink(fileid);  // not remove: never a directory of that name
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
