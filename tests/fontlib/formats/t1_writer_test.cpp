// The Type 1 writer on fonts built in code: its charstring numbers, the clear text and Private
// text it writes, the PFB and PFA framing, the charstrings t1disasm reads back (operators,
// closepath, flex, seac, hint replacement, names), and its cancel, overflow and locale cases.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "fontlib/font/font.h"
#include "fontlib/formats/t1_charstring_buffer.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/formats/sample_font.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/fontlib/formats/t1_written.h"

namespace fontlib::test::t1write {
namespace {

using fontlib::testing::AddNode;
using fontlib::testing::NewGlyph;

// The index returned is the one components use to refer to this glyph, so it holds as long as no
// glyph is inserted before it.
int32_t Add(FONT* font, GLYPH* g) {
  font->glyphs->Append(&g, 1);
  return font->glyphs->count - 1;
}

// The path runs counter-clockwise from the bottom left and has three drawn sides; the fourth is
// left to closepath. The left edge is also the side bearing the expected programs begin with.
GLYPH* Rectangle(const char* name, int16_t left, int16_t bottom, int16_t right, int16_t top, int16_t advance) {
  GLYPH* g = NewGlyph(name, advance);
  AddNode(g, kNodeMove, {left, bottom});
  AddNode(g, kNodeLine, {right, bottom});
  AddNode(g, kNodeLine, {right, top});
  AddNode(g, kNodeLine, {left, top});
  return g;
}

// A triangle below the baseline closed by two curves from (300, 0) back to (100, 0) through
// a joint `depth` units up, their inner control points level with the joint.
GLYPH* FlexGlyph(const char* name, int16_t depth) {
  // A cubic node lists its end point first and its two control points after it: {200, depth, 270,
  // 0, 230, depth} ends at (200, depth) and is steered by (270, 0) and (230, depth).
  GLYPH* g = NewGlyph(name, 400);
  AddNode(g, kNodeMove, {100, 0});
  AddNode(g, kNodeLine, {200, -300});
  AddNode(g, kNodeLine, {300, 0});
  AddNode(g, kNodeCubic, {200, depth, 270, 0, 230, depth});
  AddNode(g, kNodeCubic, {100, 0, 170, depth, 130, 0});
  return g;
}

void AddComponentTo(GLYPH* g, int32_t glyph, int16_t dx, int16_t dy, double scale = 1.0) {
  if (g->components == nullptr) g->components = new GlyphComponents();
  COMPONENT c;
  c.SetSingle(glyph, SHORTPOINT(dx, dy), DPOINT(scale, scale));
  g->components->Append(&c, 1);
}

// The font has no glyphs, hint zones or stem widths, and its weight name and encoding are left
// unset, so a test sees the writer's defaults for whatever it does not fill in itself.
std::unique_ptr<FONT> BaseFont() {
  auto font = std::make_unique<FONT>(0);
  SetString(&font->info.fontName, "Test-Regular");
  SetString(&font->info.familyName, "Test");
  SetString(&font->info.fullName, "Test Regular");
  SetString(&font->info.version, "002.000");
  font->info.SetUnitsPerEm(1000);
  font->masters.records[0].blueShift = 7;
  return font;
}

TEST(Type1Writer, CharstringNumbersTakeTheFormatsForms) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  };
  // The values sit on both sides of each limit: 107 is the last that fits one byte, 1131 the last
  // that fits two. 1132 is written as 255 and four bytes, 4 * 256 + 108. Beyond the 32000 the
  // format allows for a plain number, 40000 is followed by 140 12 12, that is "1 div", which
  // leaves its value unchanged. Negative values use two's complement.
  const Case cases[] = {
      {0, {139}},          {107, {246}},       {-107, {32}},          {108, {247, 0}},
      {-108, {251, 0}},    {1131, {250, 255}}, {-1131, {254, 255}},   {1132, {255, 0, 0, 4, 108}},
      {32000, {255, 0, 0, 125, 0}},            {40000, {255, 0, 0, 156, 64, 140, 12, 12}},
      {-40000, {255, 255, 255, 99, 192, 140, 12, 12}},
  };
  for (const Case& c : cases) {
    CHARSTRING_BUFFER cs;
    cs.WriteNumber(c.value);
    EXPECT_EQ(std::vector<uint8_t>(cs.Bytes().begin(), cs.Bytes().end()), c.bytes) << c.value;
  }
}

// The clear text (PFB segment 1) and the decrypted part of a font written with options.
struct Texts {
  std::string clear, hidden;
};
// A write that fails is recorded here but does not stop the test. The guard on the segment list
// then gives an empty clear text, so the searches that follow fail in the ordinary way.
Texts TextsOf(FONT* font, uint32_t options) {
  Written w = WriteType1(font, options, 0);
  EXPECT_EQ(w.result, 1);
  std::vector<PfbSegment> s = Segments(w.bytes);
  return {s.empty() ? "" : s[0].data, DecryptedPart(w.bytes)};
}

