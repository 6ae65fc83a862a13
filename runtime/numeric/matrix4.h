// Three-dimensional transforms: 4×4 matrices of doubles in `Matrix4Record`, and the generic
// operations that accept a transform of either kind (told apart by the kind word).
#pragma once

#include <cstdint>

#include "runtime/numeric/transform_record.h"

// Cells within this distance of a value count as equal to it.
inline constexpr double kMatrix4Epsilon = 1e-14;

// Failure code of a 3D result that does not fit back into 16.16 coordinates.
inline constexpr int16_t kErrTransformRange = 12060;

double PiValue();

// Matrix operations.
bool Matrix4CellIs(Matrix4Record& r, int i, int j, double value, bool store);
uint32_t Matrix4UpdateFlags(Matrix4Record& r);
void Matrix4InitIdentity(Matrix4Record& r);
const Matrix4Record& Matrix4Identity();
void Matrix4SetIdentity(Matrix4Record& r);
void Matrix4SetTranslate(Matrix4Record& r, const double v[3]);
void Matrix4SetTranslateFixed(Matrix4Record& r, Fixed x, Fixed y, Fixed z);
void Matrix4SetScale(Matrix4Record& r, double sx, double sy, double sz);
void Matrix4SetRotateZ(Matrix4Record& r, double degrees);
void Matrix4SetRotateY(Matrix4Record& r, double degrees);
void Matrix4SetRotateX(Matrix4Record& r, double degrees);
uint32_t Matrix4SetRotateXYZ(Matrix4Record& r, double az, double ay, double ax);
void Matrix4SetPerspective(Matrix4Record& r, double d);
void Matrix4ScaleAll(Matrix4Record& r, double factor);
bool Matrix4Normalize(Matrix4Record& r, Matrix4Record* copy);
bool Matrix4NormalizeIsIdentity(Matrix4Record& r);
bool Matrix4Equal(Matrix4Record& r, Matrix4Record& s, bool normalise);
bool Matrix4IsTranslationOnly(Matrix4Record& r, bool normalise);
void Matrix4Concat(const Matrix4Record& first, Matrix4Record& second);
double Matrix4Determinant(const Matrix4Record& r);
double Matrix4Minor(const Matrix4Record& r, int i, int j);
void Matrix4Adjugate(const Matrix4Record& r, Matrix4Record& out);
bool Matrix4Invert(const Matrix4Record& r, Matrix4Record& out);
double Matrix4ApplyColumn(const Matrix4Record& r, const double v[3], int column,
                          bool no_translate);
void Matrix4MapPoint(const Matrix4Record& r, const double v[3], double out[3]);
void Matrix4MapVector(const Matrix4Record& r, const double v[3], double out[3]);

// Generic operations on a record of either kind. A destination that may receive a 3D
// record must be `TransformRecord` storage (132 bytes).
void TransformCopy(const XformRecord& src, XformRecord& dst);
bool TransformIsIdentity(const XformRecord& t);
bool TransformIsPlanarIdentity(const XformRecord& t);
void TransformSetIdentity(XformRecord& t);
void XformTo3D(const XformRecord& t, Matrix4Record& out);
void TransformMake3DInPlace(TransformRecord& t);
void Matrix4To2D(const XformRecord& r, XformRecord& out);
void TransformTo2D(const XformRecord& t, XformRecord& out);
bool TransformEqual3D(const Matrix4Record& r, const XformRecord& t);
void TransformConcatInto3D(const XformRecord& first, Matrix4Record& second);
void TransformConcat3DInto2D(const Matrix4Record& first, XformRecord& second);
void XformPoint3D(const Matrix4Record& r, Fixed x, Fixed y, FixedPoint& out);
void XformVector3D(const Matrix4Record& r, Fixed x, Fixed y, FixedPoint& out);
void Vec3ToFixedPoint(const double v[3], FixedPoint& out);
Fixed Vec3CoordToFixed(double v);

// Whether converting 3D results back to 16.16 raises Failure(12060, 0) when they leave the
// range; answers the previous setting. Off at start-up.
bool TransformSetRaiseOnRangeError(bool raise);
// The text of the last range error ("" when none), for diagnostics.
const char* TransformLastRangeErrorText();
