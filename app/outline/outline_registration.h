// What start-up does for the outline window and its tools: attach the methods of the
// Guidelines and tool classes and of the window's classes (OutlineWin, OutlineView, InfoView)
// before the class initialisers run, then make the tool instances with their cursors.
#pragma once

void RegisterOutlineClasses();
// The tool instances, each with its cursor found by name (the framework's cursors).
void MakeOutlineToolInstances();
