// What the writers of a Type 1 font's side metrics files share: the flags of their low 16
// bits, text lines ended CR LF or CR, text values that cannot break a line, the names a file
// falls back to, the decision whether the encoding is written as standard, the code of each
// glyph of a metrics record, and the file put in place only once it is complete.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fontlib {

class FONTMETRICS;
struct FONT_INFO;

// Low 16 bits of the writers' flags.
constexpr uint32_t kSideMacintosh = 0x2000;     // lines end with CR; the Macintosh decides the encoding
constexpr uint32_t kSideWindowsAnsi = 0x1000;   // PFM: Windows 1252 names and character set 0
constexpr uint32_t kSideNoMasterAfm = 0x4000;   // AMFM: no per-master AFM files
constexpr uint32_t kSideEncodingMode = 0x3;     // 0 or 3 font specific, 1 standard, 2 by the kind

// The text of a side file, line by line, with the line end the flags ask for.
class SideText {
 public:
  explicit SideText(uint32_t flags) : flags_(flags), end_((flags & kSideMacintosh) ? "\r" : "\r\n") {}
  uint32_t Flags() const { return flags_; }
  // One line: the parts joined as they are, then the line end.
  SideText& Line(std::string_view text);
  // Appends without a line end (a line built in several steps).
  SideText& Put(std::string_view text) {
    text_.append(text);
    return *this;
  }
  SideText& End() { return Put(end_); }
  const std::string& Text() const { return text_; }

 private:
  uint32_t flags_;
  std::string_view end_;
  std::string text_;
};

// A text value as it may stand on a line: control characters (CR and LF among them) become
// blanks, so that a value can never end its line early.
std::string LineSafe(const char* text);
// The same for a value written in parentheses, whose ")" would end the value: "\", "(" and
// ")" are escaped with a backslash as in a PostScript string.
std::string ParenthesisSafe(const char* text);

// A text that is present: not null and not empty.
inline bool Present(const char* text) { return text != nullptr && *text != '\0'; }

// The menu name of a font: MSMenuName, else the family name, the typographic family name,
// FontName, else "Untitled"; shortened by the library's name shortening to at most `limit`.
std::string MenuNameOf(const FONT_INFO& info, int32_t limit);
// The PostScript name: FontName, else the family name, the typographic family name, else
// "Untitled".
std::string PostScriptNameOf(const FONT_INFO& info);
// The family name, else the typographic family name; null for neither.
const char* FamilyNameOf(const FONT_INFO& info);

// Whether the encoding is written as standard: by the encoding kind (1 standard unless for
// the Macintosh, 2 always, 4 only for the Macintosh), then by the flags' encoding mode, and
// never with a Windows character set.
bool WritesStandardEncoding(int32_t encodingKind, uint16_t windowsCharSet, uint32_t flags);

// The glyph of each code of a record and which glyphs have a code: every code whose name a
// glyph carries takes the first glyph of that name; a glyph still without a code other than
// ".notdef" then takes the first code of its name.
struct SIDE_CODES {
  std::array<std::string, 256> names;
  std::array<int32_t, 256> glyphOf;
  std::vector<bool> encoded;  // one per glyph of the record

  // The lowest code of a glyph, or -1.
  int32_t CodeOf(int32_t glyph) const;
};
// The names are the record's own encoding when its kind is 0 or it has a Windows character
// set and windowsAnsi is false; otherwise the Windows 1252 glyph names.
SIDE_CODES AssignSideCodes(const FONTMETRICS& record, bool windowsAnsi);

// Whether the glyph is written at all: it has a name and is not ".notdef".
bool WrittenGlyphName(const char* name);

// The copyright text cut to a field of `room` bytes: a text of `room` characters or more is
// cut at its last blank or "." within the first `room` (which is dropped), else after `room`.
std::string CopyrightField(const char* text, size_t room);

// Puts the bytes in place under `path` through a temporary file renamed when complete:
// 0 when written, 1 when the file could not be created or finished.
int32_t WriteSideFile(const std::string& path, std::span<const uint8_t> bytes);
int32_t WriteSideFile(const std::string& path, std::string_view text);

}  // namespace fontlib
