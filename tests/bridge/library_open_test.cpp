// Fonts crossing from the library into documents: a library font built in code walked into the
// document receiver, Type 1 and OpenType fonts opened on the reader thread and judged by
// FreeType,
// Stop during an open, the glyph limit, files the library cannot read, and the choosers.
#include "bridge/library_open.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/autohint_service.h"
#include "bridge/document_receiver.h"
#include "bridge/licence_metadata.h"
#include "bridge/open_host.h"
#include "bridge/received_fonts.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/font_walk.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/read_flags.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/hints/char_hints.h"
#include "model/hints/clusters.h"
#include "model/hints/hint_lists.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_walk.h"
#include "model/paths/point_array.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/bridge/receiver_driver.h"
#include "tests/fontlib/formats/sample_font.h"
#include "tests/model/object_stream_support.h"
#include "tests/support/fnv_checksum.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace {

using testing::Real;

constexpr const char* kUrwSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

class LibraryOpen : public testing::BridgeTest {
 protected:
  void TearDown() override {
    SetOpenFontHost(nullptr);
    BridgeTest::TearDown();
  }
  // The URW font under a name whose kind the library knows.
  std::string UrwCopy(const char* name = "NimbusSans-Regular.pfa") {
    const auto bytes = quill::testing::ReadFileBytes(kUrwSans);
    EXPECT_FALSE(bytes.empty()) << "fonts-urw-base35 is needed";
    const std::string path = scratch_.Path(name);
    quill::testing::WriteFileBytes(path, bytes);
    return path;
  }
  quill::testing::ScratchDir scratch_;
};

int32_t ContourCount(ObjRef character) {
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  int32_t contours = 0;
  for (int32_t i = 0; i < MListSize(list); ++i)
    if (IsKindOf(MListAt(list, i), kClassCubicPath)) ++contours;
  return contours;
}

bool HasComponents(ObjRef character) {
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  for (int32_t i = 0; i < MListSize(list); ++i)
    if (IsKindOf(MListAt(list, i), kClassCharCompPath)) return true;
  return false;
}

template <class Visit>
void ForEachCharacter(ObjRef font, Visit&& visit) {
  const ObjRef chars = TagObject(font, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) visit(static_cast<int32_t>(key), static_cast<ObjRef>(value));
  }
}

std::string GlyphNameAt(ObjRef font, int32_t code) {
  char name[kNameBufferSize];
  GetNameString(EncodingVectorGet(TagObject(font, kTagEncoding), code), name);
  return name;
}

TEST_F(LibraryOpen, LibraryFontBuiltInCodeBecomesADocumentFont) {
  auto sample = fontlib::testing::MakeSampleFont();
  ZT2QlmTransfer receiver;
  fontlib::WalkFont(4, 0, sample.get(), &receiver, 0, nullptr);
  EXPECT_EQ(receiver.GetError(), 0);
  const ObjRef result = receiver.GetResult();
  ASSERT_EQ(ArrayGetCount(result), 1);
  const ObjRef font = OidArrayGet(result, 0);
  EXPECT_EQ(Real(font, kTagEm), 125.0);
  EXPECT_EQ(Real(font, kTagUserEm), 2048.0);
  EXPECT_STREQ(TagDictGetCString(font, kTagName), "Sample Bold Italic");
  EXPECT_STREQ(TagDictGetCString(font, kTagFamilyName), "Sample");
  EXPECT_STREQ(TagDictGetCString(font, kTagStyleName), "Bold Italic");
  EXPECT_EQ(Real(font, kTagItalicAngle), -12.5);
  EXPECT_NE(TagObject(font, kTagDocument), kNullObject);
  std::vector<std::string> names;
  ForEachCharacter(font, [&](int32_t code, ObjRef ch) { names.push_back(GlyphNameAt(font, code)); });
  EXPECT_EQ(names.size(), 3u);
  const ObjRef a = FontGetChar(font, 65, nullptr, false);
  const ObjRef b = FontGetChar(font, 66, nullptr, false);
  ASSERT_NE(a, kNullObject);
  ASSERT_NE(b, kNullObject);
  EXPECT_EQ(TagLong(a, kTagUnicode), 0x41);
  EXPECT_EQ(Real(a, kTagWidth), 1200.0 * 125 / 2048);
  EXPECT_EQ(ContourCount(a), 1);
  ASSERT_TRUE(HasComponents(b));
  EXPECT_EQ(CharCompNumber(MListAt(CompPathList(TagObject(b, kTagPath)), 0)), 65);
  EXPECT_EQ(FixedToDouble(GetPair(TagObject(font, kTagKernPairs), 65, 66)), -50.0 * 125 / 2048);
  FreeReceivedFonts(result);
  receiver.Reset();
  EXPECT_EQ(LiveSinceStart(), 0);
}

