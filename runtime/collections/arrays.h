// The element arrays of the runtime: retained object arrays (`OidArray`, the base of the
// interpreter's `PSArray`), 16.16 value arrays (`MRealArray`), insertion points for paths
// (`PointInsertArray`), object-pair entries (`FontListArray`), and the resizing of the
// interpreter's arrays with the data parts of the interpreter containers they need.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// OidArray. Indices of Put and Get are unsigned 16-bit; out-of-range indices do nothing
// (Put) or give null (Get).
void OidArrayPut(ObjRef array, uint16_t index, ObjRef obj);
ObjRef OidArrayGet(ObjRef array, uint16_t index);
void OidArrayAppend(ObjRef array, ObjRef obj);
// Whether one of the first `limit` elements (those Get reaches) is obj.
bool OidArrayHolds(ObjRef array, ObjRef obj, int32_t limit);

// MRealArray.
bool MRADeleteFirst(ObjRef array, Fixed value);
void MRAFindMinMax(ObjRef array, Fixed* min, Fixed* max);

// PointInsertArray: {0, segment, parameter, x, y}, kept descending by segment, then
// parameter.
struct InsertPoint {
  int32_t zero;
  int32_t segment;
  Fixed parameter;
  Fixed x;
  Fixed y;
};
void AddInsertPoint(ObjRef array, int32_t segment, Fixed parameter, const FixedPoint& point);
InsertPoint GetInsertPoint(ObjRef array, int32_t index);

// FontListArray: {first object, second object, long}, ascending by the first object.
void FontListSetEntry(ObjRef array, uint16_t index, ObjRef first, ObjRef second, int32_t value);
bool FontListGetEntry(ObjRef array, uint16_t index, ObjRef* first, ObjRef* second,
                      int32_t* value);
void FontListAppendEntry(ObjRef array, ObjRef first, ObjRef second, int32_t value);
bool FontListFindNth(ObjRef array, ObjRef* second, ObjRef* first, int32_t* index, int16_t a,
                     int16_t b, int32_t n);

// The interpreter's null object: one shared permanent object standing for the null value
// in interpreter arrays. The interpreter may install its own.
ObjRef InterpNullObject();
void SetInterpNullObject(ObjRef null_object);
// Frees the null object made here (end of the program, tests).
void DisposeInterpNullObject();

// Interpreter arrays.
void PsArrayResize(ObjRef array, int32_t n);
void InterpArrayResize(ObjRef array, int32_t n);
// A shared array view {underlying array, start, length}.
ObjRef NewSharedArray(ObjRef array, int32_t start, int32_t length);
void SharedArrayResize(ObjRef view, int32_t n);
int32_t SharedArrayLength(ObjRef view);
// The length of a font's encoding follows its maxChars; it shrinks only down to the length
// of the original encoding.
void FontSetEncodingLength(ObjRef font, int32_t n);

void InstallArrayMethods();
