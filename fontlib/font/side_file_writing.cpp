#include "fontlib/font/side_file_writing.h"

#include <cstring>

#include "bytes/safe_replace.h"
#include "fontlib/font/font_info.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/font_names.h"
#include "fontlib/font/name_table.h"

namespace fontlib {
namespace {

constexpr int32_t kKindStandardOnWindows = 1, kKindStandard = 2, kKindStandardOnMacintosh = 4;
constexpr uint32_t kModeStandard = 1, kModeByKind = 2;
constexpr const char* kUntitled = "Untitled";
constexpr const char* kNotdef = ".notdef";

const char* FirstPresent(std::initializer_list<const char*> texts) {
  for (const char* text : texts)
    if (Present(text)) return text;
  return nullptr;
}

}  // namespace

SideText& SideText::Line(std::string_view text) {
  text_.append(text);
  text_.append(end_);
  return *this;
}

std::string LineSafe(const char* text) {
  std::string out = text != nullptr ? text : "";
  for (char& c : out)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  return out;
}

std::string ParenthesisSafe(const char* text) {
  std::string out;
  for (char c : LineSafe(text)) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

const char* FamilyNameOf(const FONT_INFO& info) { return FirstPresent({info.familyName, info.typographicFamily}); }

std::string MenuNameOf(const FONT_INFO& info, int32_t limit) {
  const char* name = FirstPresent({info.msMenuName, info.familyName, info.typographicFamily, info.fontName});
  std::vector<char> shortened(static_cast<size_t>(limit) + 1);
  ShortenName(shortened.data(), name != nullptr ? name : kUntitled, limit);
  return shortened.data();
}

std::string PostScriptNameOf(const FONT_INFO& info) {
  const char* name = FirstPresent({info.fontName, info.familyName, info.typographicFamily});
  return name != nullptr ? name : kUntitled;
}

bool WritesStandardEncoding(int32_t encodingKind, uint16_t windowsCharSet, uint32_t flags) {
  const bool macintosh = (flags & kSideMacintosh) != 0;
  bool standard = (encodingKind == kKindStandardOnWindows && !macintosh) || encodingKind == kKindStandard ||
                  (encodingKind == kKindStandardOnMacintosh && macintosh);
  const uint32_t mode = flags & kSideEncodingMode;
  if (mode != kModeByKind) standard = mode == kModeStandard;
  return standard && windowsCharSet == 0;
}

bool WrittenGlyphName(const char* name) { return name != nullptr && std::strcmp(name, kNotdef) != 0; }

int32_t SIDE_CODES::CodeOf(int32_t glyph) const {
  for (int32_t code = 0; code < 256; ++code)
    if (glyphOf[static_cast<size_t>(code)] == glyph) return code;
  return -1;
}

SIDE_CODES AssignSideCodes(const FONTMETRICS& record, bool windowsAnsi) {
  SIDE_CODES codes;
  if (!windowsAnsi && (record.encodingKind == 0 || record.info.windowsCharSet != 0)) {
    for (int32_t code = 0; code < 256; ++code) {
      const char* name = record.encoding.NameAt(code);
      codes.names[static_cast<size_t>(code)] = name != nullptr ? name : "";
    }
  } else {
    codes.names = WindowsAnsiGlyphNames();
  }
  codes.glyphOf.fill(-1);
  codes.encoded.assign(static_cast<size_t>(record.GlyphCount()), false);
  for (int32_t code = 0; code < 256; ++code) {
    const std::string& name = codes.names[static_cast<size_t>(code)];
    if (name.empty()) continue;
    for (int32_t g = 0; g < record.GlyphCount(); ++g) {
      const char* glyphName = record.Glyph(g)->name;
      if (glyphName != nullptr && name == glyphName) {
        codes.glyphOf[static_cast<size_t>(code)] = g;
        codes.encoded[static_cast<size_t>(g)] = true;
        break;
      }
    }
  }
  // A glyph that shares its name with an earlier one takes over the first code of the name.
  for (int32_t g = 0; g < record.GlyphCount(); ++g) {
    const char* glyphName = record.Glyph(g)->name;
    if (codes.encoded[static_cast<size_t>(g)] || !WrittenGlyphName(glyphName)) continue;
    for (int32_t code = 0; code < 256; ++code) {
      if (codes.names[static_cast<size_t>(code)] == glyphName) {
        codes.glyphOf[static_cast<size_t>(code)] = g;
        codes.encoded[static_cast<size_t>(g)] = true;
        break;
      }
    }
  }
  return codes;
}

std::string CopyrightField(const char* text, size_t room) {
  std::string copyright = text != nullptr ? text : "";
  if (copyright.size() < room) return copyright;
  const size_t cut = copyright.substr(0, room).find_last_of(" .");
  return copyright.substr(0, cut != std::string::npos ? cut : room);
}

int32_t WriteSideFile(const std::string& path, std::span<const uint8_t> bytes) {
  return bytes::ReplaceFile(path, bytes) ? 0 : 1;
}

int32_t WriteSideFile(const std::string& path, std::string_view text) {
  return WriteSideFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace fontlib
