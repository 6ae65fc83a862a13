// Glyph instances and copies, doubled masters, the point transforms of one master, the
// glyph-level drivers of the curve converters, reversal, extreme points and the refresh that
// ends every outline edit.
#include <cstring>
#include <vector>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/hint_program_reversal.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/filter_iterators.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"
#include "fontlib/outline/to_splines.h"

namespace fontlib {

namespace {

// Nodes have no fixed size, as each holds points for every master, so they are walked with
// Next(masters) and not by array index.
const NODE* FirstNode(const CONTOUR& c) { return reinterpret_cast<const NODE*>(c.nodes); }

// The blend of one i16 per master with the x weights.
int16_t BlendShortsX(const MM_WEIGHTS& w, const int16_t* values) {
  // The values lie next to each other, one per master, hence a stride of one int16_t.
  return w.BlendShortX(values, sizeof(int16_t));
}

SHORTPOINT RoundedPoint(double x, double y) { return SHORTPOINT(RoundToInt(x), RoundToInt(y)); }

// Every quadratic piece of a several-master outline as one cubic of the same shape (the
// exact degree elevation, rounded), written in every master alike so that the masters stay
// compatible; implied on-curve points become real ones. map (source nodes + 2 entries) gets
// -1 for the old off-curve nodes and the new index of every other node.
class QuadraticElevation {
 public:
  QuadraticElevation(const CONTOUR& source, CONTOUR* target, int32_t* map)
      : source_(source), target_(target), map_(map), M_(source.masters) {}

  // Walks the nodes with three points per master: the path's start, the current on-curve point and
  // at most one pending off-curve point. A cubic is emitted as soon as the end of the pending
  // piece is known.
  void Run() {
    const NODE* node = FirstNode(source_);
    for (int32_t i = 0; i < source_.nodeCount; ++i, node = node->Next(M_)) {
      const int type = node->GetType();
      if (type == kNodeMove) {
        // A run left open by the previous path closes onto that path's start, so this has to
        // happen before start_ is overwritten. At the first move node nothing is pending and
        // start_ is not read.
        FlushOnto(start_, node->Flags());
        Take(start_, node);
        Take(current_, node);
        map_[i] = Append(node);
      } else if (type == kNodeQuadratic) {
        // A second off-curve point in a row ends the pending piece at the implied midpoint: (0,
        // 100) and (100, 100) give (50, 100). That point becomes the new current point.
        if (pending_) {
          SHORTPOINT mid[kMaxMasters];
          for (int32_t m = 0; m < M_; ++m) {
            SHORTPOINT p = node->Point(M_, m, 0);
            mid[m] = RoundedPoint((off_[m].x + p.x) / 2.0, (off_[m].y + p.y) / 2.0);
          }
          EmitPiece(mid, offFlags_);
        }
        Take(off_, node);
        offFlags_ = node->Flags();
        pending_ = true;
        map_[i] = -1;
      } else if (type == kNodeLine && pending_) {
        // The line node is the on-curve end of the run, so it has no node of its own in the target
        // and maps to the cubic that replaces it.
        SHORTPOINT end[kMaxMasters];
        Take(end, node);
        map_[i] = EmitPiece(end, node->Flags());
      } else {
        // A cubic after off-curve points ends their run at the last off-curve point.
        if (pending_) FlushOnto(off_, offFlags_);
        Take(current_, node);
        map_[i] = Append(node);
      }
    }
    // The last path has no move node after it to flush its pending run.
    FlushOnto(start_, offFlags_);
    int32_t n = source_.nodeCount;
    // The two extra entries map the positions just past the old last node to those just past the
    // new one, so references to the end of the outline stay at the end.
    map_[n] = target_->nodeCount;
    map_[n + 1] = target_->nodeCount + 1;
  }

