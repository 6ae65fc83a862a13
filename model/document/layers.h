// Layers of an outline view: a named, switchable plane (outline, template, guides, hints)
// holding what it shows and whether it is shown (bit 0) and active (bit 1). Never written.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

inline constexpr int32_t kLayerShown = 1;
inline constexpr int32_t kLayerActive = 2;

ObjRef NewLayer(ClassId cls, ObjRef name, ObjRef content, int32_t flags);
// With `get`, copies out each field asked for (no reference added); without, stores each
// given value, retaining a new name or content before releasing the old one.
void GetSetLayerInfo(ObjRef layer, ObjRef* name, ObjRef* content, int32_t* flags, bool get);
// Operation 0 sets, 1 ors, 2 xors, 3 clears the bits; any other changes nothing.
void SetLayerFlags(ObjRef layer, int32_t bits, int16_t operation);

void InstallLayerMethods();
