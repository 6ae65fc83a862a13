// The side metrics files written from a metrics record: INF and AFM text byte for byte with
// their line ends, the PFM file field by field, what each reads back as, and the driver that
// writes them beside a font file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "font_fixtures.h"
#include "fontlib/font/afm_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/font/pfm_file.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/font/side_file_fixtures.h"
#include "tests/fontlib/font/temp_folder.h"

namespace fontlib {
namespace {

using testing::AddGlyph;
using testing::AfmLibDump;
using testing::HasLine;
using testing::Lines;
using testing::LittleEndian;

// ---------------------------------------------------------------- INF

TEST(InfWrite, LinesInOrderWithTheirLineEnds) {
  // Declared before the record, so it is destroyed after it.
  testing::LibraryScope library;
  FONTMETRICS m;
  SetString(&m.info.fontName, "Sample-Bold");
  SetString(&m.info.fullName, "Sample Bold");
  SetString(&m.info.typographicFamily, "Sample");
  SetString(&m.info.version, "001.002");
  m.info.italicAngle = -11.25;
  m.info.styleFlags = 0x20;
  m.info.panose[1] = 4;
  m.master.capHeight = 700;
  m.master.stdVW = 88;
  m.info.underlinePosition = -100;
  m.info.underlineThickness = 50;
  m.info.appleFONDID = 1234;
  SetString(&m.info.msMenuName, "A Menu Name Of Exactly Forty Characters!");
  m.encodingKind = 1;
  // No Apple name is set, so both AppleName lines show the font name. FamilyName comes from the
  // typographic family, StemWidth from stdVW, and the angle -11.25 is written as -11.
  const std::string text = InfText(m, 0x2);
  const std::vector<std::string> expected = {
      "FontName (Sample-Bold)",     "FullName (Sample Bold)",         "AppleName (Sample-Bold)",
      "FamilyName (Sample)",        "Version (001.002)",              "isFixedPitch false",
      "CharacterSet (isoadobe)",    "Encoding (StandardEncoding)",    "Pi false",
      "ItalicAngle -11",            "CapHeight 700",                  "UnderlinePosition -100",
      "UnderlineThickness 50",      "StemWidth 88",                   "Serif true",
      "AppleName (Sample-Bold)",
  };
  const std::vector<std::string> lines = Lines(text, "\r\n");
  // The checks below index three menu lines and five closing lines after the 16 expected ones, so
  // a shorter text has to stop the test here.
  ASSERT_GE(lines.size(), expected.size() + 8);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  // The 40-character menu name shortened to 27 in all three menu lines.
  const std::string menu = lines[expected.size()].substr(std::strlen("MSMenuName ("));
  // The substring still holds the closing parenthesis, so 27 characters of name give at most 28.
  // The lower bound catches a name that is cut far shorter than needed.
  EXPECT_LE(menu.size(), 28u) << menu;
  EXPECT_GT(menu.size(), 20u) << menu;
  // Since menu kept its closing parenthesis, adding the prefix gives the complete line.
  EXPECT_EQ(lines[expected.size() + 1], "VPMenuName (" + menu);
  EXPECT_EQ(lines[expected.size() + 2], "WORDMenuName (" + menu);
  const std::vector<std::string> tail = {"AppleFONDID 1234", "VPStyle (B)", "WindowsCharSet 0", "WindowsFirstChar 32",
                                         "WindowsLastChar 255"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()), tail);
  // The Macintosh ends its lines with CR alone.
  EXPECT_EQ(Lines(InfText(m, 0x2001), "\r").size(), lines.size());
  EXPECT_EQ(InfText(m, 0x2001).find('\n'), std::string::npos);
}

TEST(InfWrite, AngleEncodingAndCharacterSetLines) {
  testing::LibraryScope library;
  struct Angle {
    double angle;
    const char* line;
  };
  // The angle -11.25 loses its fraction, but -0.5 keeps it: written as 0 it would read back as an
  // upright font.
  for (const Angle& c : {Angle{-11.25, "ItalicAngle -11"}, Angle{-8, "ItalicAngle -8"}, Angle{-0.5, "ItalicAngle -0.5"},
                         Angle{0, "ItalicAngle 0"}}) {
    FONTMETRICS m;
    m.info.italicAngle = c.angle;
    EXPECT_TRUE(HasLine(Lines(InfText(m, 0), "\r\n"), c.line)) << c.angle;
  }
  struct Encoding {
    int32_t kind;
    uint32_t flags;
    uint16_t charSet;
    uint16_t style;
    const char* characterSet;
    const char* pi;
  };
  // The low two bits of the flags are the encoding mode, and 0x2000 asks for the Macintosh form.
  // Character set 204 has two names, chosen by the style: 0x01 gives the italic one and 0x40 the
  // regular one. Character set 161 falls back to custom, yet Pi stays true, as it is for each
  // nonzero character set in this table.
  const Encoding cases[] = {
      {1, 0x2002, 0, 0x40, "CharacterSet (custom)", "Pi false"},      // standard on Windows, written for the Macintosh
      {1, 0x2001, 0, 0x40, "CharacterSet (isoadobe)", "Pi false"},    // mode 1 asks for standard
      {1, 0x0001, 238, 0x40, "CharacterSet (ce.cs)", "Pi true"},      // a character set is never standard
      {4, 0x2002, 0, 0x40, "CharacterSet (isoadobe)", "Pi false"},    // standard on the Macintosh
      {2, 0x0003, 0, 0x40, "CharacterSet (custom)", "Pi false"},      // mode 3 is font specific
      {0, 0x0002, 204, 0x01, "CharacterSet (cyrillicit.cs)", "Pi true"},
      {0, 0x0002, 204, 0x40, "CharacterSet (cyrillicreg.cs)", "Pi true"},
      {0, 0x0002, 161, 0x40, "CharacterSet (custom)", "Pi true"},
  };
  for (const Encoding& c : cases) {
    FONTMETRICS m;
    m.encodingKind = c.kind;
    m.info.windowsCharSet = c.charSet;
    m.info.styleFlags = c.style;
    // The separator has to follow the 0x2000 bit. Lines fails the test when the text does not
    // finish with the separator it is given, so a wrong line end shows up here too.
    const std::vector<std::string> lines = Lines(InfText(m, c.flags), (c.flags & 0x2000) ? "\r" : "\r\n");
    EXPECT_TRUE(HasLine(lines, c.characterSet)) << c.kind << " " << c.flags << " " << c.charSet;
    EXPECT_TRUE(HasLine(lines, c.pi)) << c.kind << " " << c.flags << " " << c.charSet;
  }
}

TEST(InfWrite, TextValuesCannotBreakTheirLinesAndReadBack) {
  testing::LibraryScope library;
  TempFolder folder;
  FONTMETRICS m;
  // Written as it stands, this name would put a WindowsCharSet line of its own into the file. CR
  // and LF each become one blank, which is why two blanks are expected after Name.
  SetString(&m.info.fontName, "Name\r\nWindowsCharSet 238");
  // Parentheses delimit a value in the INF file and the backslash escapes them, so all three
  // characters need a backslash when written and must lose it again when read.
  SetString(&m.info.msMenuName, "Menu (Bold) \\ end");
  const std::string path = folder.Path() + "/x.inf";
  ASSERT_EQ(WriteInfFile(&m, path.c_str(), 0), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(bytes::ReadWholeFile(path, &bytes));
  const std::vector<std::string> lines = Lines(std::string(bytes.begin(), bytes.end()), "\r\n");
  EXPECT_TRUE(HasLine(lines, "FontName (Name  WindowsCharSet 238)"));
  EXPECT_TRUE(HasLine(lines, "MSMenuName (Menu \\(Bold\\) \\\\ end)"));
  FONTMETRICS back;
  // Reading into a fresh record makes sure the values checked below come from the file and not
  // from m.
  ASSERT_EQ(ReadInfFile(&back, path.c_str()), 0);
  EXPECT_EQ(back.info.windowsCharSet, 0) << "no line was smuggled in";
  EXPECT_STREQ(back.info.msMenuName, "Menu (Bold) \\ end");
  // A file that cannot be made is reported.
  EXPECT_EQ(WriteInfFile(&m, (folder.Path() + "/missing/x.inf").c_str(), 0), 1);
}

// ---------------------------------------------------------------- AFM

// A record of a Windows-standard font: A, V, a glyph at two codes of the record's own
// encoding, unencoded glyphs, a ".notdef" and kerning between them.
struct AfmSample {
  testing::LibraryScope library;
  FONTMETRICS m;
  // With secondA the glyph at index 4 shares the name A with index 0, to test duplicate names.
  // Without it the glyph is called a.alt and every name in the record is unique.
  explicit AfmSample(bool secondA = true) {
    m.encoding.SetName(32, "space");
    m.encoding.SetName(65, "A");
    m.encoding.SetName(86, "V");
    SetString(&m.info.fontName, "Sample-Regular");
    SetString(&m.info.familyName, "Sample");
    SetString(&m.info.description, "Copyright line");
    SetString(&m.info.copyright, "Notice text");
    SetString(&m.info.weightWord, "Regular");
    m.info.uniqueID = 4000123;
    m.info.italicAngle = -12;
    m.master.fontBBox = BOX(-50, -200, 1000, 900);
    m.master.capHeight = 700;
    // One vertical stem and no horizontal one: the AFM text then has a StdVW line with the first
    // vertical value and no StdHW line.
    m.info.stemSnapVCount = 1;
    m.master.stemSnapV[0] = 80;
    m.encodingKind = 1;
    CHARMETRICS* a = AddGlyph(m, "A", 600, BOX(10, 0, 590, 700));                       // 0
    CHARMETRICS* v = AddGlyph(m, "V", 580, BOX(5, 0, 575, 700));                        // 1
    AddGlyph(m, ".notdef", 250);                                                         // 2
    CHARMETRICS* z = AddGlyph(m, "zeta.alt", 500);                                       // 3
    AddGlyph(m, secondA ? "A" : "a.alt", 610);                                           // 4: a second A
    AddGlyph(m, "b.alt", 500);                                                           // 5
    AddGlyph(m, "space", 250);                                                           // 6
    // The first argument of SetPairValue is the index of the right-hand glyph, so these calls
    // depend on the order of the AddGlyph calls above. Inserting a glyph in the middle would
    // silently pair other glyphs.
    a->SetPairValue(1, -80);
    a->SetPairValue(2, -10);  // with ".notdef": never written
    v->SetPairValue(0, -60);
    v->SetPairValue(4, -30);  // with the second A
    z->SetPairValue(5, 20);
  }
};

TEST(AfmWrite, CharacterLinesKerningAndCountsMatchTheLines) {
  AfmSample s;
  const std::vector<std::string> lines = Lines(AfmText(s.m, 0), "\r\n");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "StartFontMetrics 2.0");
  EXPECT_EQ(lines.back(), "EndFontMetrics");
  for (const char* line : {"Comment Copyright Copyright line", "Comment UniqueID 4000123",
                           "Comment Panose 0 0 0 0 0 0 0 0 0 0", "Notice Notice text", "ItalicAngle -12.00",
                           "FontBBox -50 -200 1000 900", "StdVW 80", "EncodingScheme FontSpecific",
                           "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;",
                           "C 86 ; WX 580 ; N V ; B 5 0 575 700 ;"})
    EXPECT_TRUE(HasLine(lines, line)) << line;
  // The second glyph named A takes over the code of the name.
  EXPECT_TRUE(HasLine(lines, "C 65 ; WX 610 ; N A ; B 0 0 0 0 ;"));
  EXPECT_FALSE(HasLine(lines, "C 65 ; WX 600 ; N A ; B 10 0 590 700 ;"));
  EXPECT_FALSE(HasLine(lines, "StdHW 0")) << "no horizontal stems";
  // The search runs over all lines, so it covers the kerning section as well, where A's pair with
  // ".notdef" must be dropped.
  for (const std::string& line : lines) EXPECT_EQ(line.find(".notdef"), std::string::npos) << line;

  // Each count is the number of lines its section holds.
  const auto at = [&](const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  const auto characters = at("StartCharMetrics "), endCharacters = at("EndCharMetrics");
  // The number follows the 17 characters of "StartCharMetrics ". The subtraction leaves out the
  // two marker lines, so it counts just the lines between them.
  EXPECT_EQ(std::stoi(characters->substr(17)), endCharacters - characters - 1);
  const auto kerning = at("StartKernPairs ");
  ASSERT_NE(kerning, lines.end());
  // Only KPX lines are counted, because the section also holds the empty lines between glyphs, and
  // these must not enter the number written after StartKernPairs.
  const long kpx = std::count_if(kerning, lines.end(), [](const std::string& l) { return l.rfind("KPX ", 0) == 0; });
  EXPECT_EQ(std::stoi(kerning->substr(15)), kpx);
  // Unencoded glyphs and kerning in order: the record's own encoding first, then by name;
  // an empty line after each glyph's pairs.
  const std::vector<std::string> expectedKerning = {"KPX A V -80", "", "KPX V A -60", "KPX V A -30", "",
                                                    "KPX zeta.alt b.alt 20", "", "EndKernPairs"};
  // The eight lines after the section's start. V kerns with both glyphs named A, so "KPX V A"
  // appears twice with different values. A at code 65 comes before V at 86, and the unencoded
  // zeta.alt comes last.
  EXPECT_EQ(std::vector<std::string>(kerning + 1, kerning + 9), expectedKerning);
  // b.alt has index 5 and zeta.alt index 3, so this order can come only from the names.
  EXPECT_LT(at("C -1 ; WX 500 ; N b.alt"), at("C -1 ; WX 500 ; N zeta.alt"));
}

TEST(AfmWrite, OrderOfUnencodedGlyphs) {
  AfmSample s;
  // With a code of its own, glyph 3 now sorts among the encoded glyphs and no longer by its name.
  s.m.encoding.SetName(200, "zeta.alt");
  // ".notdef" last; encoded names by code before names compared byte by byte.
  struct Case {
    int32_t a, b;
    int sign;
  };
  // Glyph 3 at code 200 comes before the unencoded b.alt, although b sorts before z, and after A
  // at code 65. The space at code 32 comes before b.alt, and a glyph compared with itself gives 0.
  for (const Case& c : {Case{2, 3, 1}, Case{3, 2, -1}, Case{3, 5, -1}, Case{0, 3, -1}, Case{5, 6, 1}, Case{2, 2, 0}}) {
    const int order = CompareForAfmOrder(s.m, c.a, c.b);
    // Reduces the result to -1, 0 or 1, so that the test depends on the sign of the comparison and
    // not on its size.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " " << c.b;
  }
}

TEST(AfmWrite, SchemeByEncodingDecisionAndMacintoshLineEnds) {
  AfmSample s;
  struct Case {
    int32_t kind;
    uint16_t charSet;
    uint32_t flags;
    const char* scheme;
  };
  // The first two cases differ only in 0x2000: the same record has the Adobe standard scheme for
  // Windows and a font-specific one for the Macintosh. Character set 204 has a scheme name of its
  // own, and 200 has none.
  for (const Case& c : {Case{1, 0, 0x2, "AdobeStandardEncoding"}, Case{1, 0, 0x2002, "FontSpecific"},
                        Case{0, 204, 0x1, "AdobeStandardCyrillic"}, Case{1, 200, 0x1, "FontSpecific"}}) {
    s.m.encodingKind = c.kind;
    s.m.info.windowsCharSet = c.charSet;
    const std::string text = AfmText(s.m, c.flags);
    const std::vector<std::string> lines = Lines(text, (c.flags & 0x2000) ? "\r" : "\r\n");
    EXPECT_TRUE(HasLine(lines, std::string("EncodingScheme ") + c.scheme)) << c.kind << " " << c.flags;
    if (c.flags & 0x2000) {
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
  }
  // Windows 1252 names number the glyphs for the Macintosh too: the record's own encoding
  // holds "Vee" at 86.
  s.m.encodingKind = 1;
  // The last case of the loop left 200 here, which would keep the record from counting as a
  // standard Windows font.
  s.m.info.windowsCharSet = 0;
  // The record's own encoding no longer knows V, so finding V at code 86 proves that the number
  // came from the Windows 1252 names.
  s.m.encoding.SetName(86, "Vee");
  EXPECT_TRUE(HasLine(Lines(AfmText(s.m, 0x2002), "\r"), "C 86 ; WX 580 ; N V ; B 5 0 575 700 ;"));
}

TEST(AfmWrite, WrittenFileReadsBackAndWritesTheSame) {
  // Unique names are needed here: with two glyphs called A, a name in the file would not tell
  // which of them a width or a pair belongs to.
  AfmSample s(false);
  SetString(&s.m.info.fullName, "Sample\nRegular");
  TempFolder folder;
  const std::string first = folder.Path() + "/a.afm", second = folder.Path() + "/b.afm";
  ASSERT_EQ(WriteAfmFile(&s.m, first.c_str(), 0), 0);
  FONTMETRICS back;
  ASSERT_EQ(ReadAfmFile(&back, first.c_str()), 0);
  EXPECT_STREQ(back.info.fullName, "Sample Regular") << "a line break in a value becomes a blank";
  EXPECT_STREQ(back.info.copyright, "Notice text");
  EXPECT_STREQ(back.info.description, "Copyright line");
  // Kind 1 with character set 0 was written, but kind 0 with character set 200 comes back. The
  // second file must still match the first, so both combinations have to lead to the same text.
  EXPECT_EQ(back.encodingKind, 0);
  EXPECT_EQ(back.info.windowsCharSet, 200);
  // Left out, the second file would have no StdVW line and the comparison of the bytes would fail.
  back.info.stemSnapVCount = 1;
  back.master.stemSnapV[0] = 80;  // not read: the reader takes no stems
  ASSERT_EQ(WriteAfmFile(&back, second.c_str(), 0), 0);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(bytes::ReadWholeFile(first, &a));
  ASSERT_TRUE(bytes::ReadWholeFile(second, &b));
  EXPECT_EQ(std::string(a.begin(), a.end()), std::string(b.begin(), b.end()));
  // The writer does not create the missing folder; it returns 1.
  EXPECT_EQ(WriteAfmFile(&s.m, (folder.Path() + "/missing/a.afm").c_str(), 0), 1);
}

// ---------------------------------------------------------------- PFM

// A record whose glyphs carry the names of codes 32 to 126 of the Windows 1252 names.
struct PfmSample {
  testing::LibraryScope library;
  FONTMETRICS m;
  PfmSample() {
    SetString(&m.info.fontName, "Sample-Bold");
    SetString(&m.info.familyName, "Sample");
    m.encodingKind = 1;
    m.master.fontBBox = BOX(-100, -250, 1100, 950);
    m.master.avgWidth = 444;
    m.master.maxWidth = 1000;
    m.master.capHeight = 700;
    m.master.xHeight = 500;
    m.master.ascender = 750;
    m.master.descender = -250;
    m.info.underlinePosition = -120;
    m.info.underlineThickness = 60;
    m.internalLeading = 200;
  }
  // Widths are 100 plus the length of the name: 101 for A, V and B, 105 for space and 110 for
  // asciitilde, all far from the average of 444 that fills the gaps. The space at 32 and
  // asciitilde at 126 set the first and last code, so the width table has 95 entries.
  void AddAscii() {
    for (const char* name : {"A", "V", "space", "asciitilde", "B"}) AddGlyph(m, name, 100 + static_cast<int32_t>(std::strlen(name)));
  }
};

TEST(PfmWrite, HeaderExtensionAndExtendedMetricsFieldByField) {
  PfmSample s;
  s.AddAscii();
  // A weight class of -1 counts as not set, so the weight of 700 expected at offset 83 comes from
  // the bold bit 0x20 in the style flags.
  s.m.info.weightClass = -1;
  s.m.info.styleFlags = 0x21;
  s.m.info.italicAngle = -12.5;
  s.m.info.windowsFamily = 2;
  // Ten characters more than the 60-byte field holds, and without a period at which the text could
  // be cut.
  SetString(&s.m.info.copyright, std::string(70, 'c').c_str());
  const std::vector<uint8_t> f = PfmBytes(s.m, 0);
  ASSERT_FALSE(f.empty());
  const std::string face = "Sample", postScript = "Sample-Bold";
  // The strings follow the fixed parts, which end at 210. "Sample" and its terminator take 7
  // bytes, so the driver info starts at 217; "Sample-Bold" and its terminator take 12, so the
  // widths start at 229.
  const uint32_t driverInfo = 210 + face.size() + 1, widths = driverInfo + postScript.size() + 1;
  // 95 widths of two bytes each put the kerning table at 229 + 190 = 419. Without pairs it holds
  // only its two-byte count, which makes the file 421 bytes long.
  const uint32_t kerning = widths + 2 * 95;
  struct Field {
    size_t at;
    int size;
    uint32_t value;
  };
  const Field fields[] = {
      {0, 2, 0x100},      {2, 4, kerning + 2},  {66, 2, 0x81},       {68, 2, 10},         {70, 2, 300},
      {74, 2, 950},       {76, 2, 200},         {80, 1, 1},          {83, 2, 700},        {85, 1, 0},
      {88, 2, 1200},      {90, 1, 0x21},        {91, 2, 444},        {93, 2, 1000},       {95, 1, 32},
      {96, 1, 126},       {97, 1, 0},           {101, 4, 199},       {105, 4, 210},       {117, 2, 30},
      {119, 4, 147},      {123, 4, widths},     {131, 4, kerning},   {139, 4, driverInfo}, {147, 2, 52},
      {147 + 14, 2, 700}, {147 + 16, 2, 500},   {147 + 18, 2, 750},  {147 + 20, 2, 250},  {147 + 22, 2, 125},
      {147 + 24, 2, 700}, {147 + 26, 2, 0xFF9C}, {147 + 32, 2, 120}, {147 + 34, 2, 60},   {147 + 44, 2, 220},
      {147 + 46, 2, 60},  {147 + 48, 2, 0},
  };
  // LittleEndian reads through at(), so a file that is too short throws instead of being read past
  // its end. The message names the offset of the field that differs.
  for (const Field& field : fields) EXPECT_EQ(LittleEndian(f, field.at, field.size), field.value) << field.at;
  EXPECT_EQ(f.size(), kerning + 2u);
  EXPECT_EQ(std::string(f.begin() + 6, f.begin() + 66), std::string(60, 'c')) << "60 characters, no terminator";
  // The length is passed because a string built from the literal alone would stop before the
  // terminator, which is part of the 11 bytes compared.
  EXPECT_EQ(std::string(f.begin() + 199, f.begin() + 210), std::string("PostScript\0", 11));
  EXPECT_EQ(std::string(f.begin() + 210, f.begin() + driverInfo), face + '\0');
  EXPECT_EQ(std::string(f.begin() + driverInfo, f.begin() + widths), postScript + '\0');
  // Codes without a glyph take the average width.
  EXPECT_EQ(LittleEndian(f, widths + 2 * (65 - 32), 2), 101u);
  EXPECT_EQ(LittleEndian(f, widths + 2 * (66 - 32), 2), 101u);
  // The table is indexed by code less the first code, 32. Code 67 lies inside the range but no
  // glyph has it.
  EXPECT_EQ(LittleEndian(f, widths + 2 * (67 - 32), 2), 444u);
  EXPECT_EQ(LittleEndian(f, widths + 2 * (126 - 32), 2), 110u);
}

TEST(PfmWrite, WeightSlantDefaultCharacterAndCopyright) {
  struct Weight {
    int32_t weightClass;
    uint16_t style;
    uint32_t written;
  };
  // A class of -1 or 0 leaves the choice to the style, 700 for bold and 400 for regular, while a
  // real class such as 350 wins over the bold bit.
  for (const Weight& c : {Weight{-1, 0x20, 700}, Weight{350, 0x20, 350}, Weight{0, 0x40, 400}}) {
    PfmSample s;
    s.AddAscii();
    s.m.info.weightClass = c.weightClass;
    s.m.info.styleFlags = c.style;
    EXPECT_EQ(LittleEndian(PfmBytes(s.m, 0), 83, 2), c.written) << c.weightClass;
  }
  // The slant is stored as a positive number of tenths of a degree. An angle of -12.55 makes 125.5
  // tenths and must still give 125, so the fraction is dropped and not rounded up to 126.
  for (const double angle : {-12.5, -12.55}) {
    PfmSample s;
    s.AddAscii();
    s.m.info.italicAngle = angle;
    EXPECT_EQ(LittleEndian(PfmBytes(s.m, 0), 147 + 22, 2), 125u) << angle;
  }
  {
    // Without a default glyph or any of its stand-ins, the first code itself.
    PfmSample s;
    AddGlyph(s.m, "A", 600);
    AddGlyph(s.m, "B", 600);
    EXPECT_EQ(LittleEndian(PfmBytes(s.m, 0), 97, 1), 65u);
    // B has code 66 and the first code is 65, so the field holds 66 - 65 = 1. With the flag 0x1000
    // the same record gives 65 again, as it did before a default glyph was named.
    SetString(&s.m.defaultGlyphName, "B");
    EXPECT_EQ(LittleEndian(PfmBytes(s.m, 0), 97, 1), 1u) << "relative to the first code";
    EXPECT_EQ(LittleEndian(PfmBytes(s.m, 0x1000), 97, 1), 65u);
  }
  struct Copyright {
    std::string text, field;
  };
  const std::string sixty(60, 'n');
  // Up to 60 characters the text is kept whole. The third text has 67 and is cut before its
  // period, at 55 characters, instead of in the middle of the run of c.
  for (const Copyright& c : {Copyright{"Short notice", "Short notice"}, Copyright{sixty, sixty},
                             Copyright{std::string(50, 'a') + " bbbb.ccccccccccc", std::string(50, 'a') + " bbbb"}}) {
    PfmSample s;
    s.AddAscii();
    SetString(&s.m.info.copyright, c.text.c_str());
    const std::vector<uint8_t> f = PfmBytes(s.m, 0);
    std::string field(f.begin() + 6, f.begin() + 66);
    // A text of exactly 60 characters leaves no terminator in the field; find then returns npos,
    // and the minimum keeps the whole field.
    field.resize(std::min(field.find('\0'), field.size()));
    EXPECT_EQ(field, c.field);
  }
}

TEST(PfmWrite, PairsSortedByTheirCodeWordAndReadBack) {
  PfmSample s;
  s.AddAscii();
  s.m.glyphs.data[0]->SetPairValue(1, -80);  // A V: (65, 86) = 0x5641
  s.m.glyphs.data[1]->SetPairValue(0, -60);  // V A: (86, 65) = 0x4156
  s.m.glyphs.data[4]->SetPairValue(0, 15);   // B A: (66, 65) = 0x4142
  const std::vector<uint8_t> f = PfmBytes(s.m, 0);
  // Offset 131 holds the position of the kerning table: a two-byte count, then four bytes for each
  // pair, the code word first and the value after it. The words are therefore at 2, 6 and 10 and
  // the values at 4, 8 and 12.
  const uint32_t kerning = LittleEndian(f, 131, 4);
  ASSERT_EQ(LittleEndian(f, kerning, 2), 3u);
  EXPECT_EQ(LittleEndian(f, 147 + 48, 2), 3u) << "etmKernPairs";
  const std::vector<uint32_t> words = {LittleEndian(f, kerning + 2, 2), LittleEndian(f, kerning + 6, 2),
                                       LittleEndian(f, kerning + 10, 2)};
  // The second character's code is the high byte of the word, so both pairs ending in A come
  // before A V, whatever order the glyphs have in the record.
  EXPECT_EQ(words, (std::vector<uint32_t>{0x4142, 0x4156, 0x5641}));
  // The second entry, V A; the cast restores the sign of the 16-bit value.
  EXPECT_EQ(static_cast<int16_t>(LittleEndian(f, kerning + 8, 2)), -60);

  FONTMETRICS back;
  for (int32_t code = 0; code < 256; ++code) back.encoding.SetName(code, s.m.encoding.NameAt(code));
  // A PFM file stores character codes and no glyph names, so the record that reads it is given the
  // names for the three codes in the pairs.
  back.encoding.SetName(65, "A");
  back.encoding.SetName(86, "V");
  back.encoding.SetName(66, "B");
  ASSERT_EQ(ReadPfmBytes(&back, f), 0);
  // Reading makes one glyph for each code from 32 to 126, not just for the five that were written.
  // The index of a glyph is therefore its code less 32: A is 33, B 34 and V 54.
  ASSERT_EQ(back.GlyphCount(), 95);
  EXPECT_EQ(back.Glyph(65 - 32)->width, 101);
  EXPECT_EQ(back.Glyph(65 - 32)->GetPairValue(86 - 32), -80);
  EXPECT_EQ(back.Glyph(86 - 32)->GetPairValue(65 - 32), -60);
  EXPECT_EQ(back.Glyph(66 - 32)->GetPairValue(65 - 32), 15);
  EXPECT_STREQ(back.info.fontName, "Sample-Bold");
  // The family name was written as the face name, and the reader stores that as the Windows menu
  // name.
  EXPECT_STREQ(back.info.msMenuName, "Sample");
  EXPECT_EQ(back.master.capHeight, 700);
  EXPECT_EQ(back.info.underlinePosition, -120);
}

TEST(PfmWrite, NoCodedGlyphWritesNothing) {
  PfmSample s;
  AddGlyph(s.m, "a.alt", 500);
  TempFolder folder;
  const std::string path = folder.Path() + "/x.pfm";
  // The only glyph has a name without a code, so there is no first or last code to write. The
  // failure has its own result, -2, and must leave no empty file behind.
  EXPECT_EQ(WritePfmFile(&s.m, path.c_str(), 0, nullptr), -2);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---------------------------------------------------------------- the driver

struct DriverFont {
  testing::LibraryScope library;
  FONT font{1};
  TempFolder folder;
  std::string fontPath;
  DriverFont() {
    fontPath = folder.Write("Sample.pfb", "font");
    font.encodingKind = 1;
    testing::AppendNamed(font, "A", {0x41}, 600);
    GLYPH* v = testing::AppendNamed(font, "V", {0x56}, 580);
    // Glyph 0 is A, so this is the pair V A that the AFM text shows as "KPX V A -70".
    testing::AddPair(v, 0, -70);
  }
  std::string Text(const char* extension) const {
    std::vector<uint8_t> bytes;
    // A file that cannot be read gives an empty string, which the tests take to mean that it was
    // not written.
    if (!bytes::ReadWholeFile(folder.Path() + "/Sample" + extension, &bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST(MetricsDriver, WritesTheSelectedFilesBesideTheFont) {
  struct Case {
    uint32_t flags;
    bool afm, inf, pfm;
  };
  // In these cases 0x20000 selects the AFM file and 0x10000 the PFM file. The INF file comes along
  // with either of them, unless 0x80000 is set as well.
  for (const Case& c : {Case{0x30000, true, true, true}, Case{0xA0000, true, false, false},
                        Case{0x10000, false, true, true}}) {
    // A new font in a new folder for each case, so that files written by an earlier case cannot be
    // mistaken for this one's.
    DriverFont d;
    EXPECT_EQ(d.font.WriteMetricsFiles(d.fontPath.c_str(), c.flags, -1), 0) << c.flags;
    EXPECT_EQ(!d.Text(".afm").empty(), c.afm) << c.flags;
    EXPECT_EQ(!d.Text(".inf").empty(), c.inf) << c.flags;
    EXPECT_EQ(!d.Text(".pfm").empty(), c.pfm) << c.flags;
  }
  DriverFont d;
  // The value 0x2 is only an encoding mode and carries no bit that selects a file.
  EXPECT_EQ(d.font.WriteMetricsFiles(d.fontPath.c_str(), 0x2, -1), -1) << "nothing selected";
  EXPECT_EQ(d.font.WriteMetricsFiles(nullptr, 0x20000, -1), -1) << "no path";
  ASSERT_EQ(d.font.WriteMetricsFiles(d.fontPath.c_str(), 0x20000, 0), 0);
  const std::string afm = d.Text(".afm");
  EXPECT_NE(afm.find("FontName Untitled\r\n"), std::string::npos) << "a font without names";
  EXPECT_NE(afm.find("KPX V A -70\r\n"), std::string::npos);
  EXPECT_NE(d.Text(".inf").find("MSMenuName (Untitled)\r\n"), std::string::npos);
}

TEST(MetricsDriver, TheFirstFailureIsReportedNotTheLastResult) {
  DriverFont d;
  // The AFM file cannot replace a folder of its name; the INF and PFM files are written.
  std::filesystem::create_directory(d.folder.Path() + "/Sample.afm");
  // The failed AFM file must not stop the driver, and the later successes must not replace its
  // result of 1 with 0.
  EXPECT_EQ(d.font.WriteMetricsFiles(d.fontPath.c_str(), 0x30000, -1), 1);
  EXPECT_FALSE(d.Text(".inf").empty());
  EXPECT_FALSE(d.Text(".pfm").empty());
}

}  // namespace
}  // namespace fontlib
