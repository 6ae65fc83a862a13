// The library's glyph: an outline of one to sixteen masters (the CONTOUR base) with its
// name and Unicode values, per-master advances, hints and guides, components, kerning
// pairs, TrueType data, layout data, bitmaps, a mask outline and a few flags and caches.
// Every part is owned by the glyph; copies are deep.
//
// Unicode values: without a list, `code` is the single value and 0 means none (so the
// value 0 itself needs a list); with a list (64 slots), `code` is the count.
#pragma once

#include <cstdint>
#include <memory>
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
class GLYPH;

// The point functions through which glyph points are moved and transformed (view_context.h).
using PointFunction = SHORTPOINT* (*)(SHORTPOINT* out, const SHORTPOINT& in, double k0,
                                       double k1, const SHORTPOINT& argument);

// A font's glyph list as the glyph operations see it: glyph i is items[i]; an index outside
// the list, or a null entry, resolves to nothing.
struct GLYPH_LIST {
  GLYPH* const* items = nullptr;
  int32_t count = 0;

  GLYPH* Get(int32_t i) const { return items != nullptr && i >= 0 && i < count ? items[i] : nullptr; }
};

constexpr int32_t kMaxInlineName = 15;
constexpr int32_t kMaxUnicodes = 64;
constexpr uint32_t kNoUnicode = 0xFFFF;
constexpr int16_t kMaskOffsetUnset = -32000;
constexpr int32_t kNoKerningValue = 22222;
constexpr uint32_t kGlyphDefaultFlags = 0xC0000004;
constexpr uint32_t kGlyphStemConflict = 0x10000000;
constexpr uint32_t kGlyphHasProgram = 0x20000000;
constexpr uint32_t kGlyphMaskCompared = 0x08000000;
constexpr uint32_t kGlyphMaskCompatible = 0x04000000;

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

// The blend weights that go with a glyph's mask. Few glyphs have a mask, so the weights are
// kept apart and made on the first write; until then they read as the default weights. This
// keeps the glyph record small enough for the allocator's quick size classes. Assignment
// copies the value.
class MASK_WEIGHTS {
 public:
  MASK_WEIGHTS() = default;
  MASK_WEIGHTS(const MASK_WEIGHTS&) = delete;
  MASK_WEIGHTS& operator=(const MASK_WEIGHTS& other);

  const MM_WEIGHTS& Get() const;
  MM_WEIGHTS& Edit();

 private:
  std::unique_ptr<MM_WEIGHTS> value_;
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
  MASK_WEIGHTS maskWeights;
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
  // A 32-bit value the user's tools keep with the glyph; stored and copied, not read here.
  uint32_t userValue;
  // The layout class (0 none, 1 base, 2 ligature, 3 mark, 4 component). It lives in the glyph,
  // not in the layout record: most fonts class every glyph and give few of them anchors or
  // carets, so a class alone needs no record.
  int16_t glyphClass;
  int32_t blockASize;
  uint8_t* blockA;
  int32_t blockBSize;
  uint8_t* blockB;
  int32_t workF;
  int32_t workG;
  uint8_t* reservedBlock;
  SHORTPOINT extraPoint;

  explicit GLYPH(int32_t masterCount = 1);
  // A deep copy of the source (an empty one-master glyph for none).
  explicit GLYPH(const GLYPH* source);
  // The one-master instance of the source: master `master`, or the blend with the weights
  // for master -1 (glyph_instance.cpp).
  GLYPH(const GLYPH* source, int32_t master, const MM_WEIGHTS* weights);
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

  // ---- derived and doubled masters (master_derivation.cpp) ----
  // A new glyph of `count` masters, master k on the segment between old masters pairs[k].x
  // and pairs[k].y at t; null for a glyph of fewer than 2 masters or a count of 0. The
  // source's bitmap strikes are freed.
  GLYPH* DeriveMasters(int32_t count, const POINT* pairs, double t);
  // A new glyph of twice the masters (master M + j repeats master j), with a copy of the
  // bitmap strikes; null beyond 16.
  GLYPH* DoubleMasters();

