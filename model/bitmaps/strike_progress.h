// What the strike writers and the strike update take from the application: the progress
// window (a text and a number of steps, opened, or saved and reused when one is open, for one
// piece of work; a step may raise the user's cancel) and the current character selection.
// Without the application the work runs without a window and with no selection.
#pragma once

#include <cstdint>
#include <vector>

namespace bitmaps {

struct StrikeProgressHost {
  void (*open)(int32_t steps, const char* text) = nullptr;
  void (*step)() = nullptr;
  void (*close)() = nullptr;
  // The character numbers of the current selection, in the selection's order.
  std::vector<int32_t> (*selection)() = nullptr;
};
void SetStrikeProgressHost(const StrikeProgressHost& host);

void StrikeProgressStep();
std::vector<int32_t> CurrentCharSelection();

// Opens the progress for its life.
class StrikeProgress {
 public:
  StrikeProgress(int32_t steps, const char* text);
  ~StrikeProgress();
  StrikeProgress(const StrikeProgress&) = delete;
  StrikeProgress& operator=(const StrikeProgress&) = delete;
};

}  // namespace bitmaps
