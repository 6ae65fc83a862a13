// The document sender: a document font's values, special glyphs and kerning as they are sent,
// and DejaVu Sans (quadratic outlines) opened, sent back to the library and written as a PFB
// whose outlines FreeType draws within a unit of the TrueType font's.
#include "bridge/document_sender.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/library_write.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/formats/type1_font_file.h"
#include "fontlib/glyph/glyph.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/paths/point_array.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/bridge/receiver_driver.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace {

// Records the values and glyphs the walk sends, then builds as the sender does.
class RecordingSender : public Qlm2ZTTransfer {
 public:
  using Qlm2ZTTransfer::Qlm2ZTTransfer;
  void SetIntValue(int32_t code, int32_t value) override {
    values.emplace_back(code, value);
    Qlm2ZTTransfer::SetIntValue(code, value);
  }
  void SetValue(int32_t code, double value) override {
    reals.emplace_back(code, value);
    Qlm2ZTTransfer::SetValue(code, value);
  }
  bool ReserveGlyphs(int32_t count) override {
    reserved = count;
    return Qlm2ZTTransfer::ReserveGlyphs(count);
  }
  void BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance, int32_t top, int32_t bottom,
                  bool noHints) override {
    glyphs.push_back(std::string(name) + ":" + std::to_string(advance));
    Qlm2ZTTransfer::BeginGlyph(name, unicodes, count, advance, top, bottom, noHints);
  }
  void AddBitmap(const fontlib::TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y, int32_t advance) override {
    bitmaps.push_back({pixelsPerEm, advance, Ink(image, x, y)});
    Qlm2ZTTransfer::AddBitmap(image, pixelsPerEm, x, y, advance);
  }
  void SetBackgroundImage(const fontlib::TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right,
                          int32_t top) override {
    const size_t size = static_cast<size_t>(image.height) * image.bytesPerRow;
    backgrounds.push_back({image.width, image.height, image.bytesPerRow, {image.rows, image.rows + size}, {left, bottom, right, top}});
    Qlm2ZTTransfer::SetBackgroundImage(image, left, bottom, right, top);
  }
  void MoveTo(int32_t x, int32_t y, bool mark) override {
    outline.push_back("M " + std::to_string(x) + " " + std::to_string(y) + (mark ? " marked" : ""));
    Qlm2ZTTransfer::MoveTo(x, y, mark);
  }
  void LineTo(int32_t x, int32_t y) override {
    outline.push_back("L " + std::to_string(x) + " " + std::to_string(y));
    Qlm2ZTTransfer::LineTo(x, y);
  }
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) override {
    outline.push_back("C " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                      std::to_string(y2) + " " + std::to_string(x) + " " + std::to_string(y));
    Qlm2ZTTransfer::CurveTo(x1, y1, x2, y2, x, y);
  }
  // A contour sent whole is recorded as the calls it stands for, each then built.
  void AddContour(const fontlib::TransferStep* steps, int32_t count, const int32_t* xy) override {
    fontlib::zt2qlm_transfer::AddContour(steps, count, xy);
  }
  void AddKerningPairByName(const char* left, const char* right, int32_t value) override {
    pairs.push_back(std::string(left) + " " + right + " " + std::to_string(value));
    Qlm2ZTTransfer::AddKerningPairByName(left, right, value);
  }
  std::vector<int32_t> Values(int32_t code) const {
    std::vector<int32_t> out;
    for (auto [c, v] : values) {
      if (c == code) out.push_back(v);
    }
    return out;
  }
  std::vector<std::pair<int32_t, int32_t>> values;
  std::vector<std::pair<int32_t, double>> reals;
  std::vector<std::string> glyphs;
  std::vector<std::string> pairs;
  std::vector<std::string> outline;  // the outline calls, as "M x y", "L x y" and "C ..."
  int32_t reserved = -1;
  struct Strike {
    int32_t pixelsPerEm, advance;
    std::set<std::pair<int32_t, int32_t>> ink;
    bool operator==(const Strike&) const = default;
  };
  std::vector<Strike> bitmaps;
  struct Background {
    int32_t width, height, bytesPerRow;
    std::vector<uint8_t> rows;  // bottom first
    std::array<int32_t, 4> box;  // left, bottom, right, top
    // Whether the pixel at a point of the box (font units) is ink, 0 bits being ink.
    bool InkAt(double x, double y) const {
      const auto column = static_cast<int32_t>((x - box[0]) * width / (box[2] - box[0]));
      const auto row = static_cast<int32_t>((y - box[1]) * height / (box[3] - box[1]));
      return (rows[static_cast<size_t>(row) * bytesPerRow + column / 8] & (0x80 >> (column % 8))) == 0;
    }
  };
  std::vector<Background> backgrounds;

  // The set bits of an image (rows bottom first) at their pixel positions.
  static std::set<std::pair<int32_t, int32_t>> Ink(const fontlib::TRANSFER_IMAGE& image, int32_t x, int32_t y) {
    std::set<std::pair<int32_t, int32_t>> ink;
    for (int32_t r = 0; r < image.height; ++r) {
      for (int32_t c = 0; c < image.width; ++c) {
        if (image.rows[r * image.bytesPerRow + c / 8] & (0x80 >> (c % 8))) ink.insert({x + c, y + r});
      }
    }
    return ink;
  }
};

