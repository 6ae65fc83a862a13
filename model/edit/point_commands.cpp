#include "model/edit/point_commands.h"

#include <cmath>
#include <vector>

#include "model/document/tag_access.h"
#include "model/edit/hint_commands.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_queries.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/paths/segment_removal.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

constexpr int32_t kSomethingChanged = 127;

bool Selected(const PathTriple& t) { return (t.on.flags & kPointSelected) != 0; }

PathTriple TripleAt(ObjRef path, int32_t i) {
  PathTriple t{};
  PathGetTriple(path, i, t);
  return t;
}

// Runs `body` on a new object that is freed when the body fails; answers the object.
template <class Body>
ObjRef Building(ObjRef made, Body&& body) {
  WithCleanupOnFailure([&] { body(made); }, [&] { SendFree(made); });
  return made;
}

// A clone of the outline with its path list emptied.
ObjRef EmptyClone(ObjRef outline) {
  const ObjRef copy = static_cast<ObjRef>(Send(outline, kMsgClone));
  MListDelAll(CompPathList(copy));
  return copy;
}

void AppendTriple(ObjRef piece, PathTriple t) { PathInsertTriple(piece, PathCountTriples(piece), false, t); }

// Step 3 of the filter: a contour partly selected becomes open pieces.
void FilterContour(ObjRef contour, int mode, ObjRef into) {
  const int32_t n = PathCountTriples(contour);
  int32_t k = 0, last_selected = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (Selected(TripleAt(contour, i))) {
      ++k;
      last_selected = i;
    }
  }
  const bool whole = mode == kFilterSelected ? k == n : k == 0;
  const bool none = mode == kFilterUnselected ? k == n : mode == kFilterSelected && k == 0;
  if (whole) {
    MListInsLast(into, static_cast<ObjRef>(Send(contour, kMsgClone)));
    return;
  }
  if (none || n == 0) return;
  int32_t start = 0, visits = n;
  if (PathIsClosed(contour)) {
    start = last_selected;
    if (mode == kFilterSplit) {
      visits = n + 1;
    } else {
      for (int32_t back = 0; back < n; ++back) {
        const int32_t previous = PathNextConnectedTriple(contour, start, -1, nullptr);
        if (previous < 0 || !Selected(TripleAt(contour, previous))) break;
        start = previous;
      }
    }
  }
  ObjRef piece = kNullObject;
  for (int32_t v = 0, i = start; v < visits && i >= 0; ++v) {
    const PathTriple t = TripleAt(contour, i);
    const bool sel = Selected(t);
    bool ends = false;
    if (piece != kNullObject) {
      ends = v < visits - 1 && (mode == kFilterSelected ? !sel : sel);
    } else if (mode != kFilterSelected || sel) {
      piece = ObjectNew(kClassCubicPath);
      MListInsLast(into, piece);
    }
    const bool keep = mode == kFilterSplit || (mode == kFilterUnselected) != sel;
    if (piece != kNullObject && keep) AppendTriple(piece, t);
    if (ends) {
      piece = kNullObject;
      ++visits;
    } else {
      i = PathNextConnectedTriple(contour, i, 1, nullptr);
    }
  }
}

bool IsSelectedComponent(ObjRef comp) {
  return (Send(comp, kMsgGetUserPathFlags) & kUserPathSelected) != 0;
}

void FilterInto(ObjRef outline, int mode, ObjRef into) {
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject) continue;
    if (IsKindOf(item, kClassCharCompPath)) {
      const bool keep =
          mode == kFilterSplit || (mode == kFilterSelected) == IsSelectedComponent(item);
      if (keep) MListInsLast(into, static_cast<ObjRef>(Send(item, kMsgClone)));
    } else if (IsKindOf(item, kClassCompPath)) {
      MListInsLast(into, OutlineFilteredCopy(item, mode));
    } else {
      FilterContour(item, mode, into);
    }
  }
}

// Paths without a triple are taken out of the outline (nested outlines too).
void DropEmptyPaths(ObjRef outline) {
  const ObjRef list = CompPathList(outline);
  for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
    const ObjRef item = MListAt(list, i);
    if (item == kNullObject || IsKindOf(item, kClassCharCompPath)) continue;
    if (IsKindOf(item, kClassCompPath)) {
      DropEmptyPaths(item);
    } else if (PathCountTriples(item) == 0) {
      MListDelIndex(list, i);
    }
  }
}

