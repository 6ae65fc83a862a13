/*
 * Converts glyph outlines, hints and names into Type 2 charstring tokens and fills in the
 * font-wide DICT values. AddGlyph is called once per glyph, in glyph order, and Finish after the
 * last one, when the tokens and the bounding box are complete. Coordinates stay in unscaled 16.16
 * form while differences and the box are computed; numbers are scaled to font units as they become
 * tokens. The current point restarts with each glyph, while the box, the token list and the
 * counter for made-up names run across glyphs.
 */
#include "opentype/charstring_builder.h"

#include <cmath>
#include <cstdio>

#include "opentype/cff_dict.h"
#include "opentype/cff_table.h"

namespace otf {
namespace {

constexpr std::int32_t kEndchar = 14, kHstem = 1, kVstem = 3, kRrcurveto = 8;
constexpr std::int32_t kRmoveto = 21, kHmoveto = 22, kVmoveto = 4;
constexpr std::int32_t kRlineto = 5, kHlineto = 6, kVlineto = 7;
constexpr size_t kStemsPerOperator = 32;
// BlueValues holds at most 7 zones and OtherBlues 5, each zone being a pair of values, so the
// lists stop at 14 and 10 numbers.
constexpr size_t kMostBlueZones = 7, kMostOtherZones = 5;
constexpr std::int32_t kBlueValues = 6, kOtherBlues = 7, kFamilyBlues = 8, kFamilyOtherBlues = 9;
constexpr std::int32_t kVersion = 0, kNotice = 1, kFullName = 2, kFamilyName = 3, kUniqueId = 13;

double FixedToReal(std::int32_t v) { return v / 65536.0; }
std::int32_t RealToFixed(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }
std::int32_t Difference(std::int32_t a, std::int32_t b) { return RealToFixed(FixedToReal(a) - FixedToReal(b)); }

CffOperand Integer(std::int32_t v) { return CffDictOperand(v, false, CffOperand::kPlain); }

// DICT delta arrays store the first value as it is and each later one as its distance from the one
// before: -15, 0, 500, 510 becomes -15, 15, 500, 10.
std::vector<CffOperand> DeltaEncoded(const std::vector<std::int32_t>& values) {
  std::vector<CffOperand> out;
  for (size_t k = 0; k < values.size(); ++k) out.push_back(Integer(k == 0 ? values[0] : values[k] - values[k - 1]));
  return out;
}

}  // namespace

// Reverses the direction of each contour while keeping its shape. The new contour starts at the
// old last end point and walks the segments backwards, each now ending where its predecessor
// ended. Move A, line B, line C becomes move C, line B, line A. Segment 0 yields no segment of its
// own; its end point is the last target.
GlyphOutline ReversedOutline(const GlyphOutline& outline) {
  GlyphOutline out;
  out.components = outline.components;
  for (const OutlineContour& c : outline.contours) {
    OutlineContour r;
    r.closed = c.closed;
    if (c.segments.empty()) {
      out.contours.push_back(r);
      continue;
    }
    // The end point of each segment, and where the contour starts.
    auto endOf = [](const OutlineSegment& s) { return s.kind == OutlineSegment::kCurve ? s.points[2] : s.points[0]; };
    OutlineSegment move;
    move.kind = OutlineSegment::kMove;
    move.points[0] = endOf(c.segments.back());
    r.segments.push_back(move);
    for (size_t k = c.segments.size(); k-- > 1;) {
      const OutlineSegment& s = c.segments[k];
      OutlineSegment t;
      t.kind = s.kind == OutlineSegment::kCurve ? OutlineSegment::kCurve : OutlineSegment::kLine;
      const OutlinePoint start = endOf(c.segments[k - 1]);
      if (t.kind == OutlineSegment::kCurve) {
        // Run backwards, a curve meets its second control point first, so the two swap places.
        t.points[0] = s.points[1];
        t.points[1] = s.points[0];
        t.points[2] = start;
      } else {
        t.points[0] = start;
      }
      r.segments.push_back(t);
    }
    out.contours.push_back(r);
  }
  return out;
}

// The box starts inverted, at the far ends of the 16.16 range, so the first point included sets
// all four sides.
CharstringBuilder::CharstringBuilder(CFFTable& table, CFFFont& font, double unitsToFont)
    : table_(table),
      font_(font),
      unitsToFont_(unitsToFont),
      xMin_(32767 * 65536),
      yMin_(32767 * 65536),
      xMax_(-32768 * 65536),
      yMax_(-32768 * 65536) {}

// Truncates towards zero: at a scale of 0.5, both 3 and -3 units lose their fraction and give 1
// and -1.
std::int32_t CharstringBuilder::ToFontUnits(std::int32_t fixed) const {
  return static_cast<std::int32_t>(std::trunc(FixedToReal(fixed) * unitsToFont_));
}

// Scaling happens here and nowhere else on the token path. Fixed numbers are converted; operators
// and plain integers pass through unchanged, so callers must hand over unscaled fixed values.
void CharstringBuilder::AddToken(const CharstringToken& token) {
  CharstringToken t = token;
  if (t.op == 0 && t.value.isFixed) {
    t.value = Integer(ToFontUnits(t.value.integer));
  }
  tokens_.push_back(t);
}

void CharstringBuilder::Number(std::int32_t fixed) {
  CharstringToken t;
  t.value = CffDictOperand(fixed, true, CffOperand::kPlain);
  AddToken(t);
}

void CharstringBuilder::Operator(std::int32_t op) {
  CharstringToken t;
  t.op = op;
  tokens_.push_back(t);
}

void CharstringBuilder::Include(const OutlinePoint& p) {
  xMin_ = std::min(xMin_, p.x);
  yMin_ = std::min(yMin_, p.y);
  xMax_ = std::max(xMax_, p.x);
  yMax_ = std::max(yMax_, p.y);
}

// Picks the shortest operator for a move or line: from (0, 0) to (0, 100) it emits 100 and the
// vertical form. A point equal to the current one also takes that branch with a 0, so a move to
// the same place still yields its operator.
void CharstringBuilder::Point(std::int32_t x, std::int32_t y, std::int32_t vertical, std::int32_t horizontal,
                              std::int32_t both) {
  if (x == x_) {
    Number(Difference(y, y_));
    Operator(vertical);
  } else if (y == y_) {
    Number(Difference(x, x_));
    Operator(horizontal);
  } else {
    Number(Difference(x, x_));
    Number(Difference(y, y_));
    Operator(both);
  }
  x_ = x, y_ = y;
  Include({x, y});
}

// Each pair is relative to the point before it, control points included, as rrcurveto expects;
// only the end point becomes the current point.
void CharstringBuilder::Curve(const OutlinePoint (&p)[3]) {
  Number(Difference(p[0].x, x_));
  Number(Difference(p[0].y, y_));
  Number(Difference(p[1].x, p[0].x));
  Number(Difference(p[1].y, p[0].y));
  Number(Difference(p[2].x, p[1].x));
  Number(Difference(p[2].y, p[1].y));
  Operator(kRrcurveto);
  x_ = p[2].x, y_ = p[2].y;
  // Control points count towards the box too, so it encloses the curve but may be larger than its
  // exact extent.
  for (const OutlinePoint& q : p) Include(q);
}

// Edges are chained as differences: stems 10 to 30 and 50 to 70 give 10 20 20 20. After an
// operator in mid-list, the next edge is measured from 0 again.
void CharstringBuilder::Stems(const std::vector<StemHint>& stems, std::int32_t op) {
  std::int32_t previous = 0;
  for (size_t k = 0; k < stems.size(); ++k) {
    if (k > 0 && k % kStemsPerOperator == 0) {
      Operator(op);
      previous = 0;
    }
    Number(Difference(stems[k].edge1, previous));
    Number(Difference(stems[k].edge2, stems[k].edge1));
    previous = stems[k].edge2;
  }
  if (!stems.empty()) Operator(op);
}

// AddString returns false for a custom name added earlier, which means that it is taken. The
// fallbacks are then the Unicode name, such as uni0041, and a numbered one. Each way out adds
// exactly one SID to the charset, and the caller gets the name really used.
std::string CharstringBuilder::AddGlyphName(const std::string& name, std::optional<std::uint32_t> unicode) {
  std::int32_t sid = 0;
  if (table_.AddString(name, sid)) {
    font_.AddCharsetSID(sid);
    return name;
  }
  char text[32];
  // A glyph without a Unicode value has no "uni" name (never "uniFFFFFFFF").
  if (unicode) {
    std::snprintf(text, sizeof text, "uni%04X", *unicode);
    if (table_.AddString(text, sid)) {
      font_.AddCharsetSID(sid);
      return text;
    }
  }
  // Undefined names are counted on until one is free, so that every glyph keeps a charset
  // entry of its own.
  for (;;) {
    std::snprintf(text, sizeof text, "undefined%d", undefined_++);
    if (table_.AddString(text, sid)) {
      font_.AddCharsetSID(sid);
      return text;
    }
  }
}

void CharstringBuilder::AddGlyph(const CharstringGlyph* glyph) {
  x_ = y_ = 0;
  if (glyph != nullptr) {
    const GlyphOutline outline = ReversedOutline(glyph->outline);
    // In a Type 2 charstring the width is an extra number ahead of the first operator's arguments,
    // and stem hints come before the path, so this order has to stay. A null glyph gets a lone
    // endchar and no charset entry.
    Number(glyph->width);
    AddGlyphName(glyph->name, glyph->unicode);
    Stems(glyph->hints.horizontal, kHstem);
    Stems(glyph->hints.vertical, kVstem);
    for (const OutlineContour& c : outline.contours) {
      for (const OutlineSegment& s : c.segments) {
        switch (s.kind) {
          case OutlineSegment::kMove: Point(s.points[0].x, s.points[0].y, kVmoveto, kHmoveto, kRmoveto); break;
          case OutlineSegment::kLine: Point(s.points[0].x, s.points[0].y, kVlineto, kHlineto, kRlineto); break;
          case OutlineSegment::kCurve: Curve(s.points); break;
        }
      }
    }
  }
  Operator(kEndchar);
}

// Hands the collected tokens to the font and derives the values that depend on the whole glyph
// set.
void CharstringBuilder::Finish(const CharstringFontValues& values) {
  for (const CharstringToken& t : tokens_) font_.AddToken(t);
  tokens_.clear();
  // A font without a single point has no box: 0 0 0 0 rather than the inverted starting one.
  if (xMin_ > xMax_ || yMin_ > yMax_) {
    font_.SetFontBBox(0, 0, 0, 0);
  } else {
    font_.SetFontBBox(FixedToReal(xMin_) * unitsToFont_, FixedToReal(yMin_) * unitsToFont_,
                      FixedToReal(xMax_) * unitsToFont_, FixedToReal(yMax_) * unitsToFont_);
  }
  std::vector<std::int32_t> blues, others;
  auto rounded = [&](std::int32_t v) { return static_cast<std::int32_t>(std::lround(FixedToReal(v) * unitsToFont_)); };
  for (const BlueZone& z : values.zones) {
    std::vector<std::int32_t>* list = nullptr;
    // Bit 1 sends a zone to the blues; a zone with neither bit 1 nor bit 2 goes to the others; one
    // with bit 2 alone is dropped, as are zones beyond a full list. Zones are not sorted, so the
    // deltas follow the order given.
    if (z.flags & 1) list = blues.size() < 2 * kMostBlueZones ? &blues : nullptr;
    else if (!(z.flags & 2)) list = others.size() < 2 * kMostOtherZones ? &others : nullptr;
    if (list == nullptr) continue;
    list->push_back(rounded(z.position1));
    list->push_back(rounded(z.position2));
  }
  font_.SetPrivateValues(kBlueValues, DeltaEncoded(blues));
  font_.SetPrivateValues(kOtherBlues, DeltaEncoded(others));
  font_.SetPrivateValues(kFamilyBlues, DeltaEncoded(blues));
  font_.SetPrivateValues(kFamilyOtherBlues, DeltaEncoded(others));
  auto sidValue = [&](std::int32_t key, const std::optional<std::string>& text) {
    if (!text) return;
    std::int32_t sid = 0;
    // The result can be ignored because sid is set whether the string is new or already known. An
    // absent text leaves its key unset.
    table_.AddString(*text, sid);
    font_.SetTopValue(key, Integer(sid));
  };
  sidValue(kFullName, values.fullName);
  sidValue(kFamilyName, values.familyName);
  sidValue(kNotice, values.notice);
  sidValue(cff::kWeight, values.weight);
  sidValue(cff::kCopyright, values.copyright);
  // The version number is written as its decimal text.
  if (values.version) sidValue(kVersion, std::to_string(*values.version));
  if (values.uniqueId) font_.SetTopValue(kUniqueId, Integer(*values.uniqueId));
  if (values.glyphCount) font_.SetGlyphCount(*values.glyphCount);
}

}  // namespace otf
