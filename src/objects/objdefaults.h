/*   "objdefaults" : object head lines, default records and attribute maps   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Dialect defaults (adjusted by VERSION) and the author's DEFAULT records.
extern room_rec default0_room, default_room;
extern noun_rec default0_noun, default_noun;
extern creat_rec default0_creat, default_creat;

void set_obj_defaults();
void init_def_obj();
void init_room(int32_t numrec);
void set_userattr_defaults();
int16_t p_flagnum();
