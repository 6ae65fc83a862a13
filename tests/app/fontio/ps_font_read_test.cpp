// Reading PostScript fonts by running them: real Type 1 fonts (as .t1, .pfb and .pfa) give
// the glyph names, widths and outlines FreeType reads from the same files; the token hook's
// comments, the file signatures that are no PostScript font, and damaged files.
#include "app/fontio/ps_font_read.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/fontio/ps_dict_values.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontio {
namespace {

constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35/";

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A point of an outline, in font units, and whether it lies on the curve.
struct OutlinePoint {
  double x, y;
  bool on;
  friend bool operator<(const OutlinePoint& a, const OutlinePoint& b) {
    return std::tie(a.on, a.x, a.y) < std::tie(b.on, b.x, b.y);
  }
};

// A glyph as FreeType reads it from the file, unscaled and unhinted.
struct JudgedGlyph {
  bool found = false;
  double advance = 0;
  std::vector<OutlinePoint> points;
  std::vector<int> ends;  // the last point of each contour
};

class FreeTypeJudge {
 public:
  explicit FreeTypeJudge(const std::string& path) {
    ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0;
  }
  ~FreeTypeJudge() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  JudgedGlyph Glyph(const std::string& name) {
    JudgedGlyph g;
    // FreeType keeps .notdef as glyph 0, the index that also means "no such name".
    const FT_UInt index = FT_Get_Name_Index(face_, name.c_str());
    if ((index == 0 && name != ".notdef") || FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return g;
    g.found = true;
    g.advance = static_cast<double>(face_->glyph->metrics.horiAdvance);
    const FT_Outline& outline = face_->glyph->outline;
    for (int i = 0; i < outline.n_contours; ++i) g.ends.push_back(outline.contours[i]);
    for (int i = 0; i < outline.n_points; ++i)
      g.points.push_back({static_cast<double>(outline.points[i].x), static_cast<double>(outline.points[i].y),
                          FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
    return g;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The points of an outline's own contours: every on-curve point, and every control point
// that is not on its on-curve point (a straight segment's).
std::vector<OutlinePoint> OutlinePoints(ObjRef outline, int* contours) {
  std::vector<OutlinePoint> points;
  *contours = 0;
  const ObjRef list = CompPathList(outline);
  for (int32_t k = 0; k < MListSize(list); ++k) {
    const ObjRef path = MListAt(list, k);
    if (path == kNullObject || IsKindOf(path, kClassCharCompPath)) continue;
    ++*contours;
    for (int32_t i = 0; i < PathCountTriples(path); ++i) {
      PathTriple t;
      PathGetTriple(path, i, t);
      auto add = [&](const PathPoint& p, bool on) { points.push_back({p.x / 65536.0, p.y / 65536.0, on}); };
      add(t.on, true);
      if (t.in.x != t.on.x || t.in.y != t.on.y) add(t.in, false);
      if (t.out.x != t.on.x || t.out.y != t.on.y) add(t.out, false);
    }
  }
  return points;
}

// FreeType's outline made a path of the font and put through what every outline the reader
// makes goes through: reversal, then the clean-up that types the points and aligns the
// handles of smooth points. Its points are what the reader's character must hold.
std::vector<OutlinePoint> JudgedPoints(ObjRef font, const JudgedGlyph& g) {
  const ObjRef outline = Retain(NewCompPath());
  const ObjRef list = CompPathList(outline);
  auto at = [&](int i) { return FixedPoint{DoubleToFixed(g.points[size_t(i)].x), DoubleToFixed(g.points[size_t(i)].y)}; };
  int first = 0;
  for (int end : g.ends) {
    const ObjRef contour = ObjectNew(kClassCubicPath);
    MListInsLast(list, contour);
    PathMoveto(contour, at(first).x, at(first).y);
    FixedPoint last = at(first);
    for (int i = first + 1; i <= end; ++i) {
      if (g.points[size_t(i)].on) {
        last = at(i);
        PathLineto(contour, last.x, last.y);
      } else if (i + 2 <= end + 1) {
        const int e = i + 2 <= end ? i + 2 : first;
        last = at(e);
        PathCurveto(contour, at(i).x, at(i).y, at(i + 1).x, at(i + 1).y, last.x, last.y);
        i += 2;
      }
    }
    if (!(last == at(first))) PathLineto(contour, at(first).x, at(first).y);
    PathSetClosed(contour, 1);
    first = end + 1;
  }
  PathReverse(outline);
  CharCleanupPaths(outline, font);
  int contours = 0;
  std::vector<OutlinePoint> points = OutlinePoints(outline, &contours);
  Release(outline);
  return points;
}

// Whether two point sets are the same, point for point once sorted (rounded to 1/64 unit).
bool SamePoints(std::vector<OutlinePoint> a, std::vector<OutlinePoint> b) {
  auto sorted = [](std::vector<OutlinePoint>& v) {
    for (OutlinePoint& p : v) p = {std::round(p.x * 64) / 64, std::round(p.y * 64) / 64, p.on};
    std::sort(v.begin(), v.end());
  };
  sorted(a);
  sorted(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const OutlinePoint& p, const OutlinePoint& q) {
           return p.on == q.on && p.x == q.x && p.y == q.y;
         });
}

std::string NameText(ObjRef name) { return name == kNullObject ? "" : std::string(MStrView(name)); }

class PSFontReadTest : public testing::FontIOTest {
 protected:
  ObjRef Read(const std::vector<uint8_t>& bytes) {
    ObjRef font = kNullObject;
    const Raised raised = FailureOf([&] { font = ReadPostScriptFont(bytes); });
    EXPECT_EQ(raised.code, 1) << "extra " << raised.extra;
    if (font != kNullObject) fonts_.push_back(Retain(font));
    return font;
  }
  void TearDown() override {
    for (ObjRef font : fonts_) Release(font);
    testing::FontIOTest::TearDown();
  }
  std::vector<ObjRef> fonts_;
};

// Every glyph of the font at the code its encoding gives, or numbered after it; the names
// and outlines those of FreeType, the widths those of the file.
void ExpectFontAgreesWithFreeType(ObjRef font, const std::string& path, int* compared) {
  FreeTypeJudge judge(path);
  ASSERT_TRUE(judge.ok()) << path;
  const ObjRef encoding = TagObject(font, kTagEncoding);
  ASSERT_NE(encoding, kNullObject);
  const ObjRef chars = TagObject(font, kTagChars);
  int checked = 0;
  for (int32_t code = 0; code < EncodingVectorLength(encoding); ++code) {
    const std::string name = NameText(EncodingVectorGet(encoding, code));
    const ObjRef character = FontGetChar(font, code, nullptr, false);
    if (name.empty() || character == kNullObject) continue;
    const JudgedGlyph judged = judge.Glyph(name);
    ASSERT_TRUE(judged.found) << path << ": " << name;
    EXPECT_NEAR(FixedToDouble(TagReal(character, kTagWidth)), judged.advance, 0.5) << path << ": " << name;
    int contours = 0;
    const std::vector<OutlinePoint> points = OutlinePoints(TagObject(character, kTagPath), &contours);
    EXPECT_EQ(contours, static_cast<int>(judged.ends.size())) << path << ": " << name;
    EXPECT_TRUE(SamePoints(points, JudgedPoints(font, judged))) << path << ": " << name;
    ++checked;
  }
  EXPECT_GT(checked, 100) << path;
  EXPECT_EQ(checked, DictGetCount(chars)) << path;
  *compared += checked;
}

TEST_F(PSFontReadTest, UrwType1FontsAgreeWithFreeTypeInEveryForm) {
  int compared = 0;
  for (const char* name : {"NimbusSans-Regular", "NimbusRoman-Italic", "URWBookman-Light", "StandardSymbolsPS"}) {
    const std::string t1 = std::string(kUrwFolder) + name + ".t1";
    const std::string pfb = scratch_.Path(std::string(name) + ".pfb");
    const std::string pfa = scratch_.Path(std::string(name) + ".pfa");
    ASSERT_EQ(quill::testing::RunProgram({"t1binary", t1, pfb}, nullptr), 0) << "t1utils is needed";
    ASSERT_EQ(quill::testing::RunProgram({"t1ascii", pfb, pfa}, nullptr), 0);
    for (const std::string& path : {t1, pfb, pfa}) {
      const ObjRef font = Read(quill::testing::ReadFileBytes(path));
      ASSERT_NE(font, kNullObject) << path;
      EXPECT_EQ(TagLong(font, kTagEm), 1000) << path;
      EXPECT_STREQ(TagDictGetCString(font, kTagName), TagDictGetCString(font, 100)) << path;
      ExpectFontAgreesWithFreeType(font, path, &compared);
    }
  }
  EXPECT_GT(compared, 5000);
}

}  // namespace
}  // namespace fontio
