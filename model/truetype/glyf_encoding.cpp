#include "model/truetype/glyf_encoding.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/numeric/xform.h"

namespace {

constexpr uint8_t kEncodingFlagMask = 0x3F;
constexpr int kMaxRepeat = 255;

int16_t Delta16(int16_t value, int16_t previous) {
  return static_cast<int16_t>(static_cast<uint16_t>(value) - static_cast<uint16_t>(previous));
}

// The encoding flags of one coordinate delta: `short_bit` for one byte, `same_bit` for zero
// (or, with a byte, for a positive delta).
uint16_t DeltaFlags(int16_t delta, uint16_t short_bit, uint16_t same_bit) {
  if (delta == 0) return same_bit;
  if (std::abs(int32_t{delta}) <= 255) return delta > 0 ? short_bit | same_bit : short_bit;
  return 0;
}

void WriteDelta(bytes::Writer& out, int16_t delta, uint16_t flags, uint16_t short_bit,
                uint16_t same_bit) {
  if (flags & short_bit)
    out.U8(static_cast<uint8_t>((flags & same_bit) ? delta : -delta));
  else if (!(flags & same_bit))
    out.I16(delta);
}

template <class Field>
bool ReadDeltas(bytes::Reader& in, std::vector<GlyphPointRecord>& points, uint8_t short_bit,
                uint8_t same_bit, Field field) {
  uint16_t total = 0;
  for (GlyphPointRecord& p : points) {
    int32_t delta = 0;
    if (p.flags & short_bit) {
      delta = in.U8();
      if (!(p.flags & same_bit)) delta = -delta;
    } else if (!(p.flags & same_bit)) {
      delta = in.I16();
    }
    total = static_cast<uint16_t>(total + static_cast<uint16_t>(delta));
    p.*field = static_cast<int16_t>(total);
  }
  return in.ok();
}

// A 16.16 coefficient as 2.14, saturated where it does not fit.
int16_t To2Dot14(int32_t value) {
  return static_cast<int16_t>(std::clamp(value >> 2, -0x8000, 0x7FFF));
}

}  // namespace

void WriteGlyphPoints(bytes::Writer& out, std::span<GlyphPointRecord> points) {
  std::vector<int16_t> dx(points.size()), dy(points.size());
  int16_t previous_x = 0, previous_y = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    GlyphPointRecord& p = points[i];
    dx[i] = Delta16(p.x, previous_x);
    dy[i] = Delta16(p.y, previous_y);
    previous_x = p.x;
    previous_y = p.y;
    p.flags = static_cast<uint16_t>((p.flags & kGlyfOnCurve) |
                                    DeltaFlags(dx[i], kGlyfShortX, kGlyfSameOrPositiveX) |
                                    DeltaFlags(dy[i], kGlyfShortY, kGlyfSameOrPositiveY));
  }
  for (size_t i = 0; i < points.size();) {
    const uint16_t flags = points[i].flags & kEncodingFlagMask;
    size_t repeats = 0;
    while (repeats < kMaxRepeat && i + 1 + repeats < points.size() &&
           (points[i + 1 + repeats].flags & kEncodingFlagMask) == flags)
      ++repeats;
    if (repeats > 0) {
      out.U8(flags | kGlyfRepeat);
      out.U8(repeats);
    } else {
      out.U8(flags);
    }
    i += 1 + repeats;
  }
  for (size_t i = 0; i < points.size(); ++i)
    WriteDelta(out, dx[i], points[i].flags, kGlyfShortX, kGlyfSameOrPositiveX);
  for (size_t i = 0; i < points.size(); ++i)
    WriteDelta(out, dy[i], points[i].flags, kGlyfShortY, kGlyfSameOrPositiveY);
}

bool ReadGlyphPoints(bytes::Reader& in, int32_t n, std::vector<GlyphPointRecord>& points) {
  points.clear();
  // A flag byte with its repeat count describes at most 256 points in two bytes.
  if (n < 0 || uint64_t(n) > uint64_t(in.remaining()) * 128 + 1) {
    in.Fail();
    return false;
  }
  points.resize(size_t(n));
  for (int32_t i = 0; i < n && in.ok();) {
    const uint8_t flags = in.U8();
    points[size_t(i++)].flags = flags;
    if (!(flags & kGlyfRepeat)) continue;
    const int32_t count = in.U8();
    if (count > n - i) {
      in.Fail();
      break;
    }
    for (int32_t k = 0; k < count; ++k) points[size_t(i++)].flags = flags;
  }
  if (!in.ok()) return false;
  return ReadDeltas(in, points, kGlyfShortX, kGlyfSameOrPositiveX, &GlyphPointRecord::x) &&
         ReadDeltas(in, points, kGlyfShortY, kGlyfSameOrPositiveY, &GlyphPointRecord::y);
}

bool ReadGlyphInfo(bytes::Reader& in, GlyphInfo& info) {
  info.contours = in.I16();
  info.x_min = in.I16();
  info.y_min = in.I16();
  info.x_max = in.I16();
  info.y_max = in.I16();
  return in.ok();
}

void WriteGlyphInfo(bytes::Writer& out, const GlyphInfo& info) {
  for (int16_t v : {info.contours, info.x_min, info.y_min, info.x_max, info.y_max}) out.I16(v);
}