class DocumentSenderTest : public testing::BridgeTest {};

TEST_F(DocumentSenderTest, ValuesAreSentRoundedAndSigned) {
  testing::ReceiverDriver d(4, 2048);
  d.receiver.SetIntValue(13, 700);
  d.receiver.SetIntValue(13, 716);
  d.receiver.SetIntValue(14, -12);
  d.receiver.SetIntValue(14, 0);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 1024, 0, 0, true);
  d.receiver.EndGlyph();
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  // Document values whose library value is 200, 150, 10.5, -10.5 and -2.7 units.
  auto document = [](double library) { return InternalToFontUnits(DoubleToFixed(library)); };
  PutReal(font, kTagDescent, 0, document(200));
  PutReal(font, kTagSaveZoneBottom, 0, document(150));
  PutReal(font, kTagXHeight, 0, document(10.5));
  PutReal(font, kTagCapsHeight, 0, document(-10.5));
  PutReal(font, kTagUnderlinePosition, 0, document(-2.7));
  PutReal(font, kTagItalicAngle, 0, DoubleToFixed(-11.5));
  TransferSettings settings;
  InitTransferSettings(&settings);
  RecordingSender sender(font, settings);
  sender.Walk();
  EXPECT_EQ(sender.Values(1), std::vector<int32_t>{2048});
  EXPECT_EQ(sender.Values(3), std::vector<int32_t>{-200});
  EXPECT_EQ(sender.Values(10), std::vector<int32_t>{-150});
  EXPECT_EQ(sender.Values(11), std::vector<int32_t>{11});
  EXPECT_EQ(sender.Values(12), std::vector<int32_t>{-10});
  EXPECT_EQ(sender.Values(7), std::vector<int32_t>{-3});
  std::vector<int32_t> zoneCodes;
  for (auto [code, value] : sender.values) {
    if (code == 13 || code == 14) zoneCodes.push_back(code);
  }
  EXPECT_EQ(zoneCodes, (std::vector<int32_t>{13, 13, 14, 14}));
  EXPECT_EQ(sender.Values(13), (std::vector<int32_t>{700, 716}));
  std::vector<double> angles;
  for (auto [code, value] : sender.reals) {
    if (code == 5) angles.push_back(value);
  }
  EXPECT_EQ(angles, std::vector<double>{-11.5});
  EXPECT_EQ(sender.glyphs, std::vector<std::string>{"a:1024"});
}

// The driver's font given one glyph "a".
ObjRef OneGlyphFont(testing::ReceiverDriver& d) {
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  d.receiver.EndGlyph();
  return d.Font();
}

// The tag set to the value, or removed for a negative one.
void SetOrRemoveLong(ObjRef font, uint16_t tag, int32_t value) {
  if (TagKnown(font, tag)) RemoveTag(font, tag);
  if (value >= 0) PutLong(font, tag, 0, value);
}

// The width class is the font's own, else that of its width name; neither sends none.
TEST_F(DocumentSenderTest, WidthClassComesFromTheFontOrItsWidthName) {
  const struct {
    int32_t ownClass;  // -1: no tag
    const char* widthName;
    std::vector<int32_t> sent;
  } cases[] = {
      {3, "Expanded", {3}},
      {-1, "Condensed", {3}},
      {-1, "", {}},
      {-1, "NoSuchWidth", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widthName);
    testing::ReceiverDriver d(4, 1000);
    const ObjRef font = OneGlyphFont(d);
    SetOrRemoveLong(font, kTagOS2WidthClass, c.ownClass);
    TagDictPutString(font, kTagNameWidth, 0, c.widthName);
    TransferSettings settings;
    InitTransferSettings(&settings);
    RecordingSender sender(font, settings);
    sender.Walk();
    EXPECT_EQ(sender.Values(21), c.sent);
  }
}