TEST(Type1Writer, FontDictionariesCarryTheFontsValues) {
  // Each case changes a fresh font through edit and names lines that must occur in the clear text,
  // lines that must occur in the decrypted part, and text that must occur in neither.
  struct Case {
    const char* what;
    void (*edit)(FONT*);
    uint32_t options;
    std::vector<std::string> clear, hidden, absent;
  };
  const Case cases[] = {
      {"1000 units", [](FONT*) {}, 0, {"/FontMatrix [ 0.001 0 0 0.001 0 0 ] readonly def\r", "%%VMusage: 120000 150000\r",
        "%!PS-AdobeFont-1.0: Test-Regular 002.000\r", "/version (002.000) readonly def\r", "/FullName (Test Regular) readonly def\r",
        "/Weight (Roman) readonly def\r", "/FontName /Test-Regular def\r", "/Encoding 256 array\r", "currentfile eexec\r"},
       {"dup /Private 18 dict dup begin\r", "/BlueValues [ ] ND\r", "/BlueShift 7 def\r", "/password 5839 def\r", "/MinFeature { 16 16 } ND\r",
        "% This code to be used for hint replacement only\r", "[ { } { } { }\r"},
       {"/StdHW", "/StemSnapH", "/OtherBlues", "/FamilyBlues", "FlxProc"}},
      {"1024 units", [](FONT* f) { f->info.SetUnitsPerEm(1024); }, 0, {"/FontMatrix [ 0.0009765625 0 0 0.0009765625 0 0 ]"}, {}, {}},
      {"2048 units, precise", [](FONT* f) { f->info.SetUnitsPerEm(2048); }, 0x100,
       {"/FontMatrix [ 0.00048828125 0 0 0.00048828125 0 0 ]"}, {}, {}},
      {"escaped texts",
       [](FONT* f) {
         // Parentheses and the backslash get a backslash in front, 0xA9 becomes the octal \251 and
         // a tab becomes \011, while the bytes 0x7F and 0x80 are expected unchanged.
         SetString(&f->info.copyright, "\xA9 (c) back\\slash \x7F\x80");
         SetString(&f->info.notice, "tab\there");
       },
       0, {"/Copyright (\\251 \\(c\\) back\\\\slash \x7F\x80) readonly def\r", "/Notice (tab\\011here) readonly def\r"}, {}, {}},
      {"trademark as copyright",
       [](FONT* f) {
         SetString(&f->info.copyright, "C");
         SetString(&f->info.trademark, "T");
       },
       0x8, {"/Copyright (T) readonly def"}, {}, {}},
      {"angles", [](FONT* f) { f->info.italicAngle = -12; }, 0, {"/ItalicAngle -12 def\r"}, {}, {}},
      {"half angle", [](FONT* f) { f->info.italicAngle = -11.5; }, 0, {"/ItalicAngle -11.50 def\r"}, {}, {}},
      {"clamps",
       [](FONT* f) {
         // Values outside the accepted range are pulled to its edge: -3000 to -2000, 250 to 100
         // and 1200 to 1000. A single stem width gives /StdHW alone, with no /StemSnapH.
         f->info.underlinePosition = -3000;
         f->masters.records[0].blueShift = 250;
         f->info.stemSnapHCount = 1;
         f->masters.records[0].stemSnapH[0] = 1200;
       },
       0, {"/UnderlinePosition -2000 def\r"}, {"/BlueShift 100 def\r", "/StdHW [ 1000 ] ND\r"}, {"/StemSnapH"}},
      {"stem snaps thinned",
       [](FONT* f) {
         // The repeated 80 is dropped, which leaves 80 and 95 for /StemSnapH, and the first width
         // becomes /StdHW.
         f->info.stemSnapHCount = 3;
         const int32_t snaps[] = {80, 95, 80};
         std::memcpy(f->masters.records[0].stemSnapH, snaps, sizeof snaps);
       },
       0, {}, {"/StdHW [ 80 ] ND\r", "/StemSnapH [ 80 95 ] ND\r"}, {}},
      {"zones and fsType",
       [](FONT* f) {
         // The zones are given top first and must come out in ascending order with each pair kept
         // together. Their heights are 12 and 16, low enough for the usual BlueScale of 0.039625
         // to stand. An fsType of 200 is 128 + 64 + 8, of which 64 is written.
         f->info.blueValuesCount = 4;
         const int32_t blues[] = {700, 716, -12, 0};
         std::memcpy(f->masters.records[0].blueValues, blues, sizeof blues);
         f->ttInfo.fsType = 200;
       },
       0x80, {"/FSType 64 def\r"}, {"/BlueValues [ -12 0 700 716 ] ND\r", "/BlueScale 0.039625 def\r"}, {}},
      // BlueScale times the tallest zone stays below 1: one unit more than that zone, or 22
      // units per 1000 of the em when that is more.
      {"a zone too tall for BlueScale",
       [](FONT* f) {
         // The taller zone is 30 units, and 30 * 0.039625 is more than 1, so BlueScale drops to 1
         // / 31 = 0.03225....
         f->info.blueValuesCount = 4;
         const int32_t blues[] = {-12, 0, 700, 730};
         std::memcpy(f->masters.records[0].blueValues, blues, sizeof blues);
       },
       0, {}, {"/BlueScale 0.032258064516129 def\r"}, {}},
      {"a bottom zone too tall for BlueScale",
       [](FONT* f) {
         // The zones of OtherBlues count as well: -250 to -210 is 40 units high, which gives 1 /
         // 41 = 0.02439....
         f->info.otherBluesCount = 2;
         const int32_t others[] = {-250, -210};
         std::memcpy(f->masters.records[0].otherBlues, others, sizeof others);
       },
       0, {}, {"/BlueScale 0.024390243902439 def\r"}, {}},
      {"tall zones at 2048 units",
       [](FONT* f) {
         // The tallest zone is 29 units, but 22 units per 1000 of a 2048 em are 45.056, which is
         // more than 29 + 1. The result is therefore 1 / 45.056 = 0.02219....
         f->info.SetUnitsPerEm(2048);
         f->info.blueValuesCount = 4;
         const int32_t blues[] = {-29, 0, 1493, 1520};
         std::memcpy(f->masters.records[0].blueValues, blues, sizeof blues);
       },
       0x100, {}, {"/BlueScale 0.0221946022727273 def\r"}, {}},
      {"no full name, no family",
       [](FONT* f) {
         // With both names missing, the full name and the family name fall back to "Untitled"; the
         // full name is expected with a space after it.
         SetString(&f->info.fullName, nullptr);
         SetString(&f->info.familyName, nullptr);
       },
       0, {"/FullName (Untitled ) readonly def\r", "/FamilyName (Untitled) readonly def\r"}, {}, {}},
      {"preferred family", [](FONT* f) { SetString(&f->info.typographicFamily, "Pref"); }, 0x20000,
       {"/FamilyName (Pref) readonly def\r"}, {}, {}},
      {"conversion font", [](FONT*) {}, 0x10,
       {"%!PS-AdobeFont-1.0: Test-Regular 001.000\r", "/version (001.001) readonly def\r", "/Encoding StandardEncoding def\r"},
       {}, {}},
      {"flex", [](FONT*) {}, 0x400, {}, {"FlxProc", "/OtherSubrs\r[ systemdict /internaldict known\r", "] noaccess def\r"}, {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FONT> font = BaseFont();
    Add(font.get(), Rectangle("A", 10, 0, 500, 700, 600));
    // The edit runs after the glyph is added and before the write, so a case can also alter what
    // BaseFont set.
    c.edit(font.get());
    const Texts t = TextsOf(font.get(), c.options);
    for (const std::string& s : c.clear) EXPECT_NE(t.clear.find(s), std::string::npos) << c.what << ": " << s;
    for (const std::string& s : c.hidden) EXPECT_NE(t.hidden.find(s), std::string::npos) << c.what << ": " << s;
    // The two texts are joined for this search, so an entry that must be missing cannot slip
    // through by being written in the other part.
    for (const std::string& s : c.absent) {
      EXPECT_EQ((t.clear + t.hidden).find(s), std::string::npos) << c.what << ": " << s;
    }
  }
}

TEST(Type1Writer, ALongNoticeIsWrittenWhole) {
  std::unique_ptr<FONT> font = BaseFont();
  Add(font.get(), Rectangle("A", 10, 0, 500, 700, 600));
  // Each of the 32767 bytes is escaped to four characters, so the notice grows to 131068
  // characters. A text buffer sized for the unescaped length would cut it short.
  SetString(&font->info.notice, std::string(32767, '\xA9').c_str());
  const Texts t = TextsOf(font.get(), 0);
  std::string escaped;
  for (int i = 0; i < 32767; ++i) escaped += "\\251";
  EXPECT_NE(t.clear.find("/Notice (" + escaped + ") readonly def\r"), std::string::npos);
}

TEST(Type1Writer, NumbersIgnoreTheProcessLocale) {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"};
  const char* set = nullptr;
  for (const char* l : locales) {
    // A locale that is not installed returns null, and one that is installed but uses a decimal
    // point is passed over as well. After the loop, set is non-null only when a decimal comma is
    // really in force.
    if ((set = std::setlocale(LC_NUMERIC, l)) != nullptr && std::localeconv()->decimal_point[0] == ',') break;
    set = nullptr;
  }
  std::unique_ptr<FONT> font = BaseFont();
  font->info.italicAngle = -11.5;
  font->masters.records[0].blueScale = 0.039625;
  Add(font.get(), Rectangle("A", 10, 0, 500, 700, 600));
  const Texts t = TextsOf(font.get(), 0);
  // The locale belongs to the whole process, so it is put back before the checks; no outcome of
  // theirs can leave a decimal comma to the tests that run afterwards.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(t.clear.find("/ItalicAngle -11.50 def"), std::string::npos);
  EXPECT_NE(t.hidden.find("/BlueScale 0.039625 def"), std::string::npos);
  // The checks above have already run at this point. The skip just reports that they ran without a
  // decimal comma and so showed less than they could.
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed; checked in the C locale only";
}

TEST(Type1Writer, PfbSegmentsAndPfaLinesAreFramed) {
  std::unique_ptr<FONT> font = BaseFont();
  // Forty glyphs make the encrypted part long enough for the hexadecimal form to span well over
  // ten lines.
  for (int i = 0; i < 40; ++i) Add(font.get(), Rectangle(("g" + std::to_string(i)).c_str(), 10, 0, 500, 700, 600));
  const Written pfb = WriteType1(font.get(), 0x400, 0);
  ASSERT_EQ(pfb.result, 1);
  const std::vector<PfbSegment> s = Segments(pfb.bytes);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].type, 1);
  EXPECT_EQ(s[1].type, 2);
  EXPECT_EQ(s[2].type, 1);
  EXPECT_EQ(s[3].type, 3);
  // Each of the three data segments has a six-byte header, and the end marker is two bytes without
  // a length. The sum shows that nothing stands between or after the segments.
  EXPECT_EQ(pfb.bytes.size(), 6 + s[0].data.size() + 6 + s[1].data.size() + 6 + s[2].data.size() + 2);
  EXPECT_TRUE(s[0].data.ends_with("currentfile eexec\r"));
  EXPECT_TRUE(DecryptedPart(pfb.bytes).ends_with("mark currentfile closefile\r"));
  std::string zeros;
  // An eexec section is followed by 512 zeros, written here as eight lines of 64, and then by
  // cleartomark.
  for (int i = 0; i < 8; ++i) zeros += std::string(64, '0') + "\r";
  EXPECT_EQ(s[2].data, zeros + "cleartomark\r");

  const Written pfa = WriteType1(font.get(), 0x400, 1);
  ASSERT_EQ(pfa.result, 1);
  const std::string text(pfa.bytes.begin(), pfa.bytes.end());
  // The date line ends as the C run time's date text does, then with the line end.
  const size_t date = text.find("%%CreationDate: ");
  ASSERT_NE(date, std::string::npos);
  // The first line feed of the whole file has to be the one right before the date line's carriage
  // return, so the lines ahead of it end in a carriage return alone.
  EXPECT_EQ(text.find('\n'), text.find('\r', date) - 1);
  // The encrypted part starts after "currentfile eexec" and its carriage return, 18 characters,
  // and runs up to the block of zeros.
  const size_t begin = text.find("currentfile eexec\r") + 18, end = text.find(zeros);
  ASSERT_LT(begin, end);
  const std::string hex = text.substr(begin, end - begin);
  size_t lines = 0, at = 0;
  std::string joined;
  while (at < hex.size()) {
    const size_t cr = hex.find('\r', at);
    ASSERT_NE(cr, std::string::npos);
    const std::string line = hex.substr(at, cr - at);
    // Every line but the last must hold 72 digits, that is 36 bytes; the last takes what remains.
    if (cr + 1 < hex.size()) {
      EXPECT_EQ(line.size(), 72u) << "line " << lines;
    }
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), std::string::npos);
    joined += line;
    at = cr + 1;
    ++lines;
  }
  EXPECT_GT(lines, 10u);
  // Two hexadecimal digits stand for one byte, and both files come from the same font and options,
  // so the digits must number twice the length of the PFB's binary segment.
  EXPECT_EQ(joined.size(), 2 * s[1].data.size());
}