// Glyphs after an empty slot keep their glyph index as their number, so that components and
// kerning pairs, which name glyphs by index, reach the glyphs they name.
TEST_F(LibraryOpen, IndicesAfterAnEmptySlotNameTheirGlyphs) {
  auto sample = fontlib::testing::MakeSampleFont();  // A, B, an empty slot, C
  fontlib::GLYPH* d = fontlib::testing::NewGlyph("D", 700);
  d->components = new fontlib::GlyphComponents();
  fontlib::COMPONENT component;
  component.SetSingle(3, fontlib::SHORTPOINT(0, 0), fontlib::DPOINT(1.0, 1.0));  // C
  d->components->Append(&component, 1);
  sample->glyphs->Append(&d, 1);
  fontlib::PAIR_REQUEST pair;
  pair.partner = 0;  // C then A
  pair.value = -40;
  sample->GetGlyph(3)->SetKerningPair(pair);

  ZT2QlmTransfer receiver;
  fontlib::WalkFont(4, 0, sample.get(), &receiver, 0, nullptr);
  ASSERT_EQ(receiver.GetError(), 0);
  const ObjRef font = OidArrayGet(receiver.GetResult(), 0);
  int32_t c = -1, dCode = -1;
  ForEachCharacter(font, [&](int32_t code, ObjRef) {
    if (GlyphNameAt(font, code) == "C") c = code;
    if (GlyphNameAt(font, code) == "D") dCode = code;
  });
  ASSERT_NE(c, -1);
  ASSERT_NE(dCode, -1);
  const ObjRef dChar = FontGetChar(font, dCode, nullptr, false);
  ASSERT_TRUE(HasComponents(dChar));
  EXPECT_EQ(CharCompNumber(MListAt(CompPathList(TagObject(dChar, kTagPath)), 0)), c);
  EXPECT_EQ(FixedToDouble(GetPair(TagObject(font, kTagKernPairs), c, 65)), -40.0 * 125 / 2048);
  FreeReceivedFonts(receiver.GetResult());
  receiver.Reset();
  EXPECT_EQ(LiveSinceStart(), 0);
}

// What FreeType makes of a font file, unscaled: by glyph name, the advance and the
// number of contours. A TrueType contour of a single point (DejaVu Sans keeps anchor points
// so, in 'u', 'dotlessi' and the combining accents) is no outline: the library's TrueType
// reader emits only contours of two points or more, so those are not counted.
class FreeTypeFace {
  static constexpr FT_Pos kBoxScale = 1024;

