/*   "switches" : compiler switches set by options, directives and dialects   */
#include "switches/switches.h"

switches_rec sw;

void switches_reset() { sw = switches_rec{}; }

void switches_begin_pass() {
  sw.fake_space = '.';
  sw.enable_fakespace = 0;
}