// t1disasm's text of a font with one glyph of each kind the charstrings have rules for.
class Charstrings : public ::testing::Test {
 protected:
  // The fixture is set up anew for each test that uses it: it builds one font, writes it with flex
  // enabled, and keeps the disassembled text in which the tests look up programs by glyph name.
  void SetUp() override {
    font_ = BaseFont();
    FONT* f = font_.get();
    SetString(&f->info.fontName, "Charstrings");
    const int32_t a = Add(f, Rectangle("A", 10, 0, 500, 700, 600));
    Add(f, Rectangle("a", 10, 0, 400, 500, 450));
    // These two names test the cutting at delimiters. "a b" is cut to "a", which is already taken,
    // and "/" is cut to nothing.
    Add(f, Rectangle("a b", 20, 0, 300, 400, 350));
    Add(f, Rectangle("/", 0, 0, 100, 100, 200));
    const int32_t acute = Add(f, Rectangle("acute", 200, 720, 300, 800, 333));
    const int32_t grave = Add(f, Rectangle("grave", 200, 720, 300, 800, 333));
    GLYPH* aacute = NewGlyph("Aacute", 600);
    AddComponentTo(aacute, a, 0, 0);
    AddComponentTo(aacute, acute, 100, 50);
    Add(f, aacute);
    GLYPH* agrave = NewGlyph("Agrave", 600);
    AddComponentTo(agrave, a, 0, 0);
    AddComponentTo(agrave, grave, 90, 40);
    Add(f, agrave);
    struct Decomposed {
      const char* name;
      int16_t baseDx;
      double accentScale;
      bool third, outline;
    };
    // Each of these differs from a plain accented letter in one way that rules out seac: the base
    // is shifted by 5, the accent is scaled by half, there is a third part, or the glyph has an
    // outline of its own.
    for (const Decomposed& d : {Decomposed{"Acircumflex", 5, 1.0, false, false}, Decomposed{"Adieresis", 0, 0.5, false, false},
                                Decomposed{"Aring", 0, 1.0, true, false}, Decomposed{"Atilde", 0, 1.0, false, true}}) {
      GLYPH* g = NewGlyph(d.name, 600);
      AddComponentTo(g, a, d.baseDx, 0);
      AddComponentTo(g, acute, 0, 0, d.accentScale);
      if (d.third) AddComponentTo(g, grave, 0, 100);
      if (d.outline) AddNode(g, kNodeMove, {0, 0}), AddNode(g, kNodeLine, {10, 10}), AddNode(g, kNodeLine, {0, 10});
      Add(f, g);
    }
    Add(f, FlexGlyph("flex5", 5));
    Add(f, FlexGlyph("flex7", 7));
    GLYPH* two = Rectangle("two", 10, 0, 100, 100, 300);
    // The second path is a single line and encloses nothing, so it shows how a path without an
    // area ends.
    AddNode(two, kNodeMove, {200, 0});
    AddNode(two, kNodeLine, {250, 50});
    Add(f, two);
    GLYPH* hinted = Rectangle("hinted", 10, 0, 500, 700, 600);
    hinted->hints = new HINTS(1);
    STEM s;
    s.position = 0, s.width = 50;
    hinted->hints->horizontal->Append(&s, 1);
    s.position = 650, s.width = 50;
    hinted->hints->horizontal->Append(&s, 1);
    s.position = 10, s.width = 60;
    hinted->hints->vertical->Append(&s, 1);
    // The steps before the first kStepGroup form the group in force from the start. The group
    // step's 2 is the node before whose drawing the next group takes over, and that group lists
    // the vertical stem again because a replacement discards the stems declared earlier.
    HINTSTEP steps[5];
    steps[0].Set(kStepHorizontal, 0);
    steps[1].Set(kStepVertical, 0);
    steps[2].Set(kStepGroup, 2);
    steps[3].Set(kStepHorizontal, 1);
    steps[4].Set(kStepVertical, 0);
    hinted->hints->program.Append(steps, 5);
    Add(f, hinted);
    const Written w = WriteType1(f, 0x400, 0);
    ASSERT_EQ(w.result, 1);
    int status = 0;
    text_ = Disassembled(w.bytes, &status);
    ASSERT_EQ(status, 0) << text_;
  }
  std::string Program(const std::string& name) const { return GlyphProgram(text_, name); }