// Every selected triple of the copy rewritten by `change`.
template <class Change>
ObjRef ChangedSelected(ObjRef outline, Change&& change) {
  return Building(static_cast<ObjRef>(Send(outline, kMsgClone)), [&](ObjRef copy) {
    for (int32_t i = 0, n = PathCountTriples(copy); i < n; ++i) {
      PathTriple t = TripleAt(copy, i);
      if (!Selected(t)) continue;
      change(t);
      PathSetTriple(copy, i, t);
    }
  });
}

// One dictionary command holding the character's new outline.
ObjRef OutlineCommand(ObjRef character, ObjRef target, int16_t number, ObjRef (*make)(ObjRef, const void*),
                      const void* data) {
  const ObjRef command = static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, target, int32_t(number)));
  WithCleanupOnFailure(
      [&] {
        const ObjRef outline = Retain(make(TagObjectIfKnown(character, kTagPath), data));
        WithCleanupOnFailure(
            [&] {
              Send(command, kMsgTDCPutObj, character, int32_t(kTagPath), 0, outline);
              Send(command, kMsgTDCDictChanged, character, int32_t(kTagPath));
            },
            [&] { Release(outline); });
        Release(outline);
      },
      [&] { SendFree(command); });
  return command;
}

Fixed Snapped(Fixed c, double step) { return DoubleToFixed(step * RoundDouble(FixedToDouble(c) / step)); }

bool SnapPoint(PathPoint& p, double step) {
  FixedPoint q{p.x, p.y};
  if (!SnapCoordToGrid(q, step)) return false;
  p.x = q.x;
  p.y = q.y;
  return true;
}

struct GridWalk {
  double step;
  uint32_t flags;
  bool all;
  bool moved = false;
};

bool AlignTriple(TripleWalkRecord& r, void* data) {
  GridWalk& g = *static_cast<GridWalk*>(data);
  if (!g.all && !(r.triple.on.flags & kPointSelected)) return false;
  const Fixed x = r.triple.on.x, y = r.triple.on.y;
  bool changed = false;
  if (SnapPoint(r.triple.on, g.step)) {
    const Fixed dx = r.triple.on.x - x, dy = r.triple.on.y - y;
    for (PathPoint* h : {&r.triple.in, &r.triple.out}) {
      h->x += dx;
      h->y += dy;
    }
    changed = true;
  }
  if (g.flags & kGridSnapHandles) {
    changed |= SnapPoint(r.triple.in, g.step);
    changed |= SnapPoint(r.triple.out, g.step);
  }
  if (changed) {
    r.changed = 1;
    g.moved = true;
  }
  return false;
}

// The character's hints without the selected ones; none when no hint is selected.
ObjRef HintsWithoutSelected(ObjRef hints) {
  if (hints == kNullObject || CharHintCountSelected(hints) == 0) return kNullObject;
  return Building(static_cast<ObjRef>(Send(hints, kMsgClone)), [](ObjRef copy) {
    for (int32_t type = 0; type < 4; ++type) {
      const ObjRef list = GetHintOfType(copy, type, 1);
      if (list == kNullObject) continue;
      std::vector<Hint> kept;
      for (int32_t i = 0, n = CharHintCount(copy, type); i < n; ++i) {
        Hint h;
        GetNdxHint(list, i, &h);
        if (!(h.flags & kHintSelected)) kept.push_back(h);
      }
      AtomSetSize(list, 0);
      for (const Hint& h : kept) AppendHint(list, h);
    }
    SetCharHintFlags(copy, GetCharHintFlags(copy) | kHintSetFixed);
  });
}

}  // namespace

ObjRef OutlineFilteredCopy(ObjRef outline, int mode) {
  return Building(EmptyClone(outline), [&](ObjRef copy) { FilterInto(outline, mode, CompPathList(copy)); });
}

ObjRef OutlineSplitAtSelected(ObjRef outline) {
  return Building(OutlineFilteredCopy(outline, kFilterSplit), DropEmptyPaths);
}

ObjRef OutlineCopySelected(ObjRef outline) { return OutlineFilteredCopy(outline, kFilterSelected); }

