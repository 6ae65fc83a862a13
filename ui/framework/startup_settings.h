// The framework's start-up settings, read once from string list 105: the face names of text
// fields, icon text and the font and metrics views.
#pragma once

#include <cstdint>
#include <string>

namespace ui::framework {

struct StartupSettings {
  std::string textFieldFace;   // item 1: text fields and the drawing font
  std::string iconTextFace;    // item 2: lock and info views
  std::string spareFace;       // item 3: kept
  int32_t number4 = 0;         // item 4: kept when it reads as a number above 0
  int32_t number5 = 0;         // item 5: kept when above 0
  std::string viewFace;        // item 6: font and metrics views
  std::string metricDataFace;  // item 7: the metrics data view; empty when it begins with '0'
};

void LoadStartupStrings();
const StartupSettings& Startup();
void ResetStartupSettings();

}  // namespace ui::framework
