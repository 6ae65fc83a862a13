/*
 * Implements paths made of other paths: a composite that holds a list of members, and a component
 * that borrows the members of a numbered character in a font and places them by a matrix. Most
 * methods run on ForEachMember, which asks for the list by message and so serves both kinds.
 * Triples are numbered across the members in list order, and Locate turns such a number into a
 * member and an index within it. A shared nesting count stops outlines that contain themselves.
 * InstallCompPathMethods ties the methods to their classes and messages.
 */
#include "model/paths/comp_path.h"

#include <cstring>

#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/database.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

// An Xform object holds its matrix at byte 4 and the inverse directly after it; NewXformObject
// writes both and XformObjectMatrix reads them.
constexpr int32_t kXformMatrixOffset = 4;
constexpr int32_t kXformInverseOffset = 4 + int32_t(sizeof(XformRecord));

// How many member walks are open inside one another. Only ComponentNesting changes it.
int g_nesting = 0;
ObjRef g_empty_list = kNullObject;  // answered for components of missing characters

ObjRef ListOf(ObjRef comp) { return LoadInstanceI32(comp, kCompPathListOffset); }

bool IsPath(ObjRef obj) { return obj != kNullObject && obj != kListHole && IsKindOf(obj, kClassGenericPath); }

// Members need not have triples. Counting, locating and walking must all pass over the same ones,
// or the composite numbers would disagree.
bool HasTriples(ObjRef member) { return RespondsTo(member, kMsgPathCountTriples); }

// The path list of any composite (a component answers its character's list).
ObjRef MembersOf(ObjRef comp) { return static_cast<ObjRef>(Send(comp, kMsgGetPathList)); }

// Calls visit for each path member until one call returns true, and returns whether that happened.
// Holes and objects that are not paths are skipped. The size is read once, so members appended by
// a visit are not reached.
template <class Visit>
bool ForEachMember(ObjRef comp, Visit&& visit) {
  // Held for the whole walk, so a component that leads back to itself ends in a failure instead of
  // endless recursion.
  ComponentNesting nesting;
  const ObjRef list = MembersOf(comp);
  if (list == kNullObject) return false;
  const int32_t n = MListSize(list);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (IsPath(member) && visit(member)) return true;
  }
  return false;
}

// Finds the member holding composite triple `index` (consumed as members are passed).
ObjRef Locate(ObjRef comp, int32_t& index, TripleInfoRecord* info) {
  // With members of 4 and 6 triples, index 7 passes the first (7 - 4 = 3) and stops in the second
  // with index 3. A nested composite is searched in turn with what is left of the index. Past the
  // last triple the result is the null object.
  ObjRef found = kNullObject;
  ForEachMember(comp, [&](ObjRef member) {
    if (!HasTriples(member)) return false;
    const int32_t n = PathCountTriples(member);
    if (info != nullptr) info->triple_count = n;
    if (index < n) {
      found = IsKindOf(member, kClassCompPath) ? Locate(member, index, info) : member;
      return true;
    }
    index -= n;
    if (info != nullptr) ++info->path_index;
    return false;
  });
  return found;
}

// ----- GenericCompPath ------------------------------------------------------------------------

intptr_t GetPointCountMethod(uint32_t self, MessageArgs) {
  int32_t total = 0;
  ForEachMember(self, [&](ObjRef m) {
    total += PathGetPointCount(m);
    return false;
  });
  return total;
}

intptr_t ContainsPathMethod(uint32_t self, MessageArgs a) {
  const ObjRef other = a.Obj(0);
  return ForEachMember(self, [&](ObjRef m) { return Send(m, kMsgContainsPath, other) != 0; }) ? 1 : 0;
}

intptr_t IsClosedMethod(uint32_t self, MessageArgs) {
  // Looks for an open member, so a composite without members counts as closed.
  return ForEachMember(self, [&](ObjRef m) { return !PathIsClosed(m); }) ? 0 : 1;
}

// ----- CompPath -------------------------------------------------------------------------------

intptr_t CompNewMethod(uint32_t cls, MessageArgs) {
  const ObjRef comp = ObjectNew(static_cast<ClassId>(cls));
  // If the list cannot be made, the half-built object is freed before the failure goes on.
  WithCleanupOnFailure([&] { StoreInstanceI32(comp, kCompPathListOffset, Retain(NewMList(kClassMListExt, kClassGenericPath))); },
                       [&] { SendFree(comp); });
  return comp;
}

intptr_t CompFreeMethod(uint32_t self, MessageArgs) {
  ObjRef list = ListOf(self);
  // The field is cleared before the release, so the object never names a list that may already be
  // gone.
  StoreInstanceI32(self, kCompPathListOffset, 0);
  Release(list);
  ObjectFree(self);
  return 0;
}

