// The style-mapping table of a font family: a base name, suffix strings and one index byte per
// style code (0-47) that names the PostScript font of each style, plus an optional list of
// glyph names overriding single character codes. The table derives the style map (one full
// name per distinct name), serialises itself for writing, and can rebuild its strings from a
// style map edited by hand.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mac {

inline constexpr int kStyleCodes = 48;

struct StyleMapEntry {
  std::int16_t style;
  std::string name;
};

struct GlyphEncodingEntry {
  std::uint8_t code;
  std::string name;
};

// A name with the positions where its words begin.
struct PlainName {
  std::string name;
  std::vector<std::int16_t> breaks;
};

// Word breaks: every "-", the first digit of each run of digits, every capital letter, and an
// underscore, after which marking stops.
void MarkWordBreaks(PlainName& name);

class CFONDStyleTable {
 public:
  CFONDStyleTable();
  virtual ~CFONDStyleTable() = default;
  // Copies everything but the serialised bytes.
  CFONDStyleTable(const CFONDStyleTable& other);
  CFONDStyleTable& operator=(const CFONDStyleTable&) = delete;

  // Reads the table from its resource bytes. Strings and glyph-encoding entries that run past
  // the data are not read (a broken glyph-encoding list is dropped whole).
  static CFONDStyleTable FromBytes(std::span<const std::uint8_t> bytes);

  std::string ComposeStyleName(int style) const;
  void BuildStyleMap();
  int FindStyleByName(const std::string& name) const;
  const std::string* GetStyleName(int style) const;
  bool RemoveStyle(int style);
  void SetStyleName(int style, const std::string& name);
  std::string GlyphNameForCode(int code, const std::string& defaultName) const;
  // Measures the table and, with `build`, makes its bytes (SerializedBytes).
  std::int32_t Serialize(bool build);
  int RebuildFromStyleNames(bool findBase);
  int SplitStyleNames(std::vector<PlainName>& list, std::string& baseName, bool findBase) const;

  std::int16_t fontClass = 0;
  std::uint32_t glyphEncodingOffset = 0;
  std::uint32_t reserved = 0;
  std::array<std::uint8_t, kStyleCodes> indexes{};
  std::string baseName;
  std::vector<std::string> suffixes;  // style-name strings 2 … n
  std::vector<StyleMapEntry> styleMap;
  std::vector<GlyphEncodingEntry> glyphEncoding;

  const std::vector<std::uint8_t>& SerializedBytes() const { return serialized_; }

 private:
  std::vector<std::uint8_t> serialized_;
};

}  // namespace mac
