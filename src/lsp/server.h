/*   "server" : the language server's state and its answers   */
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/check.h"

struct server_options_rec {
  std::string qgfc;     // a compiler program to check with; empty = the compile built in
  std::string scratch;  // a private directory for the compiles' scratch files
  bool verbose = false; // log every message's method on standard error
};

// Sets up the server; then every message from the client goes through
// server_message, and a finished worker through server_worker_done.
void server_init(const server_options_rec &opt);
void server_message(const std::string &body);
// The worker, whose pipe the main loop polls (fd -1 when none runs).
worker_rec &server_worker();
void server_worker_done();
// True once "exit" came (or the client went away): the main loop ends with
// server_exit_status.
bool server_done();
int server_exit_status();
// Ends a running compile (the server is going away).
void server_stop();

void log_line(const std::string &s);