// The hinting-option steps run before the walk as the font's options ask: bit 0 the standard
// stems, bit 1 the zones; without steps installed the font goes as it is.
std::vector<std::string> g_stepsRun;

TEST_F(DocumentSenderTest, HintingOptionsRunTheirStepsBeforeTheWalk) {
  SetHintingOptionSteps({[](ObjRef) { g_stepsRun.push_back("stems"); }, [](ObjRef) { g_stepsRun.push_back("zones"); }});
  const struct {
    int32_t options;  // -1: no tag
    std::vector<std::string> run;
  } cases[] = {{-1, {}}, {0, {}}, {1, {"stems"}}, {2, {"zones"}}, {3, {"stems", "zones"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    testing::ReceiverDriver d(4, 1000);
    const ObjRef font = OneGlyphFont(d);
    SetOrRemoveLong(font, kTagHintingOptions, c.options);
    g_stepsRun.clear();
    TransferSettings settings;
    InitTransferSettings(&settings);
    std::unique_ptr<Qlm2ZTTransfer> transfer(NewQlm2ZTTransfer(font, &settings));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(g_stepsRun, c.run);
  }
  SetHintingOptionSteps({});
  testing::ReceiverDriver d(4, 1000);
  PutLong(d.Font(), kTagHintingOptions, 0, 3);
  g_stepsRun.clear();
  TransferSettings settings;
  InitTransferSettings(&settings);
  std::unique_ptr<Qlm2ZTTransfer> transfer(NewQlm2ZTTransfer(d.Font(), &settings));
  EXPECT_NE(transfer, nullptr);
  EXPECT_TRUE(g_stepsRun.empty());
}

TEST_F(DocumentSenderTest, MissingSpecialGlyphsAreMadeAndSentFirst) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("b", nullptr, 0, 600, 0, 0, true);
  d.receiver.EndGlyph();
  d.receiver.BeginGlyph("space", nullptr, 0, 300, 0, 0, true);
  d.receiver.EndGlyph();
  const ObjRef font = d.Font();
  TransferSettings settings;
  InitTransferSettings(&settings);
  settings.fourSpecialGlyphs = 1;
  RecordingSender sender(font, settings);
  sender.Walk();
  EXPECT_EQ(sender.reserved, 2 + 3);
  EXPECT_EQ(sender.glyphs, (std::vector<std::string>{".notdef:500", "NULL:0", "CR:300", "space:300", "b:600"}));
  const fontlib::GLYPH* notdef = sender.GetFont()->GetGlyph(0);
  ASSERT_NE(notdef, nullptr);
  EXPECT_EQ(notdef->CountContours(), 2);

  TransferSettings two;
  InitTransferSettings(&two);
  two.twoSpecialGlyphs = 1;
  RecordingSender again(font, two);
  again.Walk();
  EXPECT_EQ(again.glyphs, (std::vector<std::string>{".notdef:500", "space:300", "b:600"}));
}

// The outline calls the path's own walk makes, lengths converted in the font's units as the
// sender converts them (halves up), in the recording sender's form.
std::vector<std::string> WalkedOutline(ObjRef font, ObjRef path) {
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  struct Calls {
    std::vector<std::string> list;
    bool marked;
    static std::string Unit(Fixed v) {
      return std::to_string(static_cast<int32_t>(std::floor(FixedToDouble(FontToInternalUnits(v)) + 0.5)));
    }
    static Calls& Of(PathWalkContext& c) { return *static_cast<Calls*>(c.user); }
  };
  PathWalkContext walk;
  PathWalkInit(path, walk, nullptr);
  Calls calls{{}, (walk.path_flags & (1u << 29)) == 0};
  walk.user = &calls;
  walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) {
    Calls::Of(c).list.push_back("M " + Calls::Unit(x) + " " + Calls::Unit(y) + (Calls::Of(c).marked ? " marked" : ""));
  };
  walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) {
    Calls::Of(c).list.push_back("L " + Calls::Unit(x) + " " + Calls::Unit(y));
  };
  walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x, Fixed y, PathWalkContext& c) {
    Calls::Of(c).list.push_back("C " + Calls::Unit(x1) + " " + Calls::Unit(y1) + " " + Calls::Unit(x2) + " " +
                                Calls::Unit(y2) + " " + Calls::Unit(x) + " " + Calls::Unit(y));
  };
  PathForAll(path, walk);
  return calls.list;
}