 public:
  explicit FreeTypeFace(const std::string& path) {
    ok_ = FT_Init_FreeType(&library_) == 0 && FT_New_Face(library_, path.c_str(), 0, &face_) == 0;
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  bool ok() const { return ok_; }
  long GlyphCount() const { return face_->num_glyphs; }
  // The glyph's name, empty for a font without names.
  std::string NameOf(FT_UInt index) const {
    char name[128] = {};
    if (!FT_HAS_GLYPH_NAMES(face_) || FT_Get_Glyph_Name(face_, index, name, sizeof name) != 0) return {};
    return name;
  }
  // The exact bounds of the glyph's outline in font units; false for a glyph that draws
  // nothing. Contours of a single point draw nothing (the library leaves them out). The
  // outline is measured at 1024 times its size: FreeType finds a curve's extremes in whole
  // units of the outline it is given, which in font units misses them by a unit or more.
  bool Box(FT_UInt index, double box[4]) {
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    const FT_Outline& loaded = face_->glyph->outline;
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (int c = 0, start = 0; c < loaded.n_contours; start = loaded.contours[c++] + 1) {
      if (loaded.contours[c] <= start) continue;
      for (int p = start; p <= loaded.contours[c]; ++p) {
        points.push_back({loaded.points[p].x * kBoxScale, loaded.points[p].y * kBoxScale});
        tags.push_back(loaded.tags[p]);
      }
      ends.push_back(static_cast<short>(points.size() - 1));
    }
    if (points.empty()) return false;
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    FT_BBox measured{};
    if (FT_Outline_Get_BBox(&outline, &measured) != 0) return false;
    box[0] = static_cast<double>(measured.xMin) / kBoxScale;
    box[1] = static_cast<double>(measured.yMin) / kBoxScale;
    box[2] = static_cast<double>(measured.xMax) / kBoxScale;
    box[3] = static_cast<double>(measured.yMax) / kBoxScale;
    return true;
  }
  // False for a name the font does not have.
  bool Load(const std::string& name, long* advance, int* contours) {
    const FT_UInt index = FT_Get_Name_Index(face_, name.c_str());
    if (index == 0 && name != ".notdef") return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
    *advance = face_->glyph->metrics.horiAdvance;
    const FT_Outline& outline = face_->glyph->outline;
    *contours = 0;
    for (int c = 0, start = 0; c < outline.n_contours; start = outline.contours[c++] + 1)
      if (outline.contours[c] > start) ++*contours;
    return true;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// The program's host hands the library the glyph-name table, by which glyph names of fonts
// without a Unicode character map (Type 1, an sfnt font without 'cmap') get their Unicode
// values.
class MappingHost : public ThreadOpenFontHost {
 public:
  std::string GlyphNameMappingPath() override { return QUILL_STANDARD_NAM; }
};

// The library reads its glyph-name table once per initialisation: a test that needs the table
// starts the library afresh, and leaves it uninitialised for the next.
struct FreshLibrary {
  FreshLibrary() { fontlib::ShutdownLibrary(); }
  ~FreshLibrary() { fontlib::ShutdownLibrary(); }
};

// Type 1 fonts keep their own encoding; sfnt fonts asking for the standard encoding are
// numbered by the Windows code page (A at 65, Euro at 128), whether the file maps characters
// ('cmap' of a TrueType font) or only names glyphs (the CFF of TeX Gyre Pagella).
TEST_F(LibraryOpen, FontsOpenOnTheReaderThreadAndAgreeWithFreeType) {
  FreshLibrary library;
  MappingHost host;
  SetOpenFontHost(&host);
  struct Case {
    std::string path;
    const char* postScriptName;
    double unitsPerEm;
    bool everyGlyph;  // Type 1: one character per glyph; OpenType adds copies for extra Unicode values
    const char* at128;  // sfnt fonts take the Windows code page; null: not asked (Type 1 keeps its own encoding)
  };
  const Case cases[] = {
      {UrwCopy(), "NimbusSans-Regular", 1000, true, nullptr},
      {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf", "TeXGyrePagella-Bold", 1000, false, "Euro"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans", 2048, false, "Euro"},
  };
  for (const Case& c : cases) {
    const testing::OneFont opened = testing::OpenOneFont(c.path);
    ASSERT_NE(opened.font, kNullObject) << c.path;
    const ObjRef font = opened.font;
    EXPECT_EQ(Real(font, kTagUserEm), c.unitsPerEm) << c.path;
    EXPECT_EQ(Real(font, kTagEm), 125.0) << c.path;
    EXPECT_STREQ(TagDictGetCString(font, 101), c.postScriptName) << c.path;
    if (c.everyGlyph) {  // a Type 1 font's /Notice is the document's notice
      EXPECT_STREQ(TagDictGetCString(font, kTagNotice), "(URW)++,Copyright 2014 by (URW)++ Design & Development");
    }
    EXPECT_EQ(GlyphNameAt(font, 65), "A") << c.path;
    if (c.at128 != nullptr) {
      EXPECT_EQ(GlyphNameAt(font, 128), c.at128) << c.path;
    }

    FreeTypeFace face(c.path);
    ASSERT_TRUE(face.ok()) << c.path;
    int32_t characters = 0, found = 0, compared = 0;
    ForEachCharacter(font, [&](int32_t code, ObjRef ch) {
      ++characters;
      long advance = 0;
      int contours = 0;
      const std::string name = GlyphNameAt(font, code);
      if (!face.Load(name, &advance, &contours)) return;
      ++found;
      EXPECT_NEAR(Real(ch, kTagWidth) * c.unitsPerEm / 125, advance, 0.01) << c.path << " " << name;
      if (HasComponents(ch)) return;
      EXPECT_EQ(ContourCount(ch), contours) << c.path << " " << name;
      ++compared;
    });
    if (c.everyGlyph) {
      EXPECT_EQ(characters, face.GlyphCount()) << c.path;
      EXPECT_EQ(found, characters) << c.path;
    } else {
      EXPECT_GE(characters, face.GlyphCount() - 1) << c.path;
      EXPECT_GE(found, face.GlyphCount() * 9 / 10) << c.path;
    }
    EXPECT_GT(compared, 300) << c.path;
    FreeReceivedFonts(opened.fonts);
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

// What fontTools reads in an sfnt font (tests/bridge/font_oracle.py): its revision as major and
// minor, and every character-map code with its glyph index.
struct OracleFont {
  int32_t major = -1, minor = -1;
  std::vector<std::pair<uint32_t, uint32_t>> codes;
  // TrueType glyphs whose 'hmtx' left side bearing lies right of their 'glyf' xMin, by how much.
  std::map<uint32_t, int32_t> shifts;
};

std::map<std::string, OracleFont> ReadOracle(const std::vector<std::string>& paths) {
  std::vector<std::string> argv = {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/bridge/font_oracle.py"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out;
  std::map<std::string, OracleFont> fonts;
  if (quill::testing::RunProgram(argv, &out) != 0) {
    ADD_FAILURE() << out;
    return fonts;
  }
  std::istringstream in(out);
  std::string kind;
  OracleFont* font = nullptr;
  while (in >> kind) {
    if (kind == "font") {
      std::string path;
      std::getline(in >> std::ws, path);
      font = &fonts[path];
    } else if (kind == "revision" && font != nullptr) {
      in >> font->major >> font->minor;
    } else if (kind == "code" && font != nullptr) {
      uint32_t code = 0, glyph = 0;
      in >> code >> glyph;
      font->codes.emplace_back(code, glyph);
    } else if (kind == "shift" && font != nullptr) {
      uint32_t glyph = 0;
      int32_t dx = 0;
      in >> glyph >> dx;
      font->shifts[glyph] = dx;
    }
  }
  return fonts;
}

std::vector<std::string> InstalledFonts() {
  struct Folder {
    const char* path;
    std::vector<std::string> extensions;
  };
  const Folder folders[] = {
      {"/usr/share/fonts/truetype/dejavu", {".ttf"}},
      {"/usr/share/fonts/truetype/liberation2", {".ttf"}},
      {"/usr/share/texmf/fonts/opentype/public/tex-gyre", {".otf"}},
      {"/usr/share/fonts/opentype/urw-base35", {".otf"}},
      {"/usr/share/fonts/type1/urw-base35", {".t1"}},
      {"/usr/share/fonts/X11/Type1", {".pfb"}},
  };
  std::vector<std::string> fonts;
  for (const Folder& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path, error)) {
      const std::string extension = entry.path().extension().string();
      if (std::find(folder.extensions.begin(), folder.extensions.end(), extension) != folder.extensions.end())
        fonts.push_back(entry.path().string());
    }
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// The exact bounds of a character's outline in its document units, components drawn in: the
// ends of every piece and, for a curve, its extremes, worked out in doubles from the points the
// path walk hands on. False for an outline that draws nothing.
struct OutlineBox {
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  double x = 0, y = 0;
  void Add(double px, double py) {
    box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
    box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
  }
  // The extremes of one coordinate of a cubic, where its derivative is zero inside (0, 1).
  static void Extremes(double a, double b, double c, double d, std::vector<double>* ts) {
    const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    if (std::abs(qa) < 1e-12) {
      if (std::abs(qb) > 1e-12) ts->push_back(-qc / qb);
      return;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return;
    ts->push_back((-qb + std::sqrt(disc)) / (2 * qa));
    ts->push_back((-qb - std::sqrt(disc)) / (2 * qa));
  }
  void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    std::vector<double> ts;
    Extremes(x, x1, x2, x3, &ts);
    Extremes(y, y1, y2, y3, &ts);
    for (double t : ts) {
      if (t <= 0 || t >= 1) continue;
      const double u = 1 - t, w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      Add(w0 * x + w1 * x1 + w2 * x2 + w3 * x3, w0 * y + w1 * y1 + w2 * y2 + w3 * y3);
    }
    Add(x3, y3);
    x = x3, y = y3;
  }
  static OutlineBox& Of(PathWalkContext& c) { return *static_cast<OutlineBox*>(c.user); }
  static double D(Fixed v) { return FixedToDouble(v); }

  bool Measure(ObjRef path) {
    PathWalkContext c;
    PathWalkInit(path, c, nullptr);
    c.user = this;
    c.moveto = [](Fixed px, Fixed py, PathWalkContext& c) {
      Of(c).x = D(px), Of(c).y = D(py);
      Of(c).Add(D(px), D(py));
    };
    c.lineto = c.moveto;
    c.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
      Of(c).Curve(D(x1), D(y1), D(x2), D(y2), D(x3), D(y3));
    };
    c.closepath = [](PathWalkContext&) {};
    PathForAll(path, c);
    return box[0] <= box[2];
  }
};

// Every DejaVu, Liberation, TeX Gyre and URW font installed, and a CID-keyed CFF font built with
// fontTools, read into a document: the document carries every character-map code fontTools
// reads in the font, the 'head' revision as its version, and, from a TrueType font, alignment
// zones; each glyph of the document (found by code, the others by name), cleaned up as opened,
// has FreeType's unscaled box within one font unit, TrueType curves fitted with cubics included.
// FreeType moves a TrueType composite by its left phantom point where the library keeps the
// 'glyf' placement of its components, so its box is compared moved back by that point as
// fontTools reads it.
TEST_F(LibraryOpen, InstalledFontsCarryTheirCodesRevisionZonesAndFreeTypesBoxes) {
  FreshLibrary library;
  fontlib::InitLibrary(QUILL_STANDARD_NAM);
  std::vector<std::string> fonts = InstalledFonts();
  ASSERT_GE(fonts.size(), 22u + 12u + 33u + 35u * 3u) << "fonts-dejavu-core, fonts-liberation2, fonts-texgyre and fonts-urw-base35 are needed";
  std::string out;
  const std::string cid = scratch_.Path("cid.otf");
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_cid_font.py", cid}, &out), 0)
      << out;
  fonts.push_back(cid);
  std::vector<std::string> sfntFonts;
  for (const std::string& path : fonts) {
    if (path.ends_with(".ttf") || path.ends_with(".otf")) sfntFonts.push_back(path);
  }
  const std::map<std::string, OracleFont> oracle = ReadOracle(sfntFonts);
  ASSERT_EQ(oracle.size(), sfntFonts.size());
  int64_t codes = 0, boxes = 0, glyphs = 0, differing = 0;
  double farthest = 0;
  for (const std::string& path : fonts) {
    // A .t1 font is read under a name whose kind the library knows.
    std::string opened = path;
    if (path.ends_with(".t1")) {
      opened = scratch_.Path(std::filesystem::path(path).stem().string() + ".pfa");
      quill::testing::WriteFileBytes(opened, quill::testing::ReadFileBytes(path));
    }
    // The read the reader thread makes, on this thread.
    ZT2QlmTransfer receiver;
    fontlib::ReadFontFileByKind(fontlib::kReadFlagsOfReaderThread, opened.c_str(), 0, nullptr, &receiver);
    const ObjRef result = receiver.GetResult();
    if (receiver.GetError() != 0 || result == kNullObject || ArrayGetCount(result) != 1) {
      ADD_FAILURE() << path << ": status " << receiver.GetError();
      if (result != kNullObject) FreeReceivedFonts(result);
      continue;
    }
    const ObjRef font = OidArrayGet(result, 0);
    FreeTypeFace face(path);
    ASSERT_TRUE(face.ok()) << path;
    glyphs += face.GlyphCount();
    const double toFontUnits = Real(font, kTagUserEm) / Real(font, kTagEm);
    // Characters by Unicode value and by name, as their numbers.
    std::map<uint32_t, int32_t> byCode;
    std::map<std::string, int32_t> byName;
    ForEachCharacter(font, [&](int32_t number, ObjRef ch) {
      if (TagKnown(ch, kTagUnicode)) byCode.emplace(static_cast<uint32_t>(TagLong(ch, kTagUnicode)), number);
      byName.emplace(GlyphNameAt(font, number), number);
    });
    int32_t reported = 0;
    const auto found = oracle.find(path);
    auto compareBox = [&](int32_t number, FT_UInt index, const std::string& what) {
      double theirs[4] = {};
      const bool drawn = face.Box(index, theirs);
      OutlineBox ours;
      const bool oursDrawn = ours.Measure(TagObject(FontGetChar(font, number, nullptr, false), kTagPath));
      ++boxes;
      double dx = 0;
      if (found != oracle.end()) {
        const auto shift = found->second.shifts.find(index);
        if (shift != found->second.shifts.end()) dx = shift->second;
      }
      double distance = 0;
      if (drawn && oursDrawn) {
        for (int k = 0; k < 4; ++k)
          distance = std::max(distance, std::abs(ours.box[k] * toFontUnits - (theirs[k] + (k % 2 == 0 ? dx : 0))));
      }
      farthest = std::max(farthest, distance);
      const bool same = drawn == oursDrawn && distance <= 1;
      if (!same && ++reported <= 3) {
        ADD_FAILURE() << path << " " << what << ": ours " << (oursDrawn ? "" : "(none) ") << ours.box[0] * toFontUnits << " "
                      << ours.box[1] * toFontUnits << " " << ours.box[2] * toFontUnits << " " << ours.box[3] * toFontUnits
                      << ", FreeType's " << (drawn ? "" : "(none) ") << theirs[0] + dx << " " << theirs[1] << " " << theirs[2] + dx
                      << " " << theirs[3];
      }
      differing += !same;
    };
    std::vector<bool> boxed(static_cast<size_t>(face.GlyphCount()), false);
    if (found != oracle.end()) {
      const OracleFont& expected = found->second;
      EXPECT_EQ(TagLong(font, kTagFontVersion), (expected.major << 16) | expected.minor) << path;
      for (const auto& [code, glyph] : expected.codes) {
        ++codes;
        const auto ch = byCode.find(code);
        if (ch == byCode.end()) {
          if (++reported <= 3) ADD_FAILURE() << path << std::hex << ": no character carries code 0x" << code;
          ++differing;
          continue;
        }
        if (glyph < boxed.size() && !boxed[glyph]) {
          boxed[glyph] = true;
          compareBox(ch->second, glyph, "code " + std::to_string(code));
        }
      }
    }
    for (FT_UInt index = 0; index < boxed.size(); ++index) {
      const std::string name = boxed[index] ? std::string() : face.NameOf(index);
      const auto ch = name.empty() ? byName.end() : byName.find(name);
      if (ch != byName.end()) compareBox(ch->second, index, name);
    }
    if (path.ends_with(".ttf")) {
      const ObjRef zones = TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
      EXPECT_GE(zones != kNullObject ? ArrayGetCount(zones) : 0, 2) << path << ": alignment zones";
    }
    FreeReceivedFonts(result);
  }
  EXPECT_EQ(differing, 0);
  std::printf("%zu fonts, %lld codes, %lld of %lld glyphs' boxes compared, at most %.2f units away\n", fonts.size(),
              static_cast<long long>(codes), static_cast<long long>(boxes), static_cast<long long>(glyphs), farthest);
  EXPECT_EQ(LiveSinceStart(), 0);
}

// FNV-1a over every character's outline as opened: in character order, each member of its
// path list with its class, and for a contour its flags and every byte of every point, for a
// component its character number and placement.
class OutlineDigest {
 public:
  void AddFont(ObjRef font) {
    ForEachCharacter(font, [&](int32_t code, ObjRef ch) {
      sum_.Add(code);
      const ObjRef list = CompPathList(TagObject(ch, kTagPath));
      for (int32_t i = 0; i < MListSize(list); ++i) {
        const ObjRef member = MListAt(list, i);
        sum_.Add(static_cast<uint16_t>(ClassOf(member)));
        if (IsKindOf(member, kClassPointArray)) {
          sum_.Add(PathFlags(member));
          const int32_t n = PointArrayGetCount(member);
          sum_.Add(n);
          for (int32_t k = 0; k < n; ++k) {
            const PathPoint p = PointArrayPoint(member, k);
            sum_.Add(p);  // every byte of the point, in field order
          }
          ++contours_;
        } else if (IsKindOf(member, kClassCharCompPath)) {
          sum_.Add(CharCompNumber(member));
          XformRecord placement{};
          CharCompMatrix(member, &placement, nullptr);
          sum_.Add(placement);
        }
      }
    });
  }
  uint64_t hash() const { return sum_.value(); }
  int32_t contours() const { return contours_; }

 private:
  quill::testing::FnvChecksum sum_;
  int32_t contours_ = 0;
};

// Every outline of a TrueType and a CFF OpenType font comes out of the open exactly as it did
// when these digests were recorded: the contours as built, typed, cleaned up and reversed. A
// change meant to alter opened outlines records new digests.
TEST_F(LibraryOpen, OpenedOutlinesAreTheRecordedOnes) {
  FreshLibrary library;
  MappingHost host;
  SetOpenFontHost(&host);
  struct Case {
    const char* path;
    int32_t contours;
    uint64_t digest;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 3935, 0x415BB4354E108BC8ull},
      {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf", 2317, 0xD0924A7C05752726ull},
  };
  for (const Case& c : cases) {
    const testing::OneFont opened = testing::OpenOneFont(c.path);
    ASSERT_NE(opened.font, kNullObject) << c.path;
    OutlineDigest digest;
    digest.AddFont(opened.font);
    EXPECT_EQ(digest.contours(), c.contours) << c.path;
    EXPECT_EQ(digest.hash(), c.digest) << c.path;
    FreeReceivedFonts(opened.fonts);
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

// A host whose own progress window takes Stop when the bar first moves.
class StoppingHost : public ThreadOpenFontHost {
 public:
  void ProgressValue(int32_t) override {
    ++values;
    if (stops) stop_.store(true);
  }
  bool StopRequested() override { return stop_.load(); }
  // Until the stop is in, each command the read posts waits for the main thread to run it:
  // the read cannot end between the first progress value and the stop it brings, however fast
  // the read goes (the main thread otherwise looks at the queue only now and then).
  void Post(std::function<void()> command, bool wait) override {
    ThreadOpenFontHost::Post(std::move(command), wait || (stops && !stop_.load()));
  }
  void ProgressTextKey(const std::string& key) override { keys.push_back(key); }
  void PrepareLicenceWarning(OpenedFileLicence& file) override { licence.push_back("prepare " + file.Path()); }
  void CloseLicenceWarning() override { licence.push_back("close"); }
  void ShowLicenceWarning() override { licence.push_back("show"); }
  void CloseAppProgressWindow() override { progressWindow.push_back("close"); }
  void ReopenAppProgressWindow() override { progressWindow.push_back("reopen"); }
  bool stops = true;
  int values = 0;
  std::vector<std::string> keys;
  std::vector<std::string> licence;
  std::vector<std::string> progressWindow;  // the application's own progress window

 private:
  std::atomic<bool> stop_{false};
};

TEST_F(LibraryOpen, StopDuringTheReadRaisesCancelAndFreesWhatWasBuilt) {
  const std::string path = UrwCopy();
  StoppingHost host;
  SetOpenFontHost(&host);
  int32_t status = 1;
  int16_t code = -1;
  int32_t extra = 0;
  ObjRef result = kNullObject;
  TryWithFrame([&] { result = OpenFontThroughLibrary(path.c_str(), &status, 3); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_EQ(result, kNullObject);
  EXPECT_GE(host.values, 1);
  // Once for the file, once for its font.
  EXPECT_EQ(host.keys, (std::vector<std::string>{"Reading file...", "Reading file..."}));
  // The licence warning prepared for the file is closed, never shown.
  EXPECT_EQ(host.licence, (std::vector<std::string>{"prepare " + path, "close"}));
  // The application's progress window is closed for the read and stays closed.
  EXPECT_EQ(host.progressWindow, std::vector<std::string>{"close"});
  EXPECT_EQ(LiveSinceStart(), 0);

  // A read that ends shows it.
  StoppingHost reading;
  reading.stops = false;
  SetOpenFontHost(&reading);
  FreeReceivedFonts(OpenFontThroughLibrary(path.c_str(), &status, 3));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reading.licence, (std::vector<std::string>{"prepare " + path, "show"}));
  EXPECT_EQ(reading.progressWindow, std::vector<std::string>{"close"});
}

TEST_F(LibraryOpen, FilesTheLibraryCannotReadGiveTheirStatusAndNoFont) {
  const std::string sfnt = scratch_.Path("font.ttf");
  quill::testing::WriteFileBytes(sfnt, std::vector<uint8_t>(64, 0));
  // A failed read opens the application's progress window again for the caller's own
  // readers; an empty path never gets as far as closing it.
  struct Case {
    std::string path;
    int32_t status;
    std::vector<std::string> progressWindow;
  };
  const Case cases[] = {
      {"", -5, {}},
      {scratch_.Path("missing.pfa"), -3, {"close", "reopen"}},
      {sfnt, -3, {"close", "reopen"}},  // 64 zero bytes named .ttf: the sfnt reader finds no font in them
  };
  for (const Case& c : cases) {
    StoppingHost host;
    host.stops = false;
    SetOpenFontHost(&host);
    int32_t status = 1;
    EXPECT_EQ(OpenFontThroughLibrary(c.path.c_str(), &status, 0), kNullObject) << c.path;
    EXPECT_EQ(status, c.status) << c.path;
    EXPECT_EQ(host.progressWindow, c.progressWindow) << c.path;
    SetOpenFontHost(nullptr);
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

TEST_F(LibraryOpen, MoreGlyphsThanADocumentHoldsGiveMinusNineAndNoFont) {
  auto big = fontlib::testing::MakeSampleFont();
  fontlib::GLYPH* none = nullptr;
  while (big->GlyphCount() < 40000) big->glyphs->Append(&none, 1);
  ZT2QlmTransfer receiver;
  fontlib::WalkFont(4, 0, big.get(), &receiver, 0, nullptr);
  EXPECT_EQ(receiver.GetError(), kOpenTooManyGlyphs);
  EXPECT_EQ(ArrayGetCount(receiver.GetResult()), 0);
  FreeReceivedFonts(receiver.GetResult());
  receiver.Reset();
  EXPECT_EQ(LiveSinceStart(), 0);
}

// A CFF font of more charstrings than a document holds, built with fontTools, is refused as
// soon as its glyph count is read.
TEST_F(LibraryOpen, CffFontOfMoreGlyphsThanADocumentHoldsIsRefusedWithMinusNine) {
  if (quill::testing::RunProgram(std::vector<std::string>{"/usr/bin/python3", "-c", "import fontTools"}, nullptr) != 0)
    GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  const std::string path = scratch_.Path("large.otf");
  std::string printed;
  const std::vector<std::string> make = {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_cid_font.py",
                                          path, "32800"};
  ASSERT_EQ(quill::testing::RunProgram(make, &printed), 0)
      << printed;
  int32_t status = 1;
  EXPECT_EQ(OpenFontThroughLibrary(path.c_str(), &status, 0), kNullObject);
  EXPECT_EQ(status, kOpenTooManyGlyphs);
  EXPECT_EQ(LiveSinceStart(), 0);
}

// A host whose choosers answer as a test says.
class ChoosingHost : public ThreadOpenFontHost {
 public:
  int32_t ChooseFonts(const std::vector<std::string>& names, bool, std::vector<bool>* checked) override {
    shown = names;
    *checked = fontChecks;
    return fontAnswer;
  }
  MasterChooserAnswer ChooseMasters(const MasterChooserRequest& request) override {
    request_ = request;
    return masterAnswer;
  }
  std::vector<std::string> shown;
  std::vector<bool> fontChecks;
  int32_t fontAnswer = 0;
  MasterChooserAnswer masterAnswer;
  MasterChooserRequest request_;
};

TEST_F(LibraryOpen, FontChooserAnswersReachWantsFont) {
  struct Case {
    const char* what;
    std::vector<bool> checks;
    int32_t answer;
    std::vector<bool> wanted;
  };
  const Case cases[] = {
      {"second cleared", {true, false, true}, 0, {true, false, true}},
      {"cancelled", {true, true, true}, -1, {false, false, false}},
      {"answer beyond the list", {true, true, true}, 3, {false, false, false}},
  };
  for (const Case& c : cases) {
    ChoosingHost host;
    host.fontChecks = c.checks;
    host.fontAnswer = c.answer;
    SetOpenFontHost(&host);
    ZT2QlmTransfer receiver;
    receiver.ListFonts(3, "Alpha\0Beta\0Gamma");
    EXPECT_EQ(host.shown, (std::vector<std::string>{"Alpha", "Beta", "Gamma"})) << c.what;
    std::vector<bool> wanted;
    for (int32_t i = 0; i < 3; ++i) {
      wanted.push_back(receiver.WantsFont(i));
      if (wanted.back()) receiver.NewFont(host.shown[i].c_str());
    }
    EXPECT_EQ(wanted, c.wanted) << c.what;
    const ObjRef result = receiver.GetResult();
    EXPECT_EQ(result == kNullObject ? 0 : ArrayGetCount(result), std::count(c.wanted.begin(), c.wanted.end(), true));
    FreeReceivedFonts(result);
    receiver.Reset();
  }
  // A file of one font shows no chooser.
  ChoosingHost host;
  SetOpenFontHost(&host);
  ZT2QlmTransfer receiver;
  receiver.ListFonts(1, "Only");
  EXPECT_TRUE(receiver.WantsFont(0));
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(LiveSinceStart(), 0);
}

TEST_F(LibraryOpen, MasterChooserSelectsMastersOrAnIntermediateDesign) {
  struct Case {
    const char* what;
    MasterChooserAnswer answer;
    std::vector<bool> wanted;
    bool instance;
  };
  MasterChooserAnswer cancel;
  MasterChooserAnswer all;
  all.ok = all.selectAllMasters = true;
  MasterChooserAnswer some;
  some.ok = true;
  some.checked = {false, true};
  MasterChooserAnswer intermediate;
  intermediate.ok = intermediate.openIntermediate = true;
  intermediate.axisValues = {550};
  const Case cases[] = {
      {"cancel", cancel, {false, false}, false},
      {"all", all, {true, true}, false},
      {"checked", some, {false, true}, false},
      {"intermediate", intermediate, {false, false}, true},
  };
  for (const Case& c : cases) {
    ChoosingHost host;
    host.masterAnswer = c.answer;
    SetOpenFontHost(&host);
    ZT2QlmTransfer receiver;
    receiver.AddAxis("Weight", 100, 900);
    receiver.AddAxis(nullptr, 0, 0);
    const double design[] = {400};
    receiver.SetDesignWeights(design);
    receiver.ListFonts(2, "Light\0Black");
    ASSERT_EQ(host.request_.axes.size(), 1u) << c.what;
    EXPECT_EQ(host.request_.axes[0].current, 400) << c.what;
    EXPECT_EQ(host.request_.masterNames, (std::vector<std::string>{"Light", "Black"})) << c.what;
    std::vector<bool> wanted = {receiver.WantsFont(0), receiver.WantsFont(1)};
    EXPECT_EQ(wanted, c.wanted) << c.what;
    double weights[1] = {0};
    EXPECT_EQ(receiver.GetInstanceWeights(weights), c.instance) << c.what;
    if (c.instance) {
      EXPECT_EQ(weights[0], 550) << c.what;
    }
  }
}

// The font's width clusters of one hint type against its characters' hint widths: every
// element's count is the number of its members, and the members, all elements together,
// are the widths, value for value.
void ExpectClustersHoldTheWidths(ObjRef font, const char* when) {
  for (int32_t type = 0; type < 4; ++type) {
    std::multiset<Fixed> members, widths;
    const ObjRef cluster = GetClustersOfTypeOf(font, type);
    ClusterElement e;
    for (int32_t i = 0; GetNdxCluster(cluster, i, &e); ++i) {
      ASSERT_NE(e.members, kNullObject) << when;
      ASSERT_EQ(ArrayGetCount(e.members), e.count) << when << ", type " << type << ", element " << i;
      Fixed member = 0;
      for (int32_t k = 0; ArrayGetItem(e.members, k, &member); ++k) members.insert(member);
    }
    ForEachCharacter(font, [&](int32_t, ObjRef character) {
      const ObjRef set = TagObjectIfKnown(character, kTagHints);
      const ObjRef list = set != kNullObject ? GetHintOfType(set, type, 1) : kNullObject;
      Hint h;
      for (int32_t k = 0; list != kNullObject && GetNdxHint(list, k, &h); ++k) {
        if (type != 1 || (h.flags & kHintNotMerged) == 0) widths.insert(HintWidth(list, h));
      }
    });
    EXPECT_EQ(members.size(), widths.size()) << when << ", type " << type;
    EXPECT_TRUE(members == widths) << when << ", type " << type;
  }
}

// A CFF font's glyphs arrive with their stems; their widths are in the font's clusters from
// the start, so autohinting glyphs afterwards (the old widths out, the new ones in, as the
// outline window's Autohint does) keeps the two in step, and the saved font reads back
// with clusters that agree with its glyphs.
TEST_F(LibraryOpen, HintWidthClustersStayInStepThroughAutohintSaveAndReopen) {
  FreshLibrary library;
  MappingHost host;
  SetOpenFontHost(&host);
  InstallAutohintService();
  const testing::OneFont opened =
      testing::OpenOneFont("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf");
  ASSERT_NE(opened.font, kNullObject);
  ExpectClustersHoldTheWidths(opened.font, "opened");
  int32_t autohinted = 0;
  ForEachCharacter(opened.font, [&](int32_t, ObjRef character) {
    if (autohinted >= 400 || TagObjectIfKnown(character, kTagHints) == kNullObject) return;
    ++autohinted;
    RemoveHintSetsAll(opened.font, TagObject(character, kTagHints));
    const ObjRef fresh = HintsFromCharacter(kClassCharHint, character, CharGetHintDefaults(character));
    PutObject(character, kTagHints, kTagHandOver, fresh);
    CopyHintSetsAll(opened.font, fresh);
  });
  EXPECT_EQ(autohinted, 400);
  ExpectClustersHoldTheWidths(opened.font, "autohinted");
  const ObjRef copy = LoadFromBytes(SaveToBytes(TagObject(opened.font, kTagDocument)));
  ASSERT_NE(copy, kNullObject) << "the saved document reads back";
  ExpectClustersHoldTheWidths(TagObject(copy, kTagFont), "read back");
  SendFree(copy);
  SetAutohintService({});
  FreeReceivedFonts(opened.fonts);
}

}  // namespace
}  // namespace bridge
