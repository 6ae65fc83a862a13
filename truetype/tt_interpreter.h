// The hinting interpreter: runs a glyph's visual hinting program directly on the glyph's
// points at one size and yields the hinted points in 26.6 (1/64 pixel).
//
// It holds the points twice (current and unhinted), the font's zones and stems in font
// units and at the current size, and the typed commands of its program. Zones are
// numbered bottom zones first, then top zones. Every index a command names is checked
// before use: a command naming a point, zone or stem that does not exist does nothing.
#pragma once

#include <cstdint>

#include "fontlib/glyph/tt_commands.h"
#include "fontlib/outline/item_array.h"

namespace fontlib {

// Appends one item, growing the list by doubling so that long lists stay linear to build.
template <typename T>
void AppendAmortised(ITEMARRAY<T>* list, const T& item) {
  if (list->count == list->capacity) list->Reserve(list->count * 2);
  list->Append(&item, 1);
}

class CONTOUR;
class FONT;
class GLYPH;

// 1/64 values and the rounding functions of the rounding parameter (-1 none, 0 grid,
// 1 down, 2 up, 3 half grid, 4 double grid, others grid). Each works on |v| and restores
// the sign.
int32_t RoundToGrid(int32_t v);
int32_t RoundDownToGrid(int32_t v);
int32_t RoundUpToGrid(int32_t v);
int32_t RoundToHalfGrid(int32_t v);
int32_t RoundToDoubleGrid(int32_t v);
int32_t RoundByParameter(int32_t v, int32_t rounding);
// The ceiling of x - 0.5 (halves go down), held within the i32 range.
int32_t RoundHalfDown(double x);

constexpr uint16_t kTthOnCurve = 1;
constexpr uint16_t kTthOffCurve = 2;
constexpr uint16_t kTthContourStart = 0x10;
constexpr uint16_t kTthPhantom = 0x11;
constexpr uint16_t kTthTouchedX = 1;
constexpr uint16_t kTthTouchedY = 2;

struct TTH_POINT {
  int32_t x = 0;
  int32_t y = 0;
  uint16_t kind = 0;
  uint16_t touched = 0;

  void Copy(const TTH_POINT& other) { *this = other; }
  void CopyPosition(const TTH_POINT& other, uint16_t touchedValue) {
    x = other.x;
    y = other.y;
    touched = touchedValue;
  }
  void RoundXToGrid() { x = RoundToGrid(x); }
  void RoundYToGrid() { y = RoundToGrid(y); }
  // Whole pixels of a 1/64 point.
  void ToPixels();
  // Each coordinate times ppem / unitsPerEm.
  void Scale(int32_t ppem, int32_t unitsPerEm);
  void SetFontUnits(int32_t fx, int32_t fy, uint16_t k);
  void SetDoubles(double fx, double fy, uint16_t k);
};

// In font units: position and width (a top zone spans position .. position + width, a
// bottom zone position - width .. position). At the current size: position in 1/64 pixel
// and height in whole pixels. Held in 32 bits so that large sizes cannot wrap.
struct TTH_ZONE {
  int32_t position = 0;
  int32_t width = 0;
};

// A stem being centred: centre (1/64) and width (1/64).
class TTH_RING {
 public:
  int32_t centerX = 0;
  int32_t centerY = 0;
  int32_t width = 0;

  virtual ~TTH_RING() = default;
  // Places p1 and p2 (on y, or on x) a whole number of pixels apart around their middle.
  void CenterStemY(TTH_POINT* p1, TTH_POINT* p2, int32_t w);
  void CenterStemX(TTH_POINT* p1, TTH_POINT* p2, int32_t w);
  // The centre half a width below (above = 0) or above a pixel edge.
  void SetCenterYFromEdge(int32_t edgePixels, int above);
  void SetCenterXFromEdge(int32_t edgePixels, int above);
  void MovePointY(TTH_POINT* p, int32_t offset) const { p->y = centerY + offset; }
  void MovePointX(TTH_POINT* p, int32_t offset) const { p->x = centerX + offset; }
  void ScaleWidth(double ratio) { width = RoundHalfDown(width * ratio); }
  void ScaleCenter(double ratio);
  void SetCenterYPixels(int32_t pixels) { centerY = pixels * 64; }
  void SetCenterXPixels(int32_t pixels) { centerX = pixels * 64; }

