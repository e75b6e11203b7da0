/*   "host" : hooks every host program (qgfc, tokcat, qgfdump) provides   */
#pragma once
#include <cstdint>

void writestr(const char *s);
void writeln(const char *s);
void close_interface();
