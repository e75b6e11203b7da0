/*   "map" : the rooms and exits of a game as a Graphviz graph   */
#pragma once
#include <cstdio>

#include "gamefile/formatread.h"

// Writes the graph in DOT to out: a box per room (name, label, number,
// and when the room's record says so: dark and what lights it, its key, a
// locked door), one edge per exit labelled with its direction at the room
// it leads from (two opposite exits between the same rooms are one edge
// with both), ranked in compass order; message exits (dashed, to a note)
// and verb exits (dotted, to a diamond) drawn apart, and the starting room
// marked. A map of more than 200 rooms names sfdp as its layout and says
// so in its heading. Returns the exit status (0).
int map_dot(FILE *out, const qgf_image_rec *img);
// The same graph as SVG, drawn by Graphviz's dot program and written to
// out once complete; a layout that dot does not finish in 10 seconds is
// done by sfdp instead, and the drawing says so. SIGTERM, SIGINT and SIGHUP
// are passed on to dot, which is killed and reaped whenever the drawing
// ends early; such a signal then ends qgfdump as it would have. Reports on
// standard error and returns 1 when dot cannot be run or fails.
int map_svg(FILE *out, const qgf_image_rec *img);
