// Internal: the root class's own methods, laid into class 0's table when the method tables
// are first built.
#pragma once

#include <span>

#include "runtime/core/object.h"

struct OwnMethod {
  MessageId message;
  Method method;
};

std::span<const OwnMethod> ObjectClassMethods();
