// Mac files made and judged by independent tools: font families built from BDF bitmaps by
// fondu's ufond, printed by showfond and extracted by fondu; MacBinary files unwrapped by
// frombin; PostScript outline files made by t1utils' t1mac and unpacked by t1unmac; the header
// CRC recomputed by Python's binascii.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mac/fond.h"
#include "mac/mac_error.h"
#include "mac/mac_file.h"
#include "mac/nfnt.h"
#include "tests/mac/fork_suitcase.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/mac/resource_types.h"

namespace mac {
namespace {

using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;

// Completed in SetUp as, for example, 7x14-ISO8859-1.pcf.gz; the fixture's tests fail on a machine
// that lacks these X11 fonts.
const std::string kMiscFonts = "/usr/share/fonts/X11/misc/";

// ---- BDF glyphs ------------------------------------------------------------------------------

using Pixels = std::set<std::pair<int, int>>;  // (x, y) with y up from the baseline

// Holds only the set pixels, placed relative to the baseline, so two glyphs compare equal even if
// their bounding boxes have different empty margins.
struct BdfGlyph {
  int advance = 0;
  Pixels pixels;
};

// Walks the file line by line, with row as the state: -1 outside a bitmap, otherwise the index of
// the next bitmap row counted from the top. A glyph is stored at ENDCHAR, and one with a negative
// code (no encoding) is dropped. The glyph is reset there so that its pixels do not leak into the
// next one.
std::map<int, BdfGlyph> ReadBdf(const std::string& path) {
  std::map<int, BdfGlyph> glyphs;
  std::ifstream in(path);
  std::string line;
  int code = -1, w = 0, h = 0, xoff = 0, yoff = 0, row = -1;
  BdfGlyph glyph;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "ENCODING") {
      words >> code;
    } else if (key == "DWIDTH") {
      words >> glyph.advance;
    } else if (key == "BBX") {
      words >> w >> h >> xoff >> yoff;
    } else if (key == "BITMAP") {
      row = 0;
    } else if (key == "ENDCHAR") {
      if (code >= 0) glyphs[code] = glyph;
      glyph = BdfGlyph{};
      row = -1;
    } else if (row >= 0) {
      const unsigned long bits = std::stoul(key, nullptr, 16);
      // Rows are hex digits padded on the right, so the leftmost pixel is the top bit of the
      // digits and not bit w - 1. With w = 6, the row "84" is 8 bits wide: column 0 tests bit 7
      // and column 5 tests bit 2, and both are set.
      const int width = static_cast<int>(key.size()) * 4;
      for (int c = 0; c < w; ++c) {
        // Row 0 is the top of the box, so y falls as row grows. With h = 13 and yoff = -2, row 0
        // lands at y = 10 and row 12 at y = -2.
        if (bits >> (width - 1 - c) & 1) glyph.pixels.insert({xoff + c, yoff + h - 1 - row});
      }
      ++row;
    }
  }
  return glyphs;
}

// Brings a strike glyph into the coordinates ReadBdf uses. Strike rows count downwards, with -1
// the row just above the baseline, so -1 - y flips them: row -1 becomes 0, row -11 becomes 10 and
// row 1 becomes -2. leftOffset moves the columns to their place relative to the glyph origin.
Pixels StrikePixels(const CMacNFNTGlyph& g) {
  Pixels pixels;
  for (int y = g.bounds.top; y < g.bounds.bottom; ++y) {
    for (int x = g.bounds.left; x < g.bounds.right; ++x) {
      if (g.GetPixel(x, y)) pixels.insert({g.leftOffset + x, -1 - y});
    }
  }
  return pixels;
}

// ---- showfond's view of a family ------------------------------------------------------------

struct ShownFamily {
  std::map<std::string, std::string> values;  // "famid" → "4756"
  std::vector<std::string> associations;       // "13 20 4757"
  std::vector<double> widths;                  // style 0
  std::vector<std::string> strikes;            // "4756 first=0 last=ff widMax=7 …"
};