  std::unique_ptr<FONT> font_;
  std::string text_;
};

TEST_F(Charstrings, GlyphsTakeTheShortestOperatorsAndTheirClosepaths) {
  // hsbw already places the current point at the side bearing, x = 10, so the first move is 0
  // although the path starts at (10, 0).
  EXPECT_EQ(Program("A"), "10 600 hsbw 0 vmoveto 490 hlineto 700 vlineto -490 hlineto closepath endchar");
  // The first contour closes before the next; the last, of a single line, does not.
  EXPECT_EQ(Program("two"),
            "10 300 hsbw 0 vmoveto 90 hlineto 100 vlineto -90 hlineto closepath 190 -100 rmoveto 50 50 rlineto endchar");
  // No .notdef was added to this font; the writer supplies an empty one, 500 wide, and puts it
  // first.
  EXPECT_EQ(Program(".notdef"), "0 500 hsbw endchar");
  EXPECT_LT(text_.find("/.notdef {"), text_.find("/A {"));
}

TEST_F(Charstrings, StandardSubrsAreTheFormatsFive) {
  // The glyph programs refer to these Subrs by number, so their places are fixed. Subrs 0 to 2
  // serve flex. Subr 4 takes a hint group's number, passes it through OtherSubr 3 and calls
  // whatever number comes back. Groups and blends are therefore numbered from 5.
  EXPECT_NE(text_.find("dup 0 {\n\t3 0 callothersubr\n\tpop\n\tpop\n\tsetcurrentpoint\n\treturn\n\t}"), std::string::npos);
  EXPECT_NE(text_.find("dup 1 {\n\t0 1 callothersubr\n\treturn\n\t}"), std::string::npos);
  EXPECT_NE(text_.find("dup 2 {\n\t0 2 callothersubr\n\treturn\n\t}"), std::string::npos);
  EXPECT_NE(text_.find("dup 3 {\n\treturn\n\t}"), std::string::npos);
  EXPECT_NE(text_.find("dup 4 {\n\t1 3 callothersubr\n\tpop\n\tcallsubr\n\treturn\n\t}"), std::string::npos);
}