intptr_t CompCloneMethod(uint32_t self, MessageArgs) {
  const ObjRef list = ListOf(self);
  // The list is cloned before the new object exists; if a later step fails, the cleanup frees that
  // clone.
  const ObjRef copy_list = list != kNullObject ? MListDeepClone(list) : kNullObject;
  ObjRef copy = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // Uses the class of self, so an object of a derived class is cloned as that class.
        copy = ObjectNew(ClassOf(self));
        std::memcpy(HandleData(copy) + 4, HandleData(self) + 4, 8);  // the two flag words
        StoreInstanceI32(copy, kCompPathListOffset, Retain(copy_list));
      },
      [&] {
        if (copy_list != kNullObject) SendFree(copy_list);
      });
  return copy;
}

intptr_t CompReadObjectMethod(uint32_t cls, MessageArgs a) {
  const auto comp = static_cast<ObjRef>(MethodEntry(kClassAtom, kMsgReadObject)(cls, a));
  if (comp == kNullObject) return 0;
  const ObjRef list = ListOf(comp);
  // The list comes from stored data, so its class is checked before other methods rely on it. An
  // object stored without a list gets an empty one below.
  if (list != kNullObject && !IsKindOf(list, kClassMList)) Failure(kErrDatabaseFormat, 0);
  if (list == kNullObject) {
    StoreInstanceI32(comp, kCompPathListOffset, Retain(NewMList(kClassMListExt, kClassGenericPath)));
  }
  return comp;
}

// A template rather than a message argument, so that each message has a function of its own.
// AnswersWith can then compare addresses to tell whether a class still uses this plain walk.
template <MessageId kMessage>
intptr_t PerformOnMembers(uint32_t self, MessageArgs a) {
  ForEachMember(self, [&](ObjRef m) {
    Send(m, kMessage, a.Ptr<void>(0));
    return false;
  });
  return 0;
}

// Builds a new composite from what each member answers to the message, in the same order. A member
// that answers null is left out, so the result can be shorter than the source.
intptr_t ConvertMembers(uint32_t self, MessageId message) {
  const auto out = static_cast<ObjRef>(SendToClass(kClassCompPath, kMsgNew));
  WithCleanupOnFailure(
      [&] {
        ForEachMember(self, [&](ObjRef m) {
          const auto converted = static_cast<ObjRef>(Send(m, message));
          if (converted != kNullObject) MListInsLast(ListOf(out), converted);
          return false;
        });
      },
      [&] { SendFree(out); });
  return out;
}

intptr_t CompToCubicMethod(uint32_t self, MessageArgs) {
  return ConvertMembers(self, kMsgToCubic);
}
intptr_t ToQuadMethod(uint32_t self, MessageArgs) { return ConvertMembers(self, kMsgToQuad); }
intptr_t GetPathListMethod(uint32_t self, MessageArgs) { return ListOf(self); }

// Turns round the order of the members in the list; the direction of each path stays as it is.
intptr_t ReverseOrderMethod(uint32_t self, MessageArgs) {
  if (ListOf(self) != kNullObject) MListReverse(ListOf(self));
  return 0;
}

intptr_t PutPathListMethod(uint32_t self, MessageArgs a) {
  const ObjRef old = ListOf(self);
  // The new list is retained before the old one is released, so putting back the list already held
  // does not destroy it.
  StoreInstanceI32(self, kCompPathListOffset, Retain(a.Obj(0)));
  Release(old);
  return 0;
}

intptr_t SetFirstPathMethod(uint32_t self, MessageArgs a) {
  const ObjRef list = ListOf(self);
  const int32_t n = list != kNullObject ? MListSize(list) : 0;
  if (n == 0) return 0;
  // Brings any index, negative ones included, into 0 to n - 1. With n = 4 and -1 asked, (-1 % 4 +
  // 4) % 4 = 3, and the new order is 3, 0, 1, 2.
  const int32_t k = ((a.Int(0) % n) + n) % n;
  const ObjRef rotated = NewMList(kClassMListExt, kClassGenericPath);
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < n; ++i) MListInsLast(rotated, MListAt(list, (k + i) % n));
        // Stored by message, so a class with its own way of putting a list keeps it.
        Send(self, kMsgPutPathList, rotated);
      },
      [&] { SendFree(rotated); });
  return 0;
}

intptr_t TransformCompMethod(uint32_t self, MessageArgs a) {
  ForEachMember(self, [&](ObjRef m) {
    // The composite form is tried first because a component must answer it differently from a
    // contour: CharTransformCompMethod adjusts the placement, while a contour's points simply take
    // the transform.
    if (RespondsTo(m, kMsgTransformComp)) {
      Send(m, kMsgTransformComp, a.Ptr<void>(0));
    } else if (RespondsTo(m, kMsgTransform)) {
      Send(m, kMsgTransform, a.Ptr<void>(0));
    }
    return false;
  });
  return 0;
}

