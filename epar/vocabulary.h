// The numeric vocabulary of licence-metadata sections: kind and value codes and their names.
#pragma once

#include <cstdint>

namespace epar {

enum PermissionKind : std::uint16_t {
#define EPAR_PERMISSION_KIND(code, identifier, text) kPermissionKind_##identifier = code,
#include "epar/vocabulary.inc"
};
enum PermissionValue : std::uint16_t {
#define EPAR_PERMISSION_VALUE(code, identifier, text) kPermissionValue_##identifier = code,
#include "epar/vocabulary.inc"
};
enum RecommendationKind : std::uint16_t {
#define EPAR_RECOMMENDATION_KIND(code, identifier, text) kRecommendationKind_##identifier = code,
#include "epar/vocabulary.inc"
};
enum RecommendationValue : std::uint16_t {
#define EPAR_RECOMMENDATION_VALUE(code, identifier, text) kRecommendationValue_##identifier = code,
#include "epar/vocabulary.inc"
};
enum InformationKind : std::uint16_t {
#define EPAR_INFORMATION_KIND(code, identifier, text) kInformationKind_##identifier = code,
#include "epar/vocabulary.inc"
};

constexpr std::uint32_t sectionId(std::uint16_t category, std::uint16_t kind) {
  return (std::uint32_t{category} << 16) | kind;
}

constexpr std::uint32_t kPasswordId = 0x30004;

// Names by code; null for code 0 or a code past the table.
const char* kindName(std::uint16_t category, std::uint16_t kind);
const char* valueName(std::uint16_t category, std::uint16_t value);
// Element names of a category ("permission", "permissions"); null for an unknown category.
const char* categorySingular(std::uint16_t category);
const char* categoryPlural(std::uint16_t category);

}  // namespace epar
