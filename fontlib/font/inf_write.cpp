#include <cstdio>
#include <string>

#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/font/side_file_writing.h"

namespace fontlib {
namespace {

constexpr int32_t kMenuNameLimit = 27;
constexpr int kSerifPanoseByte = 1;
constexpr uint8_t kFirstSerif = 2, kLastSerif = 10;
constexpr uint16_t kItalicStyleBit = 0x01, kBoldStyleBit = 0x20;
constexpr uint16_t kCyrillicCharSet = 204, kCentralEuropeanCharSet = 238;

struct CharacterSetLines {
  const char* characterSet;
  const char* encoding;
  const char* pi;
};

CharacterSetLines LinesFor(bool standard, uint16_t charSet, bool italic) {
  if (standard) return {"isoadobe", "StandardEncoding", "false"};
  switch (charSet) {
    case 0: return {"custom", "SpecificEncoding", "false"};
    case kCyrillicCharSet: return {italic ? "cyrillicit.cs" : "cyrillicreg.cs", "cyrillic.enc", "true"};
    case kCentralEuropeanCharSet: return {"ce.cs", "ce.enc", "true"};
    default: return {"custom", "SpecificEncoding", "true"};
  }
}

std::string Parenthesised(const char* key, const char* text) {
  return std::string(key) + " (" + ParenthesisSafe(text) + ")";
}

// The stream's general format at precision 2: -11.25 as -11, -0.5 as -0.5.
std::string AngleText(double angle) {
  if (angle == 0) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", angle);
  return text;
}

const char* StyleLetter(uint16_t style) {
  const bool bold = style & kBoldStyleBit, italic = style & kItalicStyleBit;
  return bold && italic ? "T" : bold ? "B" : italic ? "I" : "N";
}

}  // namespace

std::string InfText(const FONTMETRICS& m, uint32_t flags) {
  const FONT_INFO& info = m.info;
  SideText out(flags);
  if (Present(info.fontName)) out.Line(Parenthesised("FontName", info.fontName));
  if (Present(info.fullName)) out.Line(Parenthesised("FullName", info.fullName));
  if (Present(info.fontName)) out.Line(Parenthesised("AppleName", info.fontName));
  if (const char* family = FamilyNameOf(info)) out.Line(Parenthesised("FamilyName", family));
  if (Present(info.version)) out.Line(Parenthesised("Version", info.version));
  out.Line(std::string("isFixedPitch ") + (info.isFixedPitch ? "true" : "false"));
  const bool standard = WritesStandardEncoding(m.encodingKind, info.windowsCharSet, flags);
  const CharacterSetLines lines =
      LinesFor(standard, info.windowsCharSet, info.styleFlags & kItalicStyleBit);
  out.Line(Parenthesised("CharacterSet", lines.characterSet));
  out.Line(Parenthesised("Encoding", lines.encoding));
  out.Line(std::string("Pi ") + lines.pi);
  out.Line("ItalicAngle " + AngleText(info.italicAngle));
  out.Line("CapHeight " + std::to_string(m.master.capHeight));
  out.Line("UnderlinePosition " + std::to_string(info.underlinePosition));
  out.Line("UnderlineThickness " + std::to_string(info.underlineThickness));
  out.Line("StemWidth " + std::to_string(m.master.stdVW));
  const uint8_t serif = info.panose[kSerifPanoseByte];
  out.Line(std::string("Serif ") + (serif >= kFirstSerif && serif <= kLastSerif ? "true" : "false"));
  const char* appleName = Present(info.appleName) ? info.appleName : info.fontName;
  if (Present(appleName)) out.Line(Parenthesised("AppleName", appleName));
  const std::string menuName = MenuNameOf(info, kMenuNameLimit);
  for (const char* key : {"MSMenuName", "VPMenuName", "WORDMenuName"}) out.Line(Parenthesised(key, menuName.c_str()));
  if (info.appleFONDID != 0) out.Line("AppleFONDID " + std::to_string(info.appleFONDID));
  out.Line(std::string("VPStyle (") + StyleLetter(info.styleFlags) + ")");
  out.Line("WindowsCharSet " + std::to_string(info.windowsCharSet));
  out.Line("WindowsFirstChar 32");
  out.Line("WindowsLastChar 255");
  return out.Text();
}

int32_t WriteInfFile(const FONTMETRICS* metrics, const char* path, uint32_t flags) {
  if (metrics == nullptr || path == nullptr) return 1;
  return WriteSideFile(path, InfText(*metrics, flags));
}

}  // namespace fontlib
