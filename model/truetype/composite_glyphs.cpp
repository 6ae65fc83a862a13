#include "model/truetype/composite_glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "model/truetype/glyph_conversion.h"
#include "model/truetype/glyph_objects.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr Fixed kSameScale = 32;  // 32/65536

int16_t OffsetFor(Fixed t, Fixed scale) { return FontToInternalUnitsRounded(FixedDivide(t, scale)); }

// Drops fractions below 256/65536: they are noise of earlier arithmetic, not a scale.
void DropTinyFractions(XformRecord& m) {
  for (int32_t* v : {&m.a, &m.b, &m.c, &m.d})
    if ((static_cast<uint32_t>(*v) & 0xFFFF) < 256) *v = static_cast<int32_t>(static_cast<uint32_t>(*v) & 0xFFFF0000u);
}

Fixed AbsFixed(Fixed v) { return v < 0 ? -v : v; }

// The stream on the written 'glyf' data, as a filter.
class GlyfStream {
 public:
  explicit GlyfStream(TrueTypeGlyphContext& context) : context_(context) {
    if (auto* filter = dynamic_cast<Filter*>(context.stream.get()))
      filter_ = filter;
    else
      front_ = std::make_shared<Filter>(context.stream), filter_ = front_.get();
  }
  Filter& filter() { return *filter_; }
  // Positions the stream on the glyph; false when loca has no such glyph.
  bool Seek(int32_t index) {
    if (index < 0 || size_t(index) >= context_.loca.size()) return false;
    MStreamSetPosition(*filter_, context_.glyf_base + static_cast<int32_t>(context_.loca[size_t(index)]));
    return true;
  }
  int16_t PeekContours() {
    const int32_t at = MStreamGetPosition(*filter_);
    const int16_t contours = MStreamReadShort(*filter_);
    MStreamSetPosition(*filter_, at);
    return contours;
  }
  // Whether loca gives the glyph any bytes.
  bool HasBytes(int32_t index) {
    const size_t i = size_t(index);
    return i + 1 < context_.loca.size() ? context_.loca[i + 1] > context_.loca[i] : true;
  }

 private:
  TrueTypeGlyphContext& context_;
  std::shared_ptr<Filter> front_;
  Filter* filter_ = nullptr;
};

// Totals with each glyph measured once, and a component that refers back to a glyph on the
// current chain counted as nothing.
class StatsWalk {
 public:
  explicit StatsWalk(TrueTypeGlyphContext& context) : stream_(context) {}

  CompGlyphTotals Measure(int32_t index) {
    if (const auto it = done_.find(index); it != done_.end()) return it->second;
    CompGlyphTotals totals;
    if (std::find(chain_.begin(), chain_.end(), index) != chain_.end()) return totals;
    if (!stream_.Seek(index) || !stream_.HasBytes(index)) return done_[index] = totals;
    const int16_t contours = stream_.PeekContours();
    if (contours == 0) return done_[index] = totals;
    const ObjRef glyph = ReadGlyphFromStream(stream_.filter());
    chain_.push_back(index);
    WithCleanupOnFailure(
        [&] {
          if (contours == -1) {
            const std::vector<ComponentRecord> elements = CompGlyphElements(glyph);
            totals.elements = static_cast<uint16_t>(elements.size());
            for (const ComponentRecord& e : elements) {
              const CompGlyphTotals child = Measure(e.glyph);
              totals.points = static_cast<uint16_t>(totals.points + child.points);
              totals.contours = static_cast<uint16_t>(totals.contours + child.contours);
              totals.depth = std::max<uint16_t>(totals.depth, static_cast<uint16_t>(child.depth + 1));
              totals.elements = std::max(totals.elements, child.elements);
            }
          } else if (contours > 0) {
            int16_t last = -1;
            GetNdxEndPt(glyph, contours - 1, last);
            totals.points = static_cast<uint16_t>(last + 1);
            totals.contours = static_cast<uint16_t>(contours);
          }
        },
        [&] { SendFree(glyph); });
    chain_.pop_back();
    SendFree(glyph);
    return done_[index] = totals;
  }

 private:
  GlyfStream stream_;
  std::vector<int32_t> chain_;
  std::map<int32_t, CompGlyphTotals> done_;
};

// The position of point `n` of a glyph, or false when the glyph has no such point.
bool GlyphPointAt(TrueTypeGlyphContext& context, int32_t glyph_index, int32_t n, GlyphPointRecord& out) {
  if (context.services == nullptr) return false;
  const ObjRef glyph = context.services->GlyphAt(glyph_index);
  return glyph != kNullObject && IsKindOf(glyph, kClassBasicGlyph) && GetGlyphPoint(glyph, n, out);
}

}  // namespace

