// The document receiver's glyph-level operations: names, Unicode values, metrics, contours
// with their closing segments, stems, components, background outlines, progress and Stop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bridge/document_receiver.h"
#include "bridge/library_open.h"
#include "bridge/open_host.h"
#include "bridge/receiver_state.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/mono_bitmap.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_array.h"
#include "model/paths/point_types.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/receiver_driver.h"

namespace bridge {
namespace {

using testing::Real;
using testing::ReceiverDriver;

class ReceiverGlyphs : public testing::BridgeTest {};

std::string EncodedName(ObjRef font, int32_t code) {
  char name[kNameBufferSize];
  GetNameString(EncodingVectorGet(TagObject(font, kTagEncoding), code), name);
  return name;
}

ObjRef Contours(ObjRef character) { return CompPathList(TagObject(character, kTagPath)); }

TEST_F(ReceiverGlyphs, NamesAndUnicodeValues) {
  struct Case {
    const char* name;
    std::vector<uint32_t> unicodes;
    const char* expectedName;
    int32_t expectedUnicode;  // -1: none
  };
  const Case cases[] = {
      {"", {0x41}, "uni0041", 0x41},
      {nullptr, {0x10000}, "u10000", 0x10000},
      {"", {0x1F600}, "u1F600", 0x1F600},
      {"Aring", {0xC5, 0x212B}, "Aring", 0xC5},
      {"space", {}, "space", -1},
  };
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(5);
  for (const Case& c : cases) {
    d.receiver.BeginGlyph(c.name, c.unicodes.empty() ? nullptr : c.unicodes.data(),
                          static_cast<int32_t>(c.unicodes.size()), 500, 0, 0, false);
    d.receiver.EndGlyph();
  }
  for (int32_t n = 0; n < 5; ++n) {
    const Case& c = cases[n];
    const ObjRef ch = d.Char(n);
    ASSERT_NE(ch, kNullObject) << n;
    EXPECT_EQ(EncodedName(d.Font(), n), c.expectedName);
    EXPECT_EQ(TagKnown(ch, kTagUnicode) ? TagLong(ch, kTagUnicode) : -1, c.expectedUnicode) << c.expectedName;
    EXPECT_EQ(Real(ch, kTagWidth), 62.5);
  }
}

// Every received glyph's character ends marked written, once: one made by its glyph counts
// that one change (its value is its name's), one made earlier by a component that named it
// is marked when its glyph ends as well.
TEST_F(ReceiverGlyphs, EachGlyphEndsMarkedWrittenOnce) {
  ReceiverDriver d;
  ZT2QlmTransfer& r = d.receiver;
  r.ReserveGlyphs(2);
  const uint32_t a = 0x41, b = 0x42;
  r.BeginGlyph("A", &a, 1, 500, 0, 0, false);
  r.AddComponent(1, 0, 0, 1.0, 1.0);
  r.EndGlyph();
  r.BeginGlyph("B", &b, 1, 500, 0, 0, false);
  r.EndGlyph();
  for (int32_t n = 0; n < 2; ++n) {
    const ObjRef ch = d.Char(n);
    ASSERT_NE(ch, kNullObject) << n;
    EXPECT_NE(TagLong(ch, kTagFlags) & kCharWritten, 0) << n;
  }
  EXPECT_EQ(TagLong(d.Char(0), kTagChanged), 1);
}

// The characters of a font go to that font's own dictionary: those of a second font to the
// second, and a glyph that comes after its font ended (and was renumbered, which gives the
// font a new dictionary) to the dictionary the font holds then.
TEST_F(ReceiverGlyphs, EachFontTakesItsOwnCharacters) {
  ReceiverDriver d;
  ZT2QlmTransfer& r = d.receiver;
  auto glyph = [&](const char* name, uint32_t unicode, int32_t advance) {
    r.BeginGlyph(name, &unicode, 1, advance, 0, 0, false);
    r.EndGlyph();
  };
  glyph("A", 0x41, 500);
  glyph("B", 0x42, 500);
  glyph("C", 0x43, 500);
  const ObjRef first = d.Font();
  r.NewFont("Second");
  r.SetEncodingId(0);
  glyph("D", 0x44, 250);
  glyph("E", 0x45, 250);
  r.SetEncoding(68, "D");
  r.SetEncoding(69, "E");
  r.EndFont();
  glyph("F", 0x46, 1000);
  const ObjRef result = r.GetResult();
  ASSERT_EQ(ArrayGetCount(result), 2);
  const ObjRef second = OidArrayGet(result, 1);
  struct Expected {
    ObjRef font;
    std::vector<std::pair<int32_t, double>> widths;  // by character number
  };
  // The first font's units are 1000 to the em, the second's 125.
  const Expected fonts[] = {{first, {{0, 62.5}, {1, 62.5}, {2, 62.5}}},
                            {second, {{2, 1000}, {68, 250}, {69, 250}}}};
  for (const Expected& e : fonts) {
    const ObjRef chars = TagObject(e.font, kTagChars);
    std::vector<std::pair<int32_t, double>> widths;
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t number = 0, ch = 0;
      DictElement(chars, i, &number, &ch);
      EXPECT_EQ(TagObject(ch, kTagFont), e.font) << number;
      widths.emplace_back(static_cast<int32_t>(number), Real(ch, kTagWidth));
    }
    EXPECT_EQ(widths, e.widths);
  }
}

TEST_F(ReceiverGlyphs, VerticalMetricsAreOffsetsFromTheirDefaults) {
  ReceiverDriver d;
  d.receiver.SetIntValue(2, 800);
  d.receiver.SetIntValue(3, -200);
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
  d.receiver.EndGlyph();
  d.receiver.BeginGlyph("b", nullptr, 0, 500, 880, -120, false);
  d.receiver.EndGlyph();
  EXPECT_EQ(Real(d.Char(0), kTagVertOrigin), 0);
  EXPECT_EQ(Real(d.Char(0), kTagVertWidth), 0);
  // Origin 880 is 80 above the ascent; the bottom -120 is 80 above the descent.
  EXPECT_EQ(Real(d.Char(1), kTagVertOrigin), 10);
  EXPECT_EQ(Real(d.Char(1), kTagVertWidth), 10 - 25 + 15);
}

// The on-curve points of a contour, in order.
std::vector<std::pair<double, double>> OnCurvePoints(ObjRef contour) {
  std::vector<std::pair<double, double>> points;
  for (int32_t i = 0; i < PathGetPointCount(contour); ++i) {
    PathPoint p;
    PathGetPoint(contour, i, p);
    if (p.type == kPointOnCurve) points.emplace_back(FixedToDouble(p.x), FixedToDouble(p.y));
  }
  return points;
}

// The path a received contour would have were it laid through the path messages: an empty
// cubic path made at the move, closed unless marked, one message per segment, the closing
// line added when a closed contour ends away from its start, then cleaned up and reversed.
ObjRef ContourThroughMessages(const std::vector<std::vector<int>>& segments, bool mark) {
  const auto u = [](int v) { return DoubleToFixed(v / 8.0); };  // 1000 units per em
  const ObjRef outline = NewCompPath();
  const ObjRef path = ObjectNew(kClassCubicPath);
  PathSetClosed(path, mark ? 0 : 1);
  PathMoveto(path, 0, 0);
  std::vector<int> last{0, 0};
  for (const std::vector<int>& s : segments) {
    if (s.size() == 2) {
      PathLineto(path, u(s[0]), u(s[1]));
    } else {
      PathCurveto(path, u(s[0]), u(s[1]), u(s[2]), u(s[3]), u(s[4]), u(s[5]));
    }
    last = {s[s.size() - 2], s[s.size() - 1]};
  }
  if (!mark && (last[0] != 0 || last[1] != 0)) PathLineto(path, 0, 0);
  MListInsLast(CompPathList(outline), path);
  CharCleanupAndReversePaths(outline, kNullObject);
  return outline;
}

TEST_F(ReceiverGlyphs, ClosedContoursGainAClosingSegmentOnlyWhenTheyNeedOne) {
  using Points = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    std::vector<std::vector<int>> segments;  // line or curve ends after the move to (0, 0)
    bool mark;
    bool closed;
    Points reversed;
  };
  const Case cases[] = {
      // The closing line back to (0, 0) makes the reversed contour start along it.
      {"open end", {{800, 0}, {800, 800}}, false, true, {{0, 0}, {100, 100}, {100, 0}}},
      {"back at the start", {{800, 0}, {800, 800}, {0, 0}}, false, true, {{0, 0}, {100, 100}, {100, 0}}},
      {"marked", {{800, 0}, {800, 800}}, true, false, {{100, 100}, {100, 0}, {0, 0}}},
      {"curves", {{800, 0}, {1000, 0, 1200, 300, 1200, 600}, {1200, 900, 300, 900, 0, 0}}, false, true,
       {{0, 0}, {150, 75}, {100, 0}}},
      {"a marked curve", {{440, 0, 800, 360, 800, 800}}, true, false, {{100, 100}, {0, 0}}},
  };
  for (const Case& c : cases) {
    ReceiverDriver d;
    d.receiver.ReserveGlyphs(1);
    d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
    d.receiver.MoveTo(0, 0, c.mark);
    for (const auto& s : c.segments) {
      if (s.size() == 2) {
        d.receiver.LineTo(s[0], s[1]);
      } else {
        d.receiver.CurveTo(s[0], s[1], s[2], s[3], s[4], s[5]);
      }
    }
    d.receiver.EndOutline();
    d.receiver.EndGlyph();
    const ObjRef contours = Contours(d.Char(0));
    ASSERT_EQ(MListSize(contours), 1) << c.what;
    const ObjRef contour = MListAt(contours, 0);
    EXPECT_EQ(PathIsClosed(contour), c.closed) << c.what;
    EXPECT_EQ(OnCurvePoints(contour), c.reversed) << c.what;
    // Point for point, flag for flag and room for room what the path messages leave.
    const ObjRef want_outline = ContourThroughMessages(c.segments, c.mark);
    const ObjRef want = MListAt(CompPathList(want_outline), 0);
    EXPECT_EQ(PathFlags(contour), PathFlags(want)) << c.what;
    EXPECT_EQ(ElementCount(contour), ElementCount(want)) << c.what;
    ASSERT_EQ(PointArrayGetCount(contour), PointArrayGetCount(want)) << c.what;
    for (int32_t i = 0; i < PointArrayGetCount(want); ++i)
      EXPECT_EQ(PointArrayPoint(contour, i), PointArrayPoint(want, i)) << c.what << " point " << i;
    SendFree(want_outline);
  }
}

