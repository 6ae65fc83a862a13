// The licence editor's panes as data: the section ids they edit, the unit, embedding and link
// rows, and the seven list panes with their first items, columns, placeholders and row kinds.
#pragma once

#include <array>
#include <cstdint>

namespace licence {

// Section ids (category << 16 | kind).
inline constexpr std::uint32_t kBundleId = 0x00010001, kCompressionId = 0x00010002, kConversionId = 0x00010003,
                               kUnitsId = 0x00010004, kLinkId = 0x00010005, kSiteId = 0x00010006,
                               kMeterId = 0x00010007, kDocumentEmbeddingId = 0x00010008,
                               kVideoEmbeddingId = 0x00010009, kApplicationEmbeddingId = 0x0001000A,
                               kModificationId = 0x0001000B, kTransferId = 0x0001000C, kSharingId = 0x0001000D,
                               kEulaUrlId = 0x00030001, kRemoteUrlId = 0x00030002, kUpgradeUrlId = 0x00030003,
                               kPasswordId = 0x00030004;

// First values of the sections the panes write.
inline constexpr std::uint16_t kValueAll = 1, kValueNone = 2, kValueDisallowed = 4;
inline constexpr std::uint16_t kEmbedEditable = 6, kEmbedInstallable = 7;
inline constexpr std::uint16_t kLinkMethod = 10, kLinkSource = 11, kLinkType = 12;
inline constexpr std::uint16_t kMeterHour = 13, kMeterDay = 14, kMeterYear = 15, kMeterDownload = 16,
                               kMeterUse = 17;
// value2 of a unit without limit.
inline constexpr std::uint32_t kUnlimited = 0xFFFFFFFF;

// Popup entries (1-based) shared by several panes.
enum UnitChoice : std::int16_t { kUnitNotApplicable = 1, kUnitLimited = 2, kUnitUnlimited = 3 };
enum PermissionChoice : std::int16_t {
  kPermissionNotApplicable = 1,
  kPermissionNone = 2,
  kPermissionAll = 3,
  kPermissionAllowed = 4,
  kPermissionDisallowed = 5,
};
enum TimeUnit : std::int16_t { kHours = 1, kDays = 2, kYears = 3 };

// Licensing units, in the pane's order: popup, number field, the unit's first value.
struct UnitRow {
  std::int16_t popup, field;
  std::uint16_t unit;
};
inline constexpr std::array<UnitRow, 5> kUnitRows = {{
    {5, 13, 28},  // users
    {6, 14, 29},  // workstations
    {7, 15, 25},  // devices
    {8, 16, 26},  // printers
    {9, 17, 27},  // servers
}};

// Embedding kinds: check box, popup, its string list, section id, and the first value its
// fourth entry stores (the first three store "none", installable and editable).
struct EmbeddingRow {
  std::int16_t check, popup, stringList;
  std::uint32_t id;
  std::uint16_t fourth;
};
inline constexpr std::array<EmbeddingRow, 3> kEmbeddingRows = {{
    {49, 57, 405, kDocumentEmbeddingId, 9},     // print and review
    {50, 58, 409, kVideoEmbeddingId, 5},        // display
    {51, 59, 408, kApplicationEmbeddingId, 8},  // print and display
}};

// The link row: check box 52 and three popups, each storing the entry number as value2.
inline constexpr std::int16_t kLinkCheck = 52;
struct LinkPopup {
  std::int16_t popup, stringList;
  std::uint16_t kind;
  std::int16_t entries;
};
inline constexpr std::array<LinkPopup, 3> kLinkPopups = {{
    {60, 410, kLinkType, 2},
    {61, 411, kLinkSource, 3},
    {62, 412, kLinkMethod, 2},
}};

// The meter pane's items.
inline constexpr std::int16_t kUsesCheck = 32, kUsesField = 33, kDownloadsCheck = 36, kDownloadsField = 37,
                              kTimeCheck = 40, kTimeField = 41, kTimeUnitPopup = 42;
// The EULA pane's text fields and their information ids.
struct UrlField {
  std::int16_t field;
  std::uint32_t id;
};
inline constexpr std::array<UrlField, 3> kUrlFields = {{{85, kEulaUrlId}, {86, kUpgradeUrlId}, {88, kRemoteUrlId}}};
inline constexpr std::int32_t kUrlLimit = 254;

// The list panes. Items: B the permission (popup, or check box for bundles and sites), B + 1
// the table, B + 2 Add, B + 3 Remove, B + 4 the language popup, B + 5 remove language, B + 6
// the duplicate warning.
enum class RowKind { kConditions, kBundles, kSites };
struct ListPane {
  std::int16_t first;
  std::uint32_t id;
  RowKind rows;
  const char* placeholder;  // catalogue key; null: none
  const char* duplicates;   // the duplicate warning; null: none
};
inline constexpr bool HasCheckBox(const ListPane& pane) { return pane.rows != RowKind::kConditions; }
inline constexpr std::array<ListPane, 7> kListPanes = {{
    {1000, kConversionId, RowKind::kConditions, "Type conversion condition here",
     "You have duplicated conversion conditions. Only unique conditions will be saved during font generation. All the rest (marked red) will be dropped."},
    {1010, kModificationId, RowKind::kConditions, "Type modification condition here",
     "You have duplicated modification conditions. Only unique conditions will be saved during font generation. All the rest (marked red) will be dropped."},
    {1020, kSharingId, RowKind::kConditions, "Type sharing condition here",
     "You have duplicated sharing conditions. Only unique conditions will be saved during font generation. All the rest (marked red) will be dropped."},
    {1030, kTransferId, RowKind::kConditions, "Type license transfer condition here",
     "You have duplicated license transfer conditions. Only unique conditions will be saved during font generation. All the rest (marked red) will be dropped."},
    {1040, kCompressionId, RowKind::kConditions, "Type compression condition here",
     "You have duplicated compression conditions. Only unique conditions will be saved during font generation. All the rest (marked red) will be dropped."},
    {1050, kBundleId, RowKind::kBundles, "Type bundle name here",
     "You have duplicated bundles. Only unique bundles will be saved during font generation. All the rest (marked red) will be dropped."},
    {1060, kSiteId, RowKind::kSites, nullptr, nullptr},
}};

}  // namespace licence
