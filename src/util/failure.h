/*   "failure" : the unwinding of a run that cannot go on   */
#pragma once
#include <string>

#include "util/memory.h"

// What ends a run early. A fatal path throws it, and the compile call (or a
// tool's main) catches it, reports it when that is still due and tidies up;
// nothing below the catcher prints or exits on the way.
enum failure_kind {
  F_REPORTED,  // the diagnostic has been reported already
  F_FATAL,     // fatal(): "Fatal error: MESSAGE" is still to be reported
  F_ALLOC,     // the allocator's message (with its newline), still to be reported
  F_CANCELLED  // the caller asked the run to stop; nothing to report
};

struct run_failure {
  failure_kind kind = F_REPORTED;
  std::string message;
};

// A resource exhausted or an invariant broken in the shared modules: ends
// the run with "Fatal error: s".
[[noreturn]] void fatal(const char *s);

// fatal() with a message in a block of its own, released before the run
// unwinds.
[[noreturn]] void fatal_free(char *s);

// Gives back the block that block points at when the scope ends, unless
// released first: a run that unwinds past the scope loses nothing.
template <class T>
struct block_guard {
  T *&block;
  bool released = false;
  ~block_guard() {
    if (!released && block != nullptr) r_free(block);
  }
};
