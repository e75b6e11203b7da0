/*   "objdefaults" : object head lines, default records and attribute maps   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"
#include "source/keyword.h"

struct objdefaults_rec {
  // The author's DEFAULT records (the dialect defaults: gamedata/gamedata.h).
  room_rec default_room{};
  noun_rec default_noun{};
  creat_rec default_creat{};
  // The DEFAULT and dialect user-attribute areas: one slice per kind, rooms
  // first. NULL until the end of pass 1; the dialect areas stay 0.
  uint8_t *def0_objflag = nullptr, *default_objflag = nullptr;
  int32_t *def0_objprop = nullptr, *default_objprop = nullptr;
};
extern objdefaults_rec od;

// One flag pair: keyyes stores 1, keyno 0 in the byte field at offset.
struct attr_map {
  key_type keyyes;
  key_type keyno;
  uint8_t default_val;
  uint16_t offset;
};
// Each ends with a row whose keyyes is IllKey.
extern const attr_map am_room[], am_noun[], am_creat[];

// Reads the head line of a ROOM (8), NOUN (16) or CREATURE (32) section.
// Result: +1 or -1 without a copy source, else the copy source's number;
// negative when the head said CLASS. rdefrec, doflag and doprop are set in
// pass 2 only (NULL in pass 1).
int16_t p_objdeclare(int otype, void **rcobj, void **rdefrec, uint8_t **oflag,
                     int32_t **oprop, uint8_t **doflag, int32_t **doprop,
                     bool *ris_a);

bool scan_attr(key_type keyword, const attr_map *attrlist, void *obj);
int16_t p_flagnum();

void set_obj_defaults();
// Frees the attribute areas; every field back to its initialiser.
void objdefaults_reset();
// The dialect default records before VERSION adjusts them.
void init_def_obj();
void init_room(int32_t numrec);
void set_userattr_defaults();
