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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/fontio/afm_read.h"
#include "app/fontio/mm_instance.h"
#include "app/fontio/pfm_read.h"
#include "app/fontio/ps_font_convert.h"
#include "app/fontio/ps_dict_values.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/collections/arrays.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/executive.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/collections/dict.h"
#include "runtime/io/memory_streams.h"
#include "sfnt/type1_cipher.h"
#include "tests/app/fontio/ps_font_fixture.h"
#include "tests/app/fontio/ps_font_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontio {
namespace {

constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35/";


int32_t CountOf(ObjRef font) { return DictGetCount(TagObject(font, kTagChars)); }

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

using testing::CharString;
using testing::Type1Font;

CharString Square(int width, int side) {
  return CharString().N(0).N(width).Op(13).N(0).N(0).Op(21).N(side).N(0).Op(5).N(0).N(side).Op(5).N(-side).N(0).Op(5).Op(9).Op(14);
}

using PSFontReadTest = testing::PostScriptFontTest;
using testing::ReadFailure;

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

// The edges of a character's stems of one hint list (0 vertical, 1 horizontal), in order.
std::vector<std::pair<Fixed, Fixed>> StemEdges(ObjRef character, int32_t type) {
  std::vector<std::pair<Fixed, Fixed>> edges;
  const ObjRef hints = TagObject(character, kTagHints);
  const ObjRef list = hints == kNullObject ? kNullObject : GetHintOfType(hints, type, 1);
  Hint h;
  for (int32_t i = 0; list != kNullObject && GetNdxHint(list, i, &h); ++i) edges.emplace_back(h.v[0], h.v[1]);
  return edges;
}

// Decrypts every subroutine and glyph program of a Type 1 font dictionary in place and sets
// its lenIV to -1, so that the reader runs the programs as they stand and keeps nothing. The
// lead bytes become operators that do nothing. Each program must have storage of its own.
void DecryptProgramsInPlace(ObjRef fontDict) {
  const ObjRef priv = PsDictGet(fontDict, "Private");
  const size_t lenIV = static_cast<size_t>(PsInteger(PsDictGet(priv, "lenIV")).value_or(4));
  std::set<ObjRef> storages;
  auto decrypt = [&](ObjRef view) {
    ASSERT_TRUE(IsStringView(view));
    ASSERT_TRUE(storages.insert(ViewStorage(view)).second) << "a storage holds two programs";
    const std::string_view encrypted = StringViewBytes(view);
    std::vector<uint8_t> plain(encrypted.begin(), encrypted.end());
    sfnt::DecryptType1(plain, sfnt::kCharstringKey);
    std::fill_n(plain.begin(), std::min(lenIV, plain.size()), uint8_t{0});
    PSStrPutInterval(ViewStorage(view), std::string(plain.begin(), plain.end()), ViewOffset(view));
  };
  const ObjRef subrs = PsDictGet(priv, "Subrs");
  for (int32_t i = 0; i < PsLength(subrs); ++i) decrypt(PsElement(subrs, i));
  const ObjRef charStrings = PsDictGet(fontDict, "CharStrings");
  for (int32_t i = 0; i < DictGetCount(charStrings); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(charStrings, i, &key, &value);
    decrypt(static_cast<ObjRef>(value));
  }
  const OwnedRef literal(Retain(NewXLiteralText("lenIV")));
  Send(priv, kMsgMDictPut, DictKeyOf(literal), NewXInteger(-1));
}

// The subroutines a font keeps decrypted in the room computed for them give the glyphs of
// subroutines decrypted at each call (a room of 0 keeps none) and of programs decrypted
// beforehand and run as they stand (lenIV -1 keeps none): every glyph of two URW fonts, its
// width, its stems and its points.
TEST_F(PSFontReadTest, KeptSubroutinesGiveTheGlyphsOfSubroutinesDecryptedAtEachCall) {
  // Each font read three ways: its subroutines kept in the computed room, decrypted at each
  // call, and its programs decrypted beforehand.
  enum Way { kKept, kDecryptedAtEachCall, kDecryptedBeforehand, kWays };
  for (const char* name : {"NimbusSans-Regular", "URWBookman-Light"}) {
    const std::vector<uint8_t> file = quill::testing::ReadFileBytes(std::string(kUrwFolder) + name + ".t1");
    ObjRef fonts[kWays] = {};
    SubroutineKeeping keeping[kWays];
    keeping[kDecryptedAtEachCall].room = 0;
    for (int way = 0; way < kWays; ++way) {
      const OwnedRef executive(Retain(NewExecutive(kClassFontXecutive, false)));
      const OwnedRef dict(XReadFonts(executive, file));
      ASSERT_NE(dict.get(), kNullObject) << name;
      if (way == kDecryptedBeforehand) DecryptProgramsInPlace(dict);
      fonts[way] = Retain(PSFontReadConvertFont(dict, &keeping[way]));
      XecutiveTearDown(executive);
    }
    EXPECT_GT(keeping[kKept].kept, 0u) << name;
    EXPECT_EQ(keeping[kDecryptedAtEachCall].kept, 0u) << name;
    EXPECT_EQ(keeping[kDecryptedBeforehand].kept, 0u) << name;
    const ObjRef kept = fonts[kKept];
    EXPECT_GT(CountOf(kept), 300) << name;
    for (const int way : {kDecryptedAtEachCall, kDecryptedBeforehand}) {
      const ObjRef each = fonts[way];
      const std::string where = std::string(name) + " way " + std::to_string(way);
      EXPECT_EQ(CountOf(kept), CountOf(each)) << where;
      int32_t compared = 0, stems = 0;
      for (int32_t code = 0; code < EncodingVectorLength(TagObject(kept, kTagEncoding)); ++code) {
        const ObjRef a = FontGetChar(kept, code, nullptr, false), b = FontGetChar(each, code, nullptr, false);
        ASSERT_EQ(a == kNullObject, b == kNullObject) << where << " " << code;
        if (a == kNullObject) continue;
        ++compared;
        EXPECT_EQ(TagReal(a, kTagWidth), TagReal(b, kTagWidth)) << where << " " << code;
        for (int32_t type : {0, 1}) {
          const auto edges = StemEdges(a, type);
          stems += static_cast<int32_t>(edges.size());
          EXPECT_EQ(edges, StemEdges(b, type)) << where << " " << code << " " << type;
        }
        int contoursA = 0, contoursB = 0;
        const auto pointsA = OutlinePoints(TagObject(a, kTagPath), &contoursA);
        const auto pointsB = OutlinePoints(TagObject(b, kTagPath), &contoursB);
        EXPECT_EQ(contoursA, contoursB) << where << " " << code;
        EXPECT_TRUE(pointsA.size() == pointsB.size() &&
                    std::equal(pointsA.begin(), pointsA.end(), pointsB.begin(), [](const OutlinePoint& p, const OutlinePoint& q) {
                      return p.x == q.x && p.y == q.y && p.on == q.on;
                    }))
            << where << " " << code;
      }
      EXPECT_EQ(compared, CountOf(kept)) << where;
      EXPECT_GT(stems, 2 * compared) << where;
    }
    for (const ObjRef font : fonts) Release(font);
  }
}

// The AFMs that come with the URW fonts, imported into the fonts read from them: every glyph's
// width and every kerning pair between glyphs of the font as fontTools' afmLib reads them.
TEST_F(PSFontReadTest, UrwMetricsImportedAgreeWithAfmLib) {
  constexpr const char* kDump =
      "import sys\n"
      "from fontTools.afmLib import AFM\n"
      "a = AFM(sys.argv[1])\n"
      "for n, m in a._chars.items(): print('W', n, m[1])\n"
      "for (l, r), v in a._kerning.items(): print('K', l, r, v)\n";
  int widths = 0, pairs = 0;
  for (const char* name : {"NimbusSans-Regular", "NimbusRoman-Italic", "URWBookman-Light", "C059-Roman"}) {
    const std::string base = std::string(kUrwFolder) + name;
    const ObjRef font = Read(quill::testing::ReadFileBytes(base + ".t1"));
    ASSERT_NE(font, kNullObject) << name;
    const std::vector<uint8_t> afm = quill::testing::ReadFileBytes(base + ".afm");
    HeapStream stream;
    int32_t count = static_cast<int32_t>(afm.size());
    stream.Write(count, afm.data());
    stream.SetPosition(0);
    ASSERT_TRUE(AFMRead(font, &stream, kMetricsWidths | kMetricsKerning)) << name;

    // Glyph names to codes through the font's encoding.
    std::map<std::string, int32_t> codes;
    const ObjRef encoding = TagObject(font, kTagEncoding);
    const ObjRef chars = TagObject(font, kTagChars);
    for (int32_t i = 0; i < DictGetCount(chars); ++i) {
      uint32_t code = 0, character = 0;
      DictElement(chars, i, &code, &character);
      codes[NameText(EncodingVectorGet(encoding, int32_t(code)))] = int32_t(code);
    }
    std::string output;
    ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", kDump, base + ".afm"}, &output), 0) << output;
    std::istringstream lines(output);
    std::string kind, left, right;
    const ObjRef kerning = TagObject(font, kTagKernPairs);
    int font_pairs = 0;
    while (lines >> kind) {
      if (kind == "W") {
        double width = 0;
        lines >> left >> width;
        if (!codes.count(left)) continue;
        const ObjRef character = FontGetChar(font, codes[left], nullptr, false);
        EXPECT_EQ(FixedToDouble(TagReal(character, kTagWidth)), width) << name << ": " << left;
        ++widths;
      } else {
        double amount = 0;
        lines >> left >> right >> amount;
        if (!codes.count(left) || !codes.count(right)) continue;
        EXPECT_EQ(FixedToDouble(GetPair(kerning, codes[left], codes[right])), amount)
            << name << ": " << left << " " << right;
        ++font_pairs;
      }
    }
    int stored = 0;
    PairForAll(kerning, [](int16_t, uint16_t, Fixed, void* n, ObjRef) { ++*static_cast<int*>(n); }, &stored, false);
    EXPECT_EQ(stored, font_pairs) << name << ": pairs afmLib does not list";
    pairs += font_pairs;
  }
  EXPECT_GT(widths, 1000);
  EXPECT_GT(pairs, 1000);
}

TEST_F(PSFontReadTest, GlyphsAreNumberedByEncodingNameAndOrder) {
  // B at 66 and again at 200 lands at 200; c300 at 300; the unencoded glyphs after the
  // highest number given so far, past the numbers in use.
  const std::string text = Type1Font({{65, "A"}, {66, "B"}, {200, "B"}},
                                     {{"A", Square(500, 100)}, {"B", Square(400, 50)}, {"c300", Square(300, 10)},
                                      {"extra", Square(200, 20)}, {"more", Square(200, 30)}});
  const ObjRef font = Read((text));
  ASSERT_NE(font, kNullObject);
  EXPECT_NE(FontGetChar(font, 65, nullptr, false), kNullObject);
  EXPECT_EQ(FontGetChar(font, 66, nullptr, false), kNullObject);
  EXPECT_NE(FontGetChar(font, 200, nullptr, false), kNullObject);
  EXPECT_NE(FontGetChar(font, 300, nullptr, false), kNullObject);
  const ObjRef encoding = TagObject(font, kTagEncoding);
  std::vector<std::string> unencoded;
  for (int32_t code = 256; code < 310; ++code)
    if (FontGetChar(font, code, nullptr, false) != kNullObject) unencoded.push_back(NameText(EncodingVectorGet(encoding, code)));
  std::sort(unencoded.begin(), unencoded.end());
  EXPECT_EQ(unencoded, (std::vector<std::string>{"c300", "extra", "more"}));
  EXPECT_EQ(NameText(EncodingVectorGet(encoding, 300)), "c300");
  EXPECT_EQ(TagLong(font, kTagMaxChars), 303);  // c300 and the two after it
  EXPECT_NE(TagObject(font, kTagOriginalEncoding), kNullObject);
  // No metrics in the font: ascent and descent from the glyphs' box (0 to 100 high).
  EXPECT_EQ(TagLong(font, kTagAscent), 1000);
  EXPECT_EQ(TagLong(font, kTagDescent), 0);
}

TEST_F(PSFontReadTest, FontMatrixGivesTheEmAndTheGlyphTransform) {
  struct Case {
    const char* matrix;
    int32_t em;
    double topLeftX;  // where the square's corner (0, 100) lands
  };
  const Case cases[] = {
      {"0.0005 0 0 0.0005 0 0", 2000, 0},
      {"0.001 0 0.0002 0.001 0 0", 1000, 20},
  };
  for (const Case& c : cases) {
    const ObjRef font = Read((Type1Font({{65, "A"}}, {{"A", Square(500, 100)}}, {}, "", c.matrix)));
    ASSERT_NE(font, kNullObject) << c.matrix;
    EXPECT_EQ(TagLong(font, kTagEm), c.em) << c.matrix;
    int contours = 0;
    const auto points = OutlinePoints(TagObject(FontGetChar(font, 65, nullptr, false), kTagPath), &contours);
    const bool found = std::any_of(points.begin(), points.end(), [&](const OutlinePoint& p) {
      return p.on && std::abs(p.y - 100) < 0.01 && std::abs(p.x - c.topLeftX) < 0.01;
    });
    EXPECT_TRUE(found) << c.matrix;
  }
}

TEST_F(PSFontReadTest, NamesMetricsAndPrivateHints) {
  const std::string extra =
      "/FontInfo 8 dict def\n"
      "FontInfo /FamilyName (Test Family) put FontInfo /FullName (Test Bold) put FontInfo /Weight (Bold) put\n"
      "FontInfo /ItalicAngle -12.5 put FontInfo /UnderlinePosition -100 put FontInfo /Notice (Made here) put\n"
      "FontInfo /ascent 800 put /descent 200 def\n"
      "Private /BlueValues [-10 0 500 510] put Private /OtherBlues [-210 -200] put\n"
      "Private /StdHW [50] put Private /StemSnapV [70 80] put\n";
  const ObjRef font = Read((Type1Font({{65, "A"}}, {{"A", Square(500, 100)}}, {}, extra)));
  ASSERT_NE(font, kNullObject);
  EXPECT_STREQ(TagDictGetCString(font, kTagName), "Test Bold");
  EXPECT_STREQ(TagDictGetCString(font, kTagFamilyName), "Test Family");
  EXPECT_STREQ(TagDictGetCString(font, kTagStyleName), "Bold");
  EXPECT_EQ(TagLong(font, 105), 32);  // StylingLinkValue: bold
  EXPECT_STREQ(TagDictGetCString(font, kTagNotice), "Made here");
  EXPECT_EQ(FixedToDouble(TagReal(font, kTagItalicAngle)), -12.5);
  EXPECT_EQ(FixedToDouble(TagReal(font, kTagUnderlinePosition)), -100);
  EXPECT_EQ(TagLong(font, kTagAscent), 800);
  EXPECT_EQ(TagLong(font, kTagDescent), 200);
  EXPECT_EQ(TagLong(font, kTagEm), 1000);
  const ObjRef zones = TagObject(font, kTagYZones);
  ASSERT_NE(zones, kNullObject);
  ASSERT_EQ(ArrayGetCount(zones), 3);
  EXPECT_TRUE(BlueZonesGetFlags(zones) & kZonesFixed);
  std::vector<std::pair<uint32_t, double>> kinds;
  for (int32_t i = 0; i < 3; ++i) kinds.emplace_back(BlueZoneAt(zones, i).kind, FixedToDouble(BlueZoneAt(zones, i).low));
  EXPECT_EQ(kinds, (std::vector<std::pair<uint32_t, double>>{{kZoneBottom, -210}, {kZoneBaseline, -10}, {kZoneTop, 500}}));
  auto snap = [&](uint16_t tag) {
    Fixed v[2] = {};
    const ObjRef array = TagObject(font, tag);
    for (int32_t i = 0; i < 2 && array != kNullObject; ++i) ArrayGetItem(array, i, &v[i]);
    return std::pair{FixedToDouble(v[0]), FixedToDouble(v[1])};
  };
  EXPECT_EQ(snap(kTagUserStemSnapH), (std::pair{50.0, 0.0}));
  EXPECT_EQ(snap(kTagUserStemSnapV), (std::pair{70.0, 80.0}));
}

int g_outlineQuestions = 0;
GlyphOutlines g_outlineAnswer = GlyphOutlines::kHighResolution;
GlyphOutlines AnswerOutlines() {
  ++g_outlineQuestions;
  return g_outlineAnswer;
}

TEST_F(PSFontReadTest, TokenHookSkipsStemSnapSectionsAndAsksForOutlineSets) {
  // Everything from "%StemSnapH" to /BlueScale is dropped: the FontType 3 there would make
  // the font unreadable.
  const std::string skipped = "%StemSnapH\n/FontType 3 def /StdHW [99] def\n/BlueScale 0.04 def\n";
  const ObjRef font = Read((Type1Font({{65, "A"}}, {{"A", Square(500, 100)}}, {}, skipped)));
  ASSERT_NE(font, kNullObject);
  EXPECT_EQ(CountOf(font), 1);

  // A font that picks its outlines by the device matrix: the user is asked every time the
  // name appears, also inside a procedure; high resolution keeps FontType 1.
  SetGlyphOutlinesDialog(AnswerOutlines);
  const std::string picks =
      "{ matrix defaultmatrix } pop\n"
      "matrix defaultmatrix 0 get 10 gt { /FontType 1 def } { /FontType 3 def } ifelse\n";
  const std::string text = Type1Font({{65, "A"}}, {{"A", Square(500, 100)}}, {}, picks);
  g_outlineQuestions = 0;
  EXPECT_NE(Read((text)), kNullObject);
  EXPECT_EQ(g_outlineQuestions, 2);
  g_outlineAnswer = GlyphOutlines::kLowResolution;
  ReadFailure raised;
  EXPECT_EQ(Read((text), &raised), kNullObject);
  EXPECT_EQ(raised.code, 1003);  // a Type 3 font without BuildChar
  g_outlineAnswer = GlyphOutlines::kCancel;
  EXPECT_EQ(Read((text), &raised), kNullObject);
  EXPECT_EQ(raised.code, kErrNone);
  EXPECT_EQ(raised.extra, kExtraCancel);
  SetGlyphOutlinesDialog(nullptr);
  g_outlineAnswer = GlyphOutlines::kHighResolution;
}

TEST_F(PSFontReadTest, FilesThatAreNoFontOrAreDamaged) {
  // TrueType and resource-fork signatures are no PostScript font: nothing runs.
  for (const std::vector<uint8_t>& signature : {std::vector<uint8_t>{0, 1, 0, 0, '%', '!'}, std::vector<uint8_t>{0, 0, 1, 0, 0}})
    EXPECT_EQ(Read(signature), kNullObject);

  const std::string good = Type1Font({{65, "A"}}, {{"A", Square(500, 100)}});
  struct Case {
    const char* what;
    std::string text;
    int16_t code;
  };
  const Case cases[] = {
      {"text that defines no font", "%!PS\n(hello) pop 1 2 add\n", 1002},
      {"a font without glyphs", std::string(good).replace(good.find("/CharStrings"), 12, "/NoStrings"), 1003},
      {"a Type 3 font without BuildChar", std::string(good).replace(good.find("/FontType 1"), 11, "/FontType 3"), 1003},
      {"a font program that is cut short", good.substr(0, good.size() / 2), 1002},
      {"more errors than the allowance", std::string(200, ' ') + [] {
         std::string errors;
         for (int i = 0; i < 120; ++i) errors += "undefinedname\n";
         return errors;
       }(), 1004},
  };
  for (const Case& c : cases) {
    ReadFailure raised;
    EXPECT_EQ(Read((c.text), &raised), kNullObject) << c.what;
    EXPECT_EQ(raised.code, c.code) << c.what;
  }

  // Objects that hold themselves go with the reading (the leak check at the end of the
  // tests sees them otherwise).
  const std::string cycles = "/d 1 dict def d /self d put /a 1 array def a 0 a put FontInfo /a a put\n";
  EXPECT_NE(Read(Type1Font({{65, "A"}}, {{"A", Square(500, 100)}}, {}, "/FontInfo 2 dict def\n" + cycles)), kNullObject);

  // A PFB whose segments claim more than the file holds, or that stops early, reads as far
  // as it goes.
  const std::string pfb = scratch_.Path("cut.pfb");
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", std::string(kUrwFolder) + "NimbusSans-Regular.t1", pfb}, nullptr), 0);
  std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(pfb);
  bytes.resize(bytes.size() / 3);
  ReadFailure raised;
  EXPECT_EQ(Read(bytes, &raised), kNullObject);
  EXPECT_NE(raised.code, 1);
}

TEST_F(PSFontReadTest, MultipleMasterWeights) {
  // WeightVector elements as 16.16, the last raised to make 1.0.
  const OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
  XRunText(executive, "[0.3 0.3 0.3]");
  const OwnedRef vector(XPopAny(executive));
  EXPECT_EQ(InitialWeights(vector), (std::vector<Fixed>{19661, 19661, 26214}));

  MMInstanceSetup setup;
  setup.masterCount = 2;
  setup.axisCount = 1;
  setup.axes[0].map = {{100, 0}, {900, 0x10000}};
  setup.positions = {{0, 0, 0, 0}, {0x10000, 0, 0, 0}};
  EXPECT_EQ(NormalizedValue(setup.axes[0], 500), 0x8000);
  EXPECT_EQ(CustomWeights(setup, {500, 0, 0, 0}), (std::vector<Fixed>{0x8000, 0x8000}));
  EXPECT_EQ(CustomWeights(setup, {900, 0, 0, 0}), (std::vector<Fixed>{0, 0x10000}));
  EXPECT_EQ(MasterWeights(4, 3), (std::vector<Fixed>{0, 0, 0x10000, 0}));
}

struct MMAnswer {
  bool ok = true;
  MMInstanceChoice choice;
  MMInstanceSetup seen;
};
MMAnswer g_mm;
bool AnswerMM(const MMInstanceSetup& setup, MMInstanceChoice& choice) {
  g_mm.seen = setup;
  choice = g_mm.choice;
  return g_mm.ok;
}

TEST_F(PSFontReadTest, MultipleMasterFontsOpenTheChosenInstance) {
  // Two masters on one axis: the width blends through othersubr 14, Private through Blend.
  const CharString glyph = CharString().N(0).N(500).N(200).N(2).N(14).Escape(16).Escape(17).Op(13).N(0).N(0).Op(21)
                               .N(10).N(0).Op(5).N(0).N(10).Op(5).Op(9).Op(14);
  const std::string extra =
      "/WeightVector [0.5 0.5] def\n"
      "/FontInfo 4 dict def FontInfo /BlendAxisTypes [/Weight] put\n"
      "FontInfo /BlendDesignMap [[[100 0] [900 1]]] put FontInfo /BlendDesignPositions [[0] [1]] put\n"
      "/Blend 2 dict def Blend /Private 4 dict put Blend /Private get /StdHW [[40 80]] put\n";
  const std::string text = Type1Font({{65, "A"}}, {{"A", glyph}}, {}, extra);
  SetMMInstanceDialog(AnswerMM);
  struct Case {
    MMInstanceChoice choice;
    double width, stem;
  };
  const Case cases[] = {
      {{1, false, {}}, 500, 40},
      {{2, false, {}}, 700, 80},
      {{1, true, {500, 0, 0, 0}}, 600, 60},
  };
  for (const Case& c : cases) {
    g_mm = {true, c.choice, {}};
    const ObjRef font = Read((text));
    ASSERT_NE(font, kNullObject);
    EXPECT_EQ(g_mm.seen.masterCount, 2);
    EXPECT_EQ(g_mm.seen.axes[0].name, "Weight");
    EXPECT_EQ(g_mm.seen.axes[0].designMin, 100);
    EXPECT_EQ(g_mm.seen.axes[0].designMax, 900);
    EXPECT_EQ(FixedToDouble(TagReal(FontGetChar(font, 65, nullptr, false), kTagWidth)), c.width) << c.choice.master;
    Fixed stem = 0;
    ArrayGetItem(TagObject(font, kTagUserStemSnapH), 0, &stem);
    EXPECT_EQ(FixedToDouble(stem), c.stem) << c.choice.master;
  }
  // Cancel opens nothing.
  g_mm.ok = false;
  ReadFailure raised;
  EXPECT_EQ(Read((text), &raised), kNullObject);
  EXPECT_EQ(raised.extra, kExtraCancel);
  SetMMInstanceDialog(nullptr);
  EXPECT_EQ(Read((text), &raised), kNullObject);
  EXPECT_EQ(raised.code, kErrPendingService);
}

}  // namespace
}  // namespace fontio