intptr_t CompCleanupMethod(uint32_t self, MessageArgs) {
  ForEachMember(self, [&](ObjRef m) {
    // Members without a clean-up of their own are left alone.
    if (RespondsTo(m, kMsgPathCleanup)) PathCleanup(m);
    return false;
  });
  return 0;
}

intptr_t CompCountTriplesMethod(uint32_t self, MessageArgs) {
  int32_t total = 0;
  ForEachMember(self, [&](ObjRef m) {
    if (HasTriples(m)) total += PathCountTriples(m);
    return false;
  });
  return total;
}

intptr_t CompDeleteTripleMethod(uint32_t self, MessageArgs a) {
  // Locate changes the index it is given from the composite's number to the member's own, which is
  // what the member is then asked with. The get and set methods below work the same way. A number
  // past the end does nothing.
  int32_t index = a.Int(0);
  if (const ObjRef m = Locate(self, index, nullptr)) PathDeleteTriple(m, index);
  return 0;
}

intptr_t CompGetTripleMethod(uint32_t self, MessageArgs a) {
  int32_t index = a.Int(0);
  if (const ObjRef m = Locate(self, index, nullptr)) PathGetTriple(m, index, *a.Ptr<PathTriple>(1));
  return 0;
}

intptr_t CompSetTripleMethod(uint32_t self, MessageArgs a) {
  int32_t index = a.Int(0);
  if (const ObjRef m = Locate(self, index, nullptr)) PathSetTriple(m, index, *a.Ptr<PathTriple>(1));
  return 0;
}

intptr_t CompInsertTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t asked = a.Int(0);
  int32_t index = asked;
  const ObjRef m = Locate(self, index, nullptr);
  if (m == kNullObject) return 0;
  // asked - index is the number of triples before the member, and adding it turns the member's
  // answer back into a composite number. For asked 7 located at index 3 it is 4, so an answer of 4
  // becomes 8.
  return PathInsertTriple(m, index, a.Int(1) != 0, *a.Ptr<PathTriple>(2)) + (asked - index);
}

intptr_t CompNextConnectedMethod(uint32_t self, MessageArgs a) {
  const int32_t asked = a.Int(0);
  int32_t index = asked;
  const ObjRef m = Locate(self, index, nullptr);
  if (m == kNullObject) return -1;
  const int32_t j = PathNextConnectedTriple(m, index, a.Int(1), a.Ptr<PathTriple>(2));
  // The -1 for no neighbour must be kept apart, since adding the base would turn it into a valid
  // number.
  return j == -1 ? -1 : j + (asked - index);
}

intptr_t CompNextTripleMethod(uint32_t self, MessageArgs a) {
  const int32_t t = static_cast<int32_t>(Send(self, kMsgPathCountTriples));
  if (t == 0) return -1;
  // Steps round the whole composite, across member borders. With 10 triples, 9 + 2 wraps to 1 and
  // 0 - 1 wraps to 9. An empty composite has returned already, so the remainder never divides by
  // zero.
  int32_t j = a.Int(0) + a.Int(1);
  while (j < 0) j += t;
  j %= t;
  int32_t index = j;
  const ObjRef m = Locate(self, index, nullptr);
  if (m == kNullObject) return -1;
  if (auto* out = a.Ptr<PathTriple>(2)) PathGetTriple(m, index, *out);
  return j;
}

// Fills the record for one composite number: the member that holds it, the index within that
// member and the triple itself. Answers 0 when the number is past the end, and the triple is then
// not written.
intptr_t TripleInfoMethod(uint32_t self, MessageArgs a) {
  auto& info = *a.Ptr<TripleInfoRecord>(1);
  const ObjRef list = ListOf(self);
  info.path_count = list != kNullObject ? MListSize(list) : 0;
  info.path_index = 0;
  // Starts as the composite number; Locate lowers it in place to the member's index and counts
  // path_index up for each member it passes.
  info.index = a.Int(0);
  info.path = Locate(self, info.index, &info);
  if (info.path != kNullObject) PathGetTriple(info.path, info.index, info.triple);
  return info.path != kNullObject ? 1 : 0;
}

// The composite triple walks: each member's own walk with composite numbering.
struct CompositeWalk {
  ObjRef comp;
  void* routine;
  void* data;
  int32_t base;
};

// Shows the caller's routine the outer composite and composite numbers, then restores the record.
// The member's own walk goes on using the record and needs its own path and index there.
bool TripleWrapper(TripleWalkRecord& r, void* w) {
  auto& walk = *static_cast<CompositeWalk*>(w);
  const ObjRef own = r.path;
  r.path = walk.comp;
  r.index += walk.base;
  const bool result = reinterpret_cast<TripleRoutine>(walk.routine)(r, walk.data);
  r.index -= walk.base;
  r.path = own;
  return result;
}

