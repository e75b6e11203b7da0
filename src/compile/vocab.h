/*   "vocab" : verb, vocabulary, noun-list and user-attribute sections   */
#pragma once

void p_verb();
void p_sublist();
void p_vocab();
void p_globalnoun();
void p_flagnoun();
void p_preplist();
void p_userattr(int t);  // AGT_OBJFLAG or AGT_PROP
