/*
 * Reads, edits, flattens and writes glyf table entries. Parse turns an entry's bytes into the
 * glyph's vectors, the editing methods change those vectors, and Serialize turns them back into
 * bytes, so the two must agree on field order and on which flag wins. A contour is known by the
 * index of its last point, so edits that move points must also move the entries of endPoints, and
 * the count fields follow the vector sizes. A glyph with resident and loaded both zero has its
 * outline in the input stream: methods that need it call LoadOnDemand first, and several drop it
 * again with Unload. Flattening recurses through components, sharing one budget and one path of
 * glyph indices.
 */
#include "truetype/tt_glyph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/post_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/truetype_context.h"

namespace truetype {
namespace {

// ParseSimple refuses a larger contour count before it sizes endPoints.
constexpr int16_t kMaxContours = 16000;
// The point flag that marks overlapping contours; kept when written.
constexpr uint32_t kOverlapSimple = 0x40;
// Flag bits compared when equal flags are packed into runs.
constexpr uint32_t kRunBits = kOnCurve | kXShort | kYShort | kXSame | kYSame | kOverlapSimple;
// Component flags written back: the defined ones (overlap, scaled or unscaled offsets
// included, which change how a component is placed); the reserved high bits are cleared.
constexpr uint32_t kWrittenComponentFlags = 0x1FFF;

// A coordinate times a 2.14 factor, rounded to the nearest unit (halves away from zero) as
// rasterisers place the points of scaled components.
int32_t Mul2Dot14(int32_t a, int32_t b) {
  // The product is taken in 64 bits because two 32-bit factors can overflow 32. 0x2000 is half of
  // the divisor 1 << 14, and a negative product is negated before the shift so that it rounds by
  // magnitude: 0x2000 (0.5) times 3 gives 2, and times -3 gives -2.
  const int64_t p = int64_t{a} * b;
  return static_cast<int32_t>(p >= 0 ? (p + 0x2000) >> 14 : -((-p + 0x2000) >> 14));
}

// Keeps the low 16 bits, so 40000 becomes -25536.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// One axis of a simple glyph's point coordinates, which are stored as deltas from the point
// before, every x first and then every y.
struct CoordinateAxis {
  uint32_t shortBit;  // the delta takes one byte
  uint32_t sameBit;   // with shortBit, the delta is positive; without, there is no delta
  // The member pointer lets one pair of read and write loops serve both x and y.
  int16_t TTPoint::*coordinate;
};
constexpr CoordinateAxis kXAxis{kXShort, kXSame, &TTPoint::x};
constexpr CoordinateAxis kYAxis{kYShort, kYSame, &TTPoint::y};

// The axis's flag bits for a delta: none for zero, one byte and its sign for a small delta,
// otherwise two bytes.
uint32_t DeltaFlags(const CoordinateAxis& axis, int32_t delta) {
  // The same bit without the short bit means that no bytes follow.
  if (delta == 0) return axis.sameBit;
  // One byte holds the magnitude 1 to 255 and the same bit holds the sign: -200 gives the short
  // bit alone, 200 gives both bits, and 256 already needs two bytes.
  if (std::abs(delta) < 256) return axis.shortBit | (delta > 0 ? axis.sameBit : 0u);
  return 0;
}

// The bytes a point's delta on the axis takes, by its flags.
size_t DeltaBytes(const CoordinateAxis& axis, uint32_t flags) {
  // The short bit has to be tested first, because beside it the same bit is a sign and does not
  // mean a missing delta.
  return (flags & axis.shortBit) ? 1 : (flags & axis.sameBit) ? 0 : 2;
}

// Sets every point's coordinate on the axis from the deltas at `at`, which hold as many bytes
// as the points' flags ask for; the sums wrap to 16 bits.
void ReadCoordinates(const CoordinateAxis& axis, const uint8_t* at, std::vector<TTPoint>& points) {
  int32_t value = 0;
  for (TTPoint& p : points) {
    if (p.flags & axis.shortBit) {
      const int32_t d = *at++;
      value += (p.flags & axis.sameBit) ? d : -d;
    } else if (!(p.flags & axis.sameBit)) {
      value += static_cast<int16_t>(bytes::LoadU16(at));
      at += 2;
    }
    // The wrapped value is taken back as the running sum, so the sum stays in 16-bit range however
    // many deltas follow: 32767 plus 1 is stored as -32768, and the next delta starts from there.
    p.*axis.coordinate = Wrap16(value);
    value = p.*axis.coordinate;
  }
}

// Writes every point's delta on the axis in the form its flags give.
void WriteCoordinates(const CoordinateAxis& axis, const std::vector<TTPoint>& points,
                      bytes::Writer& w) {
  int32_t previous = 0;
  for (const TTPoint& p : points) {
    const int32_t d = p.*axis.coordinate - previous;
    if (p.flags & axis.shortBit) {
      // The flags must fit the coordinates, as the cast would cut a larger delta. Serialize runs
      // ComputeFlags beforehand for a resident glyph, while the others keep the flags they were
      // parsed with.
      w.U8(static_cast<uint8_t>(std::abs(d)));
    } else if (!(p.flags & axis.sameBit)) {
      // Two coordinates can lie up to 65535 apart. The wrapped delta still reads back right
      // because the reader's sum wraps too: from -30000 to 30000 the delta 60000 is written as
      // -5536, and -35536 wraps to 30000.
      w.I16(Wrap16(d));
    }
    previous = p.*axis.coordinate;
  }
}

}  // namespace

void TTNodeSet(TTPoint& point, int16_t x, int16_t y, bool onCurve) {
  point.x = x;
  point.y = y;
  point.flags = (point.flags & ~uint32_t(kOnCurve)) | (onCurve ? uint32_t(kOnCurve) : 0u);
}

void InitPointNode(TTPoint& node) {
  node.flags = 0xFFFFFFFFu;
  node.x = node.y = 0;
}

void InitPointRecord(TTPointRecord& record) { record = TTPointRecord{}; }

void SetTargetUnitsPerEm(int32_t unitsPerEm) { TrueType().targetUnitsPerEm = unitsPerEm; }
int32_t TargetUnitsPerEm() { return TrueType().targetUnitsPerEm; }

void PathWalkerMoveTo(TTPathWalker& walker, int32_t x, int32_t y, bool onCurve) {
  walker.contourOpen = true;
  walker.currentX = walker.startX = x;
  walker.currentY = walker.startY = y;
  // The walker's own state is complete before the target is called, and it is kept up even without
  // a target.
  if (walker.target) walker.target->FirstPoint(x, y, onCurve);
}

void SetIdentityTransform(TTComponent& c) {
  // 0x4000 is 1.0 in 2.14 format. The separate `scale` field is left as it is.
  c.xx = c.yy = 0x4000;
  c.xy = c.yx = 0;
}

// ---- names ----

TTGlyphName::TTGlyphName(const TTGlyphName& other) { *this = other; }

// The long text is held by a unique_ptr, so assignment has to be written out: the copy gets its
// own string, and a source without one clears the string held here.
TTGlyphName& TTGlyphName::operator=(const TTGlyphName& other) {
  if (this == &other) return *this;
  number_ = other.number_;
  unnamed_ = other.unnamed_;
  std::memcpy(shortText_, other.shortText_, sizeof shortText_);
  longText_ = other.longText_ ? std::make_unique<std::string>(*other.longText_) : nullptr;
  return *this;
}


// Dropping both texts matters because GetName prefers a text to the number.
const char* TTGlyphName::SetNumber(int16_t n) {
  unnamed_ = false;
  longText_.reset();
  shortText_[0] = 0;
  number_ = n;
  return StandardGlyphName(n);
}

void TTGlyphName::SetNameBytes(const char* bytes, int32_t length) {
  if (!bytes || length < 0) length = 0;
  // The text ends at its first zero byte, as a zero-terminated name would.
  const auto n = static_cast<int32_t>(strnlen(bytes ? bytes : "", static_cast<size_t>(length)));
  longText_.reset();
  shortText_[0] = 0;
  unnamed_ = false;
  // Fifteen bytes and the closing zero fill shortText_; a name of 16 bytes or more goes to its own
  // string.
  if (n <= 15) {
    if (n) std::memcpy(shortText_, bytes, n);
    shortText_[n] = 0;
  } else {
    longText_ = std::make_unique<std::string>(bytes, n);
  }
  // A text has no number until SetStoredNumber gives it one. With an empty text, -1 makes GetName
  // answer ".notdef".
  number_ = -1;
}

void TTGlyphName::SetNameText(const char* text) {
  // A null text is stored as an empty name.
  SetNameBytes(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

// The texts come before the number, so a name that was given a stored number by SetStoredNumber
// still answers with its text. The pointer refers to this record's storage for a text and ends its
// life when the name is changed.
const char* TTGlyphName::GetName() const {
  if (longText_) return longText_->c_str();
  if (shortText_[0]) return shortText_;
  if (number_ < 0) return ".notdef";
  return StandardGlyphName(number_);
}

// ---- construction and copying ----

TTGLYPH::TTGLYPH() { TTGLYPH::Reset(); }

// The advances are taken from the box: x from 100 to 600 gives an advance width of 500. SetKind
// ignores values outside the three kinds, which leaves the glyph empty.
TTGLYPH::TTGLYPH(int32_t k, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  TTGLYPH::Reset();
  SetKind(k);
  xMin = x0, yMin = y0, xMax = x1, yMax = y1;
  advanceWidth = static_cast<uint16_t>(x1 - x0);
  advanceHeight = static_cast<uint16_t>(y1 - y0);
}

// The base starts from its default state and Assign brings the rest over, including the outline of
// a source that is still in the stream.
TTGLYPH::TTGLYPH(const TTGLYPH& other) : TTStreamed() { Assign(other); }

TTGLYPH::~TTGLYPH() = default;

// Kind, glyfLength, the box and the advances are not reset here; a new glyph gets them from the
// member initialisers.
void TTGLYPH::Reset() {
  TTStreamed::Reset();
  unitsPerEm = 2048;
  resident = 1;
  loaded = 0;
  glyfOffset = 0;
  glyphIndex = 0;
  name = TTGlyphName::Unnamed();
  endPoints.clear();
  points.clear();
  instructions.clear();
  components.clear();
  lsb = 0, tsb = 0;
  linearThreshold = 1;
  numPoints = 0, instructionLength = 0, numberOfContours = 0, numComponents = 0;
}

// The result is null when the object's own block cannot be allocated, though copying the vectors
// can still throw. The parent is carried over so that the clone finds the same glyf table for its
// components and its stream offset.
TTObject* TTGLYPH::Clone() const {
  auto* copy = new (std::nothrow) TTGLYPH(*this);
  if (copy) copy->parent_ = parent_;
  return copy;
}

// Fields are copied by hand, so a new member of the class has to be added here or copies will lose
// it. Assign calls this while the source's outline is in memory.
void TTGLYPH::CopyGlyphFields(const TTGLYPH& o) {
  resident = o.resident, loaded = o.loaded, kind = o.kind;
  glyfOffset = o.glyfOffset, glyfLength = o.glyfLength, glyphIndex = o.glyphIndex;
  name = o.name;
  unitsPerEm = o.unitsPerEm, advanceWidth = o.advanceWidth, lsb = o.lsb;
  advanceHeight = o.advanceHeight, tsb = o.tsb, linearThreshold = o.linearThreshold;
  xMin = o.xMin, yMin = o.yMin, xMax = o.xMax, yMax = o.yMax;
  numberOfContours = o.numberOfContours, endPoints = o.endPoints, numPoints = o.numPoints;
  points = o.points, instructionLength = o.instructionLength, instructions = o.instructions;
  numComponents = o.numComponents, components = o.components;
  CopyStreamsFrom(o);
}

void TTGLYPH::Assign(const TTObject& other) {
  const auto* source = dynamic_cast<const TTGLYPH*>(&other);
  // For another type of object, or for the glyph itself, just the base part is assigned.
  if (!source || source == this) {
    TTObject::Assign(other);
    return;
  }
  // A glyph that stays in the file is read for the copy and dropped again.
  auto* src = const_cast<TTGLYPH*>(source);
  const bool reload = !src->resident && !src->loaded;
  if (reload) src->LoadOnDemand(true);
  TTObject::Assign(other);
  // The copy is made between load and unload, so it receives the points and loaded = 1 when the
  // read worked, while the source goes back to being unloaded.
  CopyGlyphFields(*src);
  if (reload) src->Unload();
}

// The cast yields null for a missing parent and for one of another type, so callers have to test
// the result.
glyfTABLE* TTGLYPH::GetGlyfTable() const { return dynamic_cast<glyfTABLE*>(parent_); }

const TTComponent& TTGLYPH::GetComponent(int32_t index) const {
  // A bad index answers with the spare component, an identity transform by default, so
  // GetComponentValues needs no null test. 0xFFFF is refused whatever the count.
  if (index < 0 || index >= GetComponentCount() || index == 0xFFFF) return spareComponent;
  return components[index];
}

// ---- reading ----

bool TTGLYPH::Parse(bytes::Reader& r, bool headerOnly) {
  state_ = kTTRead;
  numberOfContours = r.I16();
  // A negative contour count marks a composite; zero contours still count as a simple glyph.
  kind = numberOfContours < 0 ? kGlyphComposite : kGlyphSimple;
  xMin = r.I16(), yMin = r.I16(), xMax = r.I16(), yMax = r.I16();
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return false;
  }
  // Equal edges pass, so a glyph of one point or one straight line is accepted; an inverted box is
  // refused.
  if (xMax < xMin || yMax < yMin) {
    error_ = kTTInvalid;
    return false;
  }
  // The outline vectors and `loaded` stay as they were, so a glyph can know its kind and box while
  // its points remain in the stream.
  if (headerOnly) return true;
  numPoints = 0;
  numComponents = 0;
  endPoints.clear(), points.clear(), instructions.clear(), components.clear();
  instructionLength = 0;
  const bool ok = kind == kGlyphSimple ? ParseSimple(r) : ParseComposite(r);
  // A failed parse must not leave half an outline behind, as points without matching ends would
  // mislead the contour walks.
  if (!ok) {
    endPoints.clear(), points.clear(), instructions.clear(), components.clear();
    numPoints = 0, numComponents = 0, instructionLength = 0;
    return false;
  }
  loaded = 1;
  return true;
}

// Takes the entry in file order: contour ends, instructions, flags, x deltas, y deltas. The number
// of points is not stored but follows from the last contour end.
bool TTGLYPH::ParseSimple(bytes::Reader& r) {
  if (numberOfContours > kMaxContours) {
    error_ = kTTInvalid;
    return false;
  }
  // The size is checked before the resize, so a count larger than the entry can hold costs no
  // allocation.
  if (!r.CanRead(numberOfContours, 2)) {
    error_ = kTTReadFailure;
    return false;
  }
  endPoints.resize(numberOfContours);
  for (uint16_t& e : endPoints) e = r.U16();
  // Contour ends must not go backwards: the walks over contours rely on it.
  for (size_t i = 1; i < endPoints.size(); ++i)
    if (endPoints[i] < endPoints[i - 1]) {
      error_ = kTTInvalid;
      return false;
    }
  // Ends are indices, so ends 3 and 7 mean 8 points. The limit of 32767 below keeps the count
  // within numPoints, a signed 16-bit field.
  const int32_t count = endPoints.empty() ? 0 : endPoints.back() + 1;
  if (count > 32767) {
    error_ = kTTInvalid;
    return false;
  }
  numPoints = static_cast<int16_t>(count);
  instructionLength = r.U16();
  if (!r.CanRead(instructionLength, 1)) {
    error_ = kTTReadFailure;
    return false;
  }
  instructions.resize(instructionLength);
  r.Bytes(instructions.data(), instructionLength);
  points.assign(count, TTPoint{});
  // `pending` counts the copies of `previous` that are still to be handed out.
  int32_t pending = 0;
  uint32_t previous = 0;
  // The flags say how many bytes each coordinate takes: the two coordinate arrays are then
  // taken whole and decoded from bytes already checked.
  size_t xBytes = 0, yBytes = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (pending > 0) {
      --pending;
      // The last copy loses the repeat bit, which marks where the run stops: flag 0x09 with a
      // repeat count of 2 gives 0x09, 0x09, 0x01, and Serialize turns these back into one flag and
      // the count 2.
      points[i].flags = pending == 0 ? (previous & ~uint32_t(kRepeat)) : previous;
    } else {
      previous = r.U8();
      points[i].flags = previous;
      if (previous & kRepeat) pending = r.U8();
    }
    // Repeated points take coordinate bytes of their own, so the sums grow for them too. Deltas of
    // 0, 10 and 300 on one axis take 0 + 1 + 2 = 3 bytes.
    xBytes += DeltaBytes(kXAxis, previous);
    yBytes += DeltaBytes(kYAxis, previous);
  }
  const std::span<const uint8_t> xs = r.View(xBytes);
  const std::span<const uint8_t> ys = r.View(yBytes);
  // One test covers the flags, the repeat counts and both coordinate arrays, and it must come
  // before ReadCoordinates, which does no bounds checks.
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return false;
  }
  ReadCoordinates(kXAxis, xs.data(), points);
  ReadCoordinates(kYAxis, ys.data(), points);
  return true;
}

