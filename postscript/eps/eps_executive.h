// EPS artwork read into glyph outlines. `EPSXecutive` interprets an EPS file with a small
// dialect: the path, painting and colour operators of PostScript and the one- and two-letter
// operators that illustration programs define in their prologs. It does not run those
// prologs: it recognises the creator from the structuring comments, skips the prolog and
// setup, and runs the artwork with its own definitions. Every subpath becomes a cubic contour
// of a composite path; painting only records how the artwork is painted in a style. The result
// is scaled so that its height fills the target rectangle's.
//
// The file runs in a restricted executive (no file, run or console operators) with the
// interpreter's operation, nesting and memory budgets, so hostile artwork is refused or
// stopped rather than run.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"
#include "runtime/numeric/rect.h"

// The artwork passes its point limit (the path is too complex).
inline constexpr int16_t kErrEpsTooComplex = 11500;
// A line, curve or close before any moveto: the file is not artwork this reader can follow
// (reported as a file in an unknown format, while reading the file).
inline constexpr int16_t kErrEpsUnknownFormat = 11501;
inline constexpr int32_t kExtraEpsReadingFile = 0x10003;
// Artwork with no usable outline (nothing, or only horizontal lines: no height to fit).
inline constexpr int16_t kErrEpsNoPath = 12040;

// The creator kinds the structuring comments name.
enum EpsCreator : int16_t {
  kCreatorNone = 0,
  kCreatorInkhaven = 1,
  kCreatorInkhaven2 = 2,
  kCreatorInkhaven3 = 3,
  kCreatorIllustrator11 = 4,
  kCreatorIllustrator88 = 5,
  kCreatorTypeStyler = 7,
};

// A new restricted EPS executive (retained by the caller).
ObjRef NewEPSExecutive();
// Reads the EPS text of `stream` and answers a new composite path (the caller's) with the
// artwork fitted into `rect` (16.16 left, top, right, bottom, top the smaller y): the
// artwork's height becomes the rectangle's, the corner with the smallest coordinates lands on
// (left, top), and `rect` receives the placed bounds. `style` receives a new style (the
// caller's) recording the paint. A positive `point_limit` caps the point triples.
ObjRef XReadEPS(ObjRef executive, const StreamRef& stream, ObjRef* style, Rect& rect, int32_t point_limit);
// The artwork as read, before fitting (the caller's composite path), and its style.
ObjRef XReadEPSUnfitted(ObjRef executive, const StreamRef& stream, ObjRef* style, int32_t point_limit);
// Runs the operator of `code` on the executive.
void EPSPrim(ObjRef executive, int16_t code);
// The creator kind of the last file read.
int16_t EPSCreatorKind();

// Registers the operator names and attaches the class's methods (again after the
// interpreter was shut down); NewEPSExecutive does so itself.
void RegisterEPSClasses();
