#pragma once
// One glyph of the glyf table: a simple glyph (contours of quadratic points with on-curve
// flags, instructions) or a composite (component records). The glyph also carries its
// metrics (hmtx, vmtx, LTSH) and its PostScript name record (post).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "truetype/tt_object.h"

namespace bytes {
class Reader;
class Writer;
}  // namespace bytes

namespace truetype {

// Limits of the work of flattening composites: visits of components and points copied.
// Shared components can make the work grow exponentially with the nesting; once a budget is
// spent, the flattened outline is incomplete and marked so.
struct FlattenBudget {
  int64_t visits = 4096;
  int64_t points = 1 << 20;
  bool exhausted = false;
};
class glyfTABLE;
class TTGLYPH;

// Where flattening finds the glyph of a component: the glyph table the composite belongs to,
// unless the caller gives other glyphs (a variable font's glyphs at one location). The
// source answers null for a glyph it does not have.
using TTComponentSource = std::function<TTGLYPH*(uint16_t glyphIndex)>;

enum TTGlyphKind : int32_t { kGlyphEmpty = 0, kGlyphSimple = 1, kGlyphComposite = 2 };

// glyf point flags.
enum : uint32_t {
  kOnCurve = 0x01, kXShort = 0x02, kYShort = 0x04, kRepeat = 0x08, kXSame = 0x10, kYSame = 0x20,
};
// glyf component flags.
enum : uint32_t {
  kArgsAreWords = 0x0001, kArgsAreXY = 0x0002, kRoundXYToGrid = 0x0004, kHaveScale = 0x0008,
  kMoreComponents = 0x0020, kHaveXYScale = 0x0040, kHaveTwoByTwo = 0x0080,
  kHaveInstructions = 0x0100, kUseMyMetrics = 0x0200,
};

struct TTPoint {
  uint32_t flags = 0;  // low byte: the glyf point flags, bit 0 on curve
  int16_t x = 0;
  int16_t y = 0;
};
// Stores x, y and the on-curve bit; the other flag bits are kept.
void TTNodeSet(TTPoint& point, int16_t x, int16_t y, bool onCurve);

// The default element of node arrays: all flag bits set, at (0, 0).
void InitPointNode(TTPoint& node);

// A point record of the generator's and the hinting code's point arrays.
struct TTPointRecord {
  int32_t x = 0, y = 0;
  int16_t first = 1, second = 0;
};
void InitPointRecord(TTPointRecord& record);

// The units per em into which GetScaledPoints converts coordinates; process-wide, set by the
// reader before it asks glyphs for their points (0 = none).
void SetTargetUnitsPerEm(int32_t unitsPerEm);
int32_t TargetUnitsPerEm();

// The consumer of a contour walk, and the walker's move-to: the point starts an open contour
// and goes to the target's first-point operation with its on-curve flag.
class TTPointTarget {
 public:
  virtual ~TTPointTarget() = default;
  virtual void FirstPoint(int32_t x, int32_t y, bool onCurve) = 0;
};
struct TTPathWalker {
  TTPointTarget* target = nullptr;
  bool contourOpen = false;
  int32_t currentX = 0, currentY = 0, startX = 0, startY = 0;
};
void PathWalkerMoveTo(TTPathWalker& walker, int32_t x, int32_t y, bool onCurve);

// Where a component of a composite of simple glyphs stands: 2.14 scales and an offset.
struct TTComponentPlacement {
  uint16_t glyphIndex = 0;
  int16_t xScale = 0x4000, yScale = 0x4000;
  int32_t dx = 0, dy = 0;
};

struct TTComponent {
  uint32_t flags = 0;
  uint16_t glyphIndex = 0;
  int16_t argument1 = 0, argument2 = 0;
  int16_t scale = 0x4000;
  int16_t xx = 0x4000, xy = 0, yx = 0, yy = 0x4000;  // x' = xx·x + xy·y, y' = yx·x + yy·y
};
void SetIdentityTransform(TTComponent& component);

// A glyph's PostScript name: a number of the standard Macintosh order, or a text.
class TTGlyphName {
 public:
  explicit TTGlyphName(int16_t number) : number_(number) {}
  explicit TTGlyphName(const char* text) { SetNameText(text); }
  TTGlyphName(const char* bytes, int32_t length) { SetNameBytes(bytes, length); }
  TTGlyphName(const TTGlyphName& other);
  TTGlyphName& operator=(const TTGlyphName& other);

  const char* SetNumber(int16_t n);
  // The number the post writer gives a stored text (258 and up); the text is kept.
  void SetStoredNumber(int16_t n) { number_ = n; }
  void SetNameBytes(const char* bytes, int32_t length);
  void SetNameText(const char* text);
  bool HasText() const { return longText_ || shortText_[0] != 0; }
  // The name every new glyph starts with ("null"): it stands for "no name of its own" until the
  // glyph is named or numbered, and is never written as a stored text.
  // Inline and without a length scan: every glyph a font makes starts with it.
  static TTGlyphName Unnamed() {
    TTGlyphName name(int16_t{-1});
    std::memcpy(name.shortText_, "null", 5);
    name.unnamed_ = true;
    return name;
  }
  bool IsUnnamed() const { return unnamed_; }
  bool IsStoredApart() const { return longText_ != nullptr; }
  int16_t GetNumber() const { return number_; }
  const char* GetName() const;

 private:
  int16_t number_ = -1;
  bool unnamed_ = false;
  char shortText_[16] = {};
  std::unique_ptr<std::string> longText_;
};

class TTGLYPH : public TTStreamed {
 public:
  TTGLYPH();
  TTGLYPH(int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax);
  TTGLYPH(const TTGLYPH& other);
  ~TTGLYPH() override;