TEST_F(DocumentSenderTest, OutlinesAreSentAsTheirPathsWalkThem) {
  // A contour closed by a curve, one closed by a line; the second path is then opened, and a
  // control of the first is made quadratic (a path its own walk elevates).
  struct Case {
    const char* label;
    bool openSecond, quadraticControl;
  };
  for (const Case c : {Case{"as received", false, false}, Case{"open path", true, false}, Case{"quadratic control", false, true}}) {
    testing::ReceiverDriver d(4, 1000);
    d.receiver.ReserveGlyphs(1);
    d.receiver.BeginGlyph("o", nullptr, 0, 600, 0, 0, true);
    d.receiver.MoveTo(100, 0, true);
    d.receiver.CurveTo(100, 203, 251, 397, 300, 400);
    d.receiver.CurveTo(449, 403, 500, 201, 500, 0);
    d.receiver.CurveTo(500, -99, 301, -197, 100, 0);
    d.receiver.MoveTo(150, 50, false);
    d.receiver.LineTo(450, 50);
    d.receiver.LineTo(453, 300);
    d.receiver.CurveTo(400, 333, 200, 333, 150, 300);
    d.receiver.EndOutline();
    d.receiver.EndGlyph();
    const ObjRef font = d.Font();
    const ObjRef chars = TagObject(font, kTagChars);
    ASSERT_EQ(DictGetCount(chars), 1) << c.label;
    uint32_t key = 0, character = 0;
    DictElement(chars, 0, &key, &character);
    const ObjRef paths = CompPathList(TagObject(character, kTagPath));
    ASSERT_EQ(MListSize(paths), 2) << c.label;
    if (c.openSecond) PathSetClosed(MListAt(paths, 1), 0);
    if (c.quadraticControl) {
      PathPoint control = PointArrayPoint(MListAt(paths, 0), 1);
      control.type = kPointQuadratic;
      PointArrayStorePoint(MListAt(paths, 0), 1, control);
    }
    std::vector<std::string> expected;
    for (int32_t i = 0; i < MListSize(paths); ++i) {
      for (const std::string& call : WalkedOutline(font, MListAt(paths, i))) expected.push_back(call);
    }
    ASSERT_GE(expected.size(), 7u) << c.label;
    TransferSettings settings;
    InitTransferSettings(&settings);
    RecordingSender sender(font, settings);
    sender.Walk();
    EXPECT_EQ(sender.outline, expected) << c.label;
  }
}

TEST_F(DocumentSenderTest, KerningPairsOfUnnamedCodesAreSkipped) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(3);
  for (const char* name : {"x", "A", "V"}) {
    d.receiver.BeginGlyph(name, nullptr, 0, 500, 0, 0, true);
    d.receiver.EndGlyph();
  }
  d.receiver.AddKerningPair(1, 2, -80);
  d.receiver.AddKerningPair(2, 1, -40);
  d.receiver.EndFont();
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  PutPair(TagObject(font, kTagKernPairs), 1, 77, InternalToFontUnits(DoubleToFixed(-30)));
  TransferSettings settings;
  InitTransferSettings(&settings);
  RecordingSender sender(font, settings);
  sender.Walk();
  std::sort(sender.pairs.begin(), sender.pairs.end());
  EXPECT_EQ(sender.pairs, (std::vector<std::string>{"A V -80", "V A -40"}));
}

// The program without its creation date line, which gives the time to the second.
std::vector<uint8_t> WithoutCreationDate(std::vector<uint8_t> program) {
  static constexpr std::string_view kDate = "%%CreationDate:";
  const auto begin = std::search(program.begin(), program.end(), kDate.begin(), kDate.end());
  program.erase(begin, std::find(begin, program.end(), '\n'));
  return program;
}

// A writer that reads no kerning pair is sent none, and the Type 1 program written from the
// font so received is the one written from the font with its pairs.
TEST_F(DocumentSenderTest, KerningIsLeftOutForAWriterThatReadsNone) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(3);
  for (const char* name : {"x", "A", "V"}) {
    d.receiver.BeginGlyph(name, nullptr, 0, 500, 0, 0, true);
    d.receiver.MoveTo(10, 0, true);
    d.receiver.LineTo(400, 0);
    d.receiver.LineTo(200, 600);
    d.receiver.EndOutline();
    d.receiver.EndGlyph();
  }
  d.receiver.AddKerningPair(1, 2, -80);
  d.receiver.AddKerningPair(2, 1, -40);
  d.receiver.EndFont();
  const ObjRef font = d.Font();
  quill::testing::ScratchDir scratch;
  std::vector<std::vector<uint8_t>> programs;
  for (const int32_t noKerning : {0, 1}) {
    TransferSettings settings;
    InitTransferSettings(&settings);
    settings.noKerning = noKerning;
    RecordingSender sender(font, settings);
    sender.Walk();
    EXPECT_EQ(sender.pairs.size(), noKerning != 0 ? 0u : 2u) << noKerning;
    const std::string path = scratch.Path(std::to_string(noKerning) + ".pfb");
    ASSERT_EQ(fontlib::WriteType1FontFile(path.c_str(), nullptr, sender.GetFont(),
                                          fontlib::Type1FileOptions{}),
              fontlib::kType1FileWritten);
    programs.push_back(WithoutCreationDate(quill::testing::ReadFileBytes(path)));
  }
  EXPECT_GT(programs[0].size(), 1000u);
  EXPECT_EQ(programs[0], programs[1]);
}

