// The rule tables that say which values a licence-metadata section may hold.
#pragma once

#include <cstdint>
#include <span>

namespace epar {

struct Rule {
  std::uint16_t kind;
  std::uint16_t value1;
  std::uint32_t exact;
  std::uint32_t textRule;  // kTextRequired or kTextForbidden
  std::uint32_t minimum;
  std::uint32_t maximum;

  bool hasRange() const { return !(minimum == kNoRange && maximum == kNoRange); }

  static constexpr std::uint32_t kNoRange = 0xFFFFFFFF;
  static constexpr std::uint32_t kTextRequired = 0;
  static constexpr std::uint32_t kTextForbidden = 0xFFFF;
};

std::span<const Rule> permissionRules();
std::span<const Rule> recommendationRules();

}  // namespace epar
