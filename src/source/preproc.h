/*   "preproc" : #INCLUDE, #COMMENT, #OPTIONS and the format code names   */
#pragma once
#include <cstdint>

#include "util/types.h"

extern rbool comment_mode;  // inside a #COMMENT ... #END_COMMENT block

void preproc_begin_pass();
void check_comment_closed();

bool p_preproc();

uint8_t format_code(const char *fstr);
uint8_t find_format_code(const char *fstr);  // format_code without warning
