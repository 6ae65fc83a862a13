// The program's own Type 3 font writer: the compressed number form, the three dialects of the
// glyph procedures, and URW base 35 fonts written as Type 3 fonts (compressed and plain),
// rendered by Ghostscript like their Type 1 form and read back by the program's Type 3 reader
// to the same glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "bytes/whole_file.h"
#include "generate/generation_context.h"
#include "generate/ps_font_generator.h"
#include "generate/type3_font_writer.h"
#include "model/document/styles.h"
#include "model/hints/char_hints.h"
#include "model/paths/comp_path.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/transform_record.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "tests/fontlib/font/urw_side_file_judges.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/run_program.h"

namespace generate {
namespace {

TEST(Type3Numbers, CompressedForms) {
  const struct {
    int32_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {-5, {95}}, {0, {100}}, {99, {199}}, {100, {100, 217}}, {1599, {199, 231}}, {-1599, {1, 201}},
      {1600, {100, 116, 249}}, {123456, {156, 134, 228, 249}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    EncodeType3Number(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

TEST(Type3Numbers, CompressedPlacementCoefficients) {
  const struct {
    double value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {2, {102}}, {-5, {95}}, {800, {125, 100, 221}}, {0.5, {101, 100, 215}}, {-1.5, {97, 100, 215}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    EncodeType3Real(out, testing::U(c.value));
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

class Type3WriterTest : public testing::GenerateTest {
 protected:
  std::string Write(ObjRef font, uint32_t options) {
    PreparePSGeneration(font, 1000, 0);
    const std::vector<uint8_t> bytes = WriteType3FontProgram(font, options);
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(Type3WriterTest, DialectsByTheTwoOptions) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  const struct {
    uint32_t options;
    const char* dictionary;
    const char* glyph;
  } cases[] = {
      // width 600, cache box 0 −22.43 −36 622.43 736 (a seventh of the width and a twentieth of
      // the height plus one; rounded when compressed), moveto 50 0, the sides relative, closepath,
      // fill.
      {0, "Qlm4.0", "/A<64DE644E407ADE88DFEE9664E96464DFEA64DD64EA6464D1EA64D364EAFC64F5>def"},
      {kType3NotCompressed, "Qlm4.0U",
       "/A{600 0 -22.4286 -36 622.429 736 Cache\r50 0 moveto\r0 700 rlineto\r500 0 rlineto\r0 -700 rlineto\r"
       "-500 0 rlineto\rclosepath\r0 FillStroke\r}def"},
      {kType3NotCompressed | kType3Absolute, "Qlm4.0A",
       "/A{600 0 -22.4286 -36 622.429 736 Cache\r50 0 moveto\r50 700 lineto\r550 700 lineto\r550 0 lineto\r"
       "50 0 lineto\rclosepath\r0 FillStroke\r}def"},
  };
  for (const auto& c : cases) {
    const std::string text = Write(font, c.options);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(std::string("userdict begin/") + c.dictionary + " 45 dict def"), std::string::npos);
    EXPECT_NE(text.find(c.glyph), std::string::npos) << c.options;
    EXPECT_NE(text.find("/FontType 3 def"), std::string::npos);
  }
}

TEST_F(Type3WriterTest, AGreyGlyphSetsItsWidthOnlyAndWritesItsGreys) {
  const ObjRef font = NewTestFont(1000);
  const ObjRef character = Glyph(font, 'A', 600, 50, 0, 550, 700);
  PutObject(character, kTagStyle, kTagHandOver,
            NewQlmStyle(kClassQlmStyle, 0, testing::U(0.5), false, 0, 0, 0, 0));
  const std::string text = Write(font, kType3NotCompressed);
  // 0.5 × 198 − 99 = 0; the line grey 0 gives −99.
  EXPECT_NE(text.find("/A{600 SetWid\r50 0 moveto\r"), std::string::npos) << text;
  EXPECT_NE(text.find("0 -99 SG\r0 FillStroke\r}def"), std::string::npos) << text;
}

// Counts the progress window's steps and presses Cancel at a given one (0: never).
class CountingProgress : public ProgressService {
 public:
  explicit CountingProgress(int cancelAt) : cancelAt_(cancelAt) {}
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  void Advance(int bar, int32_t amount) override {
    if (bar == 0) steps += amount;
    if (cancelAt_ != 0 && steps >= cancelAt_) Failure(kErrNone, kExtraCancel);
  }
  int steps = 0;

 private:
  int cancelAt_;
};

// Every character is a step of the progress window, also one with nothing to draw, and Cancel
// pressed on the way ends the font with the user's Cancel and writes no file.
TEST_F(Type3WriterTest, EachCharacterAdvancesTheProgressAndCancelStopsTheFont) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  Glyph(font, 'B', 400, 0, 0, 0, 0);
  Glyph(font, 'C', 500, 100, 0, 400, 700);
  CountingProgress counting(0);
  ProgressService* previous = SetProgressService(&counting);
  Write(font, 0);
  EXPECT_EQ(counting.steps, 3);
  CountingProgress cancelling(2);
  SetProgressService(&cancelling);
  const std::string path = scratch_.Path("cancelled.pfa");
  int16_t code = -1;
  int32_t extra = 0;
  EXPECT_FALSE(TryWithFrame([&] { GenerateType3FontFile(font, 0x8100, path); },
                            [&](int16_t c, int32_t e) {
                              code = c;
                              extra = e;
                            }));
  SetProgressService(previous);
  EXPECT_EQ(code, kErrNone);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_FALSE(quill::testing::FileExists(path));
}

constexpr int kWidth = 700, kHeight = 120;

TEST_F(Type3WriterTest, ComponentsDrawTheirGlyphByCodeThroughTheirPlacement) {
  const ObjRef font = NewTestFont(1000);
  Glyph(font, 'A', 600, 50, 0, 550, 700);
  Glyph(font, 'B', 400, 200, 0, 300, 100);
  const ObjRef character = Glyph(font, 'C', 600, 0, 0, 0, 0);
  XformRecord identity{};
  identity.flags = kXformIdentity;
  identity.a = identity.d = kFixedOne;
  XformRecord placed = identity;
  placed.flags = kXformA | kXformTy;
  placed.a = 2 * kFixedOne;
  placed.ty = testing::U(800);
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  MListInsLast(list, NewCharComp(font, identity, 'A'));
  MListInsLast(list, NewCharComp(font, placed, 'B'));
  // The identity writes the code alone; a placement switches to scaled numbers for its six
  // values.
  EXPECT_NE(Write(font, kType3NotCompressed).find("Cache\r65 ShowInt\r66 togNS_\r2 0 0 1 0 800 ShowInt\r"),
            std::string::npos);
  // Compressed: 65 ShowInt, 66 togNS_, 2 0 0 1 0, 800 as 25 × 2^5, ShowInt.
  EXPECT_NE(Write(font, 0).find("A5F0A6FA66646465647D64DDF0"), std::string::npos) << Write(font, 0);
}

// Ghostscript's picture of a line of text in the font of a file, as grey bytes.
std::string Rendered(const std::string& path, const std::string& font_name, bool type1) {
  quill::testing::ProgramRun run;
  const std::string load = type1 ? "(" + path + ") (r) file .loadfont" : "(" + path + ") run";
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r72", "-g" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
              "-dTextAlphaBits=1", "-sOutputFile=%stdout", "--permit-file-read=" + path, "-c",
              load + " /" + font_name + " findfont 60 scalefont setfont 10 30 moveto (Handgloves&Quiz) show showpage"};
  run.separateErrors = true;
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  EXPECT_EQ(r.status, 0) << r.errors;
  return r.output;
}

// The grey bytes of a binary PGM picture of kWidth × kHeight (after its three header lines).
std::string Pixels(const std::string& pgm) {
  size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = pgm.find('\n', at) + 1;
  return at == std::string::npos || pgm.size() - at < size_t{kWidth} * kHeight ? std::string() : pgm.substr(at);
}

// Inked pixels of one picture with no inked pixel within one pixel of them in the other (either
// way round), and the inked pixels of the first.
std::pair<int, int> PixelDifference(const std::string& a, const std::string& b) {
  auto inked = [](const std::string& p, int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && static_cast<unsigned char>(p[size_t(y) * kWidth + x]) < 128;
  };
  auto near = [&](const std::string& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (inked(p, x + dx, y + dy)) return true;
    return false;
  };
  int differing = 0, count = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      count += inked(a, x, y);
      differing += (inked(a, x, y) && !near(b, x, y)) + (inked(b, x, y) && !near(a, x, y));
    }
  }
  return {differing, count};
}

// URW fonts as Type 3 fonts, compressed and plain: Ghostscript draws them as it draws their
// Type 1 form (inked pixels of either more than a pixel away from the other's ink stay under 3%
// of the inked pixels: the Type 3 outlines are unhinted, and hinting moves thin strokes), and the
// program's reader brings the compressed ones back with the same glyph boxes and widths.
TEST_F(Type3WriterTest, UrwFontsAsType3DrawAndReadBackAsTheirType1Form) {
  using namespace fontlib::testing::urw;
  const std::vector<std::string> all = UrwFonts();
  if (all.empty()) GTEST_SKIP() << "the URW base 35 Type 1 fonts are not installed";
  const bool haveGs = quill::testing::RunProgram(std::vector<std::string>{"sh", "-c", "command -v gs"}).status == 0;
  size_t compared = 0;
  for (const std::string& name : {all.front(), all.back()}) {
    SCOPED_TRACE(name);
    const std::string source = std::string(kUrwFolder) + name + ".t1";
    const ObjRef document = NewDocument();
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = fontio::FontOpen(document, File(source)); }, [](int16_t, int32_t) {});
    ASSERT_NE(font, kNullObject);
    const std::string type1 = GenerateType1FontFile(font, kPSFormatPfb, scratch_.Path(name + ".pfb"));
    const std::string compressed = GenerateType3FontFile(font, 0, scratch_.Path(name + ".ps"));
    const std::string plain = GenerateType3FontFile(font, kType3NotCompressed, scratch_.Path(name + "-plain.ps"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(bytes::ReadWholeFile(compressed, &bytes));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("/Encoding1 exch"), std::string::npos) << "codes above 255";
    // The alias of a code above 255 names the glyph procedure written just before it.
    size_t aliases = 0;
    for (size_t at = text.find("def\r/c", text.find("%%EndProlog")); at != std::string::npos;
         at = text.find("def\r/c", at + 1)) {
      if (!std::isdigit(static_cast<unsigned char>(text[at + 6]))) continue;
      const size_t name = text.find(" /", at) + 2;
      const std::string aliased = text.substr(name, text.find(' ', name) - name);
      if (aliased == ".notdef") continue;
      EXPECT_NE(text.rfind("\r/" + aliased + "<", at), std::string::npos) << aliased;
      ++aliases;
    }
    EXPECT_GT(aliases, 10u);

    if (haveGs) {
      const std::string font_name = text.substr(text.find("%%FontName: ") + 12, text.find('\r', text.find("%%FontName: ")) - text.find("%%FontName: ") - 12);
      const std::string reference = Pixels(Rendered(type1, font_name, true));
      ASSERT_FALSE(reference.empty());
      for (const std::string& path : {compressed, plain}) {
        const auto [differing, inked] = PixelDifference(Pixels(Rendered(path, font_name, false)), reference);
        EXPECT_GT(inked, 1000) << path;
        EXPECT_LE(differing * 100, 3 * inked) << path << ": " << differing << " of " << inked;
      }
    }

    // The fonts read come without hints here: hinting is not what is compared.
    SetAutohintService({[](ObjRef) { return kNullObject; }, [](ObjRef, ObjRef) { return false; }});
    const ObjRef again = NewDocument();
    ObjRef back = kNullObject;
    TryWithFrame([&] { back = fontio::FontOpen(again, File(compressed)); }, [](int16_t, int32_t) {});
    ASSERT_NE(back, kNullObject);
    const ObjRef chars = TagObject(font, kTagChars), back_chars = TagObject(back, kTagChars);
    for (int32_t code = 33; code < 256; ++code) {
      if (!Send(chars, kMsgLODictKnown, code) || !Send(back_chars, kMsgLODictKnown, code)) continue;
      const auto a = static_cast<ObjRef>(Send(chars, kMsgLODictGet, code));
      const auto b = static_cast<ObjRef>(Send(back_chars, kMsgLODictGet, code));
      Rect ra{}, rb{};
      CharGetBBox(a, &ra);
      CharGetBBox(b, &rb);
      for (const auto& [x, y] : {std::pair{ra.left, rb.left}, std::pair{ra.right, rb.right}, std::pair{ra.top, rb.top},
                                 std::pair{ra.bottom, rb.bottom}}) {
        EXPECT_NEAR(FixedToDouble(x), FixedToDouble(y), 1.0) << code;
      }
      EXPECT_NEAR(FixedToDouble(TagReal(a, kTagWidth)), FixedToDouble(TagReal(b, kTagWidth)), 1.0) << code;
      ++compared;
    }
    SetAutohintService({});
    ReleaseOpened(back);
    Release(again);
    ReleaseOpened(font);
    Release(document);
  }
  RecordProperty("glyphs_read_back", static_cast<int>(compared));
  EXPECT_GT(compared, 150u);
}

}  // namespace
}  // namespace generate
