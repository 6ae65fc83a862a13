#include "model/edit/whole_path_commands.h"

#include <cmath>

#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_path.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/edit/overlap_merge.h"
#include "model/edit/path_list_walk.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_queries.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/xform.h"

namespace {

// Preferences of Clean up paths.
constexpr int kPrefCleanUpExtrema = 4;
constexpr int kPrefCleanUpRigor = 14;
constexpr int kPrefCleanUpSimplify = 15;

// The fill rule bits of a character style's flags; 1 is even-odd.
constexpr int32_t kPaintModeMask = 3;
constexpr int32_t kPaintEvenOdd = 1;

// Refit tolerances per rigor 1 to 4: the em divided by these.
constexpr double kRigorDivisors[] = {1000.0, 500.0, 300.0, 200.0};
constexpr double kRefitAngle = 20.0;
constexpr int kRefitSamples = 16;

// A cycle of components makes decomposition insert copies without end; past this many
// replacements the outline is taken as recursively referenced.
constexpr int32_t kMaxDecomposeReplacements = 1 << 16;

bool IsClosedContour(ObjRef item) { return !IsComposite(item) && PathIsClosed(item); }

ObjRef NewDictCommand(ObjRef target, int16_t number) {
  return static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, target, int32_t(number)));
}

// The command that puts the outline into the character's path.
ObjRef PathCommand(ObjRef character, ObjRef target, int16_t number, ObjRef outline) {
  const ObjRef command = NewDictCommand(target, number);
  WithCleanupOnFailure(
      [&] {
        Send(command, kMsgTDCPutObj, character, int32_t(kTagPath), 0, outline);
        Send(command, kMsgTDCDictChanged, character, int32_t(kTagPath));
      },
      [&] { SendFree(command); });
  return command;
}

void StorePath(ObjRef character, ObjRef outline) {
  Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(0), outline);
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
}

// The refit or simplification of rigor 1 to 5 on the engine path; answers the new path.
BezPath* Simplified(BezPath* engine, const CleanUpOptions& o, Fixed em) {
  if (o.rigor >= 1 && o.rigor <= 4) {
    return BezPathRefit(engine, CleanUpRefitTolerance(em, o.rigor), kRefitAngle, kRefitSamples, o.extrema, o.extrema);
  }
  return BezPathSimplify(engine, o.extrema, o.extrema, false);
}

bool ComponentSelected(ObjRef item) { return (GetUserPathFlags(item) & kUserPathSelected) != 0; }

}  // namespace

ObjRef OutlineRemoveOverlap(ObjRef outline, bool even_odd, bool all) {
  const PathKindCounts census = CountPathKinds(outline);
  if (census.closed_paths == 0) return kNullObject;
  const bool only_selected = census.closed_with_selection > 0 && !all;
  auto taken = [&](ObjRef item) { return !only_selected || PathCountSelected(item, nullptr) > 0; };
  const ObjRef result = NewCompPath();
  WithCleanupOnFailure(
      [&] {
        const ObjRef from = CompPathList(outline), into = CompPathList(result);
        ForEachListItem(from, [&](ObjRef item) {
          if (IsClosedContour(item) && taken(item)) MListInsLast(into, static_cast<ObjRef>(Send(item, kMsgClone)));
        });
        CompPathRemoveOverlap(result, even_odd);
        ForEachListItem(from, [&](ObjRef item) {
          if (IsClosedContour(item) && !taken(item)) MListInsLast(into, item);
        });
        ForEachListItem(from, [&](ObjRef item) {
          if (!IsClosedContour(item)) MListInsLast(into, item);
        });
        CharCleanupPaths(result, kNullObject);
      },
      [&] { SendFree(result); });
  return result;
}

ObjRef CharRemoveOverlapCommand(ObjRef character, ObjRef target, bool all) {
  const ObjRef style = TagObjectIfKnown(character, kTagStyle);
  const bool even_odd = style != kNullObject && (TagLong(style, kTagFlags) & kPaintModeMask) == kPaintEvenOdd;
  const ObjRef merged = OutlineRemoveOverlap(CharOutline(character), even_odd, all);
  if (merged == kNullObject) return kNullObject;
  ObjRef command = kNullObject;
  WithCleanupOnFailure([&] { command = PathCommand(character, target, kRemoveOverlapNumber, merged); },
                       [&] { SendFree(merged); });
  return command;
}

