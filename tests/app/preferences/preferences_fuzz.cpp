// Any bytes as a preferences file: reading must leave a record whose texts end inside their
// fields and whose ranged values are in range, and writing it back must not fail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "app/preferences/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace prefs = app::preferences;
  prefs::ResetPreferences();
  prefs::LoadPreferenceBytes(std::span<const uint8_t>(data, size));
  const auto* recent = static_cast<const char*>(prefs::GetPrefPtr(60));
  if (strnlen(recent, 260) == 260) std::abort();
  const intptr_t depth = prefs::GetPref(24);
  if (depth < 1 || depth > 256) std::abort();
  const prefs::Record file = prefs::PreferenceFileBytes();
  if (file.size() != prefs::kRecordSize) std::abort();
  return 0;
}
