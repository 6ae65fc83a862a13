// The hinting subsystem's autohinter for one document character, served by the font
// library: the character's own contours and its font's alignment zones go to the library's
// autohinter as a one-master glyph, and the stems it finds come back through the transfer
// interface into the character's hint set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/glyph/glyph.h"
#include "runtime/core/object.h"

namespace bridge {

// Receives stems into a hint set (whose defaults it sets for stems found by the library):
// horizontal stems as hints of kind 4 in its list of type 1,
// vertical ones as kind 2 in its list of type 0, converted from the library's units (the
// font's UserEm, the unit pair in force) to the document's. Everything else is ignored.
class ZT2QlmAutohintTransfer : public fontlib::zt2qlm_transfer {
 public:
  explicit ZT2QlmAutohintTransfer(ObjRef hintSet);
  void AddHorizontalStem(int32_t position, int32_t width) override;
  void AddVerticalStem(int32_t position, int32_t width) override;

 private:
  ObjRef horizontal_ = kNullObject;
  ObjRef vertical_ = kNullObject;
};

// The plain description of one character that the library's autohinter takes: its own
// contours as points (kind 4 starts a contour, 1 ends a straight segment, 3 is one of the
// three points of a cubic segment) and its font's zones, in font units (integer parts).
struct GlyphDescription {
  struct Point {
    int32_t x = 0, y = 0, kind = 0;
  };
  int32_t unitsPerEm = 0;
  std::vector<Point> points;
  std::vector<int32_t> blueValues;  // bottom and top of each zone
  std::vector<int32_t> otherBlues;
  std::vector<int32_t> furtherFirst;   // left empty by the builder
  std::vector<int32_t> furtherSecond;  // likewise
};
enum : int32_t { kDescriptionMove = 4, kDescriptionLine = 1, kDescriptionCurve = 3 };

// Builds the description of the character: its contours walked twice (counting, then
// filling), components passed over; zones whose flags have bit 0 or 1 go to the BlueValues,
// the others to the OtherBlues. The unit pair must be the character's font's.
GlyphDescription DescribeCharacter(ObjRef character);

// The library glyph a description draws: kind 4 starts a contour, 1 adds a line node and 3
// takes three points as one cubic node.
std::unique_ptr<fontlib::GLYPH> GlyphOfDescription(const GlyphDescription& description);

// The autohinter driven by the zones of a description instead of a library font.
class CQlmAutohint {
 public:
  static constexpr size_t kMostFurtherValues = 12;
  struct Zone {
    int16_t bottom = 0, top = 0;
  };

  CQlmAutohint(uint32_t flags, const GlyphDescription* description);
  virtual ~CQlmAutohint() = default;

  // Hints master 0 of the glyph with the description's zones through the development kit's
  // autohinter, stems of both directions; the library's own autohinter when the kit cannot
  // run. The number of stems found.
  int32_t HintGlyph(fontlib::GLYPH* glyph) const;
  // What the kit lacked at the last HintGlyph (empty when it ran).
  mutable std::string kitMissing;

  uint32_t flags = 0;
  int32_t unitsPerEm = 1000;
  std::vector<int32_t> furtherFirst, furtherSecond;  // at most 12 values each
  std::vector<Zone> blueZones, otherZones;

 private:
  // -1 when the kit cannot run.
  int32_t HintWithKit(fontlib::GLYPH* glyph) const;
};

// Hints the character into the set; true when the autohinter found at least one stem. The
// unit pair must be the character's font's (as hint generation sets it). Any failure of the
// library gives false; stems appended before it stay.
bool AutohintCharacter(ObjRef character, ObjRef set);

// While it lives, the kit expects the questions of the font's characters whose hints are out
// of date, in the order a font-wide hint update (options 0) asks them, and answers them in
// batches; the answers are the ones the kit gives one question at a time.
class KitQuestionsAhead {
 public:
  explicit KitQuestionsAhead(ObjRef font);
  ~KitQuestionsAhead();
  KitQuestionsAhead(const KitQuestionsAhead&) = delete;
  KitQuestionsAhead& operator=(const KitQuestionsAhead&) = delete;
};

// The most frequent stem widths among the hints of every character of the font: up to six
// horizontal and six vertical ones (the arrays hold six each; unused places are 0). The unit
// pair must be the font's.
void DocFontStandardStems(ObjRef font, int32_t* horizontalOut, int32_t* verticalOut);

// Installs AutohintCharacter and GetCharVectors as the hinting subsystem's autohint service.
void InstallAutohintService();

}  // namespace bridge
