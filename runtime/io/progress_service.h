// The progress window as seen from the runtime: a main bar 0 and a sub bar 1. The window
// itself belongs to the platform layer, which installs its implementation at start-up.
// With nothing installed there is no progress window, and every operation does nothing,
// as it does while no window is open.
#pragma once

#include <cstdint>
#include <string_view>

class ProgressService {
 public:
  virtual ~ProgressService() = default;
  virtual void SetMax(int bar, int32_t maximum, bool reset) = 0;
  virtual void SetValue(int bar, int32_t value) = 0;
  // Adds to the bar, keeps the window responsive and raises the user's Cancel
  // (Failure(0, 0x10000)) when Cancel was pressed.
  virtual void Advance(int bar, int32_t amount) = 0;
  // The line of text above the bars (UTF-8); a window without one ignores it.
  virtual void SetText(std::string_view) {}
};

// Installs the progress window's implementation (null removes it); answers the previous one.
ProgressService* SetProgressService(ProgressService* service);

void ProgressSetMax(int bar, int32_t maximum, bool reset);
void ProgressSetValue(int bar, int32_t value);
void ProgressAdvance(int bar, int32_t amount);
void ProgressSetText(std::string_view utf8);
