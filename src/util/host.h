/*   "host" : hooks every host program (qgfc, tokcat, qgfdump) provides   */
#pragma once
#include <cstdint>

void writestr(const char *s);
void writeln(const char *s);
void pellam_option(int optnum, char *optstr[], bool setflag, bool lastpass);
void close_interface();
char **agt_read_descr(int32_t start, int32_t len);
