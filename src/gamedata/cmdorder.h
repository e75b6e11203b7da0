/*   "cmdorder" : ordering of the command table by verb   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Sort entry of one command: its verb key and its source position.
struct cmdkey_rec {
  int32_t key;  // dictionary word of the verb; REDIRECT headers take their owner's
  int32_t tag;  // index in command before sorting
};

void sort_cmd();  // orders command by verb in the qgfc dialect
