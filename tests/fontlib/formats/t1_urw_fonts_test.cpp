// The Type 1 reader over every font of the URW base 35: the shipped form, its PFB and its
// hexadecimal PFA (both made with t1utils) read to the same FONT; every advance equals the
// shipped AFM's; every outline equals FreeType's.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fontlib/font/encoding.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/library_options.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

const char kUrwFolder[] = "/usr/share/fonts/type1/urw-base35";

std::vector<std::string> UrwFonts() {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::directory_iterator(kUrwFolder)) {
    if (entry.path().extension() == ".t1") fonts.push_back(entry.path().string());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

bool FreeTypeOpens(const std::string& path) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool opened = FT_New_Face(library, path.c_str(), 0, &face) == 0;
  if (opened) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return opened;
}

// name -> WX of every character of the AFM.
std::map<std::string, int> AfmWidths(const std::string& path) {
  std::map<std::string, int> widths;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) != 0) continue;
    size_t wx = line.find("WX "), n = line.find("; N ");
    if (wx == std::string::npos || n == std::string::npos) continue;
    std::string name = line.substr(n + 4);
    name = name.substr(0, name.find(' '));
    widths[name] = std::stoi(line.substr(wx + 3));
  }
  return widths;
}

TEST(Type1Fonts, ShippedPfbAndPfaFormsReadToTheSameFont) {
  quill::testing::ScratchDir scratch;
  std::vector<std::string> fonts = UrwFonts();
  ASSERT_GE(fonts.size(), 35u);
  int brokenByConversion = 0;
  for (const std::string& path : fonts) {
    std::string pfa = scratch.Path("font.pfa"), pfb = scratch.Path("font.pfb");
    ASSERT_EQ(quill::testing::RunProgram({"t1ascii", path, pfa}).status, 0) << path;
    ASSERT_EQ(quill::testing::RunProgram({"t1binary", path, pfb}).status, 0) << path;
    ReadResult shipped = ReadType1(quill::testing::ReadFileBytes(path));
    ASSERT_EQ(shipped.result, 1) << path << " error " << shipped.error;
    EXPECT_GT(shipped.font->glyphs->count, 100) << path;
    std::string picture = FontPicture(*shipped.font);
    // t1utils cut the encrypted section of two italics short (a byte run inside it looks
    // like the section's end); FreeType refuses those files as broken, and so each
    // converted form is judged only where FreeType opens it.
    if (!FreeTypeOpens(pfa) || !FreeTypeOpens(pfb)) {
      ++brokenByConversion;
      continue;
    }
    ReadResult binary = ReadType1(quill::testing::ReadFileBytes(pfb));
    ASSERT_EQ(binary.result, 1) << path << " error " << binary.error;
    EXPECT_EQ(FirstDifference(FontPicture(*binary.font), picture), "") << path;
    ReadResult ascii = ReadType1(quill::testing::ReadFileBytes(pfa));
    ASSERT_EQ(ascii.result, 1) << path << " error " << ascii.error;
    EXPECT_EQ(FirstDifference(FontPicture(*ascii.font), picture), "") << path;
  }
  EXPECT_LE(brokenByConversion, 2);
}

TEST(Type1Fonts, AdvancesEqualTheShippedMetrics) {
  for (const std::string& path : UrwFonts()) {
    ReadResult read = ReadType1(quill::testing::ReadFileBytes(path));
    ASSERT_NE(read.font, nullptr) << path;
    std::map<std::string, int> widths = AfmWidths(path.substr(0, path.size() - 3) + ".afm");
    ASSERT_FALSE(widths.empty()) << path;
    int compared = 0;
    for (int32_t i = 0; i < read.font->glyphs->count; ++i) {
      const GLYPH* g = read.font->glyphs->data[i];
      auto it = widths.find(g->GetName());
      if (it == widths.end()) continue;
      EXPECT_EQ(g->advances[0].x, it->second) << path << " " << g->GetName();
      ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(widths.size())) << path;
  }
}