bool TTGLYPH::ParseComposite(bytes::Reader& r) {
  // Count the records first, then read them.
  const size_t start = r.pos();
  int32_t count = 0;
  uint32_t flags = 0;
  do {
    flags = r.U16();
    // Skips the glyph index and the arguments. With word arguments and separate x and y scales a
    // record takes 2 + 2 + 4 + 4 = 12 bytes.
    r.Skip(2 + ((flags & kArgsAreWords) ? 4 : 2));
    // If several scale flags are set the first of this order wins. The second pass below and
    // Serialize use the same order; a difference would shift the records that follow.
    if (flags & kHaveScale) r.Skip(2);
    else if (flags & kHaveXYScale) r.Skip(4);
    else if (flags & kHaveTwoByTwo) r.Skip(8);
    // Testing in each round ends the loop at the end of the data even if the last flags read ask
    // for more components.
    if (!r.ok()) {
      error_ = kTTReadFailure;
      return false;
    }
    ++count;
  } while (flags & kMoreComponents);
  r.Seek(start);
  components.assign(count, TTComponent{});
  for (TTComponent& c : components) {
    c.flags = r.U16();
    c.glyphIndex = r.U16();
    if (c.flags & kArgsAreWords) {
      c.argument1 = r.I16();
      c.argument2 = r.I16();
    } else {
      // Byte arguments share one word, the first in the high byte.
      const uint16_t both = r.U16();
      const auto hi = static_cast<uint8_t>(both >> 8), lo = static_cast<uint8_t>(both);
      const bool offsets = c.flags & kArgsAreXY;
      // Offsets are signed and point numbers are not: the byte 0xFB is -5 as an offset and 251 as
      // a point number.
      c.argument1 = offsets ? static_cast<int8_t>(hi) : hi;
      c.argument2 = offsets ? static_cast<int8_t>(lo) : lo;
    }
    if (c.flags & kHaveScale) {
      // Here xx and yy keep their default of 1.0, which is why FlattenInto tests kHaveScale before
      // it uses the matrix.
      c.scale = r.I16();
    } else if (c.flags & kHaveXYScale) {
      c.xx = r.I16();
      c.yy = r.I16();
    } else if (c.flags & kHaveTwoByTwo) {
      // The entry stores the matrix column by column, so yx comes before xy.
      c.xx = r.I16(), c.yx = r.I16(), c.xy = r.I16(), c.yy = r.I16();
    }
  }
  numComponents = static_cast<uint16_t>(count);
  // back() is valid because the counting loop runs at least once. The instructions follow the last
  // record, so its flag alone decides.
  if (components.back().flags & kHaveInstructions) {
    instructionLength = r.U16();
    if (!r.CanRead(instructionLength, 1)) {
      error_ = kTTReadFailure;
      return false;
    }
    instructions.resize(instructionLength);
    r.Bytes(instructions.data(), instructionLength);
  }
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return false;
  }
  return true;
}

