/*   "userattr" : placement of user-defined object flags and properties   */
#pragma once
#include <cstdint>

void userattr_reset();
// t: AGT_OBJFLAG object flag, AGT_PROP property; mask: 1 room, 2 noun, 4 creature.
void alloc_userattr(int n, int mask, int t);
void recalc_userattr();
// A user-attribute line of a ROOM (t 0), NOUN (1) or CREATURE (2) section,
// stored into the object's slices; false when the line is left to the
// caller's keyword table.
bool p_objattr(int t, uint8_t *oflag, int32_t *oprop, bool notflag);