 private:
  void Take(SHORTPOINT* out, const NODE* node) const {
    for (int32_t m = 0; m < M_; ++m) out[m] = node->Point(M_, m, 0);
  }
  int32_t Append(const NODE* node) {
    target_->AppendNode(node);
    return target_->nodeCount - 1;
  }
  void FlushOnto(const SHORTPOINT* end, uint16_t flags) {
    if (pending_) EmitPiece(end, flags);
  }
  // The cubic from the current point through the pending off-curve point to `end`.
  int32_t EmitPiece(const SHORTPOINT* end, uint16_t flags) {
    NODE_BUFFER buffer;
    // Keeps flag bits 8 to 14 and replaces the low byte, which holds the node type, with the cubic
    // type.
    buffer.SetFlags(static_cast<uint16_t>((flags & 0x7F00) | kNodeCubic));
    for (int32_t m = 0; m < M_; ++m) {
      const SHORTPOINT& p0 = current_[m];
      const SHORTPOINT& q = off_[m];
      const SHORTPOINT& p2 = end[m];
      buffer.SetPoint(M_, p2, m, 0);
      // Each control lies two thirds of the way from an end point to the off-curve point. For (0,
      // 0), (30, 60), (60, 0) the controls are (20, 40) and (40, 40). Points 1 and 2 are the
      // controls; point 0 is the end.
      buffer.SetPoint(M_, RoundedPoint(p0.x + (q.x - p0.x) * 2.0 / 3.0, p0.y + (q.y - p0.y) * 2.0 / 3.0), m, 1);
      buffer.SetPoint(M_, RoundedPoint(p2.x + (q.x - p2.x) * 2.0 / 3.0, p2.y + (q.y - p2.y) * 2.0 / 3.0), m, 2);
      // p0 refers to current_[m], so this assignment must come after both controls are computed.
      current_[m] = p2;
    }
    pending_ = false;
    target_->AppendNode(buffer);
    return target_->nodeCount - 1;
  }