bool SegmentWrapper(SegmentWalkRecord& r, void* w) {
  auto& walk = *static_cast<CompositeWalk*>(w);
  const ObjRef own = r.path;
  r.path = walk.comp;
  // An index of -1 stands for no triple and must reach the routine unchanged.
  if (r.current_index != -1) r.current_index += walk.base;
  if (r.next_index != -1) r.next_index += walk.base;
  const bool result = reinterpret_cast<SegmentRoutine>(walk.routine)(r, walk.data);
  if (r.current_index != -1) r.current_index -= walk.base;
  if (r.next_index != -1) r.next_index -= walk.base;
  r.path = own;
  return result;
}

bool WalkMembers(ObjRef comp, CompositeWalk& walk, MessageId message) {
  return ForEachMember(comp, [&](ObjRef m) {
    // The same walk record goes down, so base grows inside the nested composite and must not be
    // raised for it again here.
    if (IsKindOf(m, kClassCompPath)) return WalkMembers(m, walk, message);
    if (!HasTriples(m)) return false;
    // Counted before the walk, so base grows by the count the member had when its walk began, even
    // if the routine adds or removes triples.
    const int32_t n = PathCountTriples(m);
    void* wrapper = message == kMsgPathTripleForAll ? reinterpret_cast<void*>(TripleWrapper)
                                                     : reinterpret_cast<void*>(SegmentWrapper);
    const bool stop = Send(m, message, wrapper, &walk) != 0;
    walk.base += n;
    return stop;
  });
}

// Goes depth first through nested composites and visits only the members that have triples. A true
// from visit ends the walk at every level.
template <class Visit>
bool ForEachContour(ObjRef comp, Visit&& visit) {
  return ForEachMember(comp, [&](ObjRef m) {
    if (IsKindOf(m, kClassCompPath)) return ForEachContour(m, visit);
    return HasTriples(m) && visit(m);
  });
}

template <MessageId kMessage>
intptr_t CompositeWalkMethod(uint32_t self, MessageArgs a) {
  CompositeWalk walk{self, a.Ptr<void>(0), a.Ptr<void>(1), 0};
  return WalkMembers(self, walk, kMessage) ? 1 : 0;
}

}  // namespace

// Unlike the composite walk, no wrapper stands between, so the routine sees each contour's own
// path and its own indices.
bool CompPathTripleForAllMembers(ObjRef comp, TripleRoutine routine, void* data) {
  return ForEachContour(comp, [&](ObjRef m) { return PathTripleForAll(m, routine, data); });
}

bool CompPathForEachContour(ObjRef comp, bool (*visit)(ObjRef path, void* data), void* data) {
  return ForEachContour(comp, [&](ObjRef m) { return visit(m, data); });
}

namespace {

// ----- CharCompPath ---------------------------------------------------------------------------

ObjRef MatrixOf(ObjRef comp) { return LoadInstanceI32(comp, kCharCompMatrixOffset); }

// Puts a new matrix object in place instead of writing into the old one, which a clone of this
// component may also hold.
void ReplaceMatrix(ObjRef comp, const XformRecord& m) {
  const ObjRef old = MatrixOf(comp);
  StoreInstanceI32(comp, kCharCompMatrixOffset, Retain(NewXformObject(m)));
  Release(old);
}

// Sending New to this class always fails. Components are made by NewCharComp, which allocates the
// object directly and gives it placement, font and number.
intptr_t CharNewMethod(uint32_t, MessageArgs) {
  Failure(kErrNotEnoughMemory, 0);
  return 0;
}

// Releases the matrix only. The font was stored without a retain, so this object has no reference
// to give back.
intptr_t CharFreeMethod(uint32_t self, MessageArgs) {
  const ObjRef m = MatrixOf(self);
  StoreInstanceI32(self, kCharCompMatrixOffset, 0);
  Release(m);
  ObjectFree(self);
  return 0;
}

intptr_t CharCloneMethod(uint32_t self, MessageArgs) {
  const ObjRef copy = ObjectNew(kClassCharCompPath);
  std::memcpy(HandleData(copy) + 4, HandleData(self) + 4, 20);
  // The copied bytes name the same matrix object, so the clone takes a reference of its own.
  // Without it, freeing both components would release the matrix once too often.
  Retain(MatrixOf(copy));
  return copy;
}

intptr_t CharReadObjectMethod(uint32_t cls, MessageArgs a) {
  const auto comp = static_cast<ObjRef>(MethodEntry(kClassAtom, kMsgReadObject)(cls, a));
  if (comp == kNullObject) return 0;
  const ObjRef m = MatrixOf(comp), font = CharCompFont(comp);
  // Either field may be empty, but one that is present must be of the expected class, since later
  // code reads a matrix straight from its bytes.
  if ((m != kNullObject && !IsKindOf(m, kClassXform)) || (font != kNullObject && !IsKindOf(font, kClassTagDict))) {
    Failure(kErrDatabaseFormat, 0);
  }
  return comp;
}

// Moves this component alone: its placement changes, the character it shows does not. With a
// placement that moves by 100 and t scaling by 2, the new placement scales by 2 and moves by 200.
// A 3D transform is ignored.
intptr_t CharTransformMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  if (XformIs3D(t)) return 0;
  TransformRecord m{}, result{};
  CharCompMatrix(self, &m.xf, nullptr);
  result.xf = t;
  XformConcat(m.xf, result.xf);  // the old placement first, then t
  XformRecord planar{};
  TransformTo2D(result.xf, planar);
  ReplaceMatrix(self, planar);
  return 0;
}

