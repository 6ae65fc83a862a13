// The library's glyph: an outline of one to sixteen masters (the CONTOUR base) with its
// name and Unicode values, per-master advances, hints and guides, components, kerning
// pairs, TrueType data, layout data, bitmaps, a mask outline and a few flags and caches.
// Every part is owned by the glyph; copies are deep.
//
// Unicode values: without a list, `code` is the single value and 0 means none (so the
// value 0 itself needs a list); with a list (64 slots), `code` is the count.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/outline/contour.h"
#include "fontlib/outline/glyph_parts.h"
#include "fontlib/outline/image.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class HINTS;
class HINTS2;
class GLYPH_LAYOUT;
class TT_GLYPH_RECORD;
struct VIEW_CONTEXT;

constexpr int32_t kMaxInlineName = 15;
constexpr int32_t kMaxUnicodes = 64;
constexpr uint32_t kNoUnicode = 0xFFFF;
constexpr int16_t kMaskOffsetUnset = -32000;
constexpr int32_t kNoKerningValue = 22222;
constexpr uint32_t kGlyphDefaultFlags = 0xC0000004;
constexpr uint32_t kGlyphStemConflict = 0x10000000;
constexpr uint32_t kGlyphHasProgram = 0x20000000;

// Part bits of GLYPH::HasParts.
enum : uint32_t {
  kPartOutline = 0x0001,
  kPartHorizontalStems = 0x0002,
  kPartVerticalStems = 0x0004,
  kPartHorizontalGuides = 0x0008,
  kPartVerticalGuides = 0x0010,
  kPartComponents = 0x0020,
  kPartBitmap = 0x0040,
  kPartMask = 0x0080,
  kPartHorizontalLinks = 0x0100,
  kPartVerticalLinks = 0x0200,
  kPartTrueTypeInstructions = 0x1000,
  kPartTrueTypeGlyph = 0x2000,
  kPartDrawable = 0x4000,
};

// A named point with a position per master; it owns its name.
struct NAMED_POINT {
  POINT positions[16];
  char* name;

  void Init();
  void Assign(const NAMED_POINT& source);
  void FreeName();
};

// Per-master kerning values: one i16 per master per pair.
using KERNVALUES = ITEMARRAY<int16_t>;

// A request to set one value of a kerning pair.
struct PAIR_REQUEST {
  int32_t partner = -1;
  int32_t value = kNoKerningValue;
  int32_t master = 0;
  int32_t allMasters = 0;
  const int16_t* values = nullptr;  // the other masters' values for a new pair
};

class GLYPH : public CONTOUR {
 public:
  using ChangeCallback = void (*)(GLYPH*);

  char inlineName[16];
  char* name;
  int32_t code;
  uint32_t* codeList;
  int32_t identityChanged;
  SHORTPOINT oneMasterAdvance;
  int16_t oneMasterBottom;
  int32_t modified;
  char* note;
  ITEMARRAY<NAMED_POINT> namedPoints;
  char* extraText;
  SHORTPOINT* advances;  // x: advance width; y: top of the vertical advance
  int16_t* bottoms;      // where the vertical advance ends
  HINTS* hints;
  HINTS2* guides;
  GlyphComponents* components;
  GLYPH_LAYOUT* layout;
  ITEMARRAY<int32_t> keyedClasses;
  int32_t autohintAllowed;
  ChangeCallback changeCallback;
  IMAGE bitmap;  // 0 bits are ink
  BOX bitmapBox;
  MM_WEIGHTS maskWeights;
  CONTOUR* mask;
  SHORTPOINT maskOffsets[16];
  uint32_t maskFlag;
  CONTOUR* instanceOutline;
  uint8_t* cachedBlock;
  uint32_t cachedBlockSize;
  SHORTPOINT cachedPoint;
  BOX cachedBox;
  TT_GLYPH_RECORD* ttGlyph;
  uint8_t* ttInstructions;
  int32_t ttInstructionCount;
  ITEMARRAY<BITMAP_STRIKE> strikes;
  uint32_t flags;
  int32_t highlightNode;
  int32_t highlightPart;
  int32_t markerIndex;
  int16_t markerKind;
  int16_t markerSubIndex;
  ITEMARRAY<int32_t> firstPairs;
  ITEMARRAY<int32_t> secondPairs;
  KERNVALUES* firstValues;
  KERNVALUES* secondValues;
  uint16_t label;
  int32_t blockASize;
  uint8_t* blockA;
  int32_t blockBSize;
  uint8_t* blockB;
  int32_t workF;
  int32_t workG;
  uint8_t* reservedBlock;
  SHORTPOINT extraPoint;

  explicit GLYPH(int32_t masterCount = 1);
  GLYPH(const GLYPH&) = delete;
  GLYPH& operator=(const GLYPH&) = delete;
  ~GLYPH() override;