  const CONTOUR& source_;
  CONTOUR* target_;
  int32_t* map_;
  const int32_t M_;
  SHORTPOINT current_[kMaxMasters];
  SHORTPOINT start_[kMaxMasters];
  SHORTPOINT off_[kMaxMasters];
  uint16_t offFlags_ = kNodeQuadratic;
  bool pending_ = false;
};

}  // namespace

GLYPH::GLYPH(const GLYPH* source) : GLYPH(1) {
  if (source != nullptr) Assign(source);
}

// Builds a one-master glyph from master m of the source, or the blend with weights w when m is
// negative. Hints, guides, mask and layout are reduced the same way. A null source leaves an empty
// glyph.
GLYPH::GLYPH(const GLYPH* source, int32_t m, const MM_WEIGHTS* w) : GLYPH(1) {
  if (source == nullptr) return;
  // There is nothing to pick or blend, so the full copy is used, and m and w are ignored.
  if (source->masters == 1) {
    Assign(source);
    return;
  }
  const bool blend = m < 0;
  // A master index past the end falls back to master 0 for everything below.
  if (!blend && m >= source->masters) m = 0;
  {
    CONTOUR outline(*source, blend ? -1 : m, w);
    // The qualified call replaces only the outline; the other members are copied one by one below.
    CONTOUR::Assign(&outline);
  }
  label = source->label;
  userValue = source->userValue;
  if (source->hints != nullptr) {
    hints = new HINTS(1);
    hints->MakeInstance(*source->hints, m, w);
  }
  if (source->guides != nullptr) {
    guides = new HINTS2(1);
    guides->MakeInstance(*source->guides, m, w);
  }
  // The value tables are only created here. They are filled further down, and only if the source
  // has them.
  if (source->firstValues != nullptr) firstValues = new KERNVALUES(1, true);
  if (source->secondValues != nullptr) secondValues = new KERNVALUES(1, true);
  if (source->mask != nullptr) {
    mask = new CONTOUR(*source->mask, blend ? -1 : m, w);
    std::memcpy(maskOffsets, source->maskOffsets, sizeof maskOffsets);
  }
  firstPairs.CopyFrom(&source->firstPairs);
  secondPairs.CopyFrom(&source->secondPairs);
  keyedClasses.CopyFrom(&source->keyedClasses);
  glyphClass = source->glyphClass;
  if (source->layout != nullptr) {
    layout = new GLYPH_LAYOUT();
    layout->CopyForInstance(source->layout, m, w);
  }
  extraPoint = source->extraPoint;
  if (source->ttInstructions != nullptr && source->ttInstructionCount > 0) {
    ttInstructions = DupBlock(source->ttInstructions, source->ttInstructionCount);
    // The count is taken over only if the copy succeeded, so it is never non-zero with a null
    // pointer.
    ttInstructionCount = ttInstructions != nullptr ? source->ttInstructionCount : 0;
  }
  if (source->blockA != nullptr) {
    blockA = DupBlock(source->blockA, source->blockASize);
    blockASize = blockA != nullptr ? source->blockASize : 0;
  }
  if (source->blockB != nullptr) {
    blockB = DupBlock(source->blockB, source->blockBSize);
    blockBSize = blockB != nullptr ? source->blockBSize : 0;
  }

  // A blend was asked for but there is nothing to blend with; both early returns below depend on
  // this.
  const bool noWeights = blend && w == nullptr;
  if (source->components != nullptr && source->components->count > 0) {
    // A blend without weights stops at the first component: the later parts stay empty.
    if (noWeights) return;
    components = new GlyphComponents();
    components->Reserve(source->components->count);
    for (int32_t i = 0; i < source->components->count; ++i) {
      const COMPONENT& from = source->components->data[i];
      COMPONENT one;
      if (blend) {
        // Offsets are stored as one point per master, so a stride of a whole point steps from x to
        // x, and likewise from y to y.
        SHORTPOINT offset(w->BlendShortX(&from.offsets[0].x, sizeof(SHORTPOINT)),
                          w->BlendShortY(&from.offsets[0].y, sizeof(SHORTPOINT)));
        DPOINT scale(w->BlendDoubleX(&from.scales[0].x, sizeof(DPOINT)),
                     w->BlendDoubleY(&from.scales[0].y, sizeof(DPOINT)));
        one.SetSingle(from.glyph, offset, scale);
      } else {
        one.SetSingle(from.glyph, from.offsets[m], from.scales[m]);
      }
      components->Append(&one, 1);
    }
  }

  struct PairBlock {
    const ITEMARRAY<int32_t>& partners;
    const KERNVALUES* from;
    KERNVALUES* to;
  };
  // First and second pairs are handled alike: one value per partner, written at the same index as
  // the partner in its list.
  for (PairBlock list : {PairBlock{source->firstPairs, source->firstValues, firstValues},
                         PairBlock{source->secondPairs, source->secondValues, secondValues}}) {
    if (list.from == nullptr || list.to == nullptr) continue;
    for (int32_t i = 0; i < list.partners.count; ++i) {
      const int16_t* values = list.from->data + static_cast<size_t>(i) * list.from->itemsPerEntry;
      // The partner list can be longer than the value table; partners past its end get 0 instead
      // of reading beyond the data.
      if (i >= list.from->count) values = nullptr;
      int16_t value = 0;
      // A blend without weights uses master 0's value. For master values 10 and 30, m = 1 gives
      // 30.
      if (values != nullptr) value = blend && w != nullptr ? BlendShortsX(*w, values) : values[blend ? 0 : m];
      *list.to->At(i) = value;
    }
  }
  // Without weights the instance ends here, so advance, bottom, name, note, named points and
  // unicodes are left as the one-master constructor set them.
  if (noWeights) return;

  if (blend) {
    advances[0] = SHORTPOINT(w->BlendShortX(&source->advances[0].x, sizeof(SHORTPOINT)),
                             w->BlendShortY(&source->advances[0].y, sizeof(SHORTPOINT)));
    bottoms[0] = BlendShortsX(*w, source->bottoms);
  } else {
    advances[0] = source->advances[m];
    bottoms[0] = source->bottoms[m];
  }
  SetName(source->name, 0);
  SetNote(source->note);
  namedPoints.Reserve(source->namedPoints.count);
  for (int32_t i = 0; i < source->namedPoints.count; ++i) {
    const NAMED_POINT& from = source->namedPoints.data[i];
    NAMED_POINT point;
    point.Init();
    SetString(&point.name, from.name);
    // Only entry 0 is filled, as the instance has a single master.
    point.positions[0] = blend ? w->BlendPoint(from.positions) : from.positions[m];
    namedPoints.Append(&point, 1);
  }
  SetString(&extraText, source->extraText);
  CopyUnicodes(source);
  identityChanged = source->identityChanged;
}

namespace {

int TransformMaster(GLYPH* glyph, int32_t m, PointFunction f, const double* parameters,
                    const SHORTPOINT& point, uint32_t flags) {
  // Moved points make the TrueType data outdated, so it is cleared before the change. Flag 0x20
  // keeps it, and so does a glyph whose mask stands in for its outline.
  if (!(flags & 0x20) && !glyph->maskFlag) glyph->ClearTrueTypeData();
  return glyph->ApplyPointFunction(m, f, parameters, point, flags);
}

}  // namespace

// This and the three methods below differ only in the point function; they share the clearing rule
// and return what ApplyPointFunction returns.
int GLYPH::MoveMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags) {
  return TransformMaster(this, m, MovePoint, parameters, point, flags);
}

