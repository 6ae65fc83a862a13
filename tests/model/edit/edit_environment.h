// The edit tests' process: see edit_environment.cpp.
#pragma once

#include "runtime/core/object.h"

namespace edit_fixture {

// Change notices the stand-in manager has received.
int& NoticeCount();
// An object that takes the change notices of performed commands (freed with DisposeHandle).
ObjRef NewManagerStandIn();

}  // namespace edit_fixture
