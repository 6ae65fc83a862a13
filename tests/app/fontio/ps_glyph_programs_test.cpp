// Glyph programs of small fonts made here, read through the whole PostScript reader: Type 1
// charstrings (outlines, widths, hints, flex, subroutines, seac, large numbers) and the
// program's own Type 3 dialects (numbers, style bytes, coordinate rules and tables).
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/fontio/ps_dict_values.h"
#include "app/fontio/ps_font_convert.h"
#include "app/fontio/ps_font_read.h"
#include "app/fontio/ps_read_context.h"
#include "app/fontio/type1_glyph.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/xform.h"
#include "runtime/core/failure.h"
#include "sfnt/type1_cipher.h"
#include "tests/app/fontio/ps_font_fixture.h"
#include "tests/app/fontio/ps_font_texts.h"

namespace fontio {
namespace {

using testing::CharString;
using testing::Type1Font;
using testing::Type3Font;

struct Point {
  double x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

// The contours of a character: for each, its on-curve points in order and its control
// points (those off their on-curve point).
struct Contour {
  std::vector<Point> on;
  std::vector<Point> off;
};
std::vector<Contour> ContoursOf(ObjRef character) {
  std::vector<Contour> contours;
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  for (int32_t k = 0; k < MListSize(list); ++k) {
    const ObjRef path = MListAt(list, k);
    if (path == kNullObject || IsKindOf(path, kClassCharCompPath)) continue;
    Contour& c = contours.emplace_back();
    for (int32_t i = 0; i < PathCountTriples(path); ++i) {
      PathTriple t;
      PathGetTriple(path, i, t);
      c.on.push_back({t.on.x / 65536.0, t.on.y / 65536.0});
      for (const PathPoint& p : {t.in, t.out})
        if (p.x != t.on.x || p.y != t.on.y) c.off.push_back({p.x / 65536.0, p.y / 65536.0});
    }
  }
  return contours;
}

std::vector<std::pair<double, double>> Stems(ObjRef character, int32_t type) {
  std::vector<std::pair<double, double>> stems;
  const ObjRef list = GetHintOfType(TagObject(character, kTagHints), type, 1);
  Hint h;
  for (int32_t i = 0; list != kNullObject && GetNdxHint(list, i, &h); ++i) stems.emplace_back(h.v[0] / 65536.0, h.v[1] / 65536.0);
  return stems;
}

double Width(ObjRef character) { return FixedToDouble(TagReal(character, kTagWidth)); }

using GlyphProgramTest = testing::PostScriptFontTest;
using testing::ReadFailure;

CharString Hsbw(int sbx, int wx) { return CharString().N(sbx).N(wx).Op(13); }

TEST_F(GlyphProgramTest, Type1CharstringsBuildOutlinesWidthsAndAdvances) {
  const std::vector<std::pair<std::string, CharString>> glyphs = {
      // 50 500 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar
      {"triangle", Hsbw(50, 500).N(0).N(0).Op(21).N(100).N(0).Op(5).N(0).N(100).Op(5).Op(9).Op(14)},
      // No hsbw: from (0, 0), the width a new character has.
      {"plain", CharString().N(0).N(0).Op(21).N(10).N(0).Op(5).N(0).N(10).Op(5).Op(9).Op(14)},
      // 100000 1000 div as the width; a five-byte -1 as the side bearing.
      {"divided", CharString().N(0).Wide(100000).N(1000).Escape(12).Op(13).Op(14)},
      {"minusone", CharString().Wide(0xFFFFFFFF).N(300).Op(13).N(0).N(0).Op(21).N(10).N(0).Op(5).N(0).N(10).Op(5).Op(9).Op(14)},
      // 10 20 600 900 sbw
      {"vertical", CharString().N(10).N(20).N(600).N(900).Escape(7).Op(14)},
  };
  const ObjRef font = Read(Type1Font({{65, "triangle"}, {66, "plain"}, {67, "divided"}, {68, "minusone"}, {69, "vertical"}}, glyphs));
  ASSERT_NE(font, kNullObject);

  const ObjRef triangle = FontGetChar(font, 65, nullptr, false);
  ASSERT_NE(triangle, kNullObject);
  EXPECT_EQ(Width(triangle), 500);
  const auto contours = ContoursOf(triangle);
  ASSERT_EQ(contours.size(), 1u);
  // Closed and reversed: (50, 0), (150, 100), (150, 0) in some rotation.
  std::vector<Point> on = contours[0].on;
  ASSERT_EQ(on.size(), 3u);
  while (!(on[0] == Point{50, 0})) std::rotate(on.begin(), on.begin() + 1, on.end());
  EXPECT_EQ(on, (std::vector<Point>{{50, 0}, {150, 100}, {150, 0}}));
  EXPECT_TRUE(contours[0].off.empty());

  EXPECT_EQ(Width(FontGetChar(font, 66, nullptr, false)), 1000);  // a new character's width: the em
  EXPECT_EQ(ContoursOf(FontGetChar(font, 66, nullptr, false))[0].on.size(), 3u);
  EXPECT_EQ(Width(FontGetChar(font, 67, nullptr, false)), 100);
  const auto minus = ContoursOf(FontGetChar(font, 68, nullptr, false));
  ASSERT_EQ(minus.size(), 1u);
  EXPECT_NE(std::find(minus[0].on.begin(), minus[0].on.end(), Point{-1, 0}), minus[0].on.end());
  const ObjRef vertical = FontGetChar(font, 69, nullptr, false);
  EXPECT_EQ(Width(vertical), 600);
  EXPECT_EQ(FixedToDouble(TagReal(vertical, kTagVertWidth)), 900);
}

TEST_F(GlyphProgramTest, OperandFormsAtTheirEdgesGiveTheWidth) {
  // Each operand, written byte by byte, is the width of `0 <operand> hsbw endchar`.
  struct Case {
    std::vector<uint8_t> operand;
    double width;
  };
  const Case cases[] = {
      {{32}, -107},        {{246}, 107},        {{247, 0}, 108},
      {{250, 255}, 1131},  {{251, 0}, -108},    {{254, 255}, -1131},
      {{255, 0, 0, 0x03, 0xE8}, 1000},          {{255, 0xFF, 0xFF, 0xFC, 0x18}, -1000},
  };
  std::vector<std::pair<int, std::string>> encoding;
  std::vector<std::pair<std::string, CharString>> glyphs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "g" + std::to_string(i);
    encoding.emplace_back(65 + static_cast<int>(i), name);
    glyphs.emplace_back(name, CharString().N(0).Raw(cases[i].operand).Op(13).Op(14));
  }
  const ObjRef font = Read(Type1Font(encoding, glyphs));
  ASSERT_NE(font, kNullObject);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ObjRef character = FontGetChar(font, 65 + static_cast<int32_t>(i), nullptr, false);
    ASSERT_NE(character, kNullObject) << "case " << i;
    EXPECT_EQ(Width(character), cases[i].width) << "case " << i;
  }
}

TEST_F(GlyphProgramTest, AnOperandCutShortEndsItsProgramOnly) {
  // A glyph whose last number is cut short keeps what came before it; a subroutine whose
  // last number is cut short returns to the glyph, which goes on with the subroutine's
  // whole numbers on the stack (here the width of the hsbw that follows) and nothing more.
  struct Case {
    const char* name;
    std::vector<uint8_t> cut;
  };
  const Case cases[] = {{"two", {247}}, {"five", {255, 0, 0}}, {"lead", {255}}};
  std::vector<std::pair<int, std::string>> encoding;
  std::vector<std::pair<std::string, CharString>> glyphs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    encoding.emplace_back(65 + static_cast<int>(i), cases[i].name);
    glyphs.emplace_back(cases[i].name, Hsbw(0, 300).Raw(cases[i].cut));
  }
  std::vector<CharString> subrs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = std::string("sub") + cases[i].name;
    encoding.emplace_back(70 + static_cast<int>(i), name);
    glyphs.emplace_back(name, Hsbw(0, 300).N(0).N(static_cast<int32_t>(i)).Op(10).Op(13).Op(14));
    subrs.push_back(CharString().N(400).Raw(cases[i].cut));
  }
  const ObjRef font = Read(Type1Font(encoding, glyphs, subrs));
  ASSERT_NE(font, kNullObject);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ObjRef cut = FontGetChar(font, 65 + static_cast<int32_t>(i), nullptr, false);
    ASSERT_NE(cut, kNullObject) << cases[i].name;
    EXPECT_EQ(Width(cut), 300) << cases[i].name;
    const ObjRef called = FontGetChar(font, 70 + static_cast<int32_t>(i), nullptr, false);
    ASSERT_NE(called, kNullObject) << cases[i].name;
    EXPECT_EQ(Width(called), 400) << cases[i].name;
  }
}

