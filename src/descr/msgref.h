/*   "msgref" : exits and messages that may be written in place   */
#pragma once
#include <cstdint>

// A room exit: room, 0, exitmsg_base + message, or -word of a verb.
int16_t p_exit(const char *field);
// An INITIAL value: a message label, number or text written in place.
int16_t p_genmsg(const char *sectname);
