// Composite paths: `CompPath` holds a list of paths (contours, nested composites and
// character components) and answers the path messages for all of them, numbering the
// triples of its members as one sequence; `CharCompPath` draws another character of the font
// through a placement transform.
//
// Components may refer to characters that use them in turn; every walk through composites
// and components counts its nesting and fails with kErrRecursiveComponent past
// kMaxComponentNesting levels instead of recursing without end.
#pragma once

#include <cstdint>

#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

inline constexpr int16_t kErrRecursiveComponent = 11202;
inline constexpr int kMaxComponentNesting = 64;

// Instance fields.
inline constexpr int32_t kCompPathListOffset = 12;
inline constexpr int32_t kCharCompMatrixOffset = 12;
inline constexpr int32_t kCharCompFontOffset = 16;
inline constexpr int32_t kCharCompNumberOffset = 20;

// Filled by PathTripleInfo.
struct TripleInfoRecord {
  int32_t index = 0;       // in: composite index; out: index within the member found
  int32_t path_index = 0;  // members passed over, nested ones included
  int32_t path_count = 0;  // members of the composite's own list
  int32_t triple_count = 0;
  ObjRef path = kNullObject;
  PathTriple triple;
};

// A new empty composite (count 0).
ObjRef NewCompPath();
ObjRef CompPathList(ObjRef comp);
// Whether the class transforms a composite as this file does: every path of its own list (the
// one CompPathList reads) in turn, by the transform message.
bool CompPathTransformsMembers(ClassId cls);
// Whether the class walks a composite's triples as this file does: each path of its own list
// in turn, by that path's own walk.
bool CompPathWalksMembers(ClassId cls);
// The triple walk of every path the composite's own walk visits, in the same order, each
// path numbering its triples from 0 and handing itself as the record's path. For routines
// that look only at a triple and its connected neighbours (which never leave their path),
// this does what the composite walk does without finding each neighbour's path in the list.
bool CompPathTripleForAllMembers(ObjRef comp, TripleRoutine routine, void* data);
// The cubic contours whose walks make up the walk (PathForAll) of a cubic path, or of a
// composite whose paths are all cubic paths, each handed to `visit` with its points as
// ReadStoredCubicPoints reads them, in walking order. False, with nothing visited, for any
// other path.
struct StoredCubicPoints;
using CubicContourVisit = void (*)(ObjRef contour, const StoredCubicPoints& stored, void* data);
bool ForEachCubicContourInPlace(ObjRef path, CubicContourVisit visit, void* data);
// The walk (PathForAll) of a cubic path, or of a composite whose paths are all cubic paths, done
// on their points where they lie, for a walk whose procedures change no path: the procedures
// get what the path's own walk hands them. False, with nothing walked, for any other path.
bool PathForAllInPlace(ObjRef path, PathWalkContext& c);
// Calls visit with every path the composite's own walk visits, in the same order, until it
// answers true (then answers true).
bool CompPathForEachContour(ObjRef comp, bool (*visit)(ObjRef path, void* data), void* data);
// A new component of character `number` of `font`, placed by `placement`.
ObjRef NewCharComp(ObjRef font, const XformRecord& placement, int32_t number);
int32_t CharCompNumber(ObjRef comp);
ObjRef CharCompFont(ObjRef comp);
// The referenced character, or none when the font has no such character.
ObjRef CharCompChar(ObjRef comp);
// A font's character dictionary as components read it, or none.
ObjRef CharDictionaryOf(ObjRef font);
// Character `number` of a character dictionary as components read it, or none.
ObjRef CharNumbered(ObjRef chars, int32_t number);

// Answers what kMsgGetPathList answers for composite members, through a run of look-ups
// during which no font's character dictionary is replaced or changed: components of one font
// find its dictionary once, rather than once each.
class ComponentListFinder {
 public:
  ObjRef PathList(ObjRef member);

 private:
  bool found_ = false;
  ObjRef font_ = kNullObject;
  ObjRef chars_ = kNullObject;  // font_'s character dictionary, or none
};
void CharCompMatrix(ObjRef comp, XformRecord* matrix, XformRecord* inverse);
// The one empty list that components of missing characters answer for their paths.
ObjRef SharedMissingGlyphList();
bool IsMissingGlyphList(ObjRef list);
// Lets the shared list go (at shut-down; the next request makes a new one).
void ReleaseSharedMissingGlyphList();

// The placement objects of components: the 2D transform and its inverse in one object.
ObjRef NewXformObject(const XformRecord& matrix);
void XformObjectMatrix(ObjRef xform, XformRecord* matrix, XformRecord* inverse);

// Counts one level of composite nesting for the life of the guard; raises
// kErrRecursiveComponent beyond kMaxComponentNesting.
class ComponentNesting {
 public:
  ComponentNesting();
  ~ComponentNesting();
  ComponentNesting(const ComponentNesting&) = delete;
  ComponentNesting& operator=(const ComponentNesting&) = delete;
};

void InstallCompPathMethods();