TEST_F(GlyphProgramTest, PointsMovedPastTheCoordinateRangeStopAtItsEdge) {
  // From (30000, 30000) every relative step of 30000 leaves the 16.16 range: each point
  // stays at the range's edge instead of wrapping round to the far side.
  const int32_t kFar = 30000;
  CharString far = Hsbw(0, 500).N(kFar).N(kFar).Op(21);
  for (int i = 0; i < 6; ++i) far.N(kFar);
  far.Op(8).N(kFar).N(kFar).Op(5).Op(9).Op(14);
  const ObjRef font = Read(Type1Font({{65, "far"}}, {{"far", far}}));
  ASSERT_NE(font, kNullObject);
  const ObjRef character = FontGetChar(font, 65, nullptr, false);
  ASSERT_NE(character, kNullObject);
  const auto contours = ContoursOf(character);
  ASSERT_EQ(contours.size(), 1u);
  const double edge = 0x7FFFFFFF / 65536.0;
  bool reached_edge = false;
  for (const std::vector<Point>* points : {&contours[0].on, &contours[0].off}) {
    for (const Point& p : *points) {
      EXPECT_GE(p.x, kFar);
      EXPECT_GE(p.y, kFar);
      EXPECT_LE(p.x, edge);
      EXPECT_LE(p.y, edge);
      reached_edge = reached_edge || (p.x == edge && p.y == edge);
    }
  }
  EXPECT_TRUE(reached_edge);
}

