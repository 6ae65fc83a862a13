#pragma once
// The naming table: one TTNameRecord per string. Every record keeps its text both as UTF-16
// and as UTF-8; the platform decides only the file encoding (UTF-16 big-endian for the
// Unicode and Windows platforms, Macintosh Roman for the others).

#include <cstdint>
#include <string>

#include "truetype/tt_object.h"

namespace truetype {

// Thrown by the writer when the string storage passes 0xFFFE bytes; carries the value 2.
struct NameTableTooLarge {
  int32_t value = 2;
};

class TTNameRecord : public TTObject {
 public:
  TTNameRecord() = default;
  TTNameRecord(uint16_t platformId, uint16_t encodingId, uint16_t languageId, uint16_t nameId,
               const char16_t* text);
  TTNameRecord(uint16_t platformId, uint16_t encodingId, uint16_t languageId, uint16_t nameId,
               const char* utf8);
  TTNameRecord(uint16_t platformId, uint16_t encodingId, uint16_t languageId, uint16_t nameId,
               const uint8_t* fileBytes, int32_t length);
  TTNameRecord(const TTNameRecord& other);

  const char* GetTypeName() const override { return "type_TTNameRecord"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;

  void SetText(const char16_t* text);
  void SetBytes(const char* utf8);
  void SetFileBytes(const uint8_t* bytes, int32_t length);
  const char16_t* GetText() const { return hasText_ ? text_.c_str() : nullptr; }
  const char* GetBytes() const { return bytes_.c_str(); }
  // The string as it stands in the file.
  std::string EncodedForFile() const;
  bool IsUnicodePlatform() const { return platformId == 0 || platformId == 3; }

  uint16_t platformId = 0x7FFF, encodingId = 0x7FFF, languageId = 0x7FFF, nameId = 0x7FFF;
  uint16_t length = 0, offset = 0;
  int32_t allocationFailed = 0;

 private:
  void CopyRecordFields(const TTNameRecord& other);
  bool hasText_ = false;
  std::u16string text_;
  std::string bytes_;
};

class nameTABLE : public TTF_TABLE {
 public:
  nameTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_nameTABLE"; }
  TTObject* Clone() const override;
  void Assign(const TTObject& other) override;
  int32_t Load() override;
  // Throws NameTableTooLarge when the strings do not fit the 16-bit offsets.
  int32_t Save() override;
  void Reset() override;

  TTNameRecord* GetRecord(uint16_t index) const { return dynamic_cast<TTNameRecord*>(GetChild(index)); }
  int32_t GetRecordCount() const { return GetChildCount(); }
  TTNameRecord* FindNameRecord(int32_t platformId, int32_t encodingId, int32_t languageId,
                               int32_t nameId) const;
  const char* GetNameBytes(int32_t nameId, int32_t platformId) const;
  const char16_t* GetNameText(int32_t nameId, int32_t platformId) const;
  const char* GetNameBytesForLanguage(int32_t languageId, int32_t nameId, int32_t platformId) const;
  const char* GetNameBytesExact(int32_t platformId, int32_t encodingId, int32_t languageId,
                                int32_t nameId) const;
  const char16_t* GetNameTextExact(int32_t platformId, int32_t encodingId, int32_t languageId,
                                   int32_t nameId) const;
  TTNameRecord* SetNameRecord(const TTNameRecord& record);
  TTNameRecord* SetName(uint16_t platformId, uint16_t encodingId, uint16_t languageId,
                        uint16_t nameId, const char* utf8);
  TTNameRecord* AddRecordCopy(const TTNameRecord& record);
  void DeleteRecords(int32_t platformId, int32_t encodingId, int32_t languageId, int32_t nameId);
  void CopyRecords(const nameTABLE& other, int32_t platformId, int32_t encodingId,
                   int32_t languageId, int32_t nameId);
  void AddSuffixToNames(const char* suffix);
  uint16_t GetStringOffset() const { return static_cast<uint16_t>(6 + 12 * GetRecordCount()); }

  uint16_t format = 0;
  uint16_t stringOffset = 0;
};

}  // namespace truetype
