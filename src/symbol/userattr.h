/*   "userattr" : placement of user-defined object flags and properties   */
#pragma once
#include <cstdint>

void init_userattr();
// t: 143 object flag, 144 property; mask: 1 room, 2 noun, 4 creature.
void alloc_userattr(int n, int mask, int t);
void recalc_userattr();
void attrboost(int32_t *base, int32_t boost);