// The font dictionary a font program's text leaves, held with its interpreter until the
// dictionary is dropped.
class FontDict {
 public:
  explicit FontDict(const std::string& text)
      : executive_(Retain(NewExecutive(kClassFontXecutive, false))),
        dict_(XReadFonts(executive_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {}
  ~FontDict() { XecutiveTearDown(executive_); }
  FontDict(const FontDict&) = delete;
  FontDict& operator=(const FontDict&) = delete;
  ObjRef get() const { return dict_.get(); }
  ObjRef Subrs() const { return PsDictGet(PsDictGet(dict_, "Private"), "Subrs"); }

 private:
  OwnedRef executive_;
  OwnedRef dict_;
};

TEST_F(GlyphProgramTest, SubroutineRoomIsTheBytesOfTheSubroutinesStorages) {
  // Subroutine arrays and the room they give the kept decrypted subroutines: each string
  // storage once, whatever views of it stand in the array and however few of its bytes they
  // show; storages of equal bytes apart; elements that are no strings nothing.
  const struct {
    const char* subrs;
    size_t room;
  } cases[] = {
      {"[ <0102030405> dup dup 0 2 getinterval 1 index 3 2 getinterval ]", 5},
      {"[ <0102030405> 1 3 getinterval ]", 5},
      {"[ <0102030405> <010203> dup 0 1 getinterval ]", 8},
      {"[ <010203> <010203> ]", 6},
      {"[ 7 /name [ <0102> ] <010203> ]", 3},
      {"[ ]", 0},
  };
  for (const auto& test : cases) {
    const FontDict dict(Type1Font({}, {}, {}, std::string("Private /Subrs ") + test.subrs + " put\n"));
    ASSERT_NE(dict.get(), kNullObject) << test.subrs;
    EXPECT_EQ(SubroutineRoom(dict.Subrs()), test.room) << test.subrs;
  }
  EXPECT_EQ(SubroutineRoom(kNullObject), 0u);
}

TEST_F(GlyphProgramTest, SubroutinesKeptOnceOrDecryptedAtEachCallDrawTheSame) {
  // One long subroutine string (a rlineto after 2,000 operators that do nothing, a return
  // and one more byte) stands at the numbers 0 and 1, and a view of all its bytes but the
  // last at 2. The kept subroutines take at most the bytes of their storage, so the string
  // is decrypted once for numbers 0 and 1 and the shorter view at each call. Two glyphs
  // draw a square through them, the second reusing what the first kept; both agree with
  // the square drawn without subroutines.
  CharString side;
  side.bytes.assign(2000, 0);
  side.Op(5).Op(11).Op(0);
  const CharString direct = Hsbw(0, 500).N(0).N(0).Op(21).N(100).N(0).Op(5).N(0).N(100).Op(5).N(-100).N(0).Op(5).Op(9).Op(14);
  const CharString called = Hsbw(0, 500).N(0).N(0).Op(21).N(100).N(0).N(0).Op(10).N(0).N(100).N(1).Op(10).N(-100).N(0).N(2).Op(10).Op(9).Op(14);
  const std::string text = Type1Font({{65, "direct"}, {66, "first"}, {67, "again"}},
                                     {{"direct", direct}, {"first", called}, {"again", called}}, {side},
                                     "Private /Subrs [ Private /Subrs get 0 get dup dup 0 1 index length 1 sub getinterval ] put\n");
  const ObjRef font = Read(text);
  ASSERT_NE(font, kNullObject);
  {
    // The string at 0 and 1 fits the room and the view at 2 does not: one is kept.
    const FontDict dict(text);
    const size_t whole = StringViewBytes(PsElement(dict.Subrs(), 0)).size();
    const size_t part = StringViewBytes(PsElement(dict.Subrs(), 2)).size();
    const size_t room = SubroutineRoom(dict.Subrs());
    ASSERT_GE(room, whole);
    ASSERT_LT(room, whole + part) << "the third subroutine must not fit the room";
    SubroutineKeeping keeping;
    const OwnedRef converted(Retain(PSFontReadConvertFont(dict.get(), &keeping)));
    EXPECT_EQ(keeping.kept, 1u);
  }
  const auto square = ContoursOf(FontGetChar(font, 65, nullptr, false));
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].on.size(), 4u);
  for (int32_t code : {66, 67}) {
    const ObjRef character = FontGetChar(font, code, nullptr, false);
    ASSERT_NE(character, kNullObject) << code;
    const auto contours = ContoursOf(character);
    ASSERT_EQ(contours.size(), 1u) << code;
    EXPECT_EQ(contours[0].on, square[0].on) << code;
    EXPECT_EQ(Width(character), 500) << code;
  }
}

