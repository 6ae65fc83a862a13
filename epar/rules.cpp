/*
 * Builds the two constant rule tables from rows in rules.inc and hands them out as spans, which
 * stay valid for the whole run. Each inclusion defines the row macro of the table being built.
 */
#include "epar/rules.h"

#include "epar/vocabulary.h"

namespace epar {

namespace {

// 16.16 fixed point: 1 becomes 0x10000. The low half is 0, so no result equals kNoRange.
constexpr std::uint32_t fixed(std::int32_t whole) { return static_cast<std::uint32_t>(whole) << 16; }

#define NO_RANGE Rule::kNoRange
#define TEXT Rule::kTextRequired
#define NO_TEXT Rule::kTextForbidden
#define FIXED(n) fixed(n)

constexpr Rule kPermissionRules[] = {
#define EPAR_PERMISSION_RULE(kind, value1, exact, text, minimum, maximum) \
  {kPermissionKind_##kind, kPermissionValue_##value1, exact, text, minimum, maximum},
#include "epar/rules.inc"
};

constexpr Rule kRecommendationRules[] = {
#define EPAR_RECOMMENDATION_RULE(kind, value1, exact, text, minimum, maximum) \
  {kRecommendationKind_##kind, kRecommendationValue_##value1, exact, text, minimum, maximum},
#include "epar/rules.inc"
};

#undef NO_RANGE
#undef TEXT
#undef NO_TEXT
#undef FIXED

// A row added to or removed from rules.inc needs the matching count changed here.
static_assert(std::size(kPermissionRules) == 57);
static_assert(std::size(kRecommendationRules) == 50);

}  // namespace

std::span<const Rule> permissionRules() { return kPermissionRules; }
std::span<const Rule> recommendationRules() { return kRecommendationRules; }

}  // namespace epar