ObjRef OutlineDeleteSelected(ObjRef outline, bool cut) {
  if (cut) return Building(OutlineFilteredCopy(outline, kFilterUnselected), DropEmptyPaths);
  return Building(static_cast<ObjRef>(Send(outline, kMsgClone)), [](ObjRef copy) {
    // Each selected point goes, its two curves merged into one of nearly the same shape.
    bool only_selected = true;
    PathTripleSegForAll(copy, SegmentRemovePoint, &only_selected);
    // Selected components go too.
    const ObjRef list = CompPathList(copy);
    for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
      const ObjRef item = MListAt(list, i);
      if (item != kNullObject && IsKindOf(item, kClassCharCompPath) && IsSelectedComponent(item))
        MListDelIndex(list, i);
    }
    DropEmptyPaths(copy);
  });
}

ObjRef OutlineRetractSelectedHandles(ObjRef outline) {
  return ChangedSelected(outline, [](PathTriple& t) {
    for (PathPoint* h : {&t.in, &t.out}) {
      h->x = t.on.x;
      h->y = t.on.y;
      h->flags &= ~kHandleAutomatic;
    }
    t.on.flags &= ~kHandleAutomatic;
  });
}

ObjRef OutlineAlignSelected(ObjRef outline, bool x_axis, Fixed value) {
  return ChangedSelected(outline, [&](PathTriple& t) {
    const Fixed d = value - (x_axis ? t.on.x : t.on.y);
    for (PathPoint* p : {&t.in, &t.on, &t.out}) (x_axis ? p->x : p->y) += d;
  });
}

ObjRef CharRetractHandlesCommand(ObjRef character, ObjRef target) {
  return OutlineCommand(character, target, kRetractHandlesNumber,
                        [](ObjRef o, const void*) { return OutlineRetractSelectedHandles(o); }, nullptr);
}

ObjRef CharAlignPointsCommand(ObjRef character, ObjRef target, bool x_axis, Fixed value) {
  struct Align {
    bool x;
    Fixed v;
  } align{x_axis, value};
  return OutlineCommand(character, target, kAlignPointsNumber,
                        [](ObjRef o, const void* d) {
                          const auto* a = static_cast<const Align*>(d);
                          return OutlineAlignSelected(o, a->x, a->v);
                        },
                        &align);
}

ObjRef CharSplitPointsCommand(ObjRef character, ObjRef target) {
  return OutlineCommand(character, target, kSplitPointsNumber,
                        [](ObjRef o, const void*) { return OutlineSplitAtSelected(o); }, nullptr);
}

namespace {

ObjRef NewDeleteSelectionCommand(ObjRef target, int16_t number) {
  return static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, target, int32_t(number)));
}

}  // namespace

ObjRef CharDeleteSelectionCommand(ObjRef character, bool cut, ObjRef target, int16_t number) {
  const ObjRef command = NewDeleteSelectionCommand(target, number);
  bool hints_go = false;
  bool recorded = false;
  const auto put = [&](uint16_t tag, ObjRef value) {
    recorded = true;
    const ObjRef held = Retain(value);
    WithCleanupOnFailure(
        [&] {
          Send(command, kMsgTDCPutObj, character, int32_t(tag), 0, held);
          Send(command, kMsgTDCDictChanged, character, int32_t(tag));
        },
        [&] { Release(held); });
    Release(held);
  };
  WithCleanupOnFailure(
      [&] {
        const ObjRef outline = TagObjectIfKnown(character, kTagPath);
        int16_t last = 0;
        if (outline != kNullObject &&
            (PathCountSelected(outline, nullptr) > 0 || CharCountSelectedComps(outline, nullptr, &last) > 0)) {
          put(kTagPath, OutlineDeleteSelected(outline, cut));
        }
        if (const ObjRef hints = HintsWithoutSelected(TagObjectIfKnown(character, kTagHints))) {
          put(kTagHints, hints);
          hints_go = true;
        }
        if (const ObjRef bits = BitsWithoutSelected(TagObjectIfKnown(character, kTagBits), true)) put(kTagBits, bits);
        if (!recorded) Send(command, kMsgTDCDictChanged, character, kSomethingChanged);
      },
      [&] { SendFree(command); });
  if (!hints_go) return command;
  ObjRef multi = kNullObject;
  bool handed_over = false;
  WithCleanupOnFailure([&] { multi = CommandWithHintHooks(character, command, target, number, handed_over); },
                       [&] {
                         if (!handed_over) SendFree(command);
                       });
  return multi;
}