// Sorts showfond's printed lines into a ShownFamily by their shape. The order of the tests
// matters: the general "name = number" pattern would also accept the size, type and first/last
// lines, so those specific forms must be tried before it.
ShownFamily RunShowfond(const std::string& path) {
  const auto shown = RunProgram({"showfond", path});
  EXPECT_EQ(shown.status, 0) << shown.output;
  ShownFamily family;
  std::istringstream lines(shown.output);
  std::string line, strikeId;
  while (std::getline(lines, line)) {
    int size, id;
    unsigned style;
    // Room for the 63 characters the scan below allows, plus the terminating NUL.
    char text[64];
    double value;
    if (std::sscanf(line.c_str(), " size=%d style=%x id=%d", &size, &style, &id) == 3) {
      family.associations.push_back(std::to_string(size) + " " + std::to_string(style) + " " + std::to_string(id));
    } else if (line.rfind("Width ", 0) == 0 && line.find("): ") != std::string::npos) {
      // The width is whatever follows the last ": " on the line, so the character shown earlier in
      // the line cannot confuse the parse, even if it is a colon.
      family.widths.push_back(std::strtod(line.c_str() + line.rfind(": ") + 2, nullptr));
    } else if (std::sscanf(line.c_str(), "NFNT %d", &id) == 1 && line.find('=') == std::string::npos) {
      // The strike's id stands on a line of its own, before its details. It is remembered here and
      // put in front of each detail line, so that the lines of different strikes stay
      // distinguishable.
      strikeId = std::to_string(id);
    } else if (line.rfind("  type=", 0) == 0 || line.rfind("   rWidth=", 0) == 0) {
      family.strikes.push_back(strikeId + line);
    } else if (std::sscanf(line.c_str(), "first=%d, last=%d", &size, &id) == 2) {
      family.values["first"] = std::to_string(size);
      family.values["last"] = std::to_string(id);
    } else if (std::sscanf(line.c_str(), "%63[a-z ]= %lf", text, &value) == 2) {
      std::string key = text;
      while (!key.empty() && key.back() == ' ') key.pop_back();
      // The scanned number only proves that a number follows. The text itself is kept because the
      // base depends on the key: callers read flags as hexadecimal and the offsets as decimal.
      family.values[key] = line.substr(line.find('=') + 1);
    } else if (std::sscanf(line.c_str(), "version=%d", &id) == 1) {
      family.values["version"] = std::to_string(id);
    }
  }
  return family;
}

// Signed fixed point with 12 fraction bits: 4096 gives 1.0, 2048 gives 0.5 and -1024 gives -0.25.
double Fixed412(std::int16_t v) { return v / 4096.0; }

// ---- a family built by ufond from three X11 bitmap fonts ------------------------------------

class UfondFamily : public ::testing::Test {
 protected:
  // Strikes by (size, style): which BDF each came from.
  const std::map<std::pair<int, int>, std::string> sources_ = {
      {{14, 0x00}, "7x14"}, {{13, 0x20}, "6x13"}, {{13, 0x21}, "6x13B"}};

  // Converts the three X11 fonts to BDF, then runs ufond inside the scratch directory so that its
  // relative input names resolve and the family file lands there. A failed step is a fatal
  // assertion, which keeps the test body from running on a missing file.
  void SetUp() override {
    for (const auto& [key, name] : sources_) {
      const auto made = RunProgram({"pcf2bdf", "-o", dir_.Path(name + ".bdf"), kMiscFonts + name + "-ISO8859-1.pcf.gz"});
      ASSERT_EQ(made.status, 0) << made.output;
    }
    const auto built = RunProgram({"ufond", "-macbin", "6x13.bdf", "6x13B.bdf", "7x14.bdf"}, dir_.path());
    ASSERT_EQ(built.status, 0) << built.output;
    path_ = dir_.Path("Fixed.fam.bin");
    ASSERT_TRUE(quill::testing::FileExists(path_)) << built.output;
  }

  ScratchDir dir_;
  std::string path_;
};