 private:
  int32_t CenterStem(int32_t* a, int32_t* b, int32_t w);
};

// The kind order of sorted programs (ten entries of code 0, then the kinds).
extern const int32_t TTH_COMMAND_ORDER[kTthMnemonicCount];
// Ordering of deltas while they are normalised: two deltas of one code by point, amount
// and first size; any other pair by the list position in the sort slot.
int CompareDeltas(const TTH_COMMAND* a, const TTH_COMMAND* b);

struct TTH_BOUNDS {
  int32_t x0, y0, x1, y1;
};

class TTH_INTERPRETER : public TTH_BASIC_INTERPRETER {
 public:
  ITEMARRAY<TTH_POINT> points;
  ITEMARRAY<TTH_POINT> unhintedPoints;
  ITEMARRAY<TTH_ZONE> topZones;
  ITEMARRAY<TTH_ZONE> bottomZones;
  ITEMARRAY<TTH_ZONE> topZonesFU;
  ITEMARRAY<TTH_ZONE> bottomZonesFU;
  ITEMARRAY<int32_t> hStemsPx;
  ITEMARRAY<int32_t> vStemsPx;
  ITEMARRAY<int32_t> hStemsFU;
  ITEMARRAY<int32_t> vStemsFU;
  GLYPH* glyph = nullptr;
  FONT* font = nullptr;
  int32_t unitsPerEm = 1000;
  int32_t ppem = 0;

  TTH_INTERPRETER();
  // Typed commands for the codes of the kinds table.
  TTH_COMMAND* CreateCommand(int32_t code) override;

  void LoadFontHints(FONT* f);
  // glyphList: where components are looked up (the font's glyph list when null).
  void LoadGlyph(GLYPH* g, ITEMARRAY<GLYPH*>* glyphList = nullptr);
  void LoadOutline(ITEMARRAY<GLYPH*>* glyphList);
  // A negative size keeps the current one.
  void SetPpem(int32_t p);
  void Run(int32_t p, int sortFirst);
  // Run at another size from the outline and the font's hints the last Run loaded, without
  // loading them again: for a caller that runs one unchanged glyph, font and program at a
  // series of sizes. Gives what Run (p, 0) gives then.
  void RunLoaded(int32_t p);

  int32_t FindZone(int32_t y) const;
  int32_t FindNearestStem(int horizontal, int32_t a, int32_t b) const;
  int32_t NearestStem(int horizontal, double dx, double dy) const;
  // The stem index, or -1 when the stem does not fit the distance (v in 1/64 font unit).
  int32_t FitStemH(int32_t stem, int32_t v) const;
  int32_t FitStemV(int32_t stem, int32_t v) const;
  int MovesPhantomPoint() const;
  static TTH_BOUNDS BoundsWithoutPhantoms(const ITEMARRAY<TTH_POINT>& list);
  void FindContour(int32_t point, int32_t* first, int32_t* last) const;
  void InterpolateUntouchedX() { InterpolateUntouched(false); }
  void InterpolateUntouchedY() { InterpolateUntouched(true); }

  // Program normalisation and ordering (tt_program_order.cpp).
  void NormalizeDeltas();
  void SortProgram();
  void StoreProgram(GLYPH* g);
  int32_t FindDelta(int32_t code, int32_t point, int32_t amount, int32_t first, int32_t last,
                    int32_t tolerance) const;
  void RevalidateZoneAlignments();
  void RefitLinkStems();

  // The working state as text (tt_hinting_dump.cpp). DumpText needs a size set; false when
  // there is none or the file cannot be written. ReadText gives 0, -1 (cannot open), -2
  // (unknown mnemonic), -3 (a code without a command) or -4 (a malformed number).
  bool DumpText(const char* fileName) const;
  int32_t ReadText(const char* fileName);
  int32_t ReadTextFrom(const char* text, size_t length);

