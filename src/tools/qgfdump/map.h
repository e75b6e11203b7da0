/*   "map" : the rooms and exits of a game as a Graphviz graph   */
#pragma once
#include <cstdio>

#include "gamefile/formatread.h"

// Writes the graph in DOT to out: a box per room (name, label, number),
// one edge per exit labelled with its direction, message exits (dashed, to
// a note) and verb exits (dotted, to a diamond) drawn apart, and the
// starting room marked. Returns the exit status (0).
int map_dot(FILE *out, const qgf_image_rec *img);
// The same graph as SVG, drawn by Graphviz's dot program into out; reports
// on standard error and returns 1 when dot cannot be run or fails.
int map_svg(FILE *out, const qgf_image_rec *img);
