// The ordering and direction step of Correct Direction: a character's contours put into
// nesting order (outermost first) and turned to suit their depth, outer contours clockwise
// and every level inside them the other way in turn.
#pragma once

#include "runtime/core/object.h"

// Orders and orients the paths of the outline (a composite path holding the character's path
// list); answers whether anything changed. Composite members (components included) keep their
// place at depth 0 and their direction; paths of fewer than two triples go last. Among paths of
// one depth the upper comes first when two are stacked more than side by side, else the one
// further right. Paths reversed or moved before a failure stay so.
bool PathListOrderByNesting(ObjRef outline);
