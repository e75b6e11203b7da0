/*   "control" : which diagnostics are shown and which fail the run, by name   */
#include "diag/control.h"

#include <cstring>
#include <set>

#include "diag/catalog.h"
#include "diag/suggest.h"

int32_t max_errors = 0;

static std::set<std::string> turned_off, made_errors, kept_warnings;

void diag_control_reset() {
  turned_off.clear();
  made_errors.clear();
  kept_warnings.clear();
  max_errors = 0;
}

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

std::string diag_control_option(const char *arg) {
  std::string opt = std::string("-W") + arg, err;
  if (strcmp(arg, "error") == 0) {
    werror_mode = true;
    return err;
  }
  bool no = strncmp(arg, "no-", 3) == 0;
  const char *rest = no ? arg + 3 : arg;
  bool error = strncmp(rest, "error=", 6) == 0;
  const char *name = error ? rest + 6 : rest;
  const diag_kind_rec *k = named_kind(name, opt, &err);
  if (k == nullptr) return err;
  std::string n = k->name;
  if (error) {
    if (k->level != E_WARNING) return opt + ": '" + n + "' is no warning";
    if (no) {
      made_errors.erase(n);
      kept_warnings.insert(n);
    } else {
      made_errors.insert(n);
      kept_warnings.erase(n);
      turned_off.erase(n);
    }
    return err;
  }
  if (k->level >= E_ERROR) return opt + ": '" + n + "' is an error and cannot be turned off";
  if (no) turned_off.insert(n);
  else turned_off.erase(n);
  return err;
}

bool diag_is_on(const std::string &name, diag_level level) {
  if (level >= E_ERROR || name.empty()) return true;
  return turned_off.count(name) == 0;
}

diag_level diag_level_of(const std::string &name, diag_level level) {
  if (level == E_WARNING && made_errors.count(name) != 0) return E_ERROR;
  return level;
}

bool diag_fails_under_werror(const std::string &name) { return kept_warnings.count(name) == 0; }
