/*   "objects" : ROOM, NOUN and CREATURE sections   */
#pragma once

// Called with lineptr behind the section keyword; return at the section end.
void p_room();
void p_noun();
void p_creat();

// Forgets where the objects were defined (the start of each pass).
// Gives back where the objects were defined.
void objects_reset();
void forget_object_places();

