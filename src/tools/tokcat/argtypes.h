/*   "argtypes" : the argument types that the tokens use   */
#pragma once

#include "gamedata/optable.h"

// The argument types named in the token listing, each once, in the order
// that both the help text and the token reference give them: the object
// kinds, the variables, then the other kinds by code. A type that no
// token uses is not in it.
struct argtype_list_rec {
  const argtype_rec *type[OBJECT_KINDS + 2 + SCALAR_TYPES];
  int count;
};

argtype_list_rec used_argtypes();
