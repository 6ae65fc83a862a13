/*
 * Keeps one process-wide settings object, filled from a string list by `LoadStartupStrings` and
 * read through `Startup`, which gives the defaults until then.
 */
#include "ui/framework/startup_settings.h"

#include <cstdlib>

#include "ui/platform/services/resource_access.h"

namespace ui::framework {
namespace {

constexpr int kStartupList = 105;

StartupSettings& Settings() {
  static StartupSettings settings;
  return settings;
}

std::string Item(int n) {
  std::string text;
  if (!ui::platform::GetIndexedString(text, kStartupList, n)) text.clear();
  return text;
}

// A number stored only when the text reads as one above 0.
void KeepPositive(int32_t& field, const std::string& text) {
  // Leading digits are enough: "12pt" stores 12, while "abc" reads as 0 and leaves the field as it
  // was. A second load thus keeps an old number where the new text has none, though the faces are
  // replaced.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > 0 && value <= INT32_MAX) field = int32_t(value);
}

}  // namespace

void LoadStartupStrings() {
  StartupSettings& s = Settings();
  s.textFieldFace = Item(1);
  s.iconTextFace = Item(2);
  s.spareFace = Item(3);
  KeepPositive(s.number4, Item(4));
  KeepPositive(s.number5, Item(5));
  s.viewFace = Item(6);
  s.metricDataFace = Item(7);
  if (!s.metricDataFace.empty() && s.metricDataFace[0] == '0') s.metricDataFace.clear();
}

const StartupSettings& Startup() { return Settings(); }

void ResetStartupSettings() { Settings() = StartupSettings(); }

}  // namespace ui::framework
