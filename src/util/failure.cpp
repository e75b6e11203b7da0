/*   "failure" : the unwinding of a run that cannot go on   */
#include "util/failure.h"

#include "util/memory.h"

void fatal(const char *s) { throw run_failure{F_FATAL, s}; }

void fatal_free(char *s) {
  run_failure f{F_FATAL, s != nullptr ? s : ""};
  r_free(s);
  throw f;
}
