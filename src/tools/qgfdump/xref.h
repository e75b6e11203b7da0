/*   "xref" : the references between the parts of a verified game file   */
#pragma once
#include <cstddef>

#include "gamefile/formatread.h"

// Checks every number that names another part of the game against what the
// file holds: in object records the initial message, picture, key, light,
// location, class and exits; in the game information the starting room; in
// command tokens every argument given by value or variable (messages,
// questions, pictures, room pictures, fonts, sounds, user strings,
// subroutines, flags, counters, variables, room flags, object flags and
// properties, objects and exits). On the first fault writes what is wrong
// to err and returns false.
bool xref_verify(const qgf_image_rec *img, char *err, size_t size);