ObjRef CharToCompGlyph(ObjRef character, TrueTypeGlyphContext& context) {
  const ComponentOutlineCounts kinds = CountCharacterPathKinds(character);
  if (kinds.components == 0) return kNullObject;
  const ObjRef glyph = NewCompGlyph();
  context.current_composite = glyph;
  WithCleanupOnFailure(
      [&] {
        // The box of the whole outline, components included; a composite of empty glyphs (a
        // no-break space made of the space) has none and answers zeros.
        Rect box{};
        CharGetBBox(character, &box);
        if (box.left > box.right || box.top > box.bottom) box = Rect{0, 0, 0, 0};
        SetGlyphInfo(glyph, {-1, FontToInternalUnitsRounded(std::min(box.left, box.right)),
                             FontToInternalUnitsRounded(std::min(box.top, box.bottom)),
                             FontToInternalUnitsRounded(std::max(box.left, box.right)),
                             FontToInternalUnitsRounded(std::max(box.top, box.bottom))});
        if (kinds.outlines > 0) {
          ComponentRecord own;
          own.glyph = context.next_glyph_index;
          own.transform = IdentityXform;
          AppendCompGlyphElement(glyph, own);
        }
        const ObjRef list = CompPathList(TagObject(character, kTagPath));
        for (int32_t i = 0; i < MListSize(list); ++i) {
          const ObjRef path = MListAt(list, i);
          if (path == kNullObject || !IsKindOf(path, kClassCharCompPath)) continue;
          ComponentRecord e;
          e.flags = kCompUnresolved;
          e.glyph = static_cast<uint16_t>(CharCompNumber(path));
          XformRecord m;
          CharCompMatrix(path, &m, nullptr);
          if (m.flags & kXformFloat) {
            XformMakeFixed(m, true);
            m.flags &= ~kXformFloat;
            XformUpdateFlags(m, false);
          }
          DropTinyFractions(m);
          Fixed sx = std::max(AbsFixed(m.a), AbsFixed(m.b));
          if (std::abs(AbsFixed(m.a) - AbsFixed(m.c)) <= kSameScale) sx *= 2;
          Fixed sy = std::max(AbsFixed(m.c), AbsFixed(m.d));
          if (std::abs(AbsFixed(m.b) - AbsFixed(m.d)) <= kSameScale) sy *= 2;
          e.dx = OffsetFor(m.tx, sx);
          e.dy = OffsetFor(m.ty, sy);
          // Offsets divided by the scale must be scaled again by whoever places them.
          if (sx != kFixedOne || sy != kFixedOne) e.flags |= kCompScaledOffset;
          e.transform = m;
          AppendCompGlyphElement(glyph, e);
        }
      },
      [&] {
        SendFree(glyph);
        context.current_composite = kNullObject;
      });
  return glyph;
}

ObjRef CompGlyphToChar(ObjRef glyph, TrueTypeGlyphContext& context) {
  const ObjRef character = NewChar(kClassOutlineCharacter, context.character_number, context.font);
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = CompPathList(TagObject(character, kTagPath));
        const std::vector<ComponentRecord> elements = CompGlyphElements(glyph);
        const int32_t base = elements.empty() ? 0 : elements[0].glyph;
        for (const ComponentRecord& e : elements) {
          int32_t x = e.dx, y = e.dy;
          if (!(e.flags & kCompArgsAreXY)) {
            // Point numbers are unsigned; a point that does not exist places nothing.
            const bool words = e.flags & kCompArgsAreWords;
            const int32_t n1 = words ? uint16_t(e.dx) : uint8_t(e.dx);
            const int32_t n2 = words ? uint16_t(e.dy) : uint8_t(e.dy);
            GlyphPointRecord p1, p2;
            if (GlyphPointAt(context, base, n1, p1) && GlyphPointAt(context, e.glyph, n2, p2)) {
              x = p1.x - p2.x;
              y = p1.y - p2.y;
            } else {
              x = y = 0;
            }
          }
          const ObjRef component = context.services ? context.services->GlyphAt(e.glyph) : kNullObject;
          if (component != kNullObject && e.glyph < context.hmtx.size())
            x += GetGlyphInfo(component).x_min - context.hmtx[e.glyph].second;
          XformRecord t = e.transform;
          t.tx = static_cast<Fixed>(static_cast<uint32_t>(x) << 16);
          t.ty = static_cast<Fixed>(static_cast<uint32_t>(y) << 16);
          XformUpdateFlags(t, false);
          const int32_t number = context.services ? context.services->CharOfGlyph(e.glyph) : 0xFFFF;
          MListInsLast(list, NewCharComp(context.font, t, number));
        }
      },
      [&] { SendFree(character); });
  return character;
}

CompGlyphTotals CompGlyphStats(int32_t glyph_index, TrueTypeGlyphContext& context) {
  return StatsWalk(context).Measure(glyph_index);
}

void CompGlyphResolveAll(TrueTypeGlyphContext& context) {
  GlyfStream stream(context);
  const int32_t saved = MStreamGetPosition(stream.filter());
  ObjRef glyph = kNullObject;
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 2; i < context.next_glyph_index; ++i) {
          if (!stream.Seek(i) || !stream.HasBytes(i) || stream.PeekContours() != -1) continue;
          const int32_t at = MStreamGetPosition(stream.filter());
          glyph = ReadGlyphFromStream(stream.filter());
          std::vector<ComponentRecord> elements = CompGlyphElements(glyph);
          context.max_component_elements =
              std::max<uint16_t>(context.max_component_elements, static_cast<uint16_t>(elements.size()));
          for (size_t k = 0; k < elements.size(); ++k) {
            ComponentRecord& e = elements[k];
            if (!(e.flags & kCompUnresolved)) continue;
            e.glyph = context.services ? context.services->GlyphOfChar(e.glyph) : 0;
            e.flags &= ~kCompUnresolved;
            SetCompGlyphElement(glyph, int32_t(k), e);
          }
          MStreamSetPosition(stream.filter(), at);
          WriteGlyphToStream(glyph, stream.filter());
          SendFree(glyph);
          glyph = kNullObject;
        }
        StatsWalk stats(context);
        for (int32_t i = 2; i < context.next_glyph_index; ++i) {
          const CompGlyphTotals t = stats.Measure(i);
          if (t.elements == 0) continue;
          context.max_composite_points = std::max(context.max_composite_points, t.points);
          context.max_composite_contours = std::max(context.max_composite_contours, t.contours);
          context.max_component_elements = std::max(context.max_component_elements, t.elements);
          context.max_component_depth = std::max(context.max_component_depth, t.depth);
        }
      },
      [&] {
        if (glyph != kNullObject) SendFree(glyph);
        MStreamSetPosition(stream.filter(), saved);
      });
  MStreamSetPosition(stream.filter(), saved);
}