TEST_F(DocumentSenderTest, VerticalKerningBecomesFeatureText) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(3);
  for (const char* name : {"x", "A", "V"}) {
    d.receiver.BeginGlyph(name, nullptr, 0, 500, 0, 0, true);
    d.receiver.EndGlyph();
  }
  d.receiver.AddVerticalKerningPair(1, 2, -60);
  d.receiver.EndFont();
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  PutPair(TagObject(font, kTagVertKernPairs), 2, 77, InternalToFontUnits(DoubleToFixed(-20)));  // no name at 77
  TransferSettings settings;
  InitTransferSettings(&settings);
  RecordingSender sender(font, settings);
  EXPECT_EQ(sender.VerticalKerningFeature(),
            "languagesystem DFLT dflt;\nlanguagesystem kana dflt;\nlanguagesystem hani dflt;\nlanguagesystem latn dflt;\n"
            "feature vkrn {\n\n   pos A V <0 0 0 -60>;\n} vkrn;\n");
}

TEST_F(DocumentSenderTest, BitmapStrikesGoBackAsTheyCame) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  // An L of ink, 10 pixels wide and 3 high, bottom row first, at (2, -1) in the 16-pixel strike.
  const uint8_t rows[] = {0xFF, 0xC0, 0xC0, 0x00, 0xC0, 0x00};
  fontlib::TRANSFER_IMAGE image{10, 3, 2, rows};
  d.receiver.AddBitmap(image, 16, 2, -1, 9);
  d.receiver.EndGlyph();
  d.receiver.EndFont();
  TransferSettings settings;
  InitTransferSettings(&settings);
  RecordingSender sender(d.Font(), settings);
  sender.Walk();
  ASSERT_EQ(sender.bitmaps.size(), 1u);
  EXPECT_EQ(sender.bitmaps[0].pixelsPerEm, 16);
  EXPECT_EQ(sender.bitmaps[0].advance, 9);
  EXPECT_EQ(sender.bitmaps[0].ink, RecordingSender::Ink(image, 2, -1));
}

// A glyph's background image goes back as it came: over the same box of the font, bottom row
// first, the ink in 0 bits as the library keeps it, so that a document written and read again
// keeps its template the right way up and the right way round; the library font holds it.
TEST_F(DocumentSenderTest, BackgroundImagesGoBackAsTheyCame) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  // An L of ink (0 bits) four pixels wide and three high, bottom row first, over 320 x 240
  // units: the bottom row and the left column.
  const uint8_t rows[] = {0x0F, 0x7F, 0x7F};
  fontlib::TRANSFER_IMAGE image{4, 3, 1, rows};
  d.receiver.SetBackgroundImage(image, 80, 0, 400, 240);
  d.receiver.EndGlyph();
  d.receiver.EndFont();
  TransferSettings settings;
  InitTransferSettings(&settings);
  RecordingSender sender(d.Font(), settings);
  sender.Walk();
  ASSERT_EQ(sender.backgrounds.size(), 1u);
  const RecordingSender::Background& sent = sender.backgrounds[0];
  EXPECT_EQ(sent.box, (std::array<int32_t, 4>{80, 0, 400, 240}));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      const bool ink = (rows[row] & (0x80 >> column)) == 0;
      EXPECT_EQ(sent.InkAt(80 + 80 * column + 40, 80 * row + 40), ink);
    }
  }
  const fontlib::GLYPH* glyph = nullptr;
  for (int32_t i = 0; const fontlib::GLYPH* g = sender.GetFont()->GetGlyph(i); ++i) {
    if (std::string(g->GetName()) == "a") glyph = g;
  }
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->bitmap.width, sent.width);
  EXPECT_EQ(glyph->bitmapBox.min.x, 80);
  EXPECT_EQ(glyph->bitmapBox.max.y, 240);
}

