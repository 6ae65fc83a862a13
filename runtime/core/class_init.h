// Class-wide set-up at start-up: each class number may have one initialiser (cursors,
// shared instances, interned names). `InitClasses` runs them once, in ascending class
// order, after the registry and the method tables are complete.
#pragma once

#include "runtime/core/object.h"

using ClassInitializer = void (*)(ClassId cls);

// Installs the initialiser of a class (null removes it). Areas install theirs before
// `InitClasses` runs.
void SetClassInitializer(ClassId cls, ClassInitializer initializer);

// Runs every installed initialiser once, passing its class number, in ascending class
// order; a second call does nothing. Failures raised by an initialiser pass to the caller.
// Returns the number of initialisers run by this call.
int InitClasses();

bool ClassesInitialised();

// Forgets that the classes were initialised and removes every initialiser (for tests).
void ResetClassInitialisation();