// Reads from the stream's current position, so the caller has to seek first, as LoadOnDemand does.
// The result is 1 on success and 0 on failure.
int32_t TTGLYPH::Load() {
  TTF_FILE* in = ResolveInput();
  if (!in) {
    error_ = kTTNoStream;
    return 0;
  }
  std::vector<uint8_t> bytes;
  const int32_t at = in->Tell();
  if (at < 0 || !ReadRange(static_cast<uint32_t>(at), glyfLength, bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  return Parse(r, false) ? 1 : 0;
}

void TTGLYPH::LoadOnDemand(bool skipEmpty) {
  if (loaded || (skipEmpty && kind == kGlyphEmpty)) return;
  glyfTABLE* glyf = GetGlyfTable();
  TTF_FILE* in = ResolveInput();
  if (!glyf || !in) {
    error_ = kTTNoStream;
    return;
  }
  // glyfOffset counts from the start of the glyf table, so the table's own place in the file is
  // added.
  const uint32_t at = glyf->GetDirectoryOffset() + glyfOffset;
  if (in->Seek(static_cast<int32_t>(at), 0) != static_cast<int32_t>(at)) {
    error_ = kTTReadFailure;
    return;
  }
  if (!Load()) return;
  const TTF* font = glyf->Font();
  // The em size comes from the font's head table, not from the glyph entry. Without a font or a
  // head table the former value stays.
  if (const headTABLE* head = font ? font->GetHead() : nullptr) unitsPerEm = head->unitsPerEm;
}

void TTGLYPH::Unload() {
  // An outline built in memory has `loaded` at 0 and is not touched here, since it could not be
  // read back.
  if (!loaded) return;
  // clear alone would keep the capacity, so shrink_to_fit asks for the memory to be released.
  // Components and count fields stay, and Parse replaces them at the next load.
  points.clear(), points.shrink_to_fit();
  endPoints.clear(), endPoints.shrink_to_fit();
  instructions.clear(), instructions.shrink_to_fit();
  loaded = 0;
}

// ---- writing ----

void TTGLYPH::ComputeFlags() {
  int32_t px = 0, py = 0;
  for (TTPoint& p : points) {
    // Clears the packing bits and keeps the others, such as on-curve and overlap.
    uint32_t f = p.flags & ~uint32_t(kXShort | kYShort | kXSame | kYSame | kRepeat);
    // For points (0,0), (100,0), (100,300) the packing bits come out as 0x30, 0x32 and 0x10: no
    // bytes, one byte for x, then two bytes for y.
    f |= DeltaFlags(kXAxis, p.x - px) | DeltaFlags(kYAxis, p.y - py);
    p.flags = f;
    px = p.x, py = p.y;
  }
  // Needs a second loop because a point is compared with the finished flags of its successor. The
  // repeat bit is not among kRunBits, so setting it does not disturb later comparisons.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if ((points[i].flags & kRunBits) == (points[i + 1].flags & kRunBits)) points[i].flags |= kRepeat;
}

void TTGLYPH::Serialize(bytes::Writer& w) {
  if (kind == kGlyphSimple) {
    numberOfContours = static_cast<int16_t>(endPoints.size());
    w.I16(numberOfContours);
    w.I16(xMin), w.I16(yMin), w.I16(xMax), w.I16(yMax);
    for (uint16_t e : endPoints) w.U16(e);
    instructionLength = static_cast<uint16_t>(instructions.size());
    w.U16(instructionLength);
    w.Bytes(instructions.data(), instructions.size());
    // A glyph that is not resident keeps the flags it was read with, and so its packing.
    if (resident) ComputeFlags();
    // Bit 0x80 is reserved and never written. Flag runs: a point with the repeat bit starts a run that goes on while the points stay
    // equal and the point before carries the bit; a run holds at most 255 copies.
    const size_t n = points.size();
    for (size_t i = 0; i < n;) {
      const uint32_t f = points[i].flags;
      w.U8(static_cast<uint8_t>(f & 0x7F));
      size_t j = i;
      // The count byte is written whenever the flag byte carries the repeat bit, even for zero
      // copies, since a reader expects it. With 300 equal points the first run covers 256 (count
      // 255) and the second the other 44 (count 43).
      if (f & kRepeat) {
        uint8_t copies = 0;
        while (copies < 255 && j + 1 < n && (points[j].flags & kRepeat) &&
               (points[j + 1].flags & kRunBits) == (f & kRunBits)) {
          ++j;
          ++copies;
        }
        w.U8(copies);
      }
      i = j + 1;
    }
    WriteCoordinates(kXAxis, points, w);
    WriteCoordinates(kYAxis, points, w);
  } else if (kind == kGlyphComposite) {
    numberOfContours = -1;
    w.I16(numberOfContours);
    w.I16(xMin), w.I16(yMin), w.I16(xMax), w.I16(yMax);
    // The length is settled before the records, because the last record's flag depends on it.
    instructionLength = static_cast<uint16_t>(instructions.size());
    for (size_t i = 0; i < components.size(); ++i) {
      TTComponent& c = components[i];
      const bool last = i + 1 == components.size();
      // The chain is rebuilt from the order in the vector, so adding or removing components needs
      // no care for this bit.
      c.flags = last ? (c.flags & ~uint32_t(kMoreComponents)) : (c.flags | kMoreComponents);
      c.flags &= ~uint32_t(kHaveInstructions);
      // Set on the last record alone, where ParseComposite looks for it.
      if (last && instructionLength) c.flags |= kHaveInstructions;
      c.flags &= kWrittenComponentFlags;
      w.U16(static_cast<uint16_t>(c.flags));
      w.U16(c.glyphIndex);
      if (c.flags & kArgsAreWords) {
        w.I16(c.argument1), w.I16(c.argument2);
      } else {
        // The mask keeps the sign bits of a negative second argument out of the first one's byte:
        // 5 and -3 become 0x05FD.
        w.U16(static_cast<uint16_t>((c.argument1 << 8) | (c.argument2 & 0xFF)));
      }
      if (c.flags & kHaveScale) {
        w.I16(c.scale);
      } else if (c.flags & kHaveXYScale) {
        w.I16(c.xx), w.I16(c.yy);
      } else if (c.flags & kHaveTwoByTwo) {
        w.I16(c.xx), w.I16(c.yx), w.I16(c.xy), w.I16(c.yy);
      }
    }
    numComponents = static_cast<uint16_t>(components.size());
    if (!components.empty() && (components.back().flags & kHaveInstructions)) {
      w.U16(instructionLength);
      w.Bytes(instructions.data(), instructions.size());
    }
  }
}

int32_t TTGLYPH::Save() {
  TTF_FILE* out = ResolveOutput();
  if (!out) {
    error_ = kTTNoStream;
    return 0;
  }
  // The outline has to be in memory before Serialize, which writes from the vectors.
  if (!resident) LoadOnDemand(true);
  bytes::Writer w;
  Serialize(w);
  // Padding goes by the position in the stream, not by the entry's own size: 13 bytes written at
  // 100 end at 113 and get 3 zero bytes. The outer remainder turns 4 into 0 when the end is
  // already aligned.
  const int32_t end = out->Tell() + static_cast<int32_t>(w.size());
  for (int32_t pad = (4 - end % 4) % 4; pad > 0; --pad) w.U8(0);
  WriteBytes(w.bytes());
  // An error recorded by the load above makes the result 0 as well.
  return error_ == kTTNoError;
}

// ---- editing ----

void TTGLYPH::SetInstructions(const uint8_t* bytes, int32_t n) {
  // The entry stores the length in 16 bits, so longer programs are cut; a negative count gives an
  // empty one.
  if (n > 0xFFFF) n = 0xFFFF;
  instructions.assign(bytes, bytes + std::max(n, 0));
  instructionLength = static_cast<uint16_t>(instructions.size());
}

// The old contour ends would index into different points, so they are dropped; call SetEndPoints
// afterwards to form contours.
void TTGLYPH::SetPoints(const TTPoint* records, int32_t n) {
  points.assign(records, records + std::max(n, 0));
  numPoints = static_cast<int16_t>(points.size());
  endPoints.clear();
  numberOfContours = 0;
}

// The list is taken unchecked: it should not go backwards, and its last value should be the index
// of the last point. An empty list is an error and leaves the current ends in place.
void TTGLYPH::SetEndPoints(const uint16_t* list, int32_t n) {
  if (n <= 0) {
    error_ = kTTInvalid;
    return;
  }
  endPoints.assign(list, list + n);
  numberOfContours = static_cast<int16_t>(n);
}

// Chooses the shortest record form that holds the values and appends it. The kind is not changed
// here, and Serialize writes components for a composite alone.
void TTGLYPH::AddComponent(uint16_t index, int16_t argument1, int16_t argument2, bool argsAreOffsets,
                           bool roundToGrid, bool useMyMetrics, int16_t xx, int16_t yy,
                           int16_t xy, int16_t yx) {
  TTComponent c;
  c.glyphIndex = index;
  c.argument1 = argument1, c.argument2 = argument2;
  c.scale = xx;
  c.xx = xx, c.yy = yy, c.xy = xy, c.yx = yx;
  uint32_t f = 0;
  if (argsAreOffsets) f |= kArgsAreXY;
  if (roundToGrid) f |= kRoundXYToGrid;
  if (useMyMetrics) f |= kUseMyMetrics;
  // Offsets from -127 to 127 and point numbers up to 127 fit in byte arguments.
  const bool words = argsAreOffsets ? (std::abs(argument1) > 127 || std::abs(argument2) > 127)
                                    : (argument1 > 127 || argument2 > 127);
  if (words) f |= kArgsAreWords;
  // Equal scales of 0x2000 with xy and yx at zero give kHaveScale and 2 bytes, unequal scales take
  // 4 bytes, a full matrix takes 8, and the identity takes none.
  if (xy != 0 || yx != 0) f |= kHaveTwoByTwo;
  else if (xx != yy) f |= kHaveXYScale;
  else if (xx != 0x4000) f |= kHaveScale;
  c.flags = f;
  components.push_back(c);
  numComponents = static_cast<uint16_t>(components.size());
}

// Returns the index of the new contour's last point: 4 points added after 4 others give 7.
int32_t TTGLYPH::AddContour(const TTPoint* records, int32_t n) {
  if (n > 0) points.insert(points.end(), records, records + n);
  numPoints = static_cast<int16_t>(points.size());
  endPoints.push_back(static_cast<uint16_t>(points.size() - 1));
  numberOfContours = static_cast<int16_t>(endPoints.size());
  return endPoints.back();
}

// The new point has no flags set and is therefore off the curve. It joins the contour whose range
// holds the index: with ends 3 and 7, inserting at 4 gives 3 and 8, so it becomes the first point
// of the second contour.
void TTGLYPH::InsertPoint(int32_t index, int16_t x, int16_t y) {
  if (index < 0 || index > GetPointCount()) return;
  TTPoint p;
  p.x = x, p.y = y;
  points.insert(points.begin() + index, p);
  for (uint16_t& e : endPoints)
    if (e >= index) ++e;
  numPoints = static_cast<int16_t>(points.size());
}

// Contours that end at or after the point become one shorter or move down by one: with ends 3 and
// 7, deleting point 3 gives 2 and 6.
void TTGLYPH::DeletePoint(int32_t index) {
  if (index < 0 || index >= GetPointCount()) return;
  points.erase(points.begin() + index);
  for (uint16_t& e : endPoints)
    if (e >= index) --e;
  numPoints = static_cast<int16_t>(points.size());
}

void TTGLYPH::InsertPoints(const TTPoint* records, int32_t n, int32_t contour) {
  if (n <= 0 || contour < 0 || contour >= GetContourCount()) return;
  // The points go in front of the contour's first point, which follows the end of the contour
  // before. With ends 3 and 7, two points for contour 1 go in at 4 and the ends become 3 and 9.
  const int32_t at = contour == 0 ? 0 : endPoints[contour - 1] + 1;
  points.insert(points.begin() + at, records, records + n);
  for (int32_t c = contour; c < GetContourCount(); ++c) endPoints[c] = static_cast<uint16_t>(endPoints[c] + n);
  numPoints = static_cast<int16_t>(points.size());
}

void TTGLYPH::DeleteContour(int32_t contour) {
  if (contour < 0 || contour >= GetContourCount()) return;
  const int32_t first = contour == 0 ? 0 : endPoints[contour - 1] + 1;
  // An end beyond the points present is held to the last one, so the erase stays in range; if no
  // points are left for the contour, just its end is removed.
  const int32_t last = std::min<int32_t>(endPoints[contour], GetPointCount() - 1);
  const int32_t removed = last >= first ? last - first + 1 : 0;
  if (removed) points.erase(points.begin() + first, points.begin() + last + 1);
  endPoints.erase(endPoints.begin() + contour);
  // After the erase this index names the following contour. Removing contour 1 from ends 3, 7, 10
  // takes out 4 points and leaves 3 and 6.
  for (int32_t c = contour; c < GetContourCount(); ++c) endPoints[c] = static_cast<uint16_t>(endPoints[c] - removed);
  numPoints = static_cast<int16_t>(points.size());
  numberOfContours = static_cast<int16_t>(endPoints.size());
}

// Callers pass null for values they do not want. An index out of range reports the spare
// component.
void TTGLYPH::GetComponentValues(int32_t index, uint16_t* gi, int16_t* a1, int16_t* a2,
                                 bool* offsets, bool* round, bool* metrics, int16_t* xx,
                                 int16_t* yy, int16_t* xy, int16_t* yx) const {
  const TTComponent& c = GetComponent(index);
  if (gi) *gi = c.glyphIndex;
  if (a1) *a1 = c.argument1;
  if (a2) *a2 = c.argument2;
  if (offsets) *offsets = c.flags & kArgsAreXY;
  if (round) *round = c.flags & kRoundXYToGrid;
  if (metrics) *metrics = c.flags & kUseMyMetrics;
  if (xx) *xx = c.xx;
  if (yy) *yy = c.yy;
  if (xy) *xy = c.xy;
  if (yx) *yx = c.yx;
}

void TTGLYPH::SetNameIndex(int16_t n) {
  name.SetNumber(n);
  state_ = kTTChanged;
}

void TTGLYPH::SetName(const char* text) {
  name.SetNameText(text);
  state_ = kTTChanged;
}

void TTGLYPH::SetNameBytes(const char* bytes, int32_t length) {
  name.SetNameBytes(bytes, length);
  state_ = kTTChanged;
}

// ---- outlines ----

void TTGLYPH::ComputeBoundingBox() {
  // Each call starts with a full budget; the overload lets a caller spread one budget over several
  // glyphs.
  FlattenBudget budget;
  ComputeBoundingBox(budget);
}

void TTGLYPH::ComputeBoundingBox(FlattenBudget& budget) {
  // The box starts inside out so that the first point sets its edges. Off-curve points count as
  // well, so the box can be wider than the drawn curve.
  int32_t x0 = 32767, y0 = 32767, x1 = -32767, y1 = -32767;
  auto cover = [&](const std::vector<TTPoint>& pts) {
    for (const TTPoint& p : pts) {
      x0 = std::min<int32_t>(x0, p.x), y0 = std::min<int32_t>(y0, p.y);
      x1 = std::max<int32_t>(x1, p.x), y1 = std::max<int32_t>(y1, p.y);
    }
  };
  if (kind == kGlyphComposite) {
    std::vector<TTPoint> flat;
    std::vector<uint16_t> ends;
    Flatten(flat, ends, budget);
    // An incomplete outline would give a box that is too small.
    if (budget.exhausted) return;
    cover(flat);
  } else if (kind == kGlyphSimple) {
    cover(points);
  }
  // Still inside out means that no point was covered, and the box becomes all zeros.
  if (x0 > x1 || y0 > y1) x0 = y0 = x1 = y1 = 0;
  xMin = static_cast<int16_t>(x0), yMin = static_cast<int16_t>(y0);
  xMax = static_cast<int16_t>(x1), yMax = static_cast<int16_t>(y1);
}

void TTGLYPH::Flatten(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints) {
  outPoints.clear();
  outEndPoints.clear();
  FlattenBudget budget;
  Flatten(outPoints, outEndPoints, budget);
}

void TTGLYPH::Flatten(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints,
                      FlattenBudget& budget, const TTComponentSource& source) {
  outPoints.clear();
  outEndPoints.clear();
  std::vector<uint16_t> path;
  FlattenInto(outPoints, outEndPoints, path, budget, source);
}

// Leaves this glyph's own outline in the two output vectors; the caller then transforms and
// appends it. `path` holds the composites open on the current branch, and the budget is shared by
// the whole recursion.
void TTGLYPH::FlattenInto(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints,
                          std::vector<uint16_t>& path, FlattenBudget& budget,
                          const TTComponentSource& source) {
  state_ = kTTChanged;
  glyfTABLE* glyf = GetGlyfTable();
  if (glyf) glyf->SetState(kTTChanged);
  const bool reload = !resident && !loaded;
  if (reload) LoadOnDemand(true);
  if (kind == kGlyphSimple) {
    outPoints = points;
    outEndPoints = endPoints;
  } else if (kind == kGlyphComposite && (glyf || source) &&
             static_cast<int32_t>(path.size()) < kMaxComponentDepth) {
    path.push_back(glyphIndex);
    for (const TTComponent& c : components) {
      if (c.glyphIndex == glyphIndex || (!source && c.glyphIndex >= glyf->GetChildCount())) continue;
      // A glyph that is already open on this branch would recurse without end, as when A uses B
      // and B uses A.
      if (std::find(path.begin(), path.end(), c.glyphIndex) != path.end()) continue;
      TTGLYPH* part = source ? source(c.glyphIndex) : glyf->GetGlyph(c.glyphIndex);
      if (!part) continue;
      // One visit is charged per component found, so with the default of 4096 the next visit after
      // those marks the budget as exhausted.
      if (budget.exhausted || --budget.visits < 0) {
        budget.exhausted = true;
        break;
      }
      std::vector<TTPoint> pts;
      std::vector<uint16_t> ends;
      part->FlattenInto(pts, ends, path, budget, source);
      // Points are charged again at each level that copies them, so deep nesting costs more than
      // the final point count shows.
      budget.points -= static_cast<int64_t>(pts.size());
      if (budget.points < 0) budget.exhausted = true;
      if (budget.exhausted || outPoints.size() + pts.size() > static_cast<size_t>(kMaxFlattenedPoints)) break;
      const bool scaled = c.flags & (kHaveScale | kHaveXYScale | kHaveTwoByTwo);
      for (TTPoint& p : pts) {
        // Both old values are saved first, since the new y needs the x from before the transform.
        const int32_t x = p.x, y = p.y;
        if (c.flags & kHaveScale) {
          p.x = Wrap16(Mul2Dot14(c.scale, x)), p.y = Wrap16(Mul2Dot14(c.scale, y));
        } else if (c.flags & (kHaveXYScale | kHaveTwoByTwo)) {
          // With xx = yy = 0, xy = -0x4000 and yx = 0x4000, the point (10, 0) turns to (0, 10).
          p.x = Wrap16(Mul2Dot14(c.xx, x) + Mul2Dot14(c.xy, y));
          p.y = Wrap16(Mul2Dot14(c.yx, x) + Mul2Dot14(c.yy, y));
        }
      }
      int32_t dx = 0, dy = 0;
      if (c.flags & kArgsAreXY) {
        // The offset is added after the transform and is not scaled itself.
        dx = c.argument1, dy = c.argument2;
      } else if ((c.argument1 != 0 || c.argument2 != 0) && c.argument1 >= 0 && c.argument2 >= 0 &&
                 static_cast<size_t>(c.argument1) < outPoints.size() &&
                 static_cast<size_t>(c.argument2) < pts.size()) {
        // Point matching: argument1 numbers a point already placed in this composite and argument2
        // one of the new part. If they lie at (100, 50) and (30, 20), the part moves by 70 and 30
        // so that they meet. Numbers out of range leave it unmoved.
        dx = outPoints[c.argument1].x - pts[c.argument2].x;
        dy = outPoints[c.argument1].y - pts[c.argument2].y;
      }
      for (TTPoint& p : pts) p.x = Wrap16(p.x + dx), p.y = Wrap16(p.y + dy);
      if (scaled) {
        const int32_t xx = (c.flags & kHaveScale) ? c.scale : c.xx;
        const int32_t yy = (c.flags & kHaveScale) ? c.scale : c.yy;
        const int32_t xy = (c.flags & kHaveTwoByTwo) ? c.xy : 0;
        const int32_t yx = (c.flags & kHaveTwoByTwo) ? c.yx : 0;
        // A negative determinant, such as xx = -1.0 with yy = 1.0, mirrors the part and turns its
        // contours the other way round. Reversing the points contour by contour restores their
        // direction, which nonzero-winding fills depend on.
        if (Mul2Dot14(xx, yy) - Mul2Dot14(xy, yx) < 0) {
          size_t begin = 0;
          for (uint16_t e : ends) {
            const size_t end = std::min<size_t>(e, pts.size() - 1);
            // A contour whose end repeats the one before is empty: begin then lies past end and
            // nothing is reversed.
            if (begin <= end) std::reverse(pts.begin() + begin, pts.begin() + end + 1);
            begin = size_t(e) + 1;
          }
        }
      }
      // Taken before the points are appended: with 8 points in place, a part's ends 3 and 7 become
      // 11 and 15.
      const auto base = static_cast<uint16_t>(outPoints.size());
      for (uint16_t e : ends) outEndPoints.push_back(static_cast<uint16_t>(e + base));
      outPoints.insert(outPoints.end(), pts.begin(), pts.end());
    }
    // Also reached after a break. Taking the glyph off the path lets the same glyph appear again
    // in a sibling component.
    path.pop_back();
  }
  if (reload) Unload();
}

void TTGLYPH::Decompose(const TTComponentSource& source) {
  if (kind != kGlyphComposite) return;
  LoadOnDemand(true);
  // Set before flattening so that FlattenInto does not unload the glyph, and so that later saves
  // write the vectors with freshly computed flags.
  resident = 1;
  std::vector<TTPoint> flat;
  std::vector<uint16_t> ends;
  FlattenBudget budget;
  Flatten(flat, ends, budget, source);
  // Flatten reads the kind and the components, so these change after it has run.
  points = std::move(flat);
  endPoints = std::move(ends);
  numPoints = static_cast<int16_t>(points.size());
  numberOfContours = static_cast<int16_t>(endPoints.size());
  components.clear();
  numComponents = 0;
  kind = kGlyphSimple;
}

int32_t TTGLYPH::GetComponentPlacements(std::vector<TTComponentPlacement>& out) {
  out.clear();
  glyfTABLE* glyf = GetGlyfTable();
  if (kind != kGlyphComposite || !glyf) return 0;
  const bool reload = !resident && !loaded;
  if (reload) LoadOnDemand(true);
  int32_t result = 1;
  // The points placed up to now, needed for components that are positioned by matching points.
  std::vector<TTPoint> sofar;
  for (const TTComponent& c : components) {
    TTGLYPH* part = glyf->GetGlyph(c.glyphIndex);
    // A nested composite or a skewed or rotated part cannot be expressed by two scales and an
    // offset, so the whole request fails.
    if (!part || part->kind != kGlyphSimple || ((c.flags & kHaveTwoByTwo) && (c.xy || c.yx))) {
      result = 0;
      break;
    }
    TTComponentPlacement p;
    p.glyphIndex = c.glyphIndex;
    if (c.flags & kHaveScale) p.xScale = p.yScale = c.scale;
    else if (c.flags & (kHaveXYScale | kHaveTwoByTwo)) p.xScale = c.xx, p.yScale = c.yy;
    const bool partReload = !part->resident && !part->loaded;
    if (partReload) part->LoadOnDemand(true);
    // Works on a copy, because the part's own points must not change and may be unloaded below.
    std::vector<TTPoint> pts = part->points;
    for (TTPoint& q : pts) q.x = Wrap16(Mul2Dot14(p.xScale, q.x)), q.y = Wrap16(Mul2Dot14(p.yScale, q.y));
    if (c.flags & kArgsAreXY) {
      p.dx = c.argument1, p.dy = c.argument2;
    } else if ((c.argument1 != 0 || c.argument2 != 0) && c.argument1 >= 0 && c.argument2 >= 0 &&
               static_cast<size_t>(c.argument1) < sofar.size() && static_cast<size_t>(c.argument2) < pts.size()) {
      p.dx = sofar[c.argument1].x - pts[c.argument2].x;
      p.dy = sofar[c.argument1].y - pts[c.argument2].y;
    }
    for (TTPoint& q : pts) q.x = Wrap16(q.x + p.dx), q.y = Wrap16(q.y + p.dy);
    sofar.insert(sofar.end(), pts.begin(), pts.end());
    if (partReload) part->Unload();
    out.push_back(p);
  }
  // Runs after a failure as well, so the outline is not left loaded; a partial list is then
  // dropped.
  if (reload) Unload();
  if (!result) out.clear();
  return result;
}

int32_t TTGLYPH::GetScaledPoints(TTPoint* out, int32_t capacity, int32_t target) {
  if (kind != kGlyphSimple || unitsPerEm == 0 || capacity < GetPointCount()) return 0;
  auto scale = [&](int32_t v) -> int16_t {
    // At the same em size the value passes without rounding, and wraps instead of being clamped.
    if (target == unitsPerEm) return Wrap16(v);
    // The magnitude is rounded and the sign put back, so halves go away from zero: -3 from 2000 to
    // 1000 units is -1.5 and becomes -2. Results are held within 32767 either way.
    const double s = std::fabs(double(v) * target / unitsPerEm);
    const double r = std::floor(s + 0.5);
    const double clamped = std::min(r, 32767.0);
    return static_cast<int16_t>(v < 0 ? -clamped : clamped);
  };
  for (int32_t i = 0; i < GetPointCount(); ++i) {
    out[i].flags = points[i].flags & 0xFF;
    // With xMin 50 and lsb 70, a point at x = 50 lands on 70 before scaling. The y coordinate has
    // no such shift.
    out[i].x = scale(points[i].x - xMin + lsb);
    out[i].y = scale(points[i].y);
  }
  return GetPointCount();
}

}  // namespace truetype
