/*   "preproc" : #INCLUDE, #COMMENT, #OPTIONS and the format code names   */
#pragma once
#include <cstdint>

#include "util/types.h"

struct preproc_rec {
  rbool comment_mode = 0;         // inside a #COMMENT ... #END_COMMENT block
  char *comment_where = nullptr;  // "file line n" of the open #COMMENT
  int32_t include_cnt = 0;        // include files opened in this pass
  // The slots of #OPTIONS flag options 5 to 10 that ":" saves into and "="
  // restores from.
  rbool save_optflag[6]{};
};
extern preproc_rec pp;

void preproc_reset();

void preproc_begin_pass();
void check_comment_closed();

bool p_preproc();

uint8_t format_code(const char *fstr);
uint8_t find_format_code(const char *fstr);  // format_code without warning
