// The "EPAR" table: a licence-metadata document in its binary form, inside a font or as the
// whole of a ".epar" file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "epar/document.h"
#include "epar/font_table.h"

namespace epar {

class EPARTable : public FontTable {
 public:
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::uint16_t kHeaderSize = 18;
  static constexpr std::uint16_t kNoStringSet = 0xFFFF;

  EPARTable() { tag_ = kEparTag; }
  const char* className() const override { return "EPARTable"; }

  static SmartPtr<EPARTable> newEPARTable();
  static SmartPtr<EPARTable> newEPARTable(const SmartPtr<Document>& document);

  // Reads the table at the entry's offset: to the entry's length, or to the end of the
  // stream for a bare table (length 0). Fails on a wrong checksum, version or header size.
  bool read(IOStream& stream) override;
  // Writes the document at the current position; false without a document or when the
  // document does not fit the format's 16-bit counts and lengths.
  bool write(IOStream& stream) override;

  SmartPtr<Document> document() const { return document_; }
  void setDocument(const SmartPtr<Document>& document) { document_ = document; }

  // Parses the binary form; null when version or header size is wrong.
  static SmartPtr<Document> parse(std::span<const std::uint8_t> bytes);

 private:
  SmartPtr<Document> parseBytes(std::span<const std::uint8_t> bytes);
  void readStringSets(std::span<const std::uint8_t> table, std::uint32_t setTableOffset,
                      std::uint32_t storageOffset);

  std::uint16_t version_ = kVersion;
  std::uint16_t headerSize_ = 0;
  std::uint16_t permissionCount_ = 0;
  std::uint16_t informationCount_ = 0;
  std::uint16_t recommendationCount_ = 0;
  std::uint16_t stringSetCount_ = 0;
  std::uint16_t stringCount_ = 0;
  SmartPtr<Document> document_;
  std::vector<StringMap> stringSets_;
};

}  // namespace epar
