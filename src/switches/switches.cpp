/*   "switches" : compiler switches set by options, directives and dialects   */
#include "switches/switches.h"

uint8_t multiword_ustr = 0;
uint8_t implicit_two_cycle = 0;
uint8_t strict_type = 0;
uint8_t ignore_extra_text = 1;
uint8_t nomatch_active = 0;
char fake_space = '.';
uint8_t enable_fakespace = 0;

rbool label_whitespace = 0;
rbool label_case = 1;


void init_switches() {
  multiword_ustr = 0;
  implicit_two_cycle = 0;
}

void switches_begin_pass() {
  fake_space = '.';
  enable_fakespace = 0;
}