// Compares our reading of the family with showfond's, first the header, then the associations, the
// plain-style widths and the strike headers. The fork belongs to file and the suitcase only points
// at it, so file is declared first and destroyed last.
TEST_F(UfondFamily, FamilyReadsAsShowfondPrintsIt) {
  CMacFile file;
  file.Open(path_);
  auto* fork = dynamic_cast<CResourceFork*>(file.GetResourceFork());
  ASSERT_NE(fork, nullptr);
  ASSERT_EQ(fork->CountOfType(kFOND), 1);
  EXPECT_EQ(fork->CountOfType(kNFNT), 3);
  testing::ForkSuitcase suitcase;
  // The fork has to be selected before the family is built, because the suitcase answers resource
  // calls only from the selected file.
  suitcase.SetFile(suitcase.AddFork(fork));
  CResource* resource = fork->ResourceOfType(kFOND, 0);
  resource->ReadData();
  CMacFOND family(&suitcase, static_cast<std::uint16_t>(resource->GetID()), resource->GetData());
  EXPECT_EQ(family.Status(), kMacOk);

  const ShownFamily shown = RunShowfond(path_);
  const FondHeader& h = family.GetHeader();
  EXPECT_EQ(std::stoi(shown.values.at("famid")), h.familyID);
  EXPECT_EQ(std::stoi(shown.values.at("first")), h.firstChar);
  EXPECT_EQ(std::stoi(shown.values.at("last")), h.lastChar);
  EXPECT_EQ(std::stoi(shown.values.at("version")), h.version);
  EXPECT_EQ(std::stoul(shown.values.at("flags"), nullptr, 16), h.flags);
  // Neighbouring 4.12 values differ by 1/4096, about 0.00024, so a tolerance of 1e-5 absorbs the
  // rounding of the printed decimals but still catches an error of one unit.
  EXPECT_NEAR(std::stod(shown.values.at("ascent")), Fixed412(h.ascent), 1e-5);
  EXPECT_NEAR(std::stod(shown.values.at("descent")), Fixed412(h.descent), 1e-5);
  EXPECT_NEAR(std::stod(shown.values.at("widmax")), Fixed412(h.widMax), 1e-5);
  EXPECT_EQ(std::stoul(shown.values.at("width table offset")), h.widthOffset);
  EXPECT_EQ(std::stoul(shown.values.at("kern table offset")), h.kernOffset);
  EXPECT_EQ(std::stoul(shown.values.at("style table offset")), h.styleOffset);

  std::vector<std::string> ours;
  for (std::int16_t i = 0; i < family.CountAssociations(); ++i) {
    const CFONDAssocItem* a = family.GetAssociation(i);
    ours.push_back(std::to_string(a->size) + " " + std::to_string(a->style) + " " + std::to_string(a->id));
    // All three strikes sit in the same fork as the FOND, so every association is expected to be
    // marked as present in the file.
    EXPECT_EQ(a->flags, kAssocInFile);
  }
  EXPECT_EQ(ours, shown.associations);
  EXPECT_EQ(family.CountBoundingBoxes(), 3);
  const CFONDWidthItem* widths = family.FindWidthTable(0);
  ASSERT_NE(widths, nullptr);
  // Our table may hold more entries than showfond prints. Only the printed ones are compared, and
  // this check keeps the index below in range.
  ASSERT_GE(widths->widths.size(), shown.widths.size());
  for (std::size_t i = 0; i < shown.widths.size(); ++i) {
    EXPECT_NEAR(shown.widths[i], Fixed412(widths->widths[i]), 1e-5) << i;
  }

  // The strike headers showfond prints.
  std::vector<std::string> strikes;
  for (std::int32_t i = 0; i < fork->CountOfType(kNFNT); ++i) {
    CResource* r = fork->ResourceOfType(kNFNT, i);
    r->ReadData();
    CMacNFNT strike(r->GetData());
    const NFNTHeader& n = strike.Header();
    char line[160];
    // Rebuilds showfond's own text, spacing included, behind the resource id, since RunShowfond
    // keeps these lines verbatim. The cast stops a type with its top bit set from being
    // sign-extended and printed with leading ffff.
    std::snprintf(line, sizeof line, "%d  type=%x first=%x, last=%x widMax=%d kMax=%d, ndescent=%d", r->GetID(),
                  static_cast<std::uint16_t>(n.fontType), n.firstChar, n.lastChar, n.widMax, n.kernMax, n.nDescent);
    strikes.push_back(line);
    std::snprintf(line, sizeof line, "%d   rWidth=%d rHeight=%d rWords=%d", r->GetID(), n.fRectWidth,
                  n.fRectHeight, n.rowWords);
    strikes.push_back(line);
  }
  EXPECT_EQ(strikes, shown.strikes);
}

