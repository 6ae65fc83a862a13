/*
 * Turns numeric category, kind and value codes into the names used for them in text. Each table is
 * filled from vocabulary.inc, the list that also yields the enums in the header, so codes and
 * names come from the same rows. The lookups choose a table by category and return null where
 * there is no name, which callers must handle.
 */
#include "epar/vocabulary.h"

#include <array>
#include <cstddef>

#include "epar/document.h"

namespace epar {

namespace {

template <std::size_t N>
struct NameTable {
  std::array<const char*, N> names{};
  // Codes without a row keep the null set by names{}; the bound covers the rest, so code 14 in a
  // table of 14 gives null.
  const char* operator[](std::uint16_t code) const { return code < N ? names[code] : nullptr; }
};

template <std::size_t N>
constexpr NameTable<N> makeTable(std::initializer_list<std::pair<std::uint16_t, const char*>> rows) {
  // Rows are stored by code, not by position, so N must be greater than the highest code listed.
  NameTable<N> table;
  for (const auto& [code, name] : rows) table.names[code] = name;
  return table;
}

// Drops the identifier, which only the enums need.
#define EPAR_ROW(code, identifier, text) {code, text},

const auto kPermissionKinds = makeTable<14>({
#define EPAR_PERMISSION_KIND EPAR_ROW
#include "epar/vocabulary.inc"
});
const auto kPermissionValues = makeTable<30>({
#define EPAR_PERMISSION_VALUE EPAR_ROW
#include "epar/vocabulary.inc"
});
const auto kRecommendationKinds = makeTable<19>({
#define EPAR_RECOMMENDATION_KIND EPAR_ROW
#include "epar/vocabulary.inc"
});
const auto kRecommendationValues = makeTable<37>({
#define EPAR_RECOMMENDATION_VALUE EPAR_ROW
#include "epar/vocabulary.inc"
});
const auto kInformationKinds = makeTable<5>({
#define EPAR_INFORMATION_KIND EPAR_ROW
#include "epar/vocabulary.inc"
});

#undef EPAR_ROW

}  // namespace

const char* kindName(std::uint16_t category, std::uint16_t kind) {
  switch (category) {
    case kPermission: return kPermissionKinds[kind];
    case kRecommendation: return kRecommendationKinds[kind];
    case kInformation: return kInformationKinds[kind];
    default: return nullptr;
  }
}

// Information sections have no value names, so they fall to the default.
const char* valueName(std::uint16_t category, std::uint16_t value) {
  switch (category) {
    case kPermission: return kPermissionValues[value];
    case kRecommendation: return kRecommendationValues[value];
    default: return nullptr;
  }
}

const char* categorySingular(std::uint16_t category) {
  switch (category) {
    case kPermission: return "permission";
    case kRecommendation: return "recommendation";
    case kInformation: return "information";
    default: return nullptr;
  }
}

const char* categoryPlural(std::uint16_t category) {
  switch (category) {
    case kPermission: return "permissions";
    case kRecommendation: return "recommendations";
    case kInformation: return "informations";
    default: return nullptr;
  }
}

}  // namespace epar
