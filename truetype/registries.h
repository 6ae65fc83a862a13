#pragma once
// Fixed registries of the TrueType library: numbers of the sfnt formats with their names and
// properties. Each registry is a constant array reached through an accessor by row number
// that answers null for a negative row or one past the last; the generic lookups below work
// on any accessor.

#include <cstdint>
#include <string>

namespace truetype {

struct TableIdEntry {
  uint32_t tag;  // four characters, first in the high byte
  const char* description;
};
struct CmapEncodingEntry {
  uint16_t platformId, encodingId, defaultFormat;
  const char* platformName;
  const char* encodingName;
};
struct KeyNameEntry {  // name IDs, code-page bits, width and weight classes
  int32_t key;
  const char* name;
};
struct LanguageEntry {
  uint16_t platformId, languageId;
  const char* platformName;
  const char* languageName;
};
struct VendorEntry {
  const char* tag;
  const char* name;
};
struct UnicodeRangeEntry {
  int16_t bit;
  uint32_t first, last;
  const char* name;
};
struct PanoseEntry {
  const char* digitName;
  const char* values[16];
};
struct FamilyClassEntry {
  int32_t code;  // class × 256 + subclass
  std::string name;
};

const TableIdEntry* GetTableIdEntry(int32_t row);
const CmapEncodingEntry* GetCmapEncodingEntry(int32_t row);
const KeyNameEntry* GetNameIdEntry(int32_t row);
const LanguageEntry* GetLanguageEntry(int32_t row);
const VendorEntry* GetVendorEntry(int32_t row);
const KeyNameEntry* GetCodePageBitEntry(int32_t row);
const UnicodeRangeEntry* GetUnicodeRangeEntry(int32_t row);
const PanoseEntry* GetPanoseEntry(int32_t row);
const FamilyClassEntry* GetFamilyClassEntry(int32_t row);
const KeyNameEntry* GetWidthClassEntry(int32_t row);
const KeyNameEntry* GetWeightClassEntry(int32_t row);

// The leading 32-bit key and the first text of a row of each registry.
inline int32_t RegistryKey(const TableIdEntry& e) { return static_cast<int32_t>(e.tag); }
inline const char* RegistryText(const TableIdEntry& e) { return e.description; }
inline int32_t RegistryKey(const CmapEncodingEntry& e) { return e.platformId; }
inline const char* RegistryText(const CmapEncodingEntry& e) { return e.platformName; }
inline int32_t RegistryKey(const KeyNameEntry& e) { return e.key; }
inline const char* RegistryText(const KeyNameEntry& e) { return e.name; }
inline int32_t RegistryKey(const LanguageEntry& e) { return e.platformId; }
inline const char* RegistryText(const LanguageEntry& e) { return e.platformName; }
int32_t RegistryKey(const VendorEntry& e);
inline const char* RegistryText(const VendorEntry& e) { return e.name; }
inline int32_t RegistryKey(const UnicodeRangeEntry& e) { return e.bit; }
inline const char* RegistryText(const UnicodeRangeEntry& e) { return e.name; }
inline int32_t RegistryKey(const PanoseEntry&) { return 0; }
inline const char* RegistryText(const PanoseEntry& e) { return e.digitName; }
inline int32_t RegistryKey(const FamilyClassEntry& e) { return e.code; }
inline const char* RegistryText(const FamilyClassEntry& e) { return e.name.c_str(); }

bool EqualIgnoringCase(const char* a, const char* b);

template <typename Row>
using RegistryAccessor = const Row* (*)(int32_t);

// First row whose leading key equals key, or −1.
template <typename Row>
int32_t RegistryFindKey(int32_t key, RegistryAccessor<Row> accessor) {
  for (int32_t row = 0; const Row* e = accessor(row); ++row)
    if (RegistryKey(*e) == key) return row;
  return -1;
}
// First row whose first text equals name ignoring case, or −1.
template <typename Row>
int32_t RegistryFindName(const char* name, RegistryAccessor<Row> accessor) {
  for (int32_t row = 0; const Row* e = accessor(row); ++row)
    if (EqualIgnoringCase(RegistryText(*e), name)) return row;
  return -1;
}
template <typename Row>
int32_t RegistryKeyOfName(const char* name, RegistryAccessor<Row> accessor) {
  const int32_t row = RegistryFindName(name, accessor);
  return row < 0 ? 0 : RegistryKey(*accessor(row));
}
template <typename Row>
const char* RegistryNameOfKey(int32_t key, RegistryAccessor<Row> accessor) {
  const int32_t row = RegistryFindKey(key, accessor);
  return row < 0 ? "" : RegistryText(*accessor(row));
}
template <typename Row>
const char* RegistryRow(int32_t row, int32_t* key, RegistryAccessor<Row> accessor) {
  const Row* e = accessor(row);
  if (key) *key = e ? RegistryKey(*e) : 0;
  return e ? RegistryText(*e) : "";
}

// The table id of a tag, or −1.
int32_t FindTableId(uint32_t tag);
int32_t FindLanguage(uint16_t platformId, uint16_t languageId);
int32_t FindCmapEncoding(uint16_t platformId, uint16_t encodingId);
int32_t FindUnicodeRange(const char* name);
// The byte of Windows ANSI whose Unicode value is code, or −1.
int32_t WinAnsiIndex(uint16_t code);
uint16_t WinAnsiToUnicode(uint8_t byte);

}  // namespace truetype
