/*   "rpc" : JSON-RPC 2.0 messages in Content-Length frames   */
#include "lsp/rpc.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Moves JSON messages over byte streams, each behind a Content-Length header. Input is gathered in
// a buffer that outlives single reads, and whole messages are cut from its front; output is
// written frame by frame to descriptor 1.
void rpc_fill(int fd, rpc_input_rec &in) {
  char block[65536];
  ssize_t n;
  do {
    n = read(fd, block, sizeof block);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    in.eof = true;
    return;
  }
  in.buf.append(block, (size_t)n);
}

// With "Content-Length: 2", a blank line and "{}", end is 17, the body starts at 21 and 23 bytes
// are removed.
int rpc_take(rpc_input_rec &in, std::string &body) {
  size_t end = in.buf.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (in.buf.size() > 65536) {  // no header is this long
      in.buf.clear();
      return -1;
    }
    return 0;
  }
  // Header fields, one a line; only Content-Length counts.
  long long length = -1;
  size_t pos = 0;
  while (pos < end) {
    size_t eol = in.buf.find("\r\n", pos);
    std::string field = in.buf.substr(pos, eol - pos);
    pos = eol + 2;
    size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    std::string name = field.substr(0, colon);
    if (strcasecmp(name.c_str(), "Content-Length") != 0) continue;
    const char *v = field.c_str() + colon + 1;
    char *stop = nullptr;
    errno = 0;
    length = strtoll(v, &stop, 10);
    if (errno != 0 || stop == v || length < 0) length = -1;
  }
  if (length < 0 || (size_t)length > RPC_MAX_BODY) {
    in.buf.erase(0, end + 4);
    return -1;
  }
  // Nothing is removed yet, so the next call parses the same header again with more bytes behind
  // it.
  if (in.buf.size() - (end + 4) < (size_t)length) return 0;
  body.assign(in.buf, end + 4, (size_t)length);
  in.buf.erase(0, end + 4 + (size_t)length);
  return 1;
}

bool rpc_send(const nlohmann::json &msg) {
  // The replace handler substitutes invalid UTF-8, where the default one would throw.
  std::string body = msg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const char *p = frame.data();
  size_t left = frame.size();
  // write may accept only part of a frame, so the loop goes on from where it stopped.
  while (left > 0) {
    ssize_t n = write(1, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= (size_t)n;
  }
  return true;
}