// The progress window says what happens while the font is walked.
class TextRecordingProgress : public ProgressService {
 public:
  void SetMax(int bar, int32_t maximum, bool) override { maxima.emplace_back(bar, maximum); }
  void SetValue(int, int32_t) override {}
  void Advance(int, int32_t) override {}
  void SetText(std::string_view text) override { texts.emplace_back(text); }
  std::vector<std::string> texts;
  std::vector<std::pair<int, int32_t>> maxima;
};

TEST_F(DocumentSenderTest, ThePreparationIsAnnouncedInTheProgressWindow) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  d.receiver.EndGlyph();
  TextRecordingProgress recording;
  ProgressService* previous = SetProgressService(&recording);
  TransferSettings settings;
  InitTransferSettings(&settings);
  std::unique_ptr<Qlm2ZTTransfer> transfer(NewQlm2ZTTransfer(d.Font(), &settings));
  SetProgressService(previous);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(recording.texts, std::vector<std::string>{"Preparing to export font..."});
}

// What a library writer reports while it writes reaches the user: a window without a total,
// its texts, and a glyph too large for the format marked in the font's window (the glyph
// already asked about is marked without asking again).
TEST_F(DocumentSenderTest, WritersReportsReachTheProgressWindowAndTheFontWindow) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  d.receiver.EndGlyph();
  TransferSettings settings;
  InitTransferSettings(&settings);
  std::unique_ptr<Qlm2ZTTransfer> transfer(NewQlm2ZTTransfer(d.Font(), &settings));
  ASSERT_NE(transfer, nullptr);
  static std::vector<std::pair<ObjRef, std::string>> marked;
  marked.clear();
  SetProblemGlyphMarker([](ObjRef font, const char* name) { marked.emplace_back(font, name); });
  TextRecordingProgress recording;
  ProgressService* previous = SetProgressService(&recording);
  fontlib::T1_PROBLEM_REPORT problem;
  problem.Set("a", -12, 70000, 1);
  GenerationProgress(3, 0);
  GenerationProgress(11, reinterpret_cast<intptr_t>(u"Autohinting font..."));
  GenerationProgress(13, reinterpret_cast<intptr_t>(&problem));
  SetProgressService(previous);
  SetProblemGlyphMarker(nullptr);
  EXPECT_EQ(recording.maxima, (std::vector<std::pair<int, int32_t>>{{0, 0}}));
  EXPECT_EQ(recording.texts, std::vector<std::string>{"Autohinting font..."});
  EXPECT_EQ(marked, (std::vector<std::pair<ObjRef, std::string>>{{d.Font(), "a"}}));
}

// The feature file a transfer names: the font's external file when its layout choice is
// "Use external file" and the settings want one; removing the exported file never touches it.
TEST_F(DocumentSenderTest, TheExternalFeatureFileIsNamedWhenTheLayoutChoiceAsksForIt) {
  struct Case {
    const char* name;
    int32_t want, choice;
    const char* path;
    bool named;
  };
  const std::string user = ::testing::TempDir() + "user_features.fea";
  std::ofstream(user) << "feature liga { sub f i by fi; } liga;\n";
  const Case cases[] = {
      {"external file", 1, 1, user.c_str(), true},
      {"no layout code", 1, 0, user.c_str(), false},
      {"empty path", 1, 1, "", false},
      {"not wanted", 0, 1, user.c_str(), false},
  };
  for (const Case& c : cases) {
    testing::ReceiverDriver d(4, 1000);
    d.receiver.ReserveGlyphs(1);
    d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
    d.receiver.EndGlyph();
    PutLong(d.Font(), kTagGenerateLayoutFeature, 0, c.choice);
    TagDictPutString(d.Font(), kTagFontExtarnalAFDKOfeaFile, 0, c.path);
    TransferSettings settings;
    InitTransferSettings(&settings);
    settings.wantFeatureFile = c.want;
    std::unique_ptr<Qlm2ZTTransfer> transfer(NewQlm2ZTTransfer(d.Font(), &settings));
    ASSERT_NE(transfer, nullptr) << c.name;
    EXPECT_EQ(transfer->Settings().wantFeatureFile, c.named ? 1 : 0) << c.name;
    EXPECT_EQ(transfer->GetFeatureFile() != nullptr ? std::string(transfer->GetFeatureFile()) : std::string(),
              c.named ? user : std::string())
        << c.name;
    EXPECT_EQ(RemoveExportedFeatureFile(transfer.get()), 0) << c.name;
    EXPECT_TRUE(std::ifstream(user).good()) << c.name << ": the user's feature file was removed";
  }
  std::remove(user.c_str());
}

