/*   "objects" : ROOM, NOUN and CREATURE sections   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Called with lineptr behind the section keyword; return at the section end.
void p_room();
void p_noun();
void p_creat();
// Pass 1: a note when a short description (otype 8, 16, 32) begins with an
// attribute keyword.
void check_for_key(int otype);
// The items of a FLAGS line (nounflag set) or a PIX line (nounflag NULL).
void p_roomflag(uint32_t *nounflag, uint32_t *pixflag);

// Copy a record and its user attributes; copy_noun and copy_creat keep the
// destination's name, adjective and synonyms and do nothing for a NULL src.
void copy_room(room_rec *dest, uint8_t *dflag, int32_t *dprop,
               const room_rec *src, const uint8_t *sflag, const int32_t *sprop);
void copy_noun(noun_rec *dest, uint8_t *dflag, int32_t *dprop,
               const noun_rec *src, const uint8_t *sflag, const int32_t *sprop);
void copy_creat(creat_rec *dest, uint8_t *dflag, int32_t *dprop,
                const creat_rec *src, const uint8_t *sflag,
                const int32_t *sprop);
