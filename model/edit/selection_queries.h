// Queries that count and measure the selection of a path: selected on-curve points, selected
// components, the kinds of paths in a composite, and the backwards walk over components.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// Bit 0x1 of a path's user flags: the component is selected.
inline constexpr uint32_t kUserPathSelected = 0x1;

uint32_t GetUserPathFlags(ObjRef path);

// Counts the selected on-curve points; `bounds` (may be null) becomes their bounds.
int32_t PathCountSelected(ObjRef path, Rect* bounds);
// Whether every triple of the path is selected (true for a path without any): the walk stops
// at the first one that is not.
bool PathAllSelected(ObjRef path);
// Clears the selection of every on-curve point; answers whether any was selected.
bool PathDeselectAll(ObjRef path);

struct SelectedPointInfo {
  int16_t count = 0;
  int16_t last_index = 0;  // index of the last selected triple
  Rect* bounds = nullptr;   // grown by every selected point when given
  uint16_t last_flags = 0;  // flags of the last selected on-curve point
};
int32_t PathSelectedPointInfo(ObjRef path, SelectedPointInfo* info);

// routine(component, index, data): the walk stops at the first true answer, which it returns.
using CompRoutine = bool (*)(ObjRef component, int32_t index, void* data);
bool CharForAllCompsBack(ObjRef composite, CompRoutine routine, void* data);

// The selected components of a character's composite path: their count, the union of their
// boxes (may be null) and the lowest index among them (stored only when one was counted).
int32_t CharCountSelectedComps(ObjRef composite, Rect* bounds, int16_t* index);

struct PathKindCounts {
  int16_t components = 0;
  int16_t selected_components = 0;
  int16_t open_paths = 0;
  int16_t closed_paths = 0;
  int16_t closed_with_selection = 0;
};
// Counts the kinds of the composite's members.
PathKindCounts CountPathKinds(ObjRef composite);