double CleanUpRefitTolerance(Fixed em, int16_t rigor) {
  // The 16.16 quotient, as the font's other measures are held.
  return std::round(double(em) / kRigorDivisors[rigor - 1]) / 65536.0;
}

CleanUpOptions ReadCleanUpOptions() {
  CleanUpOptions o;
  o.extrema = GetPref(kPrefCleanUpExtrema) != 0;
  o.simplify = GetPref(kPrefCleanUpSimplify) != 0;
  o.rigor = static_cast<int16_t>(GetPref(kPrefCleanUpRigor));
  return o;
}

ObjRef CharCleanUpCommand(ObjRef character, ObjRef target, bool all) {
  return CharCleanUpCommandWith(character, target, all, ReadCleanUpOptions());
}

ObjRef CharCleanUpCommandWith(ObjRef character, ObjRef target, bool all, const CleanUpOptions& options) {
  const ObjRef font = CharFont(character);
  const Fixed em = font != kNullObject ? TagReal(font, kTagEm) : 1000 * 65536;
  const ObjRef copy = static_cast<ObjRef>(Send(CharOutline(character), kMsgClone));
  BezPath* engine = nullptr;
  BezPath* cleaned = nullptr;
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = CompPathList(copy);
        engine = TakeContours(list, [&](ObjRef item) { return all || PathCountSelected(item, nullptr) > 0; },
                              [](BezPath* e, ObjRef item) { PathToEngine(e, item); });
        if (engine != nullptr) {
          if (!options.extrema || options.simplify) {
            cleaned = Simplified(engine, options, em);
          } else {
            BezPathInsertExtrema(engine, true, true);
            cleaned = engine;
          }
          if (cleaned != engine) {
            BezPathFree(engine);
            engine = nullptr;
          }
          EngineToPath(cleaned, list, !all);
          BezPathFree(cleaned);
          cleaned = engine = nullptr;
          CharCleanupPaths(copy, font);
        }
        command = PathCommand(character, target, kCleanUpPathsNumber, copy);
      },
      [&] {
        if (cleaned != engine) BezPathFree(cleaned);
        BezPathFree(engine);
        SendFree(copy);
      });
  return command;
}

bool OutlineDecompose(ObjRef outline, bool* all) {
  if (CountPathKinds(outline).selected_components == 0) *all = true;
  const ObjRef list = CompPathList(outline);
  bool changed = false;
  int32_t replacements = 0;
  for (int32_t i = 0; i < MListSize(list);) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject || !IsComposite(item) || !(*all || ComponentSelected(item))) {
      ++i;
      continue;
    }
    if (++replacements > kMaxDecomposeReplacements) Failure(kErrRecursiveComponent, 0);
    changed = true;
    XformRecord m = IdentityXform;
    if (IsKindOf(item, kClassCharCompPath)) CharCompMatrix(item, &m, nullptr);
    const ObjRef members = static_cast<ObjRef>(Send(item, kMsgGetPathList));
    for (int32_t k = members != kNullObject ? MListSize(members) - 1 : -1; k >= 0; --k) {
      const ObjRef member = MListAt(members, k);
      if (member == kNullObject) continue;
      const ObjRef clone = static_cast<ObjRef>(Send(member, kMsgClone));
      WithCleanupOnFailure(
          [&] {
            PathTransform(clone, m);
            Send(clone, kMsgSetUserPathFlags, int32_t(GetUserPathFlags(clone) | kUserPathSelected));
            MListInsItem(list, i, clone);
          },
          [&] { SendFree(clone); });
    }
    MListDelItem(list, item);
  }
  CharCleanupPaths(outline, kNullObject);
  return changed;
}

bool CharDecompose(ObjRef character, bool* all) {
  const ObjRef outline = CharOutline(character);
  if (outline == kNullObject || !OutlineDecompose(outline, all)) return false;
  Send(character, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(0), outline);
  Send(character, kMsgDictChanged, FactRefsChanged());
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  return true;
}

void CharAddPath(ObjRef outline, ObjRef path) {
  const ObjRef list = CompPathList(outline);
  if (!IsKindOf(path, kClassCompPath)) {
    MListInsLast(list, path);
    return;
  }
  ForEachListItem(CompPathList(path), [&](ObjRef item) { MListInsLast(list, item); });
  SendFree(path);
}

