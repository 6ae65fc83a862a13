#include "model/bitmaps/strike_progress.h"

namespace bitmaps {
namespace {

StrikeProgressHost& Host() {
  static StrikeProgressHost host;
  return host;
}

}  // namespace

void SetStrikeProgressHost(const StrikeProgressHost& host) { Host() = host; }

void StrikeProgressStep() {
  if (Host().step != nullptr) Host().step();
}

std::vector<int32_t> CurrentCharSelection() {
  return Host().selection != nullptr ? Host().selection() : std::vector<int32_t>{};
}

StrikeProgress::StrikeProgress(int32_t steps, const char* text) {
  if (Host().open != nullptr) Host().open(steps, text);
}

StrikeProgress::~StrikeProgress() {
  if (Host().close != nullptr) Host().close();
}

}  // namespace bitmaps