// A contour begun where no outline takes it (before any glyph, or cut short by the next
// glyph) leaves nothing behind.
TEST_F(ReceiverGlyphs, ContoursWithNowhereToGoLeaveNothing) {
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(2);
  const size_t live = LiveHandleCount();
  d.receiver.MoveTo(0, 0, false);
  d.receiver.LineTo(100, 0);
  d.receiver.EndOutline();
  EXPECT_EQ(LiveHandleCount(), live);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
  d.receiver.MoveTo(0, 0, false);
  d.receiver.LineTo(100, 0);
  d.receiver.BeginGlyph("b", nullptr, 0, 500, 0, 0, false);
  d.receiver.EndGlyph();
  EXPECT_EQ(MListSize(Contours(d.Char(0))), 0);
  EXPECT_EQ(MListSize(Contours(d.Char(1))), 0);
}

TEST_F(ReceiverGlyphs, OutlinesArriveReversedInInternalUnits) {
  ReceiverDriver d(4, 2000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 1000, 0, 0, false);
  d.receiver.MoveTo(0, 0, false);
  d.receiver.LineTo(0, 800);
  d.receiver.CurveTo(400, 800, 800, 400, 800, 0);
  d.receiver.EndOutline();
  d.receiver.AddHorizontalStem(0, 80);
  d.receiver.AddVerticalStem(100, 60);
  d.receiver.EndGlyph();
  // The library's clockwise (0,0) (0,50) (50,0) comes back counter-clockwise.
  EXPECT_EQ(OnCurvePoints(MListAt(Contours(d.Char(0)), 0)),
            (std::vector<std::pair<double, double>>{{0, 0}, {50, 0}, {0, 50}}));
  Hint hint;
  const ObjRef set = TagObject(d.Char(0), kTagHints);
  ASSERT_TRUE(GetNdxHint(GetHintOfType(set, 1, 1), 0, &hint));
  EXPECT_EQ(FixedToDouble(hint.v[0]), 0);
  EXPECT_EQ(FixedToDouble(hint.v[1]), 5);
  ASSERT_TRUE(GetNdxHint(GetHintOfType(set, 0, 1), 0, &hint));
  EXPECT_EQ(FixedToDouble(hint.v[0]), 6.25);
  EXPECT_EQ(FixedToDouble(hint.v[1]), 10);
  EXPECT_EQ(GetCharHintFlags(set), 1);
}