TEST_F(GlyphProgramTest, AStringAtManyNumbersIsDecryptedAndKeptOnce) {
  // Subroutines 0 to 4: one string (push 7, return), the same string again, a view of all
  // its bytes, another string of the same bytes, and a string of as many bytes that pushes
  // 8. The first three are one string's bytes, kept once; the other two are kept apart.
  // Whatever the room lets the store keep, the calls push what each subroutine pushes.
  const CharString seven = CharString().N(7).Op(11), eight = CharString().N(8).Op(11);
  const std::string text =
      Type1Font({}, {}, {seven},
                "Private /Subrs [ Private /Subrs get 0 get dup dup 0 1 index length getinterval " + seven.Hex() + " " +
                    eight.Hex() + " ] put\n");
  const FontDict dict(text);
  ASSERT_NE(dict.get(), kNullObject);
  std::vector<uint8_t> charstring(4, 0);
  CharString calls;
  for (int number = 0; number < 5; ++number) calls.N(number).Op(10);
  calls.Op(11);
  charstring.insert(charstring.end(), calls.bytes.begin(), calls.bytes.end());
  sfnt::EncryptType1(charstring, sfnt::kCharstringKey);
  const size_t size = seven.bytes.size() + 4;  // each string's encrypted bytes
  const std::vector<int64_t> pushed = {7 * 65536, 7 * 65536, 7 * 65536, 7 * 65536, 8 * 65536};
  const struct {
    size_t room;
    size_t kept;
  } cases[] = {{5 * size, 3}, {3 * size - 1, 2}, {size, 1}, {size - 1, 0}};
  for (const auto& test : cases) {
    PSReadContext c;
    c.subrs = dict.Subrs();
    c.plainSubrRoom = test.room;
    InterpretType1CharString(std::string_view(reinterpret_cast<const char*>(charstring.data()), charstring.size()), c);
    EXPECT_EQ(std::vector<int64_t>(c.stack.begin(), c.stack.begin() + c.depth), pushed) << test.room;
    EXPECT_EQ(c.plainSubrs.size(), test.kept) << test.room;
    EXPECT_EQ(c.plainSubrRoom, test.room - test.kept * size) << test.room;
    for (const auto& [key, plain] : c.plainSubrs)
      EXPECT_TRUE(plain == seven.bytes || plain == eight.bytes) << test.room;
  }
}

