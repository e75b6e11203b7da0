/*   "provider" : where the compile gets the bytes of the files it reads   */
#include "filename/provider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// Opens sources from named memory buffers or from the disk, and returns each stream with the size
// and version that identify its contents. memory_provider keys its buffers by normal_path in set,
// remove and open alike, and passes unknown names to its own disk_provider. sources() gives the
// provider last set, or the disk when that is null.
bool source_absent(int err) { return err == ENOENT || err == ENOTDIR; }

int disk_provider::open(const char *path, source_stream_rec &out) {
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st;
  int err = 0;
  // Checks the descriptor rather than the path, so the file examined is the one opened.
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : SRC_NOT_REGULAR;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  FILE *f = err == 0 ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) {
    // errno is saved before close, which may change it. On success the stream owns the descriptor
    // instead.
    if (err == 0) err = errno;
    close(fd);
    return err;
  }
  out.f = f;
  out.size = st.st_size;
  out.version = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return 0;
}

// Works on the text alone and follows no symbolic links: "/a/./b//../c" becomes "/a/c", and ".."
// at the root is dropped.
std::string normal_path(const std::string &path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::vector<char> cwd(4096);
    while (getcwd(cwd.data(), cwd.size()) == nullptr && errno == ERANGE) cwd.resize(cwd.size() * 2);
    full = std::string(cwd.data()) + "/" + full;
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string &p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

void memory_provider::set(const std::string &path, std::string bytes) {
  // Every set takes a new version, even for equal bytes.
  buffers[normal_path(path)] = {std::move(bytes), next_version++};
}

void memory_provider::remove(const std::string &path) { buffers.erase(normal_path(path)); }

// The stream reads the stored bytes in place, so the buffer must not be replaced or removed while
// it is open.
int memory_provider::open(const char *path, source_stream_rec &out) {
  auto it = buffers.find(normal_path(path));
  if (it == buffers.end()) return disk.open(path, out);
  std::string &bytes = it->second.bytes;
  // Read-only: the stream never writes into the buffer.
  FILE *f = fmemopen(bytes.data(), bytes.size(), "rb");
  if (f == nullptr) return errno;
  out.f = f;
  out.size = static_cast<int64_t>(bytes.size());
  out.version = it->second.version;
  served++;
  return 0;
}

static disk_provider default_disk;
static source_provider *run_provider = nullptr;

// The pointer is kept without ownership: the provider must outlive its use here.
void set_source_provider(source_provider *p) { run_provider = p; }

source_provider &sources() { return run_provider != nullptr ? *run_provider : default_disk; }