  // ---- outline tests of the TrueType autohinter (tt_outline_tests.cpp) ----
  // Coordinates are the font-unit points of master 0; a first or last node of -1 is looked
  // up. A node index outside the outline gives 0.
  static int32_t NodeStep(const CONTOUR* outline, int32_t a, int32_t b, int32_t lastOfSmaller, int32_t lastOfLarger);
  static int IsRoundPoint(const CONTOUR* outline, int32_t n, int32_t first, int32_t last);
  static int HasAlignedSegment(const CONTOUR* outline, int32_t n, int32_t first, int32_t last, int vertical);
  // c and d hold x in their low and y in their high 16 bits.
  static int MatchDoubleLinkH(const TTH_COMMAND* command, const CONTOUR* outline, int32_t tolerance, int32_t node,
                              int32_t c, int32_t d, int32_t last);
  static int MatchDoubleLinkV(const TTH_COMMAND* command, const CONTOUR* outline, int32_t tolerance, int32_t node,
                              int32_t c, int32_t d, int32_t last);
  // Middle deltas at small sizes for the round points of a stem (uses the glyph centre of
  // the autohinting state).
  void AddSmallSizeDeltas(const CONTOUR* outline, int32_t vStem, int32_t point1, int32_t point2, int32_t coordinate1,
                          int32_t coordinate2, int flag1, int flag2);
  // The TrueType autohinter (tt_autohint_contour.cpp): replaces the command list with a
  // program built from the glyph's stem hints, the zones and stems and its outline. Nothing
  // happens for a glyph without hints or nodes, or with a marked contour. Mask: tolerance
  // in thousandths of the em (low byte) and the rule bits.
  void AutoHintContour(GLYPH* g, int32_t autohintMask);
  // Rewrites the zone and stem numbers of the glyph's stored program, written for
  // sourceFont, to name this context's font's zones and stems, adding those it lacks, and
  // stores the program back (tt_import_program.cpp). glyphList resolves components (this
  // font's glyph list when null).
  void ImportProgram(FONT* sourceFont, GLYPH* g, ITEMARRAY<GLYPH*>* glyphList = nullptr);
  int SameVStem(const TTH_INTERPRETER& other, int32_t a, int32_t b) const;
  int SameHStem(const TTH_INTERPRETER& other, int32_t a, int32_t b) const;
  // 1 equal, 2 same position and the other narrower, 3 same position wider or overlapping,
  // 0 otherwise (and for a bottom zone against a top zone).
  int CompareZones(const TTH_INTERPRETER& other, int32_t a, int32_t b) const;

  // ---- access for the commands; every index is checked ----
  int32_t PointCount() const { return points.count; }
  bool HasPoint(int32_t p) const { return p >= 0 && p < points.count && p < unhintedPoints.count; }
  TTH_POINT& Current(int32_t p) { return points.data[p]; }
  const TTH_POINT& Unhinted(int32_t p) const { return unhintedPoints.data[p]; }
  // Pixel width of a stem (horizontal stems control y), or -1 for an index out of range.
  int32_t StemPixels(bool yAxis, int32_t s) const;
  // The interpolation rule on one axis: commandRule for INTERPOLATEH/V, else the
  // untouched-point pass.
  void InterpolatePoint(bool yAxis, int32_t p, int32_t r1, int32_t r2, bool commandRule);

 private:
  // The font-unit points (x 64) last loaded, from which every size starts.
  ITEMARRAY<TTH_POINT> loadedPoints;
  ITEMARRAY<GLYPH*>* loadedGlyphList = nullptr;

  void InterpolateUntouched(bool yAxis);
  // The loaded points scaled to the current size, then the zones and stems.
  void ScaleLoaded();
  void ApplyCommands();
  void ScaleZones();
  void ScaleStems(bool horizontal);
  // The glyph's outline nodes of master 0 as points (marked contours left out when asked).
  void AppendGlyphPoints(const GLYPH* g);
};

// The glyph the TrueType autohinter works on, read by the candidate ordering and the
// small-size deltas: its interpreter, its outline and the centre of its box (font units).
struct TTH_AUTOHINT_STATE {
  TTH_INTERPRETER* interpreter = nullptr;
  const CONTOUR* outline = nullptr;
  int32_t centreX = 0;
  int32_t centreY = 0;
};
TTH_AUTOHINT_STATE& AutohintState();
void ResetAutohintState();

// A candidate node pair of the autohinter; a negative second index marks a single node.
struct TTH_CANDIDATE {
  int32_t first;
  int32_t second;
};
// Sorting order of candidates: singles first, then pairs in zones, then by distance from
// the centre (farther first).
int CompareCandidates(const TTH_CANDIDATE& a, const TTH_CANDIDATE& b);

// Distances (point 2 - point 1) in whole pixels after rounding copies of two 1/64 points:
// both to the grid, inwards (lower up, upper down) or outwards.
int32_t RoundedDistanceY(const TTH_POINT& p1, const TTH_POINT& p2);
int32_t RoundedDistanceX(const TTH_POINT& p1, const TTH_POINT& p2);
int32_t InnerDistanceY(const TTH_POINT& p1, const TTH_POINT& p2);
int32_t InnerDistanceX(const TTH_POINT& p1, const TTH_POINT& p2);
int32_t OuterDistanceY(const TTH_POINT& p1, const TTH_POINT& p2);
int32_t OuterDistanceX(const TTH_POINT& p1, const TTH_POINT& p2);

}  // namespace fontlib
