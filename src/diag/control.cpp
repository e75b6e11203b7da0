/*   "control" : which diagnostics are shown and which fail the run, by name   */
#include "diag/control.h"

#include <cstring>

#include "diag/catalog.h"
#include "diag/suggest.h"

// Turns -W options into sets of diagnostic names and answers from those sets whether a diagnostic
// is shown, at what level, and whether it fails the run. diag_control_option edits a record its
// caller owns; the query functions read whichever record diag_use_control last installed through
// run_control. Until one is installed they read this default, whose empty sets and zero limit
// change nothing.
static const diag_control_rec no_control;
static const diag_control_rec *run_control = &no_control;

// Keeps the pointer, not a copy, so the record must outlive its use here, and later edits to it
// take effect at once.
void diag_use_control(const diag_control_rec *c) { run_control = c != nullptr ? c : &no_control; }

// The kind named, or the usage error of opt (the option as written).
static const diag_kind_rec *named_kind(const char *name, const std::string &opt,
                                       std::string *err) {
  const diag_kind_rec *k = diag_kind_named(name);
  if (k != nullptr) return k;
  suggest_rec s(name);
  for (size_t i = 0; i < diag_catalog_size; i++) s.offer(diag_catalog[i].name);
  *err = "Do not recognize diagnostic name '" + std::string(name) + "' in " + opt;
  std::string best = s.best();
  if (!best.empty()) *err += "; did you mean '" + best + "'?";
  return nullptr;
}

std::string diag_control_option(diag_control_rec &c, const char *arg, bool *werror) {
  std::string opt = std::string("-W") + arg, err;
  if (strcmp(arg, "error") == 0) {
    *werror = true;
    return err;
  }
  bool no = strncmp(arg, "no-", 3) == 0;
  // Prefixes come off in the order no-, then error=: "no-error=extra-text" leaves
  // "error=extra-text", then "extra-text".
  const char *rest = no ? arg + 3 : arg;
  bool error = strncmp(rest, "error=", 6) == 0;
  const char *name = error ? rest + 6 : rest;
  const diag_kind_rec *k = named_kind(name, opt, &err);
  if (k == nullptr) return err;
  std::string n = k->name;
  if (error) {
    if (k->level != E_WARNING) return opt + ": '" + n + "' is no warning";
    if (no) {
      c.errors.erase(n);
      c.kept_warnings.insert(n);
    } else {
      c.errors.insert(n);
      c.kept_warnings.erase(n);
      // A warning raised to an error must also be shown, so an earlier no-NAME is undone; the
      // later option wins.
      c.off.erase(n);
    }
    return err;
  }
  if (k->level >= E_ERROR) return opt + ": '" + n + "' is an error and cannot be turned off";
  if (no) c.off.insert(n);
  else c.off.erase(n);
  return err;
}

bool diag_is_on(const std::string &name, diag_level level) {
  if (level >= E_ERROR || name.empty()) return true;
  return run_control->off.count(name) == 0;
}

diag_level diag_level_of(const std::string &name, diag_level level) {
  if (level == E_WARNING && run_control->errors.count(name) != 0) return E_ERROR;
  return level;
}

bool diag_fails_under_werror(const std::string &name) {
  return run_control->kept_warnings.count(name) == 0;
}

int32_t diag_max_errors() { return run_control->max_errors; }
