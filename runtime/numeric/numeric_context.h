// The numeric area's process-wide state in one object, so that a test can put it back as a
// fresh program has it: the cache of shared real-number objects, the transforms' range-error
// setting and last message, and the floating mapping's overflow flag. Main thread only.
#pragma once

#include "runtime/core/object.h"

struct NumericContext {
  ObjRef real_cache = kNullObject;       // LLDict of the shared ZoviReal objects by value
  bool raise_on_range_error = false;     // transforms raise kErrTransformRange when set
  const char* last_range_error = "";     // the text of the last range error
  bool xform_overflow = false;           // a floating mapping clamped a coordinate
};

NumericContext& Numeric();

// Releases the objects the context holds and returns every field to its start value.
void ResetNumericContext();
