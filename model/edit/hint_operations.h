// Small operations on a character's hint set that the outline editing commands build on: the
// selection rule of a click on or near a hint, the per-hint and per-point procedures, hints
// transformed with the outline, the hints made by hand, and a copy without the selected hints.
// They change the set in place; recording the change is the caller's business.
#pragma once

#include <cstdint>

#include "model/hints/hint_lists.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

struct TripleWalkRecord;

// A click on (hit) or near a hint with the modifiers (bit 0x1 extends): with the extension a
// hit toggles the selection bit and answers true, a miss answers whether the hint is selected;
// without it a hit selects and a miss deselects, answering whether the bit changed.
bool HintSelectionRule(bool hit, uint32_t modifiers, uint16_t& flags);
// Ors the mask into the flags when `set`, else clears it.
void SetOrClearHintBits(uint16_t& flags, uint16_t mask, bool set);

// The distance (stored units) within which a point lies on a hint's edge: 2 user units.
Fixed PointOnHintTolerance();
// Select the walked point when it lies on one of the hint's edges (on x for a hint with flag
// 0x2, else on y): two edges for a stem, four for a four-edge hint. The record is marked
// changed when the point gets selected.
bool SelectPointOnStemHint(TripleWalkRecord& record, const Hint& hint);
bool SelectPointOnFourEdgeHint(TripleWalkRecord& record, const Hint& hint);
// Every on-curve point of the character lying on a selected hint of the type is selected.
void SelectPointsOnHintsOfType(ObjRef character, int32_t type);

// The hint lists of types 0, 2, 1 and 3 transformed (each made if missing).
void TransformCharHints(ObjRef set, const XformRecord& transform);
// The character's hint set when it was edited by hand, else none.
ObjRef GetHandEditedHints(ObjRef character);
// A new copy of the set without its selected hints, tidied; none for none.
ObjRef CopyHintsWithoutSelected(ObjRef set);