// Follows each association to its NFNT and compares every glyph with the BDF it came from, as
// pixel sets, so differences in cropping between the two formats do not count.
TEST_F(UfondFamily, StrikesEqualTheBitmapsTheyWereMadeFrom) {
  CMacFile file;
  file.Open(path_);
  auto* fork = static_cast<CResourceFork*>(file.GetResourceFork());
  testing::ForkSuitcase suitcase;
  suitcase.SetFile(suitcase.AddFork(fork));
  CResource* fond = fork->ResourceOfType(kFOND, 0);
  fond->ReadData();
  CMacFOND family(&suitcase, static_cast<std::uint16_t>(fond->GetID()), fond->GetData());
  int compared = 0;
  for (std::int16_t i = 0; i < family.CountAssociations(); ++i) {
    const CFONDAssocItem* a = family.GetAssociation(i);
    // The map lookup throws for a size and style that were not put in, so an unexpected
    // association fails the test.
    const std::string bdf = sources_.at({a->size, a->style});
    CResource* r = fork->FindResource(kNFNT, a->id);
    ASSERT_NE(r, nullptr);
    r->ReadData();
    CMacNFNT strike(r->GetData());
    ASSERT_EQ(strike.Status(), kMacOk);
    for (const auto& [code, glyph] : ReadBdf(dir_.Path(bdf + ".bdf"))) {
      // The strike covers only firstChar to lastChar; BDF glyphs outside that range have no
      // counterpart to compare.
      if (code < strike.Header().firstChar || code > strike.Header().lastChar) continue;
      const CMacNFNTGlyph* ours = strike.FindGlyph(static_cast<std::int16_t>(code));
      ASSERT_NE(ours, nullptr) << bdf << " " << code;
      EXPECT_EQ(StrikePixels(*ours), glyph.pixels) << bdf << " " << code;
      // ufond sets advances of its own for some control characters (NUL, tab, return).
      if (code >= 32) {
        EXPECT_EQ(ours->advance, glyph.advance) << bdf << " " << code;
      }
      ++compared;
    }
  }
  // Guards against an empty pass: without it the test would succeed if the associations or the BDF
  // files yielded no glyphs.
  EXPECT_GT(compared, 500);
}

TEST_F(UfondFamily, RewrittenFilesAreAcceptedByFrombinAndFondu) {
  // fondu writes output files of the same names for both inputs, so each copy gets its own
  // directory. Only the one in rewritten goes through CMacFile.
  ScratchDir original, rewritten;
  const std::string copy = rewritten.Path("Fixed.fam.bin");
  quill::testing::WriteFileBytes(copy, ReadFileBytes(path_));
  quill::testing::WriteFileBytes(original.Path("Fixed.fam.bin"), ReadFileBytes(path_));
  {
    CMacFile file;
    file.OpenUpdate(copy);
    ASSERT_TRUE(file.Close());
  }
  const auto bytes = ReadFileBytes(copy);
  // The header's CRC is the one Python computes.
  const auto crc = RunProgram({"python3", "-c",
                               "import binascii,sys; h=open(sys.argv[1],'rb').read(128); "
                               "print(binascii.crc_hqx(h[:124], 0))",
                               copy});
  ASSERT_EQ(crc.status, 0) << crc.output;
  // The CRC covers the first 124 header bytes, starts from 0 and is stored high byte first in the
  // two bytes that follow.
  EXPECT_EQ(std::stoi(crc.output), (bytes[124] << 8) | bytes[125]);

  const auto unwrapped = RunProgram({"frombin", "Fixed.fam.bin"}, rewritten.path());
  EXPECT_EQ(unwrapped.status, 0) << unwrapped.output;
  CMacFile check;
  check.Open(copy);
  const auto rsrc = ReadFileBytes(rewritten.Path("Fixed.fam.rsrc"));
  // The unwrapped fork must have the exact length from the header, without the padding that
  // follows it in the MacBinary file. The size is asserted first so that the comparison below
  // stays within matching bytes.
  ASSERT_EQ(rsrc.size(), check.ResourceForkLength());
  EXPECT_TRUE(std::equal(rsrc.begin(), rsrc.end(), bytes.begin() + check.ResourceStart()));

  // fondu extracts the same bitmap fonts from our file as from ufond's.
  for (const ScratchDir* d : {&original, &rewritten}) {
    const auto out = RunProgram({"fondu", "-force", "Fixed.fam.bin"}, d->path());
    ASSERT_EQ(out.status, 0) << out.output;
  }
  int fonts = 0;
  for (const char* name : {"Fixed-14.bdf", "FixedCondensed-13.bdf", "FixedBoldCondensed-13.bdf"}) {
    const auto a = ReadFileBytes(original.Path(name));
    // A font that gives no bytes from the original is skipped as having nothing to compare; the
    // count after the loop makes sure at least two were really compared.
    if (a.empty()) continue;
    EXPECT_EQ(ReadFileBytes(rewritten.Path(name)), a) << name;
    ++fonts;
  }
  EXPECT_GE(fonts, 2);
}