TEST_F(GlyphProgramTest, FlexIsTwoCurvesAndHintReplacementsMerge) {
  CharString flex = Hsbw(0, 200).N(0).N(0).Op(21).N(0).N(1).Escape(16);
  const int moves[7][2] = {{50, 0}, {-40, 0}, {15, 5}, {25, 0}, {25, 0}, {15, -5}, {10, 0}};
  for (const auto& m : moves) flex.N(m[0]).N(m[1]).Op(21).N(0).N(2).Escape(16);
  // A flex height under any threshold still gives curves.
  flex.N(1).N(100).N(0).N(3).N(0).Escape(16).Escape(17).Escape(17).Escape(33).N(0).N(-20).Op(5).Op(9).Op(14);

  // hstem 0 50, then hint replacement: 1 1 3 callothersubr pop callsubr, the subroutine
  // holding hstem 200 50 and vstem 10 30.
  const CharString hinted = Hsbw(20, 500).N(0).N(50).Op(1).N(1).N(1).N(3).Escape(16).Escape(17).Op(10).N(0).N(0).Op(21)
                                .N(10).N(0).Op(5).N(0).N(10).Op(5).Op(9).Op(14);
  const std::vector<CharString> subrs = {CharString().Op(11), CharString().N(200).N(50).Op(1).N(10).N(30).Op(3).Op(11)};
  const ObjRef font = Read(Type1Font({{65, "flex"}, {66, "hinted"}}, {{"flex", flex}, {"hinted", hinted}}, subrs));
  ASSERT_NE(font, kNullObject);

  const auto contours = ContoursOf(FontGetChar(font, 65, nullptr, false));
  ASSERT_EQ(contours.size(), 1u);
  std::vector<Point> off = contours[0].off;
  std::sort(off.begin(), off.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
  EXPECT_EQ(off, (std::vector<Point>{{10, 0}, {25, 5}, {75, 5}, {90, 0}}));
  for (const Point p : {Point{0, 0}, Point{50, 5}, Point{100, 0}, Point{100, -20}})
    EXPECT_NE(std::find(contours[0].on.begin(), contours[0].on.end(), p), contours[0].on.end()) << p.x << "," << p.y;

  const ObjRef hintedChar = FontGetChar(font, 66, nullptr, false);
  auto horizontal = Stems(hintedChar, 1);
  std::sort(horizontal.begin(), horizontal.end());
  EXPECT_EQ(horizontal, (std::vector<std::pair<double, double>>{{0, 50}, {200, 250}}));
  EXPECT_EQ(Stems(hintedChar, 0), (std::vector<std::pair<double, double>>{{30, 60}}));
}

TEST_F(GlyphProgramTest, SeacComponentsFollowTheFontsEncoding) {
  // Aacute = A (absent from the encoding) + acute placed 100 right and 200 up.
  const CharString accented = Hsbw(0, 600).N(0).N(100).N(200).N(65).N(194).Escape(6).Op(14);
  const CharString acute = Hsbw(0, 300).N(0).N(0).Op(21).N(10).N(0).Op(5).N(0).N(10).Op(5).Op(9).Op(14);
  const ObjRef font = Read(Type1Font({{66, "Aacute"}, {194, "acute"}}, {{"Aacute", accented}, {"acute", acute}}));
  ASSERT_NE(font, kNullObject);
  const ObjRef character = FontGetChar(font, 66, nullptr, false);
  ASSERT_EQ(CountCharComps(character), 1);
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  ObjRef component = kNullObject;
  for (int32_t k = 0; k < MListSize(list); ++k)
    if (IsKindOf(MListAt(list, k), kClassCharCompPath)) component = MListAt(list, k);
  ASSERT_NE(component, kNullObject);
  EXPECT_EQ(CharCompNumber(component), 194);
  XformRecord m{};
  CharCompMatrix(component, &m, nullptr);
  FixedPoint origin{};
  XformPoint(m, 0, 0, origin);
  EXPECT_EQ(origin.x, 100 << 16);
  EXPECT_EQ(origin.y, 200 << 16);
}

TEST_F(GlyphProgramTest, DamagedType1GlyphsAreDroppedOrEndTheFont) {
  // An underflow drops the glyph; endless subroutine calls are cut and drop it as well.
  const CharString underflow = CharString().Op(5);
  const CharString endless = Hsbw(0, 100).N(0).Op(10);
  const CharString fine = Hsbw(0, 250).Op(14);
  const ObjRef font = Read(Type1Font({{65, "underflow"}, {66, "endless"}, {67, "fine"}},
                                     {{"underflow", underflow}, {"endless", endless}, {"fine", fine}},
                                     {CharString().N(0).Op(10).Op(11)}));
  ASSERT_NE(font, kNullObject);
  EXPECT_EQ(FontGetChar(font, 65, nullptr, false), kNullObject);
  EXPECT_EQ(FontGetChar(font, 66, nullptr, false), kNullObject);
  EXPECT_EQ(Width(FontGetChar(font, 67, nullptr, false)), 250);

  // A line before any moveto ends the reading.
  ReadFailure raised;
  EXPECT_EQ(Read(Type1Font({{65, "line"}}, {{"line", Hsbw(0, 100).N(10).N(0).Op(5)}}), &raised), kNullObject);
  EXPECT_EQ(raised.code, kErrNotEnoughMemory);
}

// Type 3 glyph programs as hexadecimal text.
std::string Glyph(const std::string& name, const std::string& hex) { return "CharDefs /" + name + " <" + hex + "> put\n"; }

TEST_F(GlyphProgramTest, Type3NumbersAndStyleBytes) {
  struct Case {
    const char* hex;
    double width;
  };
  // The width operator (248) takes what the bytes before it leave.
  const Case cases[] = {
      {"96DAF8", 250},      // 150 218: 50 + 2 × 100
      {"64F8", 0},          // 100: 0
      {"00F8", -100},       // 0: -100
      {"676BFAD6F8", 175.75},  // 3 7, scaled mode, 214: 703 halved twice
  };
  std::string glyphs;
  for (size_t i = 0; i < std::size(cases); ++i) glyphs += Glyph("c" + std::to_string(300 + i), cases[i].hex);
  glyphs += Glyph("c310", std::string("A5F5") + "64F8");  // 0x41: stroked, even-odd fill
  const ObjRef font = Read(Type3Font("Qlm4.0", glyphs));
  ASSERT_NE(font, kNullObject);
  // Glyphs named "c" and a number land at that number.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ObjRef character = FontGetChar(font, static_cast<int32_t>(300 + i), nullptr, false);
    ASSERT_NE(character, kNullObject) << cases[i].hex;
    EXPECT_EQ(Width(character), cases[i].width) << cases[i].hex;
  }
  const ObjRef styled = FontGetChar(font, 310, nullptr, false);
  ASSERT_NE(styled, kNullObject);
  EXPECT_EQ(TagLong(TagObject(styled, kTagStyle), kTagFlags), 0x41);
  // The "% ADL:" comment: 750.4, 249.7 and 0 give ascent 750, descent 250, leading 0.
  EXPECT_EQ(TagLong(font, kTagAscent), 750);
  EXPECT_EQ(TagLong(font, kTagDescent), 250);
  EXPECT_EQ(TagLong(font, kTagLeading), 0);
}