  // ---- master transforms, converters and the post-edit refresh (glyph_instance.cpp) ----
  // parameters: two doubles (unused by MoveMaster); flag 0x20 keeps the TrueType data; the
  // other flags select parts as ApplyPointFunction does.
  int MoveMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags);
  int SkewMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags);
  int RotateMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags);
  int ScaleMaster(int32_t m, const double* parameters, const SHORTPOINT& point, uint32_t flags);
  void ToCubic();
  int ToQuadratic();
  void ReverseContours();
  int MakeExtremes(int32_t m, double tolerance);
  // Removes the overlaps of the selected paths (all with flag 0x1000 or no selection) of
  // master m through the installed overlap service (glyph_overlap.h); answers its code. The
  // service's answer for the same paths is kept (united_paths.h).
  int RemoveOverlap(int32_t m, int32_t flags);
  // The same paths replaced by the boundaries where they overlap (the inner boundaries that
  // removal drops), or by the united paths followed by those boundaries reversed.
  int ExtractOverlaps(int32_t m, int32_t flags);
  int SplitOverlaps(int32_t m, int32_t flags);
  // Takes the path holding node i out of the glyph and cuts what it covers out of the rest.
  void CutWithContour(int32_t i, int32_t m);
  GLYPH* RefreshAfterEdit();
  int FinishEdit(int32_t m, const CONTOUR* old);
  // Always 1; it changes nothing.
  int CheckState() const { return 1; }

  // ---- moving parts (glyph_move.cpp) ----
  // Moves master `master` (-1: all) by the offset. Flag 1 leaves the mask, flag 2 leaves
  // the glyphs of the list that use this glyph as a component.
  void Shift(int32_t master, const SHORTPOINT& offset, uint32_t flags, const GLYPH_LIST* list,
             ITEMARRAY<int32_t>* changed);
  // Passes every point of master m of the outline, the component offsets and the parts the
  // flags select (1 hints, 2 metrics and layout, 4 guides, 0x10 bitmap box, 0x40 mask)
  // through f. Returns 1, or 0 for a master outside the glyph.
  int ApplyPointFunction(int32_t m, PointFunction f, const double* parameters,
                         const SHORTPOINT& reference, uint32_t flags);

  // ---- components, bounds and merging (glyph_components.cpp, glyph_merge.cpp) ----
  // Draws the components in as outline nodes after the glyph's own, components of components
  // included (to a fixed depth). flags 1: the component list goes; 2: a glyph without nodes
  // merges the parts' TrueType commands; 4: the parts' stems come along.
  int DecomposeComponents(const GLYPH_LIST* list, uint32_t flags);
  void DecomposeComponent(int32_t k, const GLYPH_LIST* list);
  int AddComponent(VIEW_CONTEXT* view, int32_t a, const GLYPH_LIST* list, const SHORTPOINT* offsets,
                   uint32_t flags);
  int RemoveGlyphRange(int32_t a, int32_t b, const GLYPH_LIST* list, uint32_t flags);
  // map[old index] is the new index, negative for a removed glyph; indexes from mapCount on
  // are left as they are.
  int RemapGlyphs(const int32_t* map, int32_t mapCount, const GLYPH_LIST* list, uint32_t flags);
  // The outline's own box (CONTOUR) stays reachable beside the glyph's.
  using CONTOUR::GetBounds;
  void GetBounds(int32_t m, BOX* box, const GLYPH_LIST* list, double slant, uint32_t flags) const;
  // The left edge of the glyph's own outline in master m, as the box GetBounds measures it
  // without components, slant or mask (its curves' extremes included); 0 without nodes.
  int32_t OutlineLeftEdge(int32_t m) const;
  void GetViewBounds(const VIEW_CONTEXT& view, BOX* box, const GLYPH_LIST* list, double slant,
                     uint32_t flags) const;
  int GetBarExtent(int32_t m, int32_t y, int32_t* min, int32_t* max, const GLYPH_LIST* list) const;
  int32_t ComponentsInBox(const VIEW_CONTEXT& view, const BOX& box, ITEMARRAY<int32_t>* out,
                          const GLYPH_LIST* list) const;
  void FitImageBox(int32_t m, const GLYPH_LIST* list, int32_t height);
  void FitInView(VIEW_CONTEXT* view, int32_t zoom, const RECT& window, const GLYPH_LIST* list,
                 int shrinkToFit, int32_t unitsPerEm) const;
  virtual int Merge(GLYPH* g, uint32_t flags, int32_t a, const GLYPH_LIST* list,
                    const GLYPH_LIST* otherList, int32_t b, int32_t c);
  void SwapMask(int flag);
  // With a mask outline: exchanges it with the outline (SwapMask with the flag; flag 0
  // toggles the mask-applied flag). Without one nothing changes. A writer that copies a
  // glyph whose mask is applied calls it before and after taking the copy, so that the copy
  // holds the glyph's own outline and the glyph is left as it was.
  void ApplyMask(int flag);
  GLYPH* UpdateHintFlags();
  GLYPH* UpdateMaskFlags();

  // ---- view bounds, highlight, hit tests and selection edits (view_extents.cpp,
  // glyph_selection_edits.cpp) ----
  BOX MeasureBounds(VIEW_CONTEXT* view, const GLYPH_LIST* list, double slant, uint32_t flags) const;
  BOX MeasureVisibleMasters(const VIEW_CONTEXT& view, const GLYPH_LIST* list, double slant, uint32_t flags) const;
  int SetHighlightedNode(VIEW_CONTEXT* view, int32_t node, int32_t part, int force);
  int32_t HitTestHighlight(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point, int32_t* part) const;
  uint32_t HitTestMetrics(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point, int vertical) const;
  int32_t HitTestAnchors(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point) const;
  int32_t HitTestNamedPoints(const VIEW_CONTEXT& view, const POINT& point) const;
  int32_t HitTestCarets(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point) const;
  void MoveSelection(VIEW_CONTEXT* view, const SHORTPOINT& offset, uint32_t flags);
  void TransformSelection(VIEW_CONTEXT* view, PointFunction f, const double* parameters,
                          const SHORTPOINT& reference, int all);
  void MoveSelectionBy(VIEW_CONTEXT* view, const SHORTPOINT& offset, int all);
  void ScaleSelection(VIEW_CONTEXT* view, double sx, double sy, const SHORTPOINT& reference, int all);
  void RotateSelection(VIEW_CONTEXT* view, double sine, double cosine, const SHORTPOINT& reference, int all);
  void SlantSelection(VIEW_CONTEXT* view, double kx, double ky, const SHORTPOINT& reference, int all);
  void MirrorSelection(VIEW_CONTEXT* view, double dx, double dy, const SHORTPOINT& reference, int all);

  // ---- hit testing, markers and snapping (glyph_hit_test.cpp) ----
  // flags: 1 points, 2 segments, 4 only selected nodes. part: 0 on-curve point or segment
  // (t tells where), 1 or 2 a cubic's control point, 3 a leg of a quadratic control polygon.
  int32_t HitTest(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point, uint32_t flags,
                  int32_t* part, double* t, int32_t skip) const;
  int32_t HitTestComponents(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                            const GLYPH_LIST* list) const;
  int32_t HitTestOtherMasters(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                              const GLYPH_LIST* list) const;
  int SetMarker(VIEW_CONTEXT* view, int16_t kind, int32_t index, int16_t subIndex, int32_t state);
  // The point (glyph units) is moved in place to what it snaps to; the result is 0.
  int SnapPoint(const VIEW_CONTEXT& view, int32_t tolerance, uint32_t flags, SHORTPOINT* point,
                const HINTS2* fontGuides, const CONTOUR* other, const ITEMARRAY<SHORTPOINT>* points) const;

  // ---- outline utilities (glyph_close_paths.cpp) ----
  int CloseNearPaths(int all);

  // ---- components ----
  int UsesComponentGlyph(int32_t g) const;
  void CompensateComponentUsers(int32_t master, const SHORTPOINT* deltas, GLYPH* const* glyphs,
                                int32_t glyphCount, ITEMARRAY<int32_t>* changed);

 private:
  friend class PAIR_INDEX;
  struct PairList;
  // The first (0) or second (1) pair list with its values.
  PairList Pairs(int list) const;
  void FreeOwnedParts();
  void FitAdvanceArrays(int32_t oldMasters, int32_t newMasters);
  template <typename F>
  void ForEachGlyphIndex(F&& f);
};

}  // namespace fontlib