TEST(Type1Fonts, OutlinesEqualFreeTypes) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const std::string& path : UrwFonts()) {
    ReadResult read = ReadType1(quill::testing::ReadFileBytes(path));
    ASSERT_NE(read.font, nullptr) << path;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    int differing = 0;
    for (int32_t i = 0; i < read.font->glyphs->count; ++i) {
      const GLYPH* g = read.font->glyphs->data[i];
      std::string ours = Normalized(ComposedOutline(*read.font, *g));
      std::string theirs = Normalized(FreeTypeOutline(face, g->GetName()));
      if (ours != theirs && ++differing <= 3) {
        ADD_FAILURE() << path << " " << g->GetName() << "\nours:\n" << ours << "FreeType:\n" << theirs;
      }
    }
    EXPECT_EQ(differing, 0) << path;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace fontlib::test

namespace fontlib::test {
namespace {

// The library started for one test (its options switch recognition on) with the given
// encoding files as its known encodings; everything is forgotten afterwards.
struct KnownEncodings {
  explicit KnownEncodings(const std::vector<std::string>& files) {
    ShutdownLibrary();
    InitLibrary(nullptr);
    for (const std::string& file : files) LibraryEncodingFiles().Add(file);
  }
  ~KnownEncodings() {
    LibraryEncodingFiles().Clear();
    ShutdownLibrary();
  }
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// "dup code /name put" lines of an encoding array, with `changes` applied (code -> name).
std::string EncodingArray(const ENCODING& encoding, const std::map<int, std::string>& changes = {}) {
  std::string text = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
  for (int code = 0; code < 256; ++code) {
    auto changed = changes.find(code);
    const char* name = changed != changes.end() ? changed->second.c_str() : encoding.NameAt(code);
    if (name == nullptr || IsPlaceholderName(name) || std::string(name) == ".notdef") continue;
    text += "dup " + std::to_string(code) + " /" + name + " put\n";
  }
  return text + "readonly def";
}

// A Type 1 font's own encoding array is recognised when it equals a known encoding: the
// built-in standard one (2) or a numbered encoding file; a single different code, a font
// encoding by name, or recognition switched off leave it the font's own (0).
TEST(Type1Fonts, OwnEncodingArraysAreRecognisedAmongKnownEncodings) {
  quill::testing::ScratchDir scratch;
  const std::string pfa = scratch.Path("sans.pfa");
  ASSERT_EQ(quill::testing::RunProgram({"t1ascii", std::string(kUrwFolder) + "/NimbusSans-Regular.t1", pfa}).status, 0);
  const std::vector<uint8_t> urwBytes = quill::testing::ReadFileBytes(pfa);
  const std::string urw(urwBytes.begin(), urwBytes.end());
  ASSERT_NE(urw.find("/Encoding StandardEncoding def"), std::string::npos);
  ENCODING standard;
  ASSERT_EQ(LoadEncodingByNumber(LibraryEncodingFiles(), &standard, kStandardEncodingNumber, 1), 1);
  auto withEncoding = [&](const std::string& array) { return Replaced(urw, "/Encoding StandardEncoding def", array); };

  // A custom encoding file of its own number, and the tiny fixture's encoding (A, acute).
  const std::string custom = scratch.Path("Custom.enc");
  quill::testing::WriteFileBytes(custom, Bytes("%%ZENTRAK ENCODING: 1234; Tiny Custom\r\n%%GROUP: Test\r\nA 65\r\nacute 194\r\n"));
  const std::string tiny = TinySource();

  struct Case {
    const char* what;
    std::vector<uint8_t> font;
    bool recognising;
    int32_t kind;
  };
  const std::vector<std::string> files = {custom};
  const Case cases[] = {
      {"URW font, standard encoding spelled out", Bytes(withEncoding(EncodingArray(standard))), true, 2},
      {"URW font, one code differs", Bytes(withEncoding(EncodingArray(standard, {{65, "B"}}))), true, 0},
      {"URW font, one code more", Bytes(withEncoding(EncodingArray(standard, {{1, "A"}}))), true, 0},
      {"URW font, standard encoding by name", Bytes(urw), true, 1},
      {"URW font, recognition off", Bytes(withEncoding(EncodingArray(standard))), false, 0},
      {"custom encoding of a file", Assembled(tiny, "-b"), true, 1234},
      {"custom encoding, recognition off", Assembled(tiny, "-b"), false, 0},
  };
  for (const Case& c : cases) {
    KnownEncodings known(files);
    LibraryOptions()->recogniseEncodings = c.recognising ? 1 : 0;
    ReadResult read = ReadType1(c.font);
    ASSERT_NE(read.font, nullptr) << c.what;
    EXPECT_EQ(read.font->encodingKind, c.kind) << c.what;
  }
}

}  // namespace
}  // namespace fontlib::test