// The library names what the kit's autohinter lacks: the user sees it in one warning.
TEST_F(DocumentSenderTest, AMissingKitAutohinterIsNamedInAWarning) {
  std::vector<AlertRequest> shown;
  SetAlertPresenter([&](const AlertRequest& request) {
    shown.push_back(request);
    return 1;
  });
  EXPECT_EQ(GenerationProgress(14, reinterpret_cast<intptr_t>("the Python module psautohint")), 0);
  ResetAlertHooks();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, 0x20);
  EXPECT_NE(shown[0].message.find("the Python module psautohint"), std::string::npos) << shown[0].message;
}

// The progress window's Cancel, pressed while a library writer runs, reaches the generator's
// caller as the user's Cancel, not as a writer's error.
class CancellingProgress : public ProgressService {
 public:
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  void Advance(int, int32_t) override { Failure(kErrNone, kExtraCancel); }
};

TEST_F(DocumentSenderTest, CancelInTheProgressWindowComesBackAsCancel) {
  testing::ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("a", nullptr, 0, 500, 0, 0, true);
  d.receiver.EndGlyph();
  TransferSettings settings;
  InitTransferSettings(&settings);
  Qlm2ZTTransfer* transfer = NewQlm2ZTTransfer(d.Font(), &settings);
  ASSERT_NE(transfer, nullptr);
  fontlib::LibraryWriters w = fontlib::GetLibraryWriters();
  w.generateType1 = [](const char*, const fontlib::WriterProgress& progress, fontlib::zt2qlm_transfer*,
                       fontlib::ExportOptions*) {
    progress(1, 10);
    return int32_t{0};
  };
  fontlib::SetLibraryWriters(w);
  CancellingProgress cancelling;
  ProgressService* previous = SetProgressService(&cancelling);
  fontlib::ExportOptions options;
  fontlib::ClearExportOptions(&options);
  int16_t code = -1;
  int32_t extra = 0;
  int32_t result = -99;
  TryWithFrame([&] { result = fontlib::WriteFontFile(nullptr, "x.pfb", 2, GenerationProgress, transfer, &options); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  SetProgressService(previous);
  fontlib::ResetLibraryWriters();
  EXPECT_EQ(result, -99);
  EXPECT_EQ(code, kErrNone);
  EXPECT_EQ(extra, kExtraCancel);
  delete transfer;
}

// FreeType's outline of a glyph drawn as points half a unit apart at most.
std::vector<std::pair<double, double>> DrawnPoints(FT_Face face, FT_UInt index) {
  std::vector<std::pair<double, double>> out;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return out;
  struct Sink {
    std::vector<std::pair<double, double>>* out;
    FT_Vector at;
    // Points along a curve of the given control polygon, by de Casteljau at even steps.
    void Curve(std::vector<std::pair<double, double>> p) {
      double length = 0;
      for (size_t k = 1; k < p.size(); ++k) length += std::hypot(p[k].first - p[k - 1].first, p[k].second - p[k - 1].second);
      const int steps = std::max(1, static_cast<int>(std::ceil(length * 2)));
      for (int i = 1; i <= steps; ++i) {
        std::vector<std::pair<double, double>> q = p;
        const double t = static_cast<double>(i) / steps;
        for (size_t n = q.size(); n > 1; --n) {
          for (size_t k = 0; k + 1 < n; ++k) {
            q[k] = {q[k].first + t * (q[k + 1].first - q[k].first), q[k].second + t * (q[k + 1].second - q[k].second)};
          }
        }
        out->push_back(q[0]);
      }
    }
  } sink{&out, {0, 0}};
  auto P = [](const FT_Vector* v) { return std::make_pair(static_cast<double>(v->x), static_cast<double>(v->y)); };
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    static_cast<Sink*>(user)->at = *to;
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->Curve({{s->at.x, s->at.y}, {to->x, to->y}});
    s->at = *to;
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->Curve({{s->at.x, s->at.y}, {c->x, c->y}, {to->x, to->y}});
    s->at = *to;
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->Curve({{s->at.x, s->at.y}, {a->x, a->y}, {b->x, b->y}, {to->x, to->y}});
    s->at = *to;
    return 0;
  };
  (void)P;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  return out;
}

// The farthest any point of either drawing lies from the other drawing (points half a unit
// apart: a quarter of a unit more than the curves' own distance at most).
double Farthest(const std::vector<std::pair<double, double>>& a, const std::vector<std::pair<double, double>>& b) {
  if (a.empty() || b.empty()) return a.size() == b.size() ? 0 : INFINITY;
  auto oneWay = [](const std::vector<std::pair<double, double>>& from, const std::vector<std::pair<double, double>>& to) {
    std::map<std::pair<long, long>, std::vector<std::pair<double, double>>> cells;
    for (const auto& p : to) cells[{std::lround(std::floor(p.first / 2)), std::lround(std::floor(p.second / 2))}].push_back(p);
    double worst = 0;
    for (const auto& p : from) {
      double best = INFINITY;
      const long cx = std::lround(std::floor(p.first / 2)), cy = std::lround(std::floor(p.second / 2));
      for (long dx = -1; dx <= 1; ++dx) {
        for (long dy = -1; dy <= 1; ++dy) {
          auto it = cells.find({cx + dx, cy + dy});
          if (it == cells.end()) continue;
          for (const auto& q : it->second) best = std::min(best, std::hypot(p.first - q.first, p.second - q.second));
        }
      }
      worst = std::max(worst, best);
    }
    return worst;
  };
  return std::max(oneWay(a, b), oneWay(b, a));
}

TEST_F(DocumentSenderTest, DejaVuSansSentAndWrittenDrawsWithinAUnitAndKeepsItsZonesInEffect) {
  const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::ifstream(ttf)) GTEST_SKIP() << "no DejaVu Sans";
  testing::OneFont opened = testing::OpenOneFont(ttf);
  ASSERT_NE(opened.font, kNullObject);
  TransferSettings settings;
  InitTransferSettings(&settings);
  settings.encodingRange = 1;
  settings.twoSpecialGlyphs = 1;
  Qlm2ZTTransfer* transfer = NewQlm2ZTTransfer(opened.font, &settings);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(CurrentQlm2ZTTransfer(), transfer);
  fontlib::FONT* font = transfer->GetFont();
  ASSERT_NE(font, nullptr);
  quill::testing::ScratchDir scratch;
  const std::string pfb = scratch.Path("DejaVuSans.pfb");
  {
    fontlib::T1ESTREAM writer(pfb, 0);
    ASSERT_EQ(writer.Generate(font, 0x400 | 0x20 | 0x2 | 0x200, nullptr, nullptr, nullptr), 1);
    ASSERT_TRUE(writer.Close());
  }
  // The zones measured from the font's outlines are taller than the usual BlueScale allows at
  // 2048 units; the written BlueScale still covers every one of them, as t1lint judges.
  if (quill::testing::RunProgram({"sh", "-c", "command -v t1lint"}).status == 0) {
    const quill::testing::ProgramResult lint = quill::testing::RunProgram({"t1lint", pfb});
    EXPECT_EQ(lint.output.find("BlueScale"), std::string::npos) << lint.output.substr(0, 2000);
  }
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face source = nullptr, written = nullptr;
  ASSERT_EQ(FT_New_Face(library, ttf.c_str(), 0, &source), 0);
  ASSERT_EQ(FT_New_Face(library, pfb.c_str(), 0, &written), 0);
  // A unit of rounding on the way out, and the half unit by which the document's opening may
  // join a run of quadratic curves into one cubic, plus the drawings' own spacing.
  const double kMostDistance = 1.75;
  int compared = 0, far = 0;
  std::string first;
  // Every twentieth glyph: the whole font takes minutes under the sanitizers.
  for (int32_t i = 0; i < font->glyphs->count; i += 20) {
    const char* name = font->glyphs->data[i]->GetName();
    const FT_UInt a = FT_Get_Name_Index(source, name), b = FT_Get_Name_Index(written, name);
    // Composites are judged by their parts: FreeType draws some TrueType composites of this
    // font with a stray point that no drawing of their parts has.
    const fontlib::GLYPH* g = font->glyphs->data[i];
    if (a == 0 || b == 0 || (g->components != nullptr && g->components->count > 0)) continue;
    const double d = Farthest(DrawnPoints(source, a), DrawnPoints(written, b));
    ++compared;
    if (d > kMostDistance && far++ == 0) first = std::string(name) + " " + std::to_string(d);
  }
  EXPECT_GT(compared, 150);
  EXPECT_EQ(far, 0) << "first: " << first;
  FT_Done_Face(source);
  FT_Done_Face(written);
  FT_Done_FreeType(library);
  delete transfer;
  EXPECT_EQ(CurrentQlm2ZTTransfer(), nullptr);
  FreeReceivedFonts(opened.fonts);
}

}  // namespace
}  // namespace bridge
