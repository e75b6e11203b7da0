/*   "rpc" : JSON-RPC 2.0 messages in Content-Length frames   */
#pragma once
#include <string>

#include <nlohmann/json.hpp>

// Bytes read from the client and not yet taken as messages.
struct rpc_input_rec {
  std::string buf;
  bool eof = false;  // the client closed its end (or reading failed)
};

// Reads what fd has now (one read) into in; sets in.eof at the end.
void rpc_fill(int fd, rpc_input_rec &in);

// Takes the next whole message's body out of in: 1 when body holds one,
// 0 when more bytes are needed, -1 when the header is malformed (the bytes
// up to the end of that header are dropped).
int rpc_take(rpc_input_rec &in, std::string &body);

// Writes msg to standard output in one frame; false when the client has
// gone (the write failed).
bool rpc_send(const nlohmann::json &msg);

// The longest message body accepted; a longer one is a framing error.
constexpr size_t RPC_MAX_BODY = 256u << 20;
