#include "truetype/registries.h"

#include <cctype>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bytes/code_pages.h"
#include "truetype/tt_object.h"

namespace truetype {
namespace {

template <typename Row, size_t N>
const Row* RowOf(const Row (&rows)[N], int32_t row) {
  return row >= 0 && static_cast<size_t>(row) < N ? &rows[row] : nullptr;
}

constexpr uint32_t TagOf(const char* t) { return bytes::Tag(t); }

const TableIdEntry kTableIds[] = {
#define X(tag, text) {TagOf(tag), text},
#include "truetype/table_ids.def"
#undef X
};

const CmapEncodingEntry kCmapEncodings[] = {
#define X(p, e, f, pn, en) {p, e, f, pn, en},
#include "truetype/cmap_encodings.def"
#undef X
};

const LanguageEntry kLanguages[] = {
#define X(p, l, pn, ln) {p, l, pn, ln},
#include "truetype/languages.def"
#undef X
};

const VendorEntry kVendors[] = {
#define X(tag, name) {tag, name},
#include "truetype/vendors.def"
#undef X
};

const KeyNameEntry kCodePageBits[] = {
#define X(cp, text) {cp, text},
#include "truetype/code_pages.def"
#undef X
};

const UnicodeRangeEntry kUnicodeRanges[] = {
#define X(bit, first, last, name) {bit, first, last, name},
#include "truetype/unicode_ranges.def"
#undef X
};

const PanoseEntry kPanoseRaw[] = {
#define X(digit, ...) {digit, {"Any", "No Fit", __VA_ARGS__}},
#include "truetype/panose.def"
#undef X
};

// Value slots beyond a digit's names hold empty texts.
struct PanoseTable {
  PanoseEntry rows[std::size(kPanoseRaw)];
  PanoseTable() {
    for (size_t d = 0; d < std::size(kPanoseRaw); ++d) {
      rows[d] = kPanoseRaw[d];
      for (const char*& v : rows[d].values)
        if (!v) v = "";
    }
  }
};

#define WIDTH(v, n)
#define WEIGHT(v, n)
#define NAMEID(v, n) {v, n},
const KeyNameEntry kNameIds[] = {
#include "truetype/os2_classes.def"
};
#undef NAMEID
#undef WIDTH
#define NAMEID(v, n)
#define WIDTH(v, n) {v, n},
const KeyNameEntry kWidthClasses[] = {
#include "truetype/os2_classes.def"
};
#undef WIDTH
#undef WEIGHT
#define WIDTH(v, n)
#define WEIGHT(v, n) {v, n},
const KeyNameEntry kWeightClasses[] = {
#include "truetype/os2_classes.def"
};
#undef WIDTH
#undef WEIGHT
#undef NAMEID

// Windows ANSI: code page 1252 with 0x80, 0x8E and 0x9E kept as themselves.
uint16_t WinAnsi(uint8_t byte) {
  if (byte == 0x80 || byte == 0x8E || byte == 0x9E) return byte;
  return static_cast<uint16_t>(bytes::CodePageTable(bytes::CodePage::kCp1252)[byte]);
}

struct FamilyClassSpec {
  int kind;  // 0 class with subclasses, 1 reserved class, 2 assigned subclass
  int cls, sub;
  const char* name;
};

const FamilyClassSpec kFamilySpecs[] = {
#define CLASS(c, n) {0, c, 0, n},
#define RESERVED(c) {1, c, 0, nullptr},
#define SUB(c, s, n) {2, c, s, n},
#include "truetype/family_classes.def"
#undef CLASS
#undef RESERVED
#undef SUB
};

std::vector<FamilyClassEntry> BuildFamilyClasses() {
  std::vector<FamilyClassEntry> rows;
  rows.push_back({0, "No Classification"});
  for (const FamilyClassSpec& spec : kFamilySpecs) {
    if (spec.kind == 1) {
      rows.push_back({spec.cls << 8, "reserved (" + std::to_string(spec.cls) + ")"});
    } else if (spec.kind == 0) {
      const std::string prefix = std::string(spec.name) + ", ";
      for (int sub = 0; sub < 16; ++sub) {
        std::string subName = sub == 0    ? "No Classification"
                              : sub == 15 ? "Miscellaneous"
                                          : "reserved (" + std::to_string(sub) + ")";
        for (const FamilyClassSpec& s : kFamilySpecs)
          if (s.kind == 2 && s.cls == spec.cls && s.sub == sub) subName = s.name;
        rows.push_back({(spec.cls << 8) | sub, prefix + subName});
      }
    }
  }
  return rows;
}

}  // namespace

const TableIdEntry* GetTableIdEntry(int32_t row) { return RowOf(kTableIds, row); }
const CmapEncodingEntry* GetCmapEncodingEntry(int32_t row) { return RowOf(kCmapEncodings, row); }
const KeyNameEntry* GetNameIdEntry(int32_t row) { return RowOf(kNameIds, row); }
const LanguageEntry* GetLanguageEntry(int32_t row) { return RowOf(kLanguages, row); }
const VendorEntry* GetVendorEntry(int32_t row) { return RowOf(kVendors, row); }
const KeyNameEntry* GetCodePageBitEntry(int32_t row) { return RowOf(kCodePageBits, row); }
const UnicodeRangeEntry* GetUnicodeRangeEntry(int32_t row) { return RowOf(kUnicodeRanges, row); }
const PanoseEntry* GetPanoseEntry(int32_t row) {
  static const PanoseTable table;
  return RowOf(table.rows, row);
}
const KeyNameEntry* GetWidthClassEntry(int32_t row) { return RowOf(kWidthClasses, row); }
const KeyNameEntry* GetWeightClassEntry(int32_t row) { return RowOf(kWeightClasses, row); }

const FamilyClassEntry* GetFamilyClassEntry(int32_t row) {
  static const std::vector<FamilyClassEntry> rows = BuildFamilyClasses();
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[row] : nullptr;
}

int32_t RegistryKey(const VendorEntry& e) {
  char t[4] = {' ', ' ', ' ', ' '};
  std::memcpy(t, e.tag, std::min<size_t>(4, std::strlen(e.tag)));
  return static_cast<int32_t>(TagOf(t));
}

bool EqualIgnoringCase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

int32_t FindTableId(uint32_t tag) {
  return RegistryFindKey<TableIdEntry>(static_cast<int32_t>(tag), GetTableIdEntry);
}

int32_t FindLanguage(uint16_t platformId, uint16_t languageId) {
  for (int32_t row = 0; const LanguageEntry* e = GetLanguageEntry(row); ++row)
    if (e->platformId == platformId && e->languageId == languageId) return row;
  return -1;
}

int32_t FindCmapEncoding(uint16_t platformId, uint16_t encodingId) {
  for (int32_t row = 0; const CmapEncodingEntry* e = GetCmapEncodingEntry(row); ++row)
    if (e->platformId == platformId && e->encodingId == encodingId) return row;
  return -1;
}

int32_t FindUnicodeRange(const char* name) {
  for (int32_t row = 0; const UnicodeRangeEntry* e = GetUnicodeRangeEntry(row); ++row)
    if (name && std::strcmp(e->name, name) == 0) return row;
  return -1;
}

int32_t WinAnsiIndex(uint16_t code) {
  for (int32_t b = 0; b < 256; ++b)
    if (WinAnsi(static_cast<uint8_t>(b)) == code) return b;
  return -1;
}

uint16_t WinAnsiToUnicode(uint8_t byte) { return WinAnsi(byte); }

}  // namespace truetype
