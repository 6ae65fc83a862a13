// The start-up initialisers of the point tools (curve, connector, pen, corner): each asks the
// cursor class for the shared "cross" cursor, makes the tool's shared instance with it and
// records the point flags the tool passes when it adds points.
//
// The cursor and tool classes belong to the window framework and the outline editor. Until
// they attach FindMCursorNamed and NewTool, the stand-ins installed here raise the pending
// service failure (-4) naming what is missing; start-up installs the initialisers with
// InstallPointToolInitializers only once those owners exist.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// Runs the initialiser of one of the four point tool classes.
void PointToolInitialize(ClassId cls);
// Adds the four initialisers to start-up's list.
void InstallPointToolInitializers();
// The shared instance made by the initialiser (none before it ran) and its point flags.
ObjRef PointToolInstance(ClassId cls);
uint16_t PointToolAddFlags(ClassId cls);
// Forgets the shared instances (tests, end of the program).
void ResetPointTools();

// Attaches the pending stand-ins of FindMCursorNamed and NewTool where no method exists yet.
void InstallToolServiceStandIns();
