/*
 * Turns an outline character into scan converter input, renders that at a strike's pixel size and
 * writes the outcome into the bitmap character's tags. GlyphOf does the reading: it walks the
 * path, calls itself for each component with the accumulated transform, and takes stems and zones
 * through the shared FontScanFacts. The rendering then goes either straight through RenderOutline
 * or through the remembered renderer held by CharRenderer, and both routes end in StoreRendering.
 * Reading may run the hint set-up, which can change the font's clusters, so it has to precede
 * whatever relies on those.
 */
#include "model/bitmaps/char_bitmap.h"

#include <algorithm>

#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/font_scan_facts.h"
#include "model/bitmaps/path_contours.h"
#include "model/bitmaps/render_memo.h"
#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"

namespace bitmaps {
namespace {

constexpr int32_t kZoneTopCluster = 9, kZoneBottomCluster = 8;

// A coordinate through the transform (none for null), as an x or a y.
Fixed Placed(const XformRecord* t, Fixed v, bool is_y) {
  if (t == nullptr) return v;
  FixedPoint p;
  // The other coordinate is passed as 0, so a skew or rotation adds nothing from it, while the
  // transform's shift still counts.
  XformPoint(*t, is_y ? 0 : v, is_y ? v : 0, p);
  return is_y ? p.y : p.x;
}

GlyphRect PlacedBox(const XformRecord* t, const Rect& r) {
  // The character's bounds keep the smallest y in `top`.
  if (t == nullptr) return {r.left, r.top, r.right, r.bottom};
  FixedPoint c[4];
  // A rotation or mirroring can make any corner the outermost one, so all four are compared; the
  // result is the upright box around them.
  XformRectCorners(*t, r, c);
  GlyphRect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const FixedPoint& p : c) {
    out.left = std::min(out.left, p.x), out.right = std::max(out.right, p.x);
    out.bottom = std::min(out.bottom, p.y), out.top = std::max(out.top, p.y);
  }
  return out;
}

// Even hint types share x_stems and odd ones y_stems, so a later type only gets the room that an
// earlier one left below GridMap::kCapacity. A character without hints keeps both lists empty.
void CollectStems(ObjRef character, FontScanFacts& font, const XformRecord* t, ScanGlyph& glyph) {
  const ObjRef set = TagObject(character, kTagHints);
  if (set == kNullObject) return;
  for (int32_t type = 0; type < kHintTypeCount; ++type) {
    const ObjRef list = GetHintOfType(set, type, 1);
    if (list == kNullObject) continue;
    const bool across = type % 2 == 0;
    std::vector<ScanStem>& stems = across ? glyph.x_stems : glyph.y_stems;
    Hint hint;
    for (int32_t i = 0; stems.size() < GridMap::kCapacity && GetNdxHint(list, i, &hint); ++i) {
      // A hint may hold its edges in either order: 120 and 40 become a = 40 and b = 120. The width
      // looked up is then 80, measured before the transform is applied.
      const Fixed a = std::min(hint.v[0], hint.v[1]), b = std::max(hint.v[0], hint.v[1]);
      stems.push_back(
          {Placed(t, a, !across), Placed(t, b, !across), font.ClusteredWidth(type, b - a)});
    }
  }
}

ScanGlyph GlyphOf(ObjRef character, FontScanFacts& font, const XformRecord* t, uint32_t options,
                  int depth) {
  // Stops a character that contains itself, directly or through others, from recursing without
  // end. The outermost character has depth 0.
  if (depth > kMaxComponentNesting) {
    Failure(kErrRecursiveComponent, 0);
    throw FailureRaised{kErrRecursiveComponent, 0};
  }
  ScanGlyph glyph;
  auto add_contours = [&](ObjRef path) {
    for (ScanContour& c : ContoursOfPath(path, t)) {
      ReverseContour(c);
      glyph.contours.push_back(std::move(c));
    }
  };
  const ObjRef path = TagObject(character, kTagPath);
  if (path != kNullObject && IsKindOf(path, kClassCompPath)) {
    const ObjRef members = CompPathList(path);
    for (int32_t i = 0; i < MListSize(members); ++i) {
      const ObjRef member = MListAt(members, i);
      if (member == kNullObject) continue;
      if (!IsKindOf(member, kClassCharCompPath)) {
        add_contours(member);
        continue;
      }
      const ObjRef used = CharCompChar(member);
      if (used == kNullObject) continue;
      XformRecord placed{};
      CharCompMatrix(member, &placed, nullptr);
      if (t != nullptr) {
        XformRecord combined = *t;  // the component's own placement, then this glyph's
        XformConcat(placed, combined);
        placed = combined;
      }
      // The nested glyph comes back already in the outermost character's coordinates, because the
      // transforms are combined on the way down: a part shifted by 100 inside one shifted by 50
      // lands at 150.
      glyph.components.push_back(GlyphOf(used, font, &placed, options, depth + 1));
    }
  } else {
    // A null path takes this branch too.
    add_contours(path);
  }
  Rect box{};
  CharGetBBox(character, &box);
  const bool drawn = !glyph.contours.empty() || !glyph.components.empty();
  glyph.box = drawn ? PlacedBox(t, box) : kEmptyBounds;
  if ((options & kRenderSetupHints) != 0 && (options & kScanNoGrid) == 0) {
    // The set-up leaves a character whose hints are current as it is; any other may change
    // the font's clusters.
    const bool current = (TagLong(character, kTagFlags) & kCharHintsCurrent) != 0;
    FontSetupHintDefaults(character);
    if (!current) font.Forget();
  }
  CollectStems(character, font, t, glyph);
  // The zones move with the glyph: in a component raised by 300, the baseline zone (0 here) lies
  // at 300. The descent is negated to give a y below the baseline.
  glyph.zones = {Placed(t, font.ClusterMean(kZoneTopCluster), true), Placed(t, font.Ascent(), true),
                 Placed(t, font.ClusterMean(kZoneBottomCluster), true), Placed(t, 0, true),
                 Placed(t, -font.Descent(), true)};
  return glyph;
}

}  // namespace

