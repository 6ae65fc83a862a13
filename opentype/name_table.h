// The 'name' table. Every text is kept as UTF-8 under (platform, encoding, language, name
// ID), each level in ascending order, and converted from and to its platform's encoding
// when the table is read and written. Reads and writes of single names go through a current
// selection of platform, encoding and language.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "opentype/font_table.h"

namespace otf {

class NAMETable : public FontTable {
 public:
  // Name IDs the table accepts in GetName and SetName.
  static constexpr std::uint16_t kMaxNameID = 22;

  using FontTable::FontTable;
  bool Read(IOStream& stream) override;
  bool Write(IOStream& stream) override;

  void SelectPlatform(std::uint16_t id) { platform_ = id; }
  void SelectEncoding(std::uint16_t id) { encoding_ = id; }
  void SelectLanguage(std::uint16_t id) { language_ = id; }
  std::int32_t SelectedPlatform() const { return platform_; }
  std::int32_t SelectedEncoding() const { return encoding_; }
  std::int32_t SelectedLanguage() const { return language_; }

  // Stores a text under the current selection unless one is stored there already; a text
  // that is not UTF-8 is taken as Windows Latin 1.
  void SetName(std::uint16_t nameID, const char* text);
  // The text for the name ID, looked up from the current selection with fallbacks to
  // Windows Unicode, US English and the lowest present; false (and `text` empty) without.
  bool GetName(std::uint16_t nameID, std::string& text) const;
  // Number of texts held.
  std::size_t GetCount() const;

 private:
  using Names = std::map<std::uint16_t, std::string>;
  using Languages = std::map<std::uint16_t, Names>;
  using Encodings = std::map<std::uint16_t, Languages>;
  using Platforms = std::map<std::uint16_t, Encodings>;

  void SelectDefault();
  bool Layout(bytes::Writer& w);

  Platforms texts_;
  std::int32_t platform_ = -1;
  std::int32_t encoding_ = -1;
  std::int32_t language_ = -1;
};

}  // namespace otf