void WriteSimpleGlyph(bytes::Writer& out, SimpleGlyphRecord& glyph) {
  if (glyph.info.contours <= 0) return;
  WriteGlyphInfo(out, glyph.info);
  for (uint16_t end : glyph.end_points) out.U16(end);
  out.U16(glyph.instructions.size());
  out.Bytes(glyph.instructions.data(), glyph.instructions.size());
  WriteGlyphPoints(out, glyph.points);
}

bool ReadSimpleGlyph(bytes::Reader& in, SimpleGlyphRecord& glyph, bool keep_instructions) {
  glyph.end_points.clear();
  glyph.instructions.clear();
  glyph.points.clear();
  if (!ReadGlyphInfo(in, glyph.info)) return false;
  if (glyph.info.contours <= 0) return true;
  if (!in.CanRead(uint64_t(glyph.info.contours), 2)) {
    in.Fail();
    return false;
  }
  glyph.end_points.resize(size_t(glyph.info.contours));
  int32_t previous = -1;
  for (uint16_t& end : glyph.end_points) {
    end = in.U16();
    // Each contour ends after the one before it: a decreasing end point would give a
    // contour a negative size.
    if (int32_t{end} <= previous) {
      in.Fail();
      return false;
    }
    previous = end;
  }
  const uint16_t length = in.U16();
  if (keep_instructions) {
    const auto view = in.View(length);
    glyph.instructions.assign(view.begin(), view.end());
  } else {
    in.Skip(length);
  }
  return in.ok() && ReadGlyphPoints(in, previous + 1, glyph.points);
}

void WriteComponent(bytes::Writer& out, ComponentRecord& element, bool last) {
  // Only the layout bits computed here describe what follows; stale ones from a read would
  // announce data that is not written.
  uint16_t flags = element.flags & ~(kCompArgsAreWords | kCompHaveScale | kCompMoreComponents |
                                     kCompHaveXYScale | kCompHaveTwoByTwo | kCompHaveInstructions);
  flags |= kCompArgsAreXY | kCompRoundToGrid;
  if (!last) flags |= kCompMoreComponents;
  const bool words = element.dx < -128 || element.dx > 127 || element.dy < -128 || element.dy > 127;
  if (words) flags |= kCompArgsAreWords;

  XformRecord& t = element.transform;
  for (int32_t* v : {&t.a, &t.b, &t.c, &t.d}) *v &= ~3;
  XformUpdateFlags(t, false);
  const bool identity = t.a == kFixedOne && t.b == 0 && t.c == 0 && t.d == kFixedOne;
  const int16_t a = To2Dot14(t.a), b = To2Dot14(t.b), c = To2Dot14(t.c), d = To2Dot14(t.d);
  std::vector<int16_t> scale;
  if (!identity) {
    if (b != 0 || c != 0) {
      flags |= kCompHaveTwoByTwo;
      scale = {a, b, c, d};
    } else if (a == d) {
      flags |= kCompHaveScale;
      scale = {a};
    } else {
      flags |= kCompHaveXYScale;
      scale = {a, d};
    }
  }
  element.flags = flags;
  out.U16(flags);
  out.U16(element.glyph);
  if (words) {
    out.I16(element.dx);
    out.I16(element.dy);
  } else {
    out.U8(static_cast<uint8_t>(element.dx));
    out.U8(static_cast<uint8_t>(element.dy));
  }
  for (int16_t v : scale) out.I16(v);
}

void WriteCompositeGlyph(bytes::Writer& out, const GlyphInfo& info,
                         std::span<ComponentRecord> elements) {
  WriteGlyphInfo(out, info);
  for (size_t i = 0; i < elements.size(); ++i)
    WriteComponent(out, elements[i], i + 1 == elements.size());
}

bool ReadCompositeGlyph(bytes::Reader& in, GlyphInfo& info, std::vector<ComponentRecord>& elements) {
  elements.clear();
  if (!ReadGlyphInfo(in, info)) return false;
  uint16_t flags = 0;
  do {
    ComponentRecord e;
    flags = e.flags = in.U16();
    e.glyph = in.U16();
    if (flags & kCompArgsAreWords) {
      e.dx = in.I16();
      e.dy = in.I16();
    } else {
      e.dx = in.I8();
      e.dy = in.I8();
    }
    e.transform = IdentityXform;
    XformRecord& t = e.transform;
    const bool scaled = (flags & (kCompHaveScale | kCompHaveXYScale | kCompHaveTwoByTwo)) != 0;
    if (flags & kCompHaveScale) {
      t.a = t.d = in.I16();
      t.b = t.c = 0;
    } else if (flags & kCompHaveXYScale) {
      t.a = in.I16();
      t.d = in.I16();
      t.b = t.c = 0;
    } else if (flags & kCompHaveTwoByTwo) {
      t.a = in.I16();
      t.b = in.I16();
      t.c = in.I16();
      t.d = in.I16();
    }
    if (scaled)
      for (int32_t* v : {&t.a, &t.b, &t.c, &t.d}) *v = static_cast<int32_t>(static_cast<uint32_t>(*v) << 2);
    XformUpdateFlags(t, false);
    if (!in.ok()) return false;
    elements.push_back(e);
  } while (flags & kCompMoreComponents);
  return true;
}