TEST_F(GlyphProgramTest, LongType3ProgramsReadLikeShortOnes) {
  // The square drawn by a program of over 510 bytes: codes that do nothing (236) pad it so
  // that a number and its hundreds step meet across byte 255, and a lineto's numbers across
  // byte 510. It draws what the short square draws.
  std::string hex;
  auto padTo = [&](size_t byte) {
    while (hex.size() < 2 * byte) hex += "EC";
  };
  padTo(254);
  hex += "64DD" "F8" "6464E9";
  padTo(509);
  hex += "64D9" "64EA" "6464D9EA" "FC" "64F5";
  ASSERT_GT(hex.size() / 2, 511u);
  const ObjRef font = Read(Type3Font("Qlm4.0", Glyph("A", testing::kSquareGlyph) + Glyph("c300", hex)));
  ASSERT_NE(font, kNullObject);
  const ObjRef shortSquare = FontGetChar(font, 65, nullptr, false), longSquare = FontGetChar(font, 300, nullptr, false);
  ASSERT_NE(shortSquare, kNullObject);
  ASSERT_NE(longSquare, kNullObject);
  const auto expected = ContoursOf(shortSquare), contours = ContoursOf(longSquare);
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].on, expected[0].on);
  EXPECT_EQ(Width(longSquare), 500);
  EXPECT_EQ(Width(shortSquare), 500);
}