TEST_F(Charstrings, ShallowFlexUsesTheFlexSubrs) {
  // Between Subr 1 and Subr 0 the curves are given as seven moves, each recorded by Subr 2. The
  // first goes from (300, 0) to the reference point (200, 0), below the joint; the others visit
  // the six curve points relative to one another. The closing "50 100 0" is the flex height
  // followed by the end point (100, 0).
  EXPECT_EQ(Program("flex5"),
            "100 400 hsbw 0 vmoveto 100 -300 rlineto 100 300 rlineto 1 callsubr -100 0 rmoveto 2 callsubr "
            "70 0 rmoveto 2 callsubr -40 5 rmoveto 2 callsubr -30 0 rmoveto 2 callsubr -30 0 rmoveto 2 callsubr "
            "-40 -5 rmoveto 2 callsubr -30 0 rmoveto 2 callsubr 50 100 0 0 callsubr closepath endchar");
  // The same shape with a joint 7 units deep is too deep for flex and is written as two ordinary
  // curves, although the option is on.
  EXPECT_EQ(Program("flex7"),
            "100 400 hsbw 0 vmoveto 100 -300 rlineto 100 300 rlineto -30 0 -40 7 -30 0 rrcurveto "
            "-30 0 -40 -7 -30 0 rrcurveto closepath endchar");
}

TEST_F(Charstrings, AccentedLettersOfTwoPlainPartsUseSeac) {
  // The accent's offset is measured between side bearings: 200 + 100 - 10 = 290 for Aacute and 200
  // + 90 - 10 = 280 for Agrave. The leading 200 is the accent's own side bearing, and the final
  // pair are the StandardEncoding codes of base and accent.
  EXPECT_EQ(Program("Aacute"), "10 600 hsbw 200 290 50 65 194 seac");
  EXPECT_EQ(Program("Agrave"), "10 600 hsbw 200 280 40 65 193 seac");
  // The glyphs that do not qualify must still be drawn, so their programs are checked for a
  // closepath, a sign that the parts' outlines were written out.
  for (const char* name : {"Acircumflex", "Adieresis", "Aring", "Atilde"}) {
    const std::string program = Program(name);
    EXPECT_EQ(program.find("seac"), std::string::npos) << name;
    EXPECT_NE(program.find("closepath"), std::string::npos) << name;
  }
}

TEST_F(Charstrings, HintGroupsAfterTheFirstAreSubrsCalledAtTheirNode) {
  // The call comes after the line to node 1 and before the line to node 2, matching the key 2. The
  // vertical stem at 10 is written as 0 because stems are measured from the side bearing.
  EXPECT_EQ(Program("hinted"),
            "10 600 hsbw 0 50 hstem 0 60 vstem 0 vmoveto 490 hlineto 5 4 callsubr 700 vlineto -490 hlineto closepath endchar");
  EXPECT_NE(text_.find("dup 5 {\n\t650 50 hstem\n\t0 60 vstem\n\treturn\n\t}"), std::string::npos);
}

TEST_F(Charstrings, NamesAreCutAtDelimitersAndKeptApart) {
  // The advance tells which glyph got which name: 450 belongs to the glyph named "a" from the
  // start and 350 to the one cut down from "a b".
  EXPECT_EQ(Program("a"), "10 450 hsbw 0 vmoveto 390 hlineto 500 vlineto -390 hlineto closepath endchar");
  EXPECT_EQ(Program("a.001"), "20 350 hsbw 0 vmoveto 280 hlineto 400 vlineto -280 hlineto closepath endchar");
  EXPECT_EQ(text_.find("\n/ {"), std::string::npos);
  EXPECT_EQ(text_.find("/a b"), std::string::npos);
}

