#include "fontlib/formats/font_walk.h"

#include <gtest/gtest.h>

#include "fontlib/font/name_table.h"
#include "tests/fontlib/formats/recording_receiver.h"
#include "tests/fontlib/formats/sample_font.h"

namespace fontlib {
namespace {

using testing::MakeSampleFont;
using testing::RecordingReceiver;

TEST(FontWalk, SendsTheOperationsInTransferOrder) {
  auto font = MakeSampleFont();
  GLYPH* c = font->GetGlyph(3);
  c->bitmap.Allocate(16, 4);  // a background image over 0, -100 .. 800, 700
  c->bitmapBox = BOX(0, -100, 800, 700);
  RecordingReceiver receiver;
  EXPECT_TRUE(WalkFont(4, 0, font.get(), &receiver, 0, nullptr));
  const std::vector<std::string> expected = {
      "NewFont", "BeginFileKind", "SetName", "SetFlag", "SetIntValue", "SetValue", "SetIntValue",
      "SetEncodingId", "ReserveGlyphs",
      // A: outline and stems
      "BeginGlyph", "MoveTo", "LineTo", "CurveTo", "EndOutline", "AddHorizontalStem", "AddVerticalStem", "EndGlyph",
      // B: a component in both forms, an empty outline
      "BeginGlyph", "AddComponent", "AddComponentByName", "EndOutline", "EndGlyph",
      // C, after the empty slot: its index announced, a quadratic outline sent as cubic
      // curves, its background image
      "AnnounceGlyphIndex", "BeginGlyph", "MoveTo", "CurveTo", "EndOutline", "SetBackgroundImage", "EndGlyph",
      "SetEncoding", "AddKerningPair", "AddKerningPairByName", "EndFont", "FontComplete"};
  EXPECT_EQ(receiver.Outline(), expected);
  EXPECT_EQ(receiver.calls.front(), "NewFont Sample Bold Italic");
  for (const char* call : {"BeginGlyph A 1200 65 913", "CurveTo 800 900 1100 300 1200 0", "AddComponent 0 10 20",
                           "AddComponentByName A 10 20", "AddKerningPair 0 1 -50", "AddKerningPairByName A B -50",
                           "SetEncoding 65 A", "SetIntValue 1 2048", "SetIntValue 10 -500", "SetIntValue 21 5",
                           "SetName 20 QLMR", "SetName 27 Bold Italic", "ReserveGlyphs 4", "AnnounceGlyphIndex 3",
                           "SetBackgroundImage 16 4 0 -100 800 700"})
    EXPECT_TRUE(receiver.Has(call)) << call;
}

TEST(FontWalk, NameCodesAndValuesComeInTheirOrder) {
  auto font = MakeSampleFont();
  RecordingReceiver receiver;
  WalkFont(4, 0, font.get(), &receiver, 0, nullptr);
  std::vector<std::string> names, values;
  for (const std::string& call : receiver.calls) {
    if (call.rfind("SetName ", 0) == 0) names.push_back(call.substr(8, call.find(' ', 8) - 8));
    if (call.rfind("SetIntValue ", 0) == 0 || call.rfind("SetValue ", 0) == 0)
      values.push_back(call.substr(call.find(' ') + 1, call.find(' ', call.find(' ') + 1) - call.find(' ') - 1));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "22", "4", "24", "25", "28", "29", "26", "31", "27", "32", "20"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "4", "9", "10", "11", "12", "17", "18", "5", "6", "21",
                                              "22", "23", "24", "7", "8", "27"}));
}

TEST(FontWalk, DerivedNames) {
  struct Case {
    const char* family;
    const char* full;
    const char* style;
    const char* style25;       // null: not sent
    const char* postScript29;  // null: not sent
  };
  const Case cases[] = {
      {"Sample", "Sample Bold Italic", nullptr, "Bold Italic", "Sample-BoldItalic"},
      {"My Font!", nullptr, nullptr, nullptr, "MyFont"},
      {"Serif", "Serif", "Book", "Book", "Serif-Book"},
      {"Sans", "Other Name", nullptr, nullptr, "Sans"},
  };
  for (const Case& c : cases) {
    FONT font(0);
    SetString(&font.info.familyName, c.family);
    SetString(&font.info.fullName, c.full);
    SetString(&font.info.styleName, c.style);
    RecordingReceiver receiver;
    WalkFont(4, 0, &font, &receiver, 0, nullptr);
    auto sent = [&](int code) -> std::string {
      std::string prefix = "SetName " + std::to_string(code) + " ";
      for (const std::string& call : receiver.calls)
        if (call.rfind(prefix, 0) == 0) return call.substr(prefix.size());
      return "<none>";
    };
    EXPECT_EQ(sent(25), c.style25 ? c.style25 : "<none>") << c.family;
    EXPECT_EQ(sent(29), c.postScript29 ? c.postScript29 : "<none>") << c.family;
  }
}

TEST(FontWalk, ExtraUnicodeValuesBecomeCopiesAfterTheLastGlyph) {
  auto font = MakeSampleFont();
  RecordingReceiver receiver;
  WalkFont(4, kReadNamesFromUnicode, font.get(), &receiver, 0, nullptr);
  std::vector<std::string> glyphs;
  for (const std::string& call : receiver.calls)
    if (call.rfind("BeginGlyph", 0) == 0) glyphs.push_back(call);
  const char* extraName = LibraryNameTable() ? "Alpha" : "uni0391";
  EXPECT_EQ(glyphs, (std::vector<std::string>{"BeginGlyph A 1200 65", "BeginGlyph B 1100 66", "BeginGlyph C 900 67",
                                              std::string("BeginGlyph ") + extraName + " 1200 913"}));
  // The second occurrence of A in the encoding (there is none) stays as it was.
  EXPECT_STREQ(font->encoding->NameAt(65), "A");
}

TEST(FontWalk, RefusedGlyphsLeaveStatusMinusNineAndNoEnd) {
  auto font = MakeSampleFont();
  RecordingReceiver receiver;
  receiver.refuseGlyphs = true;
  EXPECT_TRUE(WalkFont(4, 0, font.get(), &receiver, 0, nullptr));
  EXPECT_EQ(receiver.GetError(), -9);
  EXPECT_EQ(receiver.calls.back(), "ReserveGlyphs 4");
}

TEST(FontWalk, DefaultReceiverAsksTheCallerToDeleteTheFont) {
  auto font = MakeSampleFont();
  zt2qlm_transfer receiver;
  EXPECT_TRUE(WalkFont(7, 0, font.get(), &receiver, 0, nullptr));
  EXPECT_EQ(receiver.GetFont(), nullptr);
  EXPECT_EQ(receiver.GetError(), 0);
  EXPECT_FALSE(WalkFont(7, 0, nullptr, &receiver, 0, nullptr));
}

}  // namespace
}  // namespace fontlib
