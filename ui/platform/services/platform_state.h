// Internal: the process-wide state of the platform services, kept in one object so that
// `ResetPlatformState` (ui/platform/platform_context.h) can start every test clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/platform/services/locales.h"
#include "ui/platform/services/strings_table.h"

namespace ui::platform {

// Where the last STR read stopped, so that reading a list in order does not rescan it.
struct StrCursor {
  int id = 0;
  int nextNumber = 0;
  std::size_t position = 0;
};

struct PlatformState {
  std::map<std::u16string, StringsTable> tables;
  std::map<std::string, std::vector<std::string>> lists;
  StrCursor strCursor;
  int16_t resourceError = 0;
  bool soundsEnabled = false;
  std::unique_ptr<Locales::Storage> locales;
};

PlatformState& State();

}  // namespace ui::platform