// A font's own encoding is written code by code with the written name of the glyph its name
// finds; a name no glyph bears writes nothing. Names shared by glyphs are found through the
// font's sorted name index, whose search meets the later "a" of three here (written "a.001").
TEST(Type1Writer, EncodingNamesTheGlyphsItsNamesFind) {
  struct Case {
    const char* what;
    std::vector<const char*> glyphs;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {"names of their own",
       {"b", "a", "c"},
       {"dup 97 /a put\r", "dup 98 /b put\r"},
       {"dup 120 ", "dup 99 "}},
      {"a shared name",
       {"a", "b", "a"},
       {"dup 97 /a.001 put\r", "dup 98 /b put\r"},
       {"dup 97 /a put", "dup 120 "}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FONT> font = BaseFont();
    for (const char* name : c.glyphs) Add(font.get(), Rectangle(name, 10, 0, 100, 100, 300));
    font->encoding = new ENCODING();
    font->encoding->SetName(97, "a");
    font->encoding->SetName(98, "b");
    // No glyph is named "x", so code 120 must leave no line in the written encoding.
    font->encoding->SetName(120, "x");
    const std::string clear = TextsOf(font.get(), 0).clear;
    for (const std::string& line : c.present)
      EXPECT_NE(clear.find(line), std::string::npos) << c.what << ": " << line;
    for (const std::string& line : c.absent)
      EXPECT_EQ(clear.find(line), std::string::npos) << c.what << ": " << line;
  }
}

// Sorted glyphs (option 0x40): .notdef, space, the encoded glyphs by their lowest code, then
// the others by index; the CharStrings follow that order and the writer keeps it.
TEST(Type1Writer, SortedGlyphsComeInEncodingOrder) {
  std::unique_ptr<FONT> font = BaseFont();
  FONT* f = font.get();
  const char* names[] = {"zed", "space", "b", ".notdef", "a", "yod"};
  for (const char* name : names) Add(f, Rectangle(name, 10, 0, 100, 100, 300));
  f->encoding = new ENCODING();
  // Glyph "a" has two codes, and the higher one is set first. It must still sort by 97, ahead of
  // "b" at 98, which would fail if its first-set or highest code were used.
  f->encoding->SetName(98, "b");
  f->encoding->SetName(200, "a");
  f->encoding->SetName(97, "a");
  T1ESTREAM writer("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(writer.Generate(f, 0x40, nullptr, nullptr, nullptr), 1);
  // The list holds glyph indices: .notdef is 3, space 1, a 4, b 2, and the glyphs without a code,
  // zed and yod, follow as 0 and 5.
  EXPECT_EQ(writer.writtenGlyphs, (std::vector<int32_t>{3, 1, 4, 2, 0, 5}));
  const std::string text = DecryptedPart(writer.Bytes());
  size_t last = 0;
  for (const char* name : {"/.notdef ", "/space ", "/a ", "/b ", "/zed ", "/yod "}) {
    // The search begins at /CharStrings so that the same name earlier in the Private text cannot
    // be found, and the space after each name keeps it from matching the start of a longer one.
    const size_t at = text.find(name, text.find("/CharStrings"));
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
}

// The font's box line of the clear text.
std::string FontBoxLine(const std::vector<uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const size_t at = text.find("/FontBBox");
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\r', at) - at);
}

TEST(Type1Writer, GlyphBoxesMeasuredBeforeAreTakenAsTheyAre) {
  std::unique_ptr<FONT> font = BaseFont();
  FONT* f = font.get();
  Add(f, Rectangle("a", 10, -20, 500, 700, 600));
  Add(f, Rectangle("b", 30, 0, 800, 650, 900));
  T1ESTREAM measuring("/nonexistent/unused.pfb", 0);
  ASSERT_EQ(measuring.Generate(f, 0, nullptr, nullptr, nullptr), 1);
  // This is the union of the two glyph boxes, and it is the reference for the three writers that
  // follow.
  EXPECT_EQ(FontBoxLine(measuring.Bytes()), "/FontBBox {10 -20 800 700 } readonly def");

  // The boxes the font's box pass hands over write the same font.
  std::vector<BOX> boxes;
  f->ComputeFontBBox(0, 0, 0, &boxes);
  ASSERT_EQ(boxes.size(), 2u);
  T1ESTREAM handed("/nonexistent/unused.pfb", 0);
  handed.measuredBoxes = boxes;
  ASSERT_EQ(handed.Generate(f, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(DecryptedPart(handed.Bytes()), DecryptedPart(measuring.Bytes()));
  EXPECT_EQ(FontBoxLine(handed.Bytes()), FontBoxLine(measuring.Bytes()));

  // The writer does not measure a glyph whose box it is given; a list that is not one box per
  // glyph is not taken.
  T1ESTREAM told("/nonexistent/unused.pfb", 0);
  // The left side -5 is deliberately untrue, as the glyph begins at 10. Seeing -5 in the written
  // box shows that the value was used without measuring the outline.
  told.measuredBoxes = {BOX(-5, -20, 500, 700), boxes[1]};
  ASSERT_EQ(told.Generate(f, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(FontBoxLine(told.Bytes()), "/FontBBox {-5 -20 800 700 } readonly def");
  T1ESTREAM short_("/nonexistent/unused.pfb", 0);
  // One box for two glyphs is a list of the wrong length, so the writer measures the glyphs itself
  // and the false -5 must not appear.
  short_.measuredBoxes = {BOX(-5, -20, 500, 700)};
  ASSERT_EQ(short_.Generate(f, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(FontBoxLine(short_.Bytes()), FontBoxLine(measuring.Bytes()));
}

// A font of two masters is written as one instance at its current weights (0.25, 0.75):
// glyph A is 600 wide in one master and 650 in the other.
TEST(Type1Writer, AFontOfTwoMastersIsWrittenAtItsWeights) {
  ReadResult read = ReadType1(Assembled(TwoMasterSource(), "-b"));
  ASSERT_NE(read.font, nullptr);
  ASSERT_EQ(read.font->info.weights.masters, 2);
  const Written w = WriteType1(read.font.get(), 0x400, 0);
  ASSERT_EQ(w.result, 1);
  int status = 0;
  const std::string text = Disassembled(w.bytes, &status);
  EXPECT_EQ(status, 0);
  ReadResult back = ReadType1(w.bytes);
  ASSERT_NE(back.font, nullptr);
  // The file read back has one master, so the blend was resolved while writing and nothing of it
  // is left for a reader to apply.
  EXPECT_EQ(back.font->info.weights.masters, 1);
  int32_t a = -1;
  ASSERT_TRUE(back.font->FindGlyph("A", &a, 1));
  // 600 x 0.25 + 650 x 0.75 = 637.5, blended as the library rounds (halves down).
  EXPECT_EQ(back.font->GetGlyph(a)->advances[0].x, 637);
}

TEST(Type1Writer, CancelAtTheFirstPreparationStepStopsAfterThePrivateText) {
  std::unique_ptr<FONT> font = BaseFont();
  Add(font.get(), Rectangle("A", 10, 0, 500, 700, 600));
  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path("cancelled.pfb");
  T1ESTREAM writer(path, 0);
  std::vector<int32_t> calls;
  const int result = writer.Generate(font.get(), 0, nullptr, nullptr, [&](int32_t what, intptr_t value) {
    // A nonzero answer from the callback cancels the write. It is given at step value 0 only, so
    // the reports before it pass and the text up to that step has been produced.
    calls.push_back(what);
    return what == kT1ProgressStep && value == 0 ? 1 : 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(writer.error, kT1WriteCancelled);
  // After a cancelled run Close fails and leaves no file at the path, so a caller cannot mistake a
  // partial font for a finished one.
  EXPECT_FALSE(writer.Close());
  EXPECT_FALSE(quill::testing::FileExists(path));
  EXPECT_TRUE(DecryptedPart(writer.Bytes()).empty());
  std::vector<uint8_t> bytes = writer.Bytes();
  ASSERT_GT(bytes.size(), 6u);
  // The encrypted part has no complete ending, so it is cut out by hand: past the first segment's
  // data and two headers of six bytes each, 12 in all. The filler bytes that open an eexec section
  // need no removal, as the check below looks at the end alone.
  std::string hidden(bytes.begin() + static_cast<long>(Segments(bytes)[0].data.size()) + 12, bytes.end());
  sfnt::DecryptType1(std::span(reinterpret_cast<uint8_t*>(hidden.data()), hidden.size()), sfnt::kEexecKey);
  EXPECT_TRUE(hidden.ends_with("] noaccess def\r")) << hidden.substr(hidden.size() - 40);
  EXPECT_EQ(calls.front(), kT1ProgressText);
}

TEST(Type1Writer, AGlyphTooLongIsReportedAndTheFontRefused) {
  std::unique_ptr<FONT> font = BaseFont();
  GLYPH* big = NewGlyph("big", 600);
  AddNode(big, kNodeMove, {0, 0});
  // Consecutive points are 4000 units apart, so each x needs five bytes. With one for y in most
  // lines and one for the operator, that is about 7 bytes a line, or roughly 84,000 bytes for the
  // glyph.
  for (int i = 0; i < 12000; ++i) AddNode(big, kNodeLine, {static_cast<int16_t>(i % 2 ? -2000 : 2000), static_cast<int16_t>(i % 700)});
  Add(font.get(), big);
  Add(font.get(), Rectangle("A", 10, 0, 500, 700, 600));
  GLYPH* big2 = NewGlyph("big2", 600);
  AddNode(big2, kNodeMove, {0, 0});
  for (int i = 0; i < 11000; ++i) AddNode(big2, kNodeLine, {static_cast<int16_t>(i % 2 ? -2000 : 2000), static_cast<int16_t>(i % 700)});
  Add(font.get(), big2);
  std::string reported;
  const Written w = WriteType1(font.get(), 0, 0, [&](int32_t what, intptr_t value) {
    if (what == kT1ProgressGlyphTooLong) {
      // The report arrives as a pointer inside the callback's integer argument, so its fields are
      // copied into the string before the callback returns.
      const auto* problem = reinterpret_cast<const T1_PROBLEM_REPORT*>(value);
      reported += std::string(problem->glyphName) + ":" + std::to_string(problem->code) + ":" +
                  std::to_string(problem->nodes) + ":" + std::to_string(problem->earlierFailed) + " ";
    }
    return 0;
  });
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.error, kT1WriteGlyphTooLong);
  // Only the first report of the run says nothing was reported before.
  EXPECT_EQ(reported, "big:-12:12001:0 big2:-12:11001:1 ");
}

TEST(Type1Writer, ProblemReportKeepsTheLowByteOfItsFlag) {
  T1_PROBLEM_REPORT report;
  // The flag 0x101 must read back as 1, the value of its low byte, and Set returns the object
  // itself so that it can be used directly as an argument.
  const T1_PROBLEM_REPORT& same = report.Set("g", -12, 7, 0x101);
  EXPECT_EQ(&same, &report);
  EXPECT_EQ(report.code, -12);
  EXPECT_STREQ(report.glyphName, "g");
  EXPECT_EQ(report.nodes, 7);
  EXPECT_EQ(report.earlierFailed, 1);
}

TEST(Type1Writer, ThousandsOfStemsInOneGlyphAreBounded) {
  std::unique_ptr<FONT> font = BaseFont();
  GLYPH* g = Rectangle("A", 10, 0, 500, 700, 600);
  g->hints = new HINTS(1);
  for (int i = 0; i < 1500; ++i) {
    STEM s;
    // The stems are one unit wide and two apart, so none of them overlap and they could all stand
    // in one group. It is their number that must be limited: of 1500, the charstring keeps 1000.
    s.position = static_cast<int16_t>(2 * i);
    s.width = 1;
    g->hints->horizontal->Append(&s, 1);
  }
  Add(font.get(), g);
  const Written w = WriteType1(font.get(), 0, 0);
  ASSERT_EQ(w.result, 1);
  int status = 0;
  const std::string program = GlyphProgram(Disassembled(w.bytes, &status), "A");
  size_t stems = 0;
  for (size_t at = program.find("hstem"); at != std::string::npos; at = program.find("hstem", at + 1)) ++stems;
  EXPECT_EQ(stems, 1000u);
}

// A clockwise glyph is written counter-clockwise: read reversed in place when nothing else
// changes it, or through a reversed copy otherwise. Either way the font written is the one
// written from the same glyph reversed beforehand, side bearing, hint groups (keyed by node,
// by the closepath before a path and past the last node), flex and marked paths included.
GLYPH* ClockwiseGlyph(const char* name, const std::vector<int32_t>& groupKeys, bool meetingStems) {
  // The glyph has 18 nodes, 0 to 17. The outer path takes 0 to 5, the hole 6 to 9, the marked path
  // 10 to 13 and the flex path 14 to 17. The group keys passed in are to be read against these
  // numbers, so adding or moving a node here changes what the cases test.
  GLYPH* g = NewGlyph(name, 900);
  // The outer path, its left side a curve bulging out between its points.
  AddNode(g, kNodeMove, {50, 0});
  AddNode(g, kNodeCubic, {50, 600, 1, 200, 3, 401});
  AddNode(g, kNodeCubic, {250, 800, 50, 700, 150, 800});
  AddNode(g, kNodeLine, {450, 800});
  AddNode(g, kNodeLine, {600, 600});
  AddNode(g, kNodeLine, {600, 0});
  // A hole, and a marked path the skip option leaves out.
  AddNode(g, kNodeMove, {200, 200});
  AddNode(g, kNodeLine, {400, 200});
  AddNode(g, kNodeLine, {400, 500});
  AddNode(g, kNodeLine, {200, 500});
  AddNode(g, kNodeMove | kNodeMark, {700, 0});
  AddNode(g, kNodeLine, {700, 100});
  AddNode(g, kNodeLine, {800, 100});
  AddNode(g, kNodeLine, {800, 0});
  // Two curves below the baseline that flex draws.
  AddNode(g, kNodeMove, {100, -10});
  AddNode(g, kNodeCubic, {200, -5, 130, -10, 170, -5});
  AddNode(g, kNodeCubic, {300, -10, 230, -5, 270, -10});
  AddNode(g, kNodeLine, {200, -300});
  g->hints = new HINTS(1);
  // Stem 2 lies at 300 to 350, clear of the others, or at 20 to 70, where it overlaps stem 0 at 0
  // to 50. The second placing makes the first group invalid as it stands and forces the stems to
  // be regrouped.
  for (const auto& [position, width] :
       {std::pair{0, 50}, {750, 50}, {meetingStems ? 20 : 300, 50}}) {
    STEM s;
    s.position = static_cast<int16_t>(position), s.width = static_cast<int16_t>(width);
    g->hints->horizontal->Append(&s, 1);
  }
  for (const auto& [position, width] : {std::pair{50, 60}, {540, 60}}) {
    STEM s;
    s.position = static_cast<int16_t>(position), s.width = static_cast<int16_t>(width);
    g->hints->vertical->Append(&s, 1);
  }
  std::vector<HINTSTEP> steps(2);
  steps[0].Set(kStepHorizontal, 0);
  steps[1].Set(kStepVertical, 0);
  if (meetingStems)
    steps.emplace_back().Set(kStepHorizontal, 2);  // meets stem 0 in the first group
  // The groups alternate between two sets of stems: stem 1 gives horizontal 1 with vertical 1,
  // then stem 2 gives horizontal 2 with vertical 0, and so on. Neighbouring groups thus always
  // differ, and a group that ends up at the wrong node changes the written program.
  int16_t stem = 1;
  for (const int32_t key : groupKeys) {
    steps.emplace_back().Set(kStepGroup, key);
    steps.emplace_back().Set(kStepHorizontal, stem);
    steps.emplace_back().Set(kStepVertical, static_cast<int16_t>(stem % 2));
    stem = static_cast<int16_t>(1 + stem % 2);
  }
  g->hints->program.Append(steps.data(), static_cast<int32_t>(steps.size()));
  return g;
}

TEST(Type1Writer, AClockwiseGlyphIsWrittenAsItsReversedCopy) {
  struct Case {
    const char* label;
    std::vector<int32_t> groupKeys;
    bool meetingStems;
  };
  // In the second case 5 and 13 are the last nodes of the outer and the marked path, with the
  // negative sign marking a closepath key, and 18 is one past the last node. The key -40 in the
  // third case matches no node at all.
  const Case cases[] = {
      {"no hint groups", {}, false},
      {"groups at nodes, closepaths and the end", {3, -5, 11, -13, 18}, false},
      {"a group keyed past every node", {2, -40}, false},
      {"stems that meet, regrouped on a copy", {3}, true},
      {"stems that meet in a program of one group, regrouped as read reversed", {}, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FONT> clockwise = BaseFont();
    std::unique_ptr<FONT> reversed = BaseFont();
    GLYPH* g = ClockwiseGlyph("g", c.groupKeys, c.meetingStems);
    // These two checks guard the test itself: if the glyph were not clockwise, or its copy not
    // reversed, both fonts would take the same route and comparing them would show nothing.
    ASSERT_NE(g->GetOuterDirection(0), 0) << c.label;
    Add(clockwise.get(), g);
    // The copy is reversed, not the original, because the first font already holds g and must be
    // written from it as it is.
    GLYPH* copy = new GLYPH(g);
    copy->ReverseContours();
    ASSERT_EQ(copy->GetOuterDirection(0), 0) << c.label;
    Add(reversed.get(), copy);
    // The first set of options brings in flex and the skipping of marked paths, the second does
    // without them, so both ways of writing the glyph are compared.
    for (const uint32_t options : {0x400u | 0x20u, 0u}) {
      const Written a = WriteType1(clockwise.get(), options, 0);
      const Written b = WriteType1(reversed.get(), options, 0);
      ASSERT_EQ(a.result, 1) << c.label;
      ASSERT_EQ(b.result, 1) << c.label;
      // The decrypted parts are compared rather than the files, since the clear text carries a
      // creation date that can differ between two writes.
      EXPECT_EQ(DecryptedPart(a.bytes), DecryptedPart(b.bytes))
          << c.label << ", options " << options;
    }
  }
}

// A copy made for another reason (here a composite drawn in from a clockwise glyph) is read
// reversed too: the font written is the one written with that copy reversed beforehand.
TEST(Type1Writer, AClockwiseCopyIsWrittenAsItsReversedCopy) {
  std::unique_ptr<FONT> composite = BaseFont();
  std::unique_ptr<FONT> reversed = BaseFont();
  for (FONT* f : {composite.get(), reversed.get()}) {
    GLYPH* base = ClockwiseGlyph("base", {}, false);
    // With the hints gone the base is a bare outline in both fonts, so the fonts differ only in
    // how glyph "c" is made.
    delete base->hints;
    base->hints = nullptr;
    Add(f, base);
  }
  // The composite refers to glyph 0 without offset or scaling, and has the base's advance of 900,
  // so drawn in it equals the base exactly.
  GLYPH* drawnIn = NewGlyph("c", 900);
  AddComponentTo(drawnIn, 0, 0, 0);
  Add(composite.get(), drawnIn);
  // The second font holds the expected result in finished form: the base's outline under the name
  // "c", already reversed. It is appended at the same index as the composite, which keeps the
  // order of the charstrings the same.
  GLYPH* copy = new GLYPH(reversed->glyphs->data[0]);
  copy->SetName("c", 0);
  copy->ReverseContours();
  ASSERT_EQ(copy->GetOuterDirection(0), 0);
  Add(reversed.get(), copy);
  for (const uint32_t options : {0x400u | 0x20u, 0u}) {
    const Written a = WriteType1(composite.get(), options, 0);
    const Written b = WriteType1(reversed.get(), options, 0);
    ASSERT_EQ(a.result, 1);
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(DecryptedPart(a.bytes), DecryptedPart(b.bytes)) << "options " << options;
  }
}

}  // namespace
}  // namespace fontlib::test::t1write