int GLYPH::SkewMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags) {
  return TransformMaster(this, m, SlantPoint, parameters, point, flags);
}

int GLYPH::RotateMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags) {
  return TransformMaster(this, m, RotatePoint, parameters, point, flags);
}

int GLYPH::ScaleMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags) {
  return TransformMaster(this, m, ScalePoint, parameters, point, flags);
}

// Converts into a scratch outline, since the source nodes are still being read, then swaps it in
// and renumbers the node references through the map.
void GLYPH::ToCubic() {
  CONTOUR scratch(masters);
  // Sized from the old node count, so it has to be created before the outline is replaced. The two
  // extra entries stand for positions past the end.
  std::vector<int32_t> map(static_cast<size_t>(nodeCount) + 2, -1);
  if (masters == 1) {
    SIMPLE_ITERATOR rebuild(&scratch);
    // Iterate feeds this outline to the converter, which passes its curves on to rebuild, and that
    // writes them into scratch.
    TO_CURVES_ITERATOR converter(&rebuild, this);
    Iterate(&converter, 0, 0, 0);
    map = std::move(converter.nodeMap);
  } else {
    // The run fitter fits one master at a time; several masters keep their node structure
    // only when every master converts alike, which the exact elevation guarantees.
    QuadraticElevation(*this, &scratch, map.data()).Run();
  }
  CONTOUR::Assign(&scratch);
  RemapNodes(map.data(), static_cast<int32_t>(map.size()));
  ClearTrueTypeGlyph();
  // Comes last because it works on the new nodes.
  ComputeSmoothFlags(0);
}

int GLYPH::ToQuadratic() {
  CONTOUR scratch(masters);
  // Links name nodes that are about to disappear, so they are held as stems during the conversion.
  // EndOutlineEdit attaches them to nodes again and must therefore run after the new outline is
  // assigned.
  if (hints != nullptr) hints->BeginOutlineEdit(this);
  if (masters == 1) {
    SIMPLE_ITERATOR rebuild(&scratch);
    TO_SPLINES_ITERATOR converter(&rebuild, this);
    Iterate(&converter, 0, 0, 0);
    RemapNodes(converter.nodeMap.data(), static_cast<int32_t>(converter.nodeMap.size()));
  } else {
    TO_BSPLINE_MM sink(&scratch);
    // A cubic node holds its controls and its end but not its start, so the previous node's end
    // point is remembered for each master.
    POINT start[kMaxMasters];
    CURVE cubics[kMaxMasters];
    const NODE* node = FirstNode(*this);
    for (int32_t i = 0; i < nodeCount; ++i, node = node->Next(masters)) {
      if (node->GetType() == kNodeCubic) {
        for (int32_t m = 0; m < masters; ++m) {
          cubics[m] = CURVE(start[m], POINT::FromShortPoint(node->Point(masters, m, 1)),
                            POINT::FromShortPoint(node->Point(masters, m, 2)),
                            POINT::FromShortPoint(node->Point(masters, m, 0)));
        }
        // The cubics of every master are converted in one call, as the masters must end up with
        // the same node structure.
        TO_BSPLINE_MM::ConvertCubics(&sink, cubics, masters);
      } else {
        scratch.AppendNode(node);
      }
      // Updated after each node of whatever type, because any of them can precede a cubic.
      for (int32_t m = 0; m < masters; ++m) start[m] = POINT::FromShortPoint(node->Point(masters, m, 0));
    }
  }
  CONTOUR::Assign(&scratch);
  if (hints != nullptr) hints->EndOutlineEdit(this);
  ClearTrueTypeGlyph();
  return 0;
}