intptr_t GetSetFontMethod(uint32_t self, MessageArgs a) {
  auto* font = a.Ptr<ObjRef>(0);
  // Only the low byte of the flag counts: nonzero reads the font into the caller's variable, zero
  // stores the font from it.
  if ((a.Int(1) & 0xFF) != 0) {
    *font = CharCompFont(self);
  } else {
    StoreInstanceI32(self, kCharCompFontOffset, static_cast<int32_t>(*font));
  }
  return 0;
}

// Walks the character's paths as seen through this component. A member that is itself a component
// comes back here with the transform built up so far, so placements combine level by level.
intptr_t CharPathForAllMethod(uint32_t self, MessageArgs a) {
  ComponentNesting nesting;
  const ObjRef ch = CharCompChar(self);
  if (ch == kNullObject) return 0;
  PathWalkContext& c = *a.Ptr<PathWalkContext>(0);
  TransformRecord m{}, inverse{};
  CharCompMatrix(self, &m.xf, &inverse.xf);
  // Kept so that the context returns to the caller as it came, and the paths after this component
  // are not placed by its matrix.
  const TransformRecord saved = c.transform, saved_inverse = c.inverse;
  // The context maps a point by the placement first, then by its own transform.
  XformConcat(m.xf, c.transform.xf);
  XformConcat(inverse.xf, c.inverse.xf);
  const ObjRef list = MembersOf(self);
  for (int32_t i = 0, n = list != kNullObject ? MListSize(list) : 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (IsPath(member)) PathForAll(member, c);
  }
  c.transform = saved;
  c.inverse = saved_inverse;
  return 0;
}

// Reaches into the character's own list, so every component that shows this character sees the
// change. Plain Reverse, by contrast, is an empty method for components.
intptr_t CharTrueReverseMethod(uint32_t self, MessageArgs) {
  ForEachMember(self, [&](ObjRef m) {
    Send(m, kMsgTrueReverse);
    return false;
  });
  return 0;
}

// The member list of a character's outline; the shared missing-character list for none or
// for an outline that is no composite.
ObjRef CharPathList(ObjRef ch) {
  const ObjRef path = ch != kNullObject ? static_cast<ObjRef>(TagDictGetTyped(ch, kTagPath, kTagObject, nullptr)) : kNullObject;
  if (path != kNullObject && IsKindOf(path, kClassCompPath)) return ListOf(path);
  return SharedMissingGlyphList();
}

intptr_t CharGetPathListMethod(uint32_t self, MessageArgs) { return CharPathList(CharCompChar(self)); }

// For when the whole font takes t: the character's own points change too, so the placement becomes
// t⁻¹, m, t. With t scaling by 2 and m moving by 100, a point y goes to y / 2, y / 2 + 100, then y
// + 200: the move doubles and no scale is added.
intptr_t CharTransformCompMethod(uint32_t self, MessageArgs a) {
  const auto& t = *a.Ptr<const XformRecord>(0);
  TransformRecord result{}, m{}, t_inverse{};
  TransformCopy(t, result.xf);
  CharCompMatrix(self, &m.xf, nullptr);
  XformConcat(m.xf, result.xf);  // m, then t
  // When t has no inverse this step is left out, and the placement is m followed by t.
  if (XformInvert(t, t_inverse.xf)) XformConcat(t_inverse.xf, result.xf);  // t⁻¹, m, t
  XformRecord planar{};
  TransformTo2D(result.xf, planar);
  ReplaceMatrix(self, planar);
  return 0;
}

intptr_t NewCharCompMethod(uint32_t, MessageArgs a) {
  return NewCharComp(a.Obj(0), *a.Ptr<const XformRecord>(1), a.Int(2));
}

