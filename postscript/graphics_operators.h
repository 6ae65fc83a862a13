// The graphics operators of the interpreter: `MGXecutive` runs the PostScript graphics-state
// operators (gsave, grestore, concat, the matrix and transform families, the line
// parameters) on the one graphics state, together with the one- and two-letter aliases that
// illustration programs define for them in their EPS prologs, so that artwork runs without
// its prolog. Readers of outside PostScript (EPS, Type 1 fonts) derive from it.
//
// The save depth counts the gsaves made by these operators and not yet undone; readers
// reset it before a run and undo what is left with MGRestoreAll afterwards, so a file that
// leaves saves open does not leave the program's graphics state changed.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

// grestore without a gsave of the interpreter.
inline constexpr int16_t kPsErrNoSave = 1010;

// Runs the graphics operator `code` on the executive's operand stack; a code without an
// operation raises 1005.
void MGPrim(ObjRef executive, int16_t code);

// The matrix defaultmatrix answers while `on` (readers set the identity before a run).
void MGSetDefaultMatrix(const XformRecord& transform, bool on);
void MGResetSaveDepth();
int16_t MGSaveDepth();
// GRestore once for every outstanding interpreter gsave.
void MGRestoreAll();

// Operand helpers: a point is x then y (16.16 numbers); a matrix is a six-element array of
// numbers a, b, c, d, tx, ty.
void MGPushPoint(ObjRef executive, const FixedPoint& point);
FixedPoint MGPopPoint(ObjRef executive);
void MGStoreMatrix(ObjRef array, const XformRecord& transform);
// Raises 1003 when an element is not a number.
void MGArrayToMatrix(ObjRef array, XformRecord& out);
// The top operand when it is a six-element array, its matrix in `out`; else null. Nothing
// is popped.
ObjRef MGPeekMatrix(ObjRef executive, XformRecord& out);

// Registers the operator names (called when the interpreter's operator dictionary is made).
void RegisterGraphicsOperators();
void InstallGraphicsOperatorMethods();
