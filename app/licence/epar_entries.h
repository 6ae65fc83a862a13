// The editor's single-section operations on a licence-metadata document: one section of an id
// (with a given first value, or any when the value is 0), its two values and its text in the
// primary language.
#pragma once

#include <cstdint>
#include <string>

#include "epar/document.h"

namespace licence {

struct EparEntry {
  bool found = false;
  std::uint16_t value1 = 0;
  std::uint32_t value2 = 0;
  std::string text;  // the primary-language text, at most kEntryTextLimit bytes
  std::uint32_t minimum = 0, maximum = 0;  // the rule table's value2 range, when asked for
};
inline constexpr std::size_t kEntryTextLimit = 260;

// Takes the section (id, value) or, when there is none, adds a new one; sets value1 (unless
// `value` is 0), value2 and the primary-language text (an empty text removes it).
void SetEparEntry(epar::Document& document, std::uint32_t id, std::uint16_t value, std::uint32_t value2,
                  const std::string& text = {});
// Removes the first section (id, value), if any.
void RemoveEparEntry(epar::Document& document, std::uint32_t id, std::uint16_t value);
EparEntry GetEparEntry(const epar::Document& document, std::uint32_t id, std::uint16_t value, bool withRange = false);

}  // namespace licence