// ---- PostScript outline files from t1mac ------------------------------------------------------

using Segments = std::vector<std::pair<int, std::string>>;

// Consecutive segments of one kind joined; line ends of text segments as LF.
void AddSegment(Segments& s, int kind, std::string data) {
  if (kind == 1) std::replace(data.begin(), data.end(), '\r', '\n');
  if (!s.empty() && s.back().first == kind) {
    s.back().second += data;
  } else {
    s.push_back({kind, std::move(data)});
  }
}

TEST(LwfnFiles, PostResourcesGiveTheType1BytesOfT1unmac) {
  ScratchDir dir;
  const std::string font = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  ASSERT_EQ(RunProgram({"t1mac", "-o", dir.Path("lw.bin"), font}).status, 0);
  ASSERT_EQ(RunProgram({"t1unmac", "-b", "-o", dir.Path("lw.pfb"), dir.Path("lw.bin")}).status, 0);

  Segments theirs;
  const auto pfb = ReadFileBytes(dir.Path("lw.pfb"));
  // A PFB segment has a 6-byte header: 0x80, the kind, and the length with its low byte first. The
  // bytes 80 01 2C 01 00 00 announce 300 bytes of text, so the next header is 306 bytes on. Kind 3
  // marks the end and has no length.
  for (std::size_t i = 0; i + 6 <= pfb.size() && pfb[i] == 0x80 && pfb[i + 1] != 3;) {
    const std::size_t length = pfb[i + 2] | (pfb[i + 3] << 8) | (pfb[i + 4] << 16) | (std::size_t{pfb[i + 5]} << 24);
    AddSegment(theirs, pfb[i + 1], std::string(pfb.begin() + static_cast<std::ptrdiff_t>(i + 6),
                                               pfb.begin() + static_cast<std::ptrdiff_t>(i + 6 + length)));
    i += 6 + length;
  }

  CMacFile file;
  file.Open(dir.Path("lw.bin"));
  EXPECT_EQ(file.GetType(), FourCC("LWFN"));
  auto* fork = static_cast<CResourceFork*>(file.GetResourceFork());
  Segments ours;
  for (std::int32_t i = 0; i < fork->CountOfType(kPOST); ++i) {
    CResource* r = fork->ResourceOfType(kPOST, i);
    r->ReadData();
    const auto& data = r->GetData();
    ASSERT_GE(data.size(), 2u);
    // The first byte of a POST resource is its kind and the second is skipped; the font bytes
    // start at index 2. Kinds 1 and 2 match the PFB's text and binary kinds, and the rest are left
    // out. AddSegment joins neighbours only, so the resources must come in font order.
    if (data[0] == 1 || data[0] == 2) AddSegment(ours, data[0], std::string(data.begin() + 2, data.end()));
  }
  ASSERT_EQ(ours.size(), theirs.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i].first, theirs[i].first) << i;
    // Compared inside EXPECT_TRUE so that a mismatch reports the segment number instead of dumping
    // the encrypted bytes.
    EXPECT_TRUE(ours[i].second == theirs[i].second) << "segment " << i;
  }
  EXPECT_GE(ours.size(), 2u);  // the header text and the encrypted part
}

}  // namespace
}  // namespace mac
