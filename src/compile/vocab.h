/*   "vocab" : verb, vocabulary, noun-list and user-attribute sections   */
#pragma once
#include <cstdint>

void p_verb();
void p_sublist();
void p_vocab();
void p_globalnoun();
void p_flagnoun();
void p_preplist();
int p_objtype();  // 1 room, 2 noun, 4 creature, 0 nothing
void p_userattr(int t);  // AGT_OBJFLAG or AGT_PROP
