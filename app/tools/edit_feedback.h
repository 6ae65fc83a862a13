// The drag preview of an edit: the elements named by kind and code are moved on an edit copy
// exactly as the edit command will move them, and the copy's outline, its selected points
// and the moved metric lines and basepoint are drawn. Answers the area drawn.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

void CharEditFeedback(ObjRef character, int32_t kind, uint32_t code, const XformRecord& transform, bool border,
                      Rect& out);