intptr_t GetCharCompCharMethod(uint32_t self, MessageArgs) { return CharCompChar(self); }
intptr_t GetCharNumMethod(uint32_t self, MessageArgs) { return CharCompNumber(self); }
intptr_t GetMatrixMethod(uint32_t self, MessageArgs a) {
  CharCompMatrix(self, a.Ptr<XformRecord>(0), a.Ptr<XformRecord>(1));
  return 0;
}
intptr_t PutCharNumMethod(uint32_t self, MessageArgs a) {
  StoreInstanceI32(self, kCharCompNumberOffset, a.Int(0));
  return 0;
}

}  // namespace

// The count goes up only after the check, so a level that is refused leaves it as it was.
ComponentNesting::ComponentNesting() {
  if (g_nesting >= kMaxComponentNesting) Failure(kErrRecursiveComponent, FailureOperation(1));
  ++g_nesting;
}

ComponentNesting::~ComponentNesting() { --g_nesting; }

// Made on first use and kept by one reference held here. All callers get the same list, so it must
// stay empty: a path added to it would appear in every component whose character is missing.
ObjRef SharedMissingGlyphList() {
  if (g_empty_list == kNullObject) g_empty_list = Retain(NewMList(kClassMList, kClassGenericPath));
  return g_empty_list;
}

bool IsMissingGlyphList(ObjRef list) {
  // The null test matters before the list is first made, when a null argument would otherwise
  // equal the unset global.
  return list != kNullObject && list == g_empty_list;
}

void ReleaseSharedMissingGlyphList() {
  if (g_empty_list == kNullObject) return;
  Release(g_empty_list);
  // Reset so that a later request makes a new list instead of answering the released one.
  g_empty_list = kNullObject;
}

ObjRef NewCompPath() { return static_cast<ObjRef>(SendToClass(kClassCompPath, kMsgNew)); }

ObjRef CompPathList(ObjRef comp) { return ListOf(comp); }

// Stores the matrix reduced to the plane together with its inverse, so readers need not invert it
// again. A matrix that cannot be inverted, such as a scale of zero, gets the identity as its
// inverse.
ObjRef NewXformObject(const XformRecord& matrix) {
  const ObjRef x = Instantiate(kClassXform, 0);
  TransformRecord m{}, inverse{};
  TransformTo2D(matrix, m.xf);
  if (!XformInvert(m.xf, inverse.xf)) inverse.xf = IdentityXform;
  std::memcpy(HandleData(x) + kXformMatrixOffset, &m.xf, sizeof(XformRecord));
  std::memcpy(HandleData(x) + kXformInverseOffset, &inverse.xf, sizeof(XformRecord));
  return x;
}

// True only while the class answers both messages with the methods defined here; replacing either
// one makes it false.
bool CompPathTransformsMembers(ClassId cls) {
  return AnswersWith(cls, kMsgTransform, PerformOnMembers<kMsgTransform>) &&
         AnswersWith(cls, kMsgGetPathList, GetPathListMethod);
}

// Calls visit for each contour with its points as stored. False means that no visit was made, so
// the caller can fall back on the ordinary walk without handling a contour twice. A composite
// without paths gives true.
bool ForEachCubicContourInPlace(ObjRef path, CubicContourVisit visit, void* data) {
  if (path == kNullObject) return false;
  StoredCubicPoints stored;
  if (ReadStoredCubicPoints(path, &stored)) {
    visit(path, stored, data);
    return true;
  }
  // A composite walked as this file walks one (each path of its own list by that path's own
  // walk), whose paths are all read in place: every one is checked before any is visited.
  if (ClassOf(path) != kClassCompPath ||
      !AnswersWith(kClassCompPath, kMsgPathForAll, PerformOnMembers<kMsgPathForAll>) ||
      !AnswersWith(kClassCompPath, kMsgGetPathList, GetPathListMethod)) {
    return false;
  }
  if (ForEachMember(path, [&](ObjRef m) { return !ReadStoredCubicPoints(m, &stored); }))
    return false;
  // The points are read again for each visit, because the checking pass reused the one record for
  // all members.
  ForEachMember(path, [&](ObjRef m) {
    if (ReadStoredCubicPoints(m, &stored)) visit(m, stored, data);
    return false;
  });
  return true;
}

bool PathForAllInPlace(ObjRef path, PathWalkContext& c) {
  // The lambda captures nothing, so that it can be passed as a plain function; the walk context
  // travels through the data pointer instead.
  const auto walk = [](ObjRef contour, const StoredCubicPoints& stored, void* data) {
    CubicPathForAllInPlace(contour, stored, *static_cast<PathWalkContext*>(data));
  };
  return ForEachCubicContourInPlace(path, walk, &c);
}