  const char* GetTypeName() const override { return "type_TTGLYPH"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  // Reads the glyph entry at the current position of the input stream (glyfLength bytes).
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  // Parses one glyph entry; with headerOnly only numberOfContours and the box.
  bool Parse(bytes::Reader& r, bool headerOnly);
  // The entry's bytes as written: recomputed packing flags for a resident glyph.
  void Serialize(bytes::Writer& w);

  int32_t GetKind() const { return kind; }
  void SetKind(int32_t k) {
    if (k >= kGlyphEmpty && k <= kGlyphComposite) kind = k;
  }
  int32_t GetContourCount() const { return static_cast<int32_t>(endPoints.size()); }
  int32_t GetPointCount() const { return static_cast<int32_t>(points.size()); }
  int32_t GetComponentCount() const { return static_cast<int32_t>(components.size()); }
  int32_t GetInstructionCount() const { return static_cast<int32_t>(instructions.size()); }
  const TTComponent& GetComponent(int32_t index) const;

  void SetInstructions(const uint8_t* bytes, int32_t n);
  void SetPoints(const TTPoint* records, int32_t n);
  void SetEndPoints(const uint16_t* list, int32_t n);
  void AddComponent(uint16_t glyphIndex, int16_t argument1, int16_t argument2, bool argsAreOffsets,
                    bool roundToGrid, bool useMyMetrics, int16_t xx, int16_t yy, int16_t xy,
                    int16_t yx);
  int32_t AddContour(const TTPoint* records, int32_t n);
  void InsertPoint(int32_t index, int16_t x, int16_t y);
  void DeletePoint(int32_t index);
  void InsertPoints(const TTPoint* records, int32_t n, int32_t contour);
  void DeleteContour(int32_t contour);
  void GetComponentValues(int32_t index, uint16_t* glyphIndex, int16_t* argument1,
                          int16_t* argument2, bool* argsAreOffsets, bool* roundToGrid,
                          bool* useMyMetrics, int16_t* xx, int16_t* yy, int16_t* xy,
                          int16_t* yx) const;

  // Names (post table).
  const char* GetName() const { return name.GetName(); }
  int16_t GetNameIndex() const { return name.GetNumber(); }
  void SetNameIndex(int16_t n);
  void SetName(const char* text);
  void SetNameBytes(const char* bytes, int32_t length);
  bool HasCustomName() const { return name.HasText(); }
  TTGlyphName* GetNameRecord() { return &name; }
  const TTGlyphName* GetNameRecord() const { return &name; }

  // Metrics.
  int32_t GetLsb() const { return lsb; }
  int32_t GetRsb() const { return advanceWidth - (lsb + xMax - xMin); }
  int32_t GetXExtent() const { return lsb + xMax - xMin; }
  int32_t GetTsb() const { return tsb; }
  int32_t GetBsb() const { return advanceHeight - (tsb + yMax - yMin); }
  int32_t GetYExtent() const { return tsb + yMax - yMin; }

  // Reads the outline of a glyph that is not loaded (on-demand glyphs).
  void LoadOnDemand(bool skipEmpty);
  void Unload();
  // Recomputes the box; a composite whose flattening runs out of budget keeps its box.
  void ComputeBoundingBox();
  void ComputeBoundingBox(FlattenBudget& budget);
  void ComputeFlags();
  // All points and contour ends of the glyph with its components resolved and transformed.
  void Flatten(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints);
  void Flatten(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints,
               FlattenBudget& budget, const TTComponentSource& source = {});
  // The composite becomes a simple glyph of its flattened points (components from `source`
  // when one is given).
  void Decompose(const TTComponentSource& source = {});
  // Points shifted so that xMin lands on lsb and scaled to `targetUnitsPerEm`; 0 when not a
  // simple glyph, without unitsPerEm, or when capacity is too small.
  int32_t GetScaledPoints(TTPoint* out, int32_t capacity, int32_t targetUnitsPerEm);
  int32_t GetScaledPoints(TTPoint* out, int32_t capacity) {
    return GetScaledPoints(out, capacity, TargetUnitsPerEm());
  }
  // One placement per component when every component is a simple glyph and none has a
  // two-by-two matrix with a non-zero xy or yx; 1 on success, else 0.
  int32_t GetComponentPlacements(std::vector<TTComponentPlacement>& out);

  glyfTABLE* GetGlyfTable() const;

  int32_t resident = 1;
  int32_t loaded = 0;
  int32_t kind = kGlyphEmpty;
  uint32_t glyfOffset = 0;
  uint32_t glyfLength = 0;
  uint16_t glyphIndex = 0;
  // Every glyph has a name record (Reset makes it the unnamed one); it lives in the glyph, so
  // the thousands of glyphs a font makes need no block each for it.
  TTGlyphName name = TTGlyphName::Unnamed();
  uint16_t unitsPerEm = 2048;
  uint16_t advanceWidth = 0;
  int16_t lsb = 0;
  uint16_t advanceHeight = 0;
  int16_t tsb = 0;
  uint8_t linearThreshold = 1;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int16_t numberOfContours = 0;
  std::vector<uint16_t> endPoints;
  int16_t numPoints = 0;
  std::vector<TTPoint> points;
  uint16_t instructionLength = 0;
  std::vector<uint8_t> instructions;
  uint16_t numComponents = 0;
  std::vector<TTComponent> components;
  TTComponent spareComponent;

 private:
  friend class glyfTABLE;
  void CopyGlyphFields(const TTGLYPH& other);
  bool ParseSimple(bytes::Reader& r);
  bool ParseComposite(bytes::Reader& r);
  void FlattenInto(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEndPoints,
                   std::vector<uint16_t>& path, FlattenBudget& budget,
                   const TTComponentSource& source);
};

}  // namespace truetype