TEST_F(ReceiverGlyphs, ComponentOfALaterGlyphMakesTheCharacterThatGlyphFills) {
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("Aacute", nullptr, 0, 600, 0, 0, false);
  d.receiver.AddComponent(1, 80, 0, 1.0, 1.0);
  d.receiver.EndGlyph();
  const ObjRef placeholder = d.Char(1);
  ASSERT_NE(placeholder, kNullObject);
  d.receiver.BeginGlyph("A", nullptr, 0, 600, 0, 0, false);
  d.receiver.EndGlyph();
  EXPECT_EQ(d.Char(1), placeholder);
  EXPECT_EQ(EncodedName(d.Font(), 1), "A");
  const ObjRef component = MListAt(Contours(d.Char(0)), 0);
  EXPECT_EQ(CharCompNumber(component), 1);
  EXPECT_EQ(CharCompChar(component), placeholder);
}

// Components go into the outline of the glyph being received, whatever else it received
// first (a background outline, contours), and name the character of their number: one made
// earlier, one a later glyph fills, the glyph itself, or one no glyph ever fills.
TEST_F(ReceiverGlyphs, ComponentsJoinTheirGlyphsOwnOutlineAndNameTheirCharacters) {
  struct Glyph {
    const char* name;
    bool background;                 // a background outline arrives before the components
    std::vector<int32_t> components;
  };
  const Glyph glyphs[] = {
      {"A", false, {}},
      {"Aacute", false, {0, 3}},      // an earlier glyph and a later one
      {"Aacute.alt", true, {1, 1}},   // a composite of a composite, twice, after a background
      {"acute", false, {3, 2}},       // itself, and a cycle through 2 and 1 back to 3
      {"far", false, {9}},            // a glyph never received
  };
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(5);
  for (const Glyph& g : glyphs) {
    d.receiver.BeginGlyph(g.name, nullptr, 0, 500, 0, 0, false);
    d.receiver.MoveTo(0, 0, false);
    d.receiver.LineTo(100, 0);
    d.receiver.LineTo(100, 100);
    d.receiver.EndOutline();
    if (g.background) {
      d.receiver.BeginBackground();
      d.receiver.MoveTo(0, 0, false);
      d.receiver.LineTo(50, 50);
      d.receiver.LineTo(0, 50);
      d.receiver.EndOutline();
    }
    for (int32_t c : g.components) d.receiver.AddComponent(c, 10, 20, 1.0, 1.0);
    d.receiver.EndGlyph();
  }
  const ObjRef background = TagObject(TagObject(d.Font(), kTagDocument), kTagBackground);
  for (int32_t n = 0; n < 5; ++n) {
    const ObjRef list = Contours(d.Char(n));
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < MListSize(list); ++i) {
      const ObjRef member = MListAt(list, i);
      if (!IsKindOf(member, kClassCharCompPath)) continue;
      numbers.push_back(CharCompNumber(member));
      EXPECT_EQ(CharCompChar(member), d.Char(CharCompNumber(member))) << glyphs[n].name;
    }
    EXPECT_EQ(numbers, glyphs[n].components) << glyphs[n].name;
    EXPECT_EQ(MListSize(list), 1 + static_cast<int32_t>(glyphs[n].components.size())) << glyphs[n].name;
    const ObjRef behind = static_cast<ObjRef>(Send(background, kMsgBGGetChar, n, d.Font()));
    const ObjRef behindPath = behind != kNullObject ? TagObject(behind, kTagPath) : kNullObject;
    EXPECT_EQ(behindPath != kNullObject ? MListSize(CompPathList(behindPath)) : 0, glyphs[n].background ? 1 : 0)
        << glyphs[n].name;
  }
  // The glyph never received still has its character, made by the component naming it.
  EXPECT_NE(d.Char(9), kNullObject);
}