bool CompPathWalksMembers(ClassId cls) {
  return AnswersWith(cls, kMsgPathTripleForAll, CompositeWalkMethod<kMsgPathTripleForAll>) &&
         AnswersWith(cls, kMsgGetPathList, GetPathListMethod);
}

void XformObjectMatrix(ObjRef xform, XformRecord* matrix, XformRecord* inverse) {
  // Identity is set first, so a component without a matrix object is placed unchanged. Either
  // result pointer may be null when the caller wants only the other.
  if (matrix != nullptr) *matrix = IdentityXform;
  if (inverse != nullptr) *inverse = IdentityXform;
  if (xform == kNullObject) return;
  if (matrix != nullptr) std::memcpy(matrix, HandleData(xform) + kXformMatrixOffset, sizeof(XformRecord));
  if (inverse != nullptr) std::memcpy(inverse, HandleData(xform) + kXformInverseOffset, sizeof(XformRecord));
  // Only plane transforms are stored here; anything else read from a file is taken as none.
  if (matrix != nullptr && XformIs3D(*matrix)) *matrix = IdentityXform;
  if (inverse != nullptr && XformIs3D(*inverse)) *inverse = IdentityXform;
}

ObjRef NewCharComp(ObjRef font, const XformRecord& placement, int32_t number) {
  const ObjRef comp = ObjectNew(kClassCharCompPath);
  WithCleanupOnFailure([&] { StoreInstanceI32(comp, kCharCompMatrixOffset, Retain(NewXformObject(placement))); },
                       [&] { SendFree(comp); });
  // The font is kept as a bare handle without a retain, so it can be freed while the component
  // still names it. That is why CharDictionaryOf tests the handle before use.
  StoreInstanceI32(comp, kCharCompFontOffset, static_cast<int32_t>(font));
  StoreInstanceI32(comp, kCharCompNumberOffset, number);
  return comp;
}

int32_t CharCompNumber(ObjRef comp) { return LoadInstanceI32(comp, kCharCompNumberOffset); }

ObjRef CharCompFont(ObjRef comp) { return static_cast<ObjRef>(LoadInstanceI32(comp, kCharCompFontOffset)); }

// Looked up afresh on each call, so a changed font or number takes effect at once. A missing font,
// dictionary or entry gives null.
ObjRef CharCompChar(ObjRef comp) {
  return CharNumbered(CharDictionaryOf(CharCompFont(comp)), CharCompNumber(comp));
}

ObjRef CharDictionaryOf(ObjRef font) {
  if (font == kNullObject || !IsLiveHandle(font) || !IsKindOf(font, kClassTagDict)) return kNullObject;
  const auto chars = static_cast<ObjRef>(TagDictGetTyped(font, kTagChars, kTagObject, nullptr));
  return chars != kNullObject && IsKindOf(chars, kClassLODict) ? chars : kNullObject;
}

ObjRef CharNumbered(ObjRef chars, int32_t number) {
  if (chars == kNullObject) return kNullObject;
  uint32_t value = kNullObject;
  // The entry is found by message rather than by reading the dictionary directly, and its class is
  // checked below before it is taken as a character.
  if (!DictFindBySend(chars, kMsgLODictKnown, kMsgLODictGet, static_cast<uint32_t>(number), &value)) return kNullObject;
  const auto ch = static_cast<ObjRef>(value);
  return ch != kNullObject && IsKindOf(ch, kClassTagDict) ? ch : kNullObject;
}

// Gives the same list as the message would, but keeps the character dictionary of the last font,
// so a run of components in one font finds it once. The kept dictionary is not checked again, so a
// finder must not be used across a change of the font's dictionary.
ObjRef ComponentListFinder::PathList(ObjRef member) {
  // A class with its own answer to the message is asked by message, since the shortcut below would
  // bypass it.
  if (!AnswersWith(ClassOf(member), kMsgGetPathList, CharGetPathListMethod)) {
    return static_cast<ObjRef>(Send(member, kMsgGetPathList));
  }
  const ObjRef font = CharCompFont(member);
  // found_ marks that a lookup has been made; comparing fonts alone could not tell an unset font_
  // from a component without a font.
  if (!found_ || font != font_) {
    font_ = font;
    chars_ = CharDictionaryOf(font);
    found_ = true;
  }
  return CharPathList(CharNumbered(chars_, CharCompNumber(member)));
}

void CharCompMatrix(ObjRef comp, XformRecord* matrix, XformRecord* inverse) {
  XformObjectMatrix(MatrixOf(comp), matrix, inverse);
}