bool ListMoveMarkedFirst(ObjRef list, ItemTest marked) {
  bool moved = false;
  for (int32_t i = 0, place = 0, n = MListSize(list); i < n; ++i) {
    if (!marked(list, i)) continue;
    if (i != place) {
      MListArrange(list, i, place);
      moved = true;
    }
    ++place;
  }
  return moved;
}

bool ListMoveMarkedLast(ObjRef list, ItemTest marked) {
  bool moved = false;
  for (int32_t i = MListSize(list) - 1, place = i; i >= 0; --i) {
    if (!marked(list, i)) continue;
    if (i != place) {
      MListArrange(list, i, place);
      moved = true;
    }
    --place;
  }
  return moved;
}

bool ListMoveMarkedBackward(ObjRef list, ItemTest marked) {
  bool moved = false;
  for (int32_t i = 0; i + 1 < MListSize(list); ++i) {
    if (!marked(list, i) && marked(list, i + 1)) {
      MListSwap(list, i, i + 1);
      moved = true;
    }
  }
  return moved;
}

bool ListMoveMarkedForward(ObjRef list, ItemTest marked) {
  bool moved = false;
  for (int32_t i = MListSize(list) - 1; i >= 1; --i) {
    if (!marked(list, i) && marked(list, i - 1)) {
      MListSwap(list, i, i - 1);
      moved = true;
    }
  }
  return moved;
}

bool PathListItemSelected(ObjRef list, int32_t index) {
  const ObjRef item = MListAt(list, index);
  if (item == kNullObject) return false;
  if (IsKindOf(item, kClassCharCompPath)) return ComponentSelected(item);
  return PathCountSelected(item, nullptr) > 0;
}

bool BitsListItemSelected(ObjRef list, int32_t index) {
  const ObjRef bitmap = MListAt(list, index);
  return bitmap != kNullObject && BitmapSelected(bitmap);
}

bool CharArrangeElements(ObjRef character, ListArrangeRoutine routine) {
  const ObjRef outline = CharOutline(character);
  bool moved = false;
  if (outline != kNullObject && routine(CompPathList(outline), PathListItemSelected)) {
    StorePath(character, outline);
    moved = true;
  }
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  if (bits != kNullObject && routine(bits, BitsListItemSelected)) {
    Send(character, kMsgTagDictPutObj, int32_t(kTagBits), int32_t(0), bits);
    Send(character, kMsgTagDictChanged, int32_t(kTagBits));
    moved = true;
  }
  return moved;
}

ListArrangeRoutine ArrangeRoutineFor(int32_t number) {
  switch (number) {
    case kBringToFrontNumber: return ListMoveMarkedLast;
    case kSendToBackNumber: return ListMoveMarkedFirst;
    case kBringForwardNumber: return ListMoveMarkedForward;
    case kSendBackwardNumber: return ListMoveMarkedBackward;
    default: return nullptr;
  }
}

void OutlineSingleSelectedPath(ObjRef item, ObjRef* result) {
  if (item == kNullObject) return;
  bool selected = false;
  if (IsKindOf(item, kClassCharCompPath)) {
    selected = ComponentSelected(item);
  } else if (IsComposite(item)) {
    ForEachListItem(CompPathList(item), [&](ObjRef member) { OutlineSingleSelectedPath(member, result); });
    return;
  } else {
    selected = PathCountSelected(item, nullptr) > 0;
  }
  if (selected) *result = *result == kNullObject ? item : kSeveralPaths;
}

int16_t CharSelectedPathIsClockwise(ObjRef character) {
  ObjRef path = kNullObject;
  OutlineSingleSelectedPath(CharOutline(character), &path);
  if (path == kNullObject || path == kSeveralPaths) return -1;
  return PathIsClockwise(path) != 0 ? 1 : 0;
}

bool CharSetSelectedDirection(ObjRef character, bool clockwise) {
  bool turned = false;
  ForEachContour(CharOutline(character), [&](ObjRef contour) {
    if (PathCountSelected(contour, nullptr) > 0 && (PathIsClockwise(contour) != 0) != clockwise) {
      PathReverse(contour);
      turned = true;
    }
  });
  return turned;
}