void GLYPH::ReverseContours() {
  if (nodeCount == 0) return;
  const int32_t n = nodeCount;
  std::vector<int32_t> map(static_cast<size_t>(n) + 2, -1);
  // Reverses the nodes in place and fills the map from old to new numbers; the two end entries are
  // set by hand below.
  Reverse(map.data());
  map[n] = nodeCount;
  map[n + 1] = nodeCount + 1;
  // The groups of the hint program follow the points they cover, in the paths' new order;
  // the renumbering moves everything else.
  std::vector<HINTSTEP> program;
  if (hints != nullptr) {
    // The new program is worked out from the old one with the finished map and already uses the
    // new numbers. The list is cleared before RemapNodes and refilled afterwards, as the entries
    // would otherwise be renumbered twice.
    program = ProgramAfterReversal(hints->program, map.data(), n, nodeCount);
    hints->ClearProgram();
  }
  RemapNodes(map.data(), n + 2);
  if (hints != nullptr) hints->program.Append(program.data(), static_cast<int32_t>(program.size()));
}

// Splits curves at their extremes as found in master m and returns 1 if the node count changed,
// else 0.
int GLYPH::MakeExtremes(int32_t m, double tolerance) {
  CONTOUR scratch(masters);
  SIMPLE_ITERATOR rebuild(&scratch);
  // Keeps degenerate pieces, so that rebuilding alone does not drop nodes.
  rebuild.dropDegenerate = false;
  MAKE_EXTREMES_ITERATOR splitter(&rebuild);
  splitter.mergeFactor = tolerance;
  Iterate(&splitter, m, 0, 0);
  // Must be read before the outline is assigned, as both counts are equal afterwards. An outline
  // going from 12 to 14 nodes gives 1.
  const int changed = scratch.nodeCount != nodeCount ? 1 : 0;
  RefreshAfterEdit();
  // The new outline is put in place inside the bracket: links are turned into stems on the old
  // nodes and looked up again on the new ones.
  if (hints != nullptr) hints->BeginOutlineEdit(this);
  CONTOUR::Assign(&scratch);
  if (hints != nullptr) hints->EndOutlineEdit(this);
  ComputeSmoothFlags(0);
  return changed;
}

// Drops what an edit of the outline makes outdated and returns the glyph itself. While the mask
// stands in for the outline nothing is touched, since the real outline did not change.
GLYPH* GLYPH::RefreshAfterEdit() {
  if (maskFlag) return this;
  // Highlight and marker refer to nodes by index, which may now mean another node or none. The
  // marker is only forgotten here, not redrawn; SetMarker does the drawing.
  highlightNode = -1;
  highlightPart = 0;
  markerIndex = -1;
  markerKind = 0;
  ClearTrueTypeData();
  // Group entries of the program name nodes by number, so the program goes too; stems and links
  // stay.
  if (hints != nullptr) hints->ClearProgram();
  UpdateHintFlags();
  return this;
}

// Both parameters are ignored and the result is 0. The smooth flags are updated even when
// RefreshAfterEdit returns early for a mask.
int GLYPH::FinishEdit(int32_t, const CONTOUR*) {
  RefreshAfterEdit();
  UpdateSmoothFlags(nullptr);
  return 0;
}

}  // namespace fontlib