  // ---- construction and copying ----
  void Init(int32_t masterCount);
  void Clear();
  virtual void CopyWidths(const GLYPH* source);
  virtual void Assign(const GLYPH* source);
  void CopyStrikes(const ITEMARRAY<BITMAP_STRIKE>* source);
  void ClearTrueTypeData();
  void MakeInstanceOutline(int32_t master, const MM_WEIGHTS* weights);

  // ---- name and texts ----
  void SetName(const char* text, int mark);
  const char* GetName() const { return name; }
  void SetNote(const char* text);
  const char* GetExtraText() const { return extraText; }
  int IsSmallCap() const;

  // ---- Unicode values ----
  int32_t GetUnicodeCount() const;
  uint32_t GetUnicode(int32_t i) const;
  int32_t FindUnicode(uint32_t value) const;
  int AddUnicode(uint32_t value);
  int SetUnicode(uint32_t value, int32_t i);
  int RemoveUnicode(int32_t i);
  void ClearUnicodes();
  void CopyUnicodes(const GLYPH* source);
  int32_t GetIdentityChanged() const { return identityChanged; }
  void MarkIdentityChanged() { identityChanged = 1; }
  int HasDigitCode() const;
  int HasUppercaseCode() const;
  int IsLowercase() const;

  // ---- metrics, state and small accessors ----
  void GetAdvance(SHORTPOINT* out, int32_t master, const MM_WEIGHTS* weights) const;
  int AdvanceDifferences(const GLYPH* other, uint32_t* values) const;
  void GetExtraPoint(SHORTPOINT* out) const { *out = extraPoint; }
  void SetModified(int32_t value);
  void UpdateSmoothFlags(const int32_t* master);
  void ClearTrueTypeInstructions();
  void ClearTrueTypeGlyph();
  uint32_t GetOutlineBytes() const { return usedBytes; }
  // Drops the cached block with its box.
  void ClearDataBlock();
  void SetTriples(const std::vector<int32_t>& triples);
  void GetTriples(std::vector<int32_t>* out) const;
  void ReorderMasters(const int32_t* order);
  int HasParts(uint32_t bits) const;
  int HasViewContent(const VIEW_CONTEXT& view, const HINTS2* secondGuides, uint16_t regions) const;
  int32_t FindStrike(int16_t size) const;
  void FreeStrikes();
  int32_t ContourOfNode(int32_t n) const;
  int32_t FirstNodeOfContour(int32_t c) const;

  // ---- helpers ----
  void ResetHighlight();
  int HighlightsNode() const;
  int HighlightsNoOther() const;
  void FreeMask();
  void FreeInstanceOutline();
  int ClearBitmap();
  // Whether the stem (16 masters of position and width) overlaps one of n stems in a master.
  int StemOverlapsAny(const STEM* stem, const STEM* stems, int32_t n) const;

  // ---- kerning pairs: the first list, then the second (vertical kerning) ----
  int32_t FindKerningPair(int32_t partner) const;
  int32_t GetKerningValue(int32_t pair, int32_t master, const MM_WEIGHTS* weights) const;
  void SetKerningPair(const PAIR_REQUEST& request);
  void RemovePair(int32_t partner);
  void RemoveEmptyPairs();
  void ClearMasterValues(int32_t master);
  void ClearFirstPairs();
  int32_t GetKerningForView(const VIEW_CONTEXT& view, int32_t partner) const;
  int32_t FindPair2(int32_t partner) const;
  int32_t GetPairValue2(int32_t pair, int32_t master, const MM_WEIGHTS* weights) const;
  void SetPairValue2(const PAIR_REQUEST& request);
  void RemovePair2(int32_t partner);
  void RemoveEmptyPairs2();
  void ClearMasterValues2(int32_t master);
  void ClearSecondPairs();
  int32_t GetPairValue2ForView(const VIEW_CONTEXT& view, int32_t partner) const;

  // Renumbering of glyph indexes in both pair lists and in the components.
  void SwapGlyphIndexes(int32_t a, int32_t b);
  // Pair partners and components follow map (old index -> new); indexes outside the map's
  // count are left as they are.
  void RemapPairGlyphs(const int32_t* map, int32_t count);
  void ShiftGlyphIndexes(int32_t first, int32_t delta);
  void MoveGlyphIndex(int32_t from, int32_t to);

  // Every node reference of the glyph after its nodes were renumbered (map: old index ->
  // new index, -1 for a removed node; mapCount entries).
  void RemapNodes(const int32_t* map, int32_t mapCount);

  // ---- components ----
  int UsesComponentGlyph(int32_t g) const;
  void CompensateComponentUsers(int32_t master, const SHORTPOINT* deltas, GLYPH* const* glyphs,
                                int32_t glyphCount, ITEMARRAY<int32_t>* changed);

 private:
  struct PairList;
  // The first (0) or second (1) pair list with its values.
  PairList Pairs(int list) const;
  void FreeOwnedParts();
  void FitAdvanceArrays(int32_t oldMasters, int32_t newMasters);
  template <typename F>
  void ForEachGlyphIndex(F&& f);
};

}  // namespace fontlib