TEST_F(GlyphProgramTest, Type3CoordinateRulesOfEachDialect) {
  // Version 2: every moveto starts from the origin, whatever the last contour's end.
  const std::string two = "6E6EE9" "6E64EA" "646EEA" "FC" "787EE9" "6E64EA" "FC" "6464F8";
  // (Versions 1 to 3 take a grey after the width.)
  // Version 3: x table 10 20 30 and y table 5 10 as running sums; moveto with indices 2, 1.
  const std::string three = "F46E7882" "67FF" "F4696E" "68FF" "6665E9" "6464F8";
  // Version 1 to 3 curves need a contour: "the file is in an unknown format".
  const std::string curveFirst = "646464646464EB";

  const ObjRef v2 = Read(Type3Font("Qlm3.0", Glyph("A", two)));
  ASSERT_NE(v2, kNullObject);
  const auto contours = ContoursOf(FontGetChar(v2, 65, nullptr, false));
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(contours[1].on.front(), (Point{20, 26}));

  const ObjRef v3 = Read(Type3Font("Qlm3.0NQ", Glyph("A", three)));
  ASSERT_NE(v3, kNullObject);
  EXPECT_EQ(ContoursOf(FontGetChar(v3, 65, nullptr, false)).size(), 1u);
  EXPECT_EQ(ContoursOf(FontGetChar(v3, 65, nullptr, false))[0].on.front(), (Point{60, 15}));

  ReadFailure raised;
  EXPECT_EQ(Read(Type3Font("Qlm3.1", Glyph("A", curveFirst)), &raised), kNullObject);
  EXPECT_EQ(raised.code, 11501);
  EXPECT_EQ(raised.extra, 0x10003);
}

}  // namespace
}  // namespace fontio