// Binds each method to its class and message. The empty rows for components keep list edits away
// from a list that belongs to the character. Rows that AnswersWith tests must name the same
// functions as those tests, or the direct walks are no longer chosen.
void InstallCompPathMethods() {
  struct Row {
    ClassId cls;
    MessageId message;
    Method method;
  };
  static constexpr Row kRows[] = {
      {kClassGenericCompPath, kMsgGetPointCount, GetPointCountMethod},
      {kClassGenericCompPath, kMsgContainsPath, ContainsPathMethod},
      {kClassGenericCompPath, kMsgIsClosed, IsClosedMethod},
      {kClassGenericCompPath, kMsgGetPathList, ZeroMethod},
      {kClassGenericCompPath, kMsgReverseOrder, EmptyMethod},
      {kClassGenericCompPath, kMsgSetFirstPath, EmptyMethod},
      {kClassGenericCompPath, kMsgPutPathList, EmptyMethod},
      {kClassGenericCompPath, kMsgTransformComp, ZeroMethod},
      {kClassCompPath, kMsgClone, CompCloneMethod},
      {kClassCompPath, kMsgFree, CompFreeMethod},
      {kClassCompPath, kMsgNew, CompNewMethod},
      {kClassCompPath, kMsgReadObject, CompReadObjectMethod},
      {kClassCompPath, kMsgTransform, PerformOnMembers<kMsgTransform>},
      {kClassCompPath, kMsgPathForAll, PerformOnMembers<kMsgPathForAll>},
      {kClassCompPath, kMsgReverse, PerformOnMembers<kMsgReverse>},
      {kClassCompPath, kMsgToCubic, CompToCubicMethod},
      {kClassCompPath, kMsgToQuad, ToQuadMethod},
      {kClassCompPath, kMsgTrueReverse, PerformOnMembers<kMsgTrueReverse>},
      {kClassCompPath, kMsgGetPathList, GetPathListMethod},
      {kClassCompPath, kMsgReverseOrder, ReverseOrderMethod},
      {kClassCompPath, kMsgSetFirstPath, SetFirstPathMethod},
      {kClassCompPath, kMsgPutPathList, PutPathListMethod},
      {kClassCompPath, kMsgTransformComp, TransformCompMethod},
      {kClassCompPath, kMsgPathCleanup, CompCleanupMethod},
      {kClassCompPath, kMsgPathCountTriples, CompCountTriplesMethod},
      {kClassCompPath, kMsgPathDeleteTriple, CompDeleteTripleMethod},
      {kClassCompPath, kMsgPathGetTriple, CompGetTripleMethod},
      {kClassCompPath, kMsgPathInsertTriple, CompInsertTripleMethod},
      {kClassCompPath, kMsgPathNextConnectedTriple, CompNextConnectedMethod},
      {kClassCompPath, kMsgPathNextTriple, CompNextTripleMethod},
      {kClassCompPath, kMsgPathSetTriple, CompSetTripleMethod},
      {kClassCompPath, kMsgPathTripleForAll, CompositeWalkMethod<kMsgPathTripleForAll>},
      {kClassCompPath, kMsgPathTripleInfo, TripleInfoMethod},
      {kClassCompPath, kMsgPathTripleSegForAll, CompositeWalkMethod<kMsgPathTripleSegForAll>},
      {kClassCompPath, kMsgPathTripleSegForAllSel, CompositeWalkMethod<kMsgPathTripleSegForAllSel>},
      {kClassCharCompPath, kMsgClone, CharCloneMethod},
      {kClassCharCompPath, kMsgFree, CharFreeMethod},
      {kClassCharCompPath, kMsgNew, CharNewMethod},
      {kClassCharCompPath, kMsgReadObject, CharReadObjectMethod},
      {kClassCharCompPath, kMsgTransform, CharTransformMethod},
      {kClassCharCompPath, kMsgGetSetFont, GetSetFontMethod},
      {kClassCharCompPath, kMsgPathForAll, CharPathForAllMethod},
      {kClassCharCompPath, kMsgReverse, EmptyMethod},
      {kClassCharCompPath, kMsgTrueReverse, CharTrueReverseMethod},
      {kClassCharCompPath, kMsgGetPathList, CharGetPathListMethod},
      {kClassCharCompPath, kMsgReverseOrder, EmptyMethod},
      {kClassCharCompPath, kMsgSetFirstPath, EmptyMethod},
      {kClassCharCompPath, kMsgPutPathList, EmptyMethod},
      {kClassCharCompPath, kMsgTransformComp, CharTransformCompMethod},
      {kClassCharCompPath, kMsgNewCharComp, NewCharCompMethod},
      {kClassCharCompPath, kMsgGetCharCompChar, GetCharCompCharMethod},
      {kClassCharCompPath, kMsgGetCharNum, GetCharNumMethod},
      {kClassCharCompPath, kMsgGetMatrix, GetMatrixMethod},
      {kClassCharCompPath, kMsgPutCharNum, PutCharNumMethod},
  };
  for (const Row& row : kRows) DefineMethod(row.cls, row.message, row.method);
}
