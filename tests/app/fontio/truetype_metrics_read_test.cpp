// TrueType metrics taken into an open font: widths and kerning pairs of a real font matched
// to the font's characters by glyph name, equal to fontTools' reading of the same file, and
// short or damaged streams read as nothing.
#include "app/fontio/truetype_metrics_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "model/document/encodings.h"
#include "runtime/collections/mlist.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/sfnt_fixture.h"
#include "tests/support/run_program.h"

namespace fontio {
namespace {

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct JudgedMetrics {
  double unitsPerEm = 0;
  std::map<int32_t, std::string> macNames;
  std::map<std::string, int> widths;
  std::map<std::pair<std::string, std::string>, int> pairs;
};

JudgedMetrics Judge(const std::string& font) {
  std::string output;
  const std::string judge = std::string(QUILL_SOURCE_DIR) + "/tests/app/fontio/truetype_metrics_judge.py";
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", judge, font}, &output), 0) << output;
  JudgedMetrics m;
  std::istringstream lines(output);
  for (std::string kind; lines >> kind;) {
    if (kind == "upem") {
      lines >> m.unitsPerEm;
    } else if (kind == "c") {
      int32_t code = 0;
      lines >> code;
      lines >> m.macNames[code];
    } else if (kind == "w") {
      std::string name;
      lines >> name >> m.widths[name];
    } else if (kind == "k") {
      std::string left, right;
      lines >> left >> right;
      lines >> m.pairs[{left, right}];
    }
  }
  return m;
}

class TrueTypeMetrics : public testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  }
  void TearDown() override {
    if (saved_roles_) {
      SetEncodingSlot(kNullObject, kMacSlot);
      Encodings().roles = *saved_roles_;
    }
    Release(font_);
    FontIOTest::TearDown();
  }
  // The font's encoding, also standing for the Macintosh standard encoding: the names given
  // at their codes, ".notdef" elsewhere.
  void Encode(const std::map<int32_t, std::string>& names) {
    const ObjRef vector = NewPSArray(256);
    for (int32_t code = 0; code < 256; ++code) {
      const ObjRef name = MakeName(names.count(code) ? names.at(code) : ".notdef");
      EncodingVectorPut(vector, code, name);
      Release(name);
    }
    PutObject(font_, kTagEncoding, kTagHandOver, vector);
    if (!saved_roles_) saved_roles_ = Encodings().roles;
    SetEncodingSlot(vector, kMacSlot);
    Encodings().roles.mac = kMacSlot;
  }
  static constexpr int16_t kMacSlot = 991;
  ObjRef font_ = kNullObject;
  std::optional<EncodingRoles> saved_roles_;
};

TEST_F(TrueTypeMetrics, WidthsAndKerningOfARealFontEqualFontTools) {
  if (!quill::testing::FileExists(kLiberation)) GTEST_SKIP() << "no Liberation Sans";
  const JudgedMetrics judged = Judge(kLiberation);
  ASSERT_GT(judged.pairs.size(), 100u);
  Encode(judged.macNames);
  const auto file = quill::testing::ReadFileBytes(kLiberation);
  ASSERT_EQ(TrueTypeMetricsRead(font_, file, kTrueTypeMetricsWidths | kTrueTypeMetricsKerning), 1);

  const double scale = FixedToDouble(TagReal(font_, kTagEm)) / judged.unitsPerEm;
  // A name at several codes stands for the code the encoding's lookup gives.
  const EncodingSlotScope lookup(TagObject(font_, kTagEncoding), 998);
  std::map<std::string, int32_t> codeOf;
  int checkedWidths = 0;
  for (const auto& [code, name] : judged.macNames) {
    // Codes of .notdef and .null keep no width of the file.
    if (name == ".notdef" || name == ".null" || !judged.widths.count(name) || codeOf.count(name)) continue;
    const int32_t target = EncodingCodeOfName(FindMName(kClassMName, name), 998);
    codeOf.emplace(name, target);
    const ObjRef character = FontGetChar(font_, target, nullptr, false);
    ASSERT_NE(character, kNullObject) << name;
    EXPECT_NEAR(FixedToDouble(TagReal(character, kTagWidth)), judged.widths.at(name) * scale, 1.0 / 65536) << name;
    ++checkedWidths;
  }
  EXPECT_GT(checkedWidths, 200);

  size_t expectedPairs = 0;
  const ObjRef kerning = TagObject(font_, kTagKernPairs);
  for (const auto& [names, value] : judged.pairs) {
    if (!codeOf.count(names.first) || !codeOf.count(names.second)) continue;
    ++expectedPairs;
    EXPECT_NEAR(FixedToDouble(GetPair(kerning, codeOf[names.first], codeOf[names.second])), value * scale, 1.0 / 65536)
        << names.first << " " << names.second;
  }
  size_t stored = 0;
  int16_t left = 0;
  uint16_t right = 0;
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) ++stored;
  EXPECT_GT(expectedPairs, 100u);
  EXPECT_EQ(stored, expectedPairs);
}

TEST_F(TrueTypeMetrics, ShortAndDamagedStreamsReadNothing) {
  const testing::Bytes good = testing::SfntFile(
      {{"glyf", testing::Bytes(4, 0)},
       {"maxp", testing::Maxp(5)},
       {"cmap", testing::Cmap({{3, 1, testing::Format4({{65, 65, 4 - 65}})}})},
       {"hmtx", testing::Words({500, 0, 0, 0, 0, 0, 0, 0, 600, 0})}});
  // Without 'head' the file's units are the font's; the unnamed glyph goes by its code's name.
  Encode({{66, "uni0041"}});
  EXPECT_EQ(TrueTypeMetricsRead(font_, good, kTrueTypeMetricsWidths), 1);
  const ObjRef character = FontGetChar(font_, 66, nullptr, false);
  ASSERT_NE(character, kNullObject);
  EXPECT_EQ(FixedToDouble(TagReal(character, kTagWidth)), 600);
  // Every character given a width is announced before it changes, a character made for the
  // width among them; reading kerning alone announces none.
  std::vector<std::pair<ObjRef, Fixed>> announced;
  const auto collect = [&](ObjRef c) { announced.emplace_back(c, TagReal(c, kTagWidth)); };
  PutReal(character, kTagWidth, 0, DoubleToFixed(10));
  EXPECT_EQ(TrueTypeMetricsRead(font_, good, kTrueTypeMetricsKerning, collect), 1);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(TrueTypeMetricsRead(font_, good, kTrueTypeMetricsWidths, collect), 1);
  EXPECT_EQ(announced, (std::vector<std::pair<ObjRef, Fixed>>{{character, DoubleToFixed(10)}}));
  Encode({{70, "uni0041"}});
  announced.clear();
  EXPECT_EQ(TrueTypeMetricsRead(font_, good, kTrueTypeMetricsWidths, collect), 1);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].first, FontGetChar(font_, 70, nullptr, false));
  testing::Bytes cut(good.begin(), good.begin() + 27);
  testing::Bytes noHmtx = good;
  noHmtx[12 + 16 * 1] = 'x';  // the 'hmtx' entry renamed
  for (const auto& file : {cut, noHmtx}) EXPECT_EQ(TrueTypeMetricsRead(font_, file, kTrueTypeMetricsWidths), 0);
}

}  // namespace
}  // namespace fontio
