// The path classes of the document model: generic paths, point lists and arrays, cubic and
// quadratic paths. Start-up (and each test) calls RegisterPathClasses before the first send.
#pragma once

#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/path_walk.h"
#include "model/paths/point_array.h"

// Attaches the methods of every path class; safe to call more than once.
void RegisterPathClasses();

void InstallGenericPathMethods();
void InstallQuadPathMethods();
