/*   "catalog" : every diagnostic the compiler gives: its name, level and text   */
#pragma once
#include <cstddef>

#include "diag/diag.h"

// One kind of diagnostic. The name is kebab-case and never changes once
// given; text is the message as printed, %s where an argument goes.
struct diag_kind_rec {
  const char *name;
  diag_level level;
  const char *text;
};

// The kinds in the order --list-diagnostics prints them.
extern const diag_kind_rec diag_catalog[];
extern const size_t diag_catalog_size;

// The kind whose text is fmt (a report's format), else the kind whose text
// matches the formatted message (each %s standing for any text; the
// catch-all "%s" of the system's own texts matches only exactly); null when
// none fits. formatted may be null.
const diag_kind_rec *diag_kind_of(const char *fmt, const char *formatted);

// The kind of that name, or null.
const diag_kind_rec *diag_kind_named(const char *name);

// Whether text matches pattern, each %s of pattern standing for any text.
bool diag_text_matches(const char *pattern, const char *text);