ScanFont ScanFontOf(ObjRef font) {
  return {TagReal(font, kTagEm), TagReal(font, kTagAscent), TagReal(font, kTagDescent),
          InternalToFontUnits(100 * kFixedOne)};
}

ScanGlyph ScanGlyphOfCharacter(ObjRef character, ObjRef font, uint32_t options) {
  FontScanFacts facts(font);
  return ScanGlyphOfCharacter(character, facts, options);
}

ScanGlyph ScanGlyphOfCharacter(ObjRef character, FontScanFacts& font, uint32_t options) {
  // The null transform keeps the character in its own coordinates. GlyphOf sets no width, so only
  // the outermost glyph gets its advance, here.
  ScanGlyph glyph = GlyphOf(character, font, nullptr, options, 0);
  glyph.width = TagReal(character, kTagWidth);
  return glyph;
}

ScanPaint ScanPaintOfCharacter(ObjRef character) {
  const ObjRef style = TagObject(character, kTagStyle);
  if (style == kNullObject) return ScanPaint::kFill;
  const int32_t flags = TagLong(style, kTagFlags);
  // Fill wins over stroke: a style with both gives kFill, and the stroke bit is looked at only
  // when there is no fill.
  if ((flags & kStyleFillMask) != kStyleNoFill) return ScanPaint::kFill;
  return (flags & kStyleStroke) != 0 ? ScanPaint::kOutline : ScanPaint::kNothing;
}

void RenderCharBitmap(ObjRef bitmap_character, ObjRef outline_character, uint32_t options) {
  RenderCharBitmap(bitmap_character, outline_character,
                   ScanGlyphOfCharacter(outline_character, CharFont(outline_character), options), options);
}

namespace {

// The pixel measures of the bitmap character's strike.
ScanStrike StrikePixelsOf(ObjRef bitmap_character) {
  const ObjRef strike = CharFont(bitmap_character);
  return {FixedRound(TagReal(strike, kTagEm)), FixedRound(TagReal(strike, kTagAscent)),
          FixedRound(TagReal(strike, kTagDescent))};
}

// The hint set-up bit has done its work once the glyph is read, so it is masked out here: options
// 25 (16 + 8 + 1) become 9.
uint32_t ScanOptionsOf(uint32_t options) {
  return options & (kScanFitToStrike | kScanNoGrid);
}

GlyphRect StoreRendering(ObjRef bitmap_character, const ScanResult& result) {
  const ObjRef bits = NewBitmapObject(kClassQKBitmap, nullptr);
  StorePixels(bits, result.bitmap);
  PutObject(bitmap_character, kTagBits, kTagHandOver, bits);
  PutReal(bitmap_character, kTagWidth, 0, result.width);
  // Only the out-of-date bit is cleared, so flags of 12 become 4. Coming last, it leaves the
  // character marked if an earlier step raises a failure.
  PutLong(bitmap_character, kTagFlags, 0, TagLong(bitmap_character, kTagFlags) & ~kBitmapOutOfDate);
  return result.bitmap.Bounds();
}

}  // namespace

GlyphRect RenderCharBitmap(ObjRef bitmap_character, ObjRef outline_character,
                           const ScanGlyph& glyph, uint32_t options) {
  // The outline is rendered before StoreRendering starts, so a failure while rendering leaves the
  // bitmap character's tags as they were.
  return StoreRendering(bitmap_character,
                        RenderOutline(glyph, ScanFontOf(CharFont(outline_character)),
                                      StrikePixelsOf(bitmap_character), ScanOptionsOf(options),
                                      ScanPaintOfCharacter(outline_character)));
}

// The font's measures and the style's paint are read here once; a later change to either is not
// seen by Into, which reads only the strike's measures anew.
CharRenderer::CharRenderer(ObjRef outline_character, const ScanGlyph& glyph, uint32_t options)
    : remembered_(glyph, ScanFontOf(CharFont(outline_character)), ScanOptionsOf(options),
                  ScanPaintOfCharacter(outline_character)) {}

GlyphRect CharRenderer::Into(ObjRef bitmap_character) {
  return StoreRendering(bitmap_character, remembered_.At(StrikePixelsOf(bitmap_character)));
}

}  // namespace bitmaps
