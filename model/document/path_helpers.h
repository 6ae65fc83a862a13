// Helpers over outline paths shared by the outline operations.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// The simple path holding triple `k` of the path's overall numbering (composite members in
// order, nested composites walked through), or none.
ObjRef PathFindTripleOwner(ObjRef path, int32_t k);
