// Objects that carry plain numbers where an object is required: `ZoviReal` (one 16.16
// value, interned through the real cache), `ZoviRect` (four sides) and `ZoviPoint` (x, y).
//
// The real cache is one LLDict from a value to the ZoviReal holding it, made when the class
// is initialised; while an object for a value exists, NewMReal of that value returns it
// (not retained again: the caller retains what it keeps, as with any new object).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

ObjRef NewMReal(Fixed value);
Fixed MRealValue(ObjRef real);
// Stores a new value; an object that stood in the cache for its old value leaves it.
void SetMReal(ObjRef real, Fixed value);
ObjRef NewZoviRect(const Rect& sides);
Rect ZoviRectSides(ObjRef rect);
void SetZoviRectSides(ObjRef rect, const Rect& sides);
ObjRef NewZoviPoint(const FixedPoint& point);
FixedPoint ZoviPointValue(ObjRef point);
void SetZoviPointValue(ObjRef point, const FixedPoint& value);

// The cache (made on first use or by the class initialiser).
ObjRef RealCache();
// Frees the cache (end of the program, tests); the cached objects stay.
void DisposeRealCache();

// Attaches the methods and the class initialiser of the three classes. Needs the
// dictionary classes registered.
void InstallValueObjectMethods();
