/*   "version" : the version of qgfc, tokcat and qgfdump   */
#pragma once

// Shown by the banner of qgfc and by --version of every program.
inline constexpr const char *program_version = "1.0";
