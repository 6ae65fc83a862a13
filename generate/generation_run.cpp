#include "generate/generation_run.h"

#include <cstring>

#include "runtime/core/preferences.h"

namespace generate {
namespace {

constexpr size_t kFolderPreferenceSize = 260;

}  // namespace

GenerationRun& CurrentGenerationRun() {
  static GenerationRun run;
  return run;
}

bool GenerationRunning() { return CurrentGenerationRun().font != kNullObject; }

void EndGenerationRun() {
  GenerationRun& run = CurrentGenerationRun();
  run.font = kNullObject;
  run.options = nullptr;
  run.output_folder.clear();
}

void ResetGenerationRun() { CurrentGenerationRun() = GenerationRun{}; }

std::string StoredOutputFolder() {
  const auto* text = static_cast<const char*>(GetPrefPtr(kOutputFolderPreference));
  if (text == nullptr) return "";
  return std::string(text, strnlen(text, kFolderPreferenceSize - 1));
}

void StoreOutputFolder(const std::string& path) {
  auto* text = static_cast<char*>(GetPrefPtr(kOutputFolderPreference));
  if (text == nullptr || path.size() >= kFolderPreferenceSize) return;
  std::memcpy(text, path.c_str(), path.size() + 1);
}

}  // namespace generate