bool SnapCoordToGrid(FixedPoint& p, double step) {
  const FixedPoint q{Snapped(p.x, step), Snapped(p.y, step)};
  const bool moved = q.x != p.x || q.y != p.y;
  p = q;
  return moved;
}

bool OutlineAlignToGrid(ObjRef outline, double step, uint32_t flags, bool all) {
  if (outline == kNullObject || step <= 0) return false;
  GridWalk walk{step, flags, all};
  PathTripleForAll(outline, AlignTriple, &walk);
  return walk.moved;
}

bool CharAlignToGrid(ObjRef character, const GridRecord& grid) {
  // Read through the tag messages, so that an edit command answers with its working copy.
  const ObjRef outline = CharOutline(character);
  if (!OutlineAlignToGrid(outline, grid.step, grid.flags, grid.all)) return false;
  PutObject(character, kTagPath, 0, outline);
  Send(character, kMsgTagDictChanged, int32_t(kTagPath));
  return true;
}

bool CharAlignWidthToGrid(ObjRef character, double step) {
  if (step <= 0) return false;
  bool changed = false;
  for (uint16_t tag : {kTagWidth, kTagVertWidth}) {
    const Fixed v = TagReal(character, tag);
    const Fixed snapped = DoubleToFixed(RoundDouble(FixedToDouble(v) / step) * step);
    if (snapped == v) continue;
    PutReal(character, tag, 0, snapped);
    Send(character, kMsgTagDictChanged, int32_t(tag));
    changed = true;
  }
  return changed;
}

uint8_t TripleSetAll(PathTriple& t, uint32_t w) {
  for (PathPoint* h : {&t.in, &t.out}) {
    const uint16_t old_automatic = h->flags & kHandleAutomatic;
    h->flags = static_cast<uint16_t>((w & kTypeAutomaticHandles) | ((w & kTypeKeepAutomatic) ? old_automatic : 0));
    h->type = kPointCubic;
  }
  t.on.flags = static_cast<uint16_t>((w & kTypeBits) | kPointSelected);
  t.on.type = kPointOnCurve;
  return (w & kTypeReportOutgoing) ? kPartOutgoing : (w & kTypeReportIncoming) ? kPartIncoming : kPartOnCurve;
}

void OutlineSetPointType(ObjRef outline, ElementRef& ref, uint32_t word) {
  const bool hit_only = KindIs(ref.kind, kTagPath);
  if (outline == kNullObject || (!hit_only && ref.kind != kElementSelection)) return;
  for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
    PathTriple t = TripleAt(outline, i);
    if (hit_only ? i != ref.index : !Selected(t)) continue;
    const uint32_t w = (word & kTypeKeep) ? (word & ~kTypeKeep) | (t.on.flags & kTypeBits) : word;
    const uint8_t part = TripleSetAll(t, w);
    PathSetTriple(outline, i, t);
    if (hit_only) ref = {ElementKind(kTagPath), static_cast<uint16_t>(i), part, static_cast<uint8_t>((w >> 9) & 1)};
  }
}

void CharSendToPaths(ObjRef character, ElementRef& ref, uint32_t word) {
  OutlineSetPointType(TagObjectIfKnown(character, kTagPath), ref, word);
}

ObjRef BitsWithoutSelected(ObjRef bits, bool only_selected) {
  if (bits == kNullObject) return kNullObject;
  const ObjRef copy = MListDeepClone(bits);
  const int32_t before = MListSize(copy);
  for (int32_t i = before - 1; i >= 0; --i) {
    const ObjRef b = MListAt(copy, i);
    if (b != kNullObject && (!only_selected || BitmapSelected(b))) MListDelIndex(copy, i);
  }
  if (MListSize(copy) == before) {
    SendFree(copy);
    return kNullObject;
  }
  return copy;
}

ObjRef BitsCopySelected(ObjRef bits) {
  if (bits == kNullObject || MListSize(bits) == 0) return kNullObject;
  return Building(NewMList(ClassOf(bits), kClassBitmap), [&](ObjRef copy) {
    for (int32_t i = 0; i < MListSize(bits); ++i) {
      const ObjRef b = MListAt(bits, i);
      if (b != kNullObject && BitmapSelected(b)) MListInsLast(copy, static_cast<ObjRef>(Send(b, kMsgClone)));
    }
  });
}