TEST_F(ReceiverGlyphs, BackgroundBeforeTheFirstGlyphGoesBehindEveryGlyph) {
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginBackground();
  d.receiver.MoveTo(0, 0, false);
  d.receiver.LineTo(100, 0);
  d.receiver.LineTo(100, 100);
  d.receiver.EndOutline();
  for (const char* name : {"a", "b"}) {
    d.receiver.BeginGlyph(name, nullptr, 0, 500, 0, 0, false);
    d.receiver.EndGlyph();
  }
  const ObjRef background = TagObject(TagObject(d.Font(), kTagDocument), kTagBackground);
  for (int32_t n : {0, 1}) {
    const ObjRef ch = static_cast<ObjRef>(Send(background, kMsgBGGetChar, n, d.Font()));
    EXPECT_EQ(MListSize(Contours(ch)), 1) << n;
    EXPECT_EQ(MListSize(Contours(d.Char(n))), 0) << n;
  }
}

// A background image covers its rectangle at the document's scale: its 0 bits are the ink.
TEST_F(ReceiverGlyphs, BackgroundImageJoinsTheBackgroundCharacterAtTheDocumentsScale) {
  {
    ReceiverDriver d;  // 1000 units per em: 8 document units for 64 file units
    d.receiver.ReserveGlyphs(1);
    d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
    // 8 x 2 pixels over 800 x 200 units, bottom row first: the left half of the bottom row inked.
    const uint8_t rows[] = {0x0F, 0x00, 0xFF, 0x00};
    d.receiver.SetBackgroundImage({8, 2, 2, rows}, 0, 0, 800, 200);
    d.receiver.SetBackgroundImage({8, 2, 2, rows}, 800, 0, 0, 200);  // an empty rectangle adds nothing
    d.receiver.EndGlyph();
    const ObjRef background = TagObject(TagObject(d.Font(), kTagDocument), kTagBackground);
    const ObjRef ch = static_cast<ObjRef>(Send(background, kMsgBGGetChar, 0, d.Font()));
    const ObjRef bits = TagObject(ch, kTagBits);
    ASSERT_NE(bits, kNullObject);
    ASSERT_EQ(MListSize(bits), 1);
    const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(MListAt(bits, 0));
    // Columns 0-3 of the image are 0..400 units, pixels 0..49; the bottom row 0..12.5 units,
  // the pixels whose centres lie below 12.5.
    EXPECT_EQ(pixels.Bounds(), (bitmaps::GlyphRect{0, 0, 49 * bitmaps::kWhole, 11 * bitmaps::kWhole}));
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

TEST_F(ReceiverGlyphs, BitmapStrikesGoToTheBitmapFontOfTheirSize) {
  ReceiverDriver d;
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
  // 10 x 3 pixels, bottom row first: a full bottom row, a single pixel in the top row.
  const uint8_t rows[] = {0xFF, 0xC0, 0x00, 0x00, 0x80, 0x00, 0x20, 0x00, 0x00};
  const fontlib::TRANSFER_IMAGE image{10, 3, 3, rows};
  const uint8_t first[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  d.receiver.AddBitmap({10, 3, 3, first}, 12, 0, 0, 7);
  d.receiver.AddBitmap(image, 12, 1, 0, 6);  // the second strike of a size wins
  d.receiver.EndGlyph();
  const ObjRef strike = QlmDocGetBMFont(TagObject(d.Font(), kTagDocument), kTagBitmapFonts, 12, false, kBMFontExact);
  ASSERT_NE(strike, kNullObject);
  const ObjRef character = FontGetChar(strike, 0, nullptr, false);
  ASSERT_NE(character, kNullObject);
  EXPECT_EQ(Real(character, kTagWidth), 6);
  const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(TagObject(character, kTagBits));
  // Minimised to the inked pixels: columns 1 to 10, rows 0 (the bottom, on the baseline as the
  // offset 0 puts it) to 2 (the top).
  const bitmaps::GlyphRect expected{1 * bitmaps::kWhole, 0, 10 * bitmaps::kWhole, 2 * bitmaps::kWhole};
  EXPECT_EQ(pixels.Bounds(), expected);
  ASSERT_EQ(pixels.Rows(), 3);
  EXPECT_EQ(pixels.Row(0)[0], 0x20);  // the image's top row comes first
  EXPECT_EQ(pixels.Row(1)[0], 0x00);
  EXPECT_EQ(pixels.Row(1)[1], 0x80);
  EXPECT_EQ(pixels.Row(2)[0], 0xFF);
  EXPECT_EQ(pixels.Row(2)[1], 0xC0);
}

// A host that records the progress it is shown and presses Stop at a chosen value.
class RecordingHost : public ThreadOpenFontHost {
 public:
  void ProgressValue(int32_t value) override {
    values.push_back(value);
    if (value == stopAt && controller) controller->PressStop();
  }
  void ProgressRange(int32_t maximum) override { ranges.push_back(maximum); }
  std::vector<int32_t> values, ranges;
  int32_t stopAt = -1;
  ProgressController* controller = nullptr;
};

TEST_F(ReceiverGlyphs, ProgressMovesEveryStepAndStopThrowsAfterTheGlyph) {
  RecordingHost host;
  ProgressController controller;
  host.controller = &controller;
  host.stopAt = 9;
  ReceiverDriver d;
  ZT2QLMTransferReaderThread thread(d.receiver, "x.pfb", controller, host);
  d.receiver.ReserveGlyphs(330);
  int32_t ended = 0;
  try {
    for (; ended < 20; ++ended) {
      d.receiver.BeginGlyph("g", nullptr, 0, 500, 0, 0, false);
      d.receiver.EndGlyph();
    }
  } catch (const ReadCancelled& cancelled) {
    EXPECT_EQ(cancelled.value, 0x10000);
  }
  EXPECT_EQ(host.ranges, std::vector<int32_t>{330});
  EXPECT_EQ(host.values, (std::vector<int32_t>{3, 6, 9}));
  // Stop came with glyph 9; the next glyph's end threw.
  EXPECT_EQ(ended, 9);
  EXPECT_TRUE(d.receiver.ReserveGlyphs(32767));
}

// Stems are kept for their glyph until it ends, or until the next glyph begins when it is not
// ended; a stem given twice is kept once.
TEST_F(ReceiverGlyphs, StemsReachTheirGlyphWhenItEndsOrTheNextBegins) {
  ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
  d.receiver.AddHorizontalStem(0, 80);
  d.receiver.AddHorizontalStem(0, 80);
  d.receiver.AddHorizontalStem(200, 40);
  d.receiver.BeginGlyph("b", nullptr, 0, 500, 0, 0, false);
  d.receiver.AddVerticalStem(100, 60);
  d.receiver.EndGlyph();
  auto stems = [&](int32_t glyph, int32_t kind) {
    std::vector<std::pair<double, double>> out;
    Hint hint;
    const ObjRef list = GetHintOfType(TagObject(d.Char(glyph), kTagHints), kind, 1);
    for (int32_t i = 0; list != kNullObject && GetNdxHint(list, i, &hint); ++i)
      out.emplace_back(FixedToDouble(hint.v[0]), FixedToDouble(hint.v[1]));
    return out;
  };
  EXPECT_EQ(stems(0, 1), (std::vector<std::pair<double, double>>{{0, 10}, {25, 30}}));
  EXPECT_EQ(stems(0, 0), (std::vector<std::pair<double, double>>{}));
  EXPECT_EQ(stems(1, 0), (std::vector<std::pair<double, double>>{{12.5, 20}}));
}

// Every received glyph's hint set has a place for each list whose widths join the font's
// clusters, whether stems came or not (the document saves the set as it is); only the widths
// of stems received join the clusters.
TEST_F(ReceiverGlyphs, HintSetsTakeAPlaceForEachClusteredListWithOrWithoutStems) {
  ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(3);
  d.receiver.BeginGlyph("plain", nullptr, 0, 500, 0, 0, false);
  d.receiver.EndGlyph();
  d.receiver.BeginGlyph("stemmed", nullptr, 0, 500, 0, 0, false);
  d.receiver.AddVerticalStem(100, 80);
  d.receiver.EndGlyph();
  d.receiver.BeginGlyph("plain2", nullptr, 0, 500, 0, 0, false);
  d.receiver.EndGlyph();
  for (int32_t glyph : {0, 1, 2}) {
    const ObjRef set = TagObject(d.Char(glyph), kTagHints);
    ASSERT_NE(set, kNullObject);
    EXPECT_EQ(ArrayGetCount(set), 4) << "glyph " << glyph;
    for (int32_t type : {1, 2, 3})
      EXPECT_EQ(OidArrayGet(set, static_cast<uint16_t>(type)), kNullObject);
  }
  ClusterElement element;
  ASSERT_TRUE(GetNdxCluster(GetClustersOfTypeOf(d.Font(), 0), 0, &element));
  EXPECT_EQ(element.count, 1);
  EXPECT_EQ(FixedToDouble(element.low), 10.0);
  EXPECT_FALSE(GetNdxCluster(GetClustersOfTypeOf(d.Font(), 1), 0, &element));
}

// A whole length converts by one multiplication when 125 × 65536 units divide by the em;
// it gives what the division and rounding give, the limits included.
TEST(ReceiverRounding, WholeLengthsConvertAsTheDivisionDoes) {
  const std::vector<int32_t> values = {0, 1, -1, 7, -7, 999, 1000, -2048, 32767, -32768, 262136, 262137, -262137,
                                       16777216, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (double em : {125.0, 1000.0, 2048.0, 1.0, 16.0, 8192000.0, 3.0, 1024.5, 0.5, 16384.0, 9000000.0}) {
    ZT2QlmTransfer::_Impl r;
    r.SetUnitsPerEm(em);
    std::vector<int32_t> all = values;
    for (int32_t v = -5000; v <= 5000; v += 7) all.push_back(v);
    for (int32_t v : all) EXPECT_EQ(r.Length(v), r.Length(static_cast<double>(v))) << "em " << em << ", " << v;
  }
}

// Lengths are rounded as the library's llround rounds: halves away from zero, values just
// below a half down, whole values and the far ends of the range as they are.
TEST(ReceiverRounding, RoundsAsTheLibraryDoes) {
  const double below_half = std::nextafter(0.5, 0.0);
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, below_half, -below_half,
                                2147483647.5, -2147483648.5, 4503599627370495.5, -4503599627370495.5,
                                4503599627370496.0, 9007199254740993.0, 1e300, -1e300,
                                std::numeric_limits<double>::infinity()};
  for (double whole = -3; whole <= 3; ++whole) {
    for (double v : {whole, std::nextafter(whole + 0.5, whole), whole + 0.5, std::nextafter(whole + 0.5, whole + 1)}) {
      values.push_back(v);
    }
  }
  std::mt19937_64 random(58);
  std::uniform_real_distribution<double> spread(-32767.0 * 65536.0, 32767.0 * 65536.0);
  for (int i = 0; i < 100000; ++i) values.push_back(spread(random));
  for (int32_t units = -2000; units <= 2000; ++units) values.push_back(units * 125.0 / 2048 * 65536.0);
  for (double v : values) EXPECT_EQ(RoundHalfAway(v), std::llround(v)) << v;
}

}  // namespace
}  // namespace bridge
