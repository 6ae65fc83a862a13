/*
 * Forwards the multigon names to the polygon and star tool's functions, adding only a size check,
 * the choice of the preview window and a transform returned by value.
 */
#include "generate/multigon_settings.h"

#include "app/tools/ngon_setup.h"
#include "winapi/user.h"

namespace generate {

namespace tools = app::tools;

void DefaultMultigonSettings(MultigonRecord record) { tools::NGonDefaults(record.data()); }

void MultigonBlockDefaults(std::span<uint8_t> block) {
  // Taking the first N bytes of a shorter span is undefined, so the size is tested first.
  if (block.size() >= kMultigonRecordSize) DefaultMultigonSettings(block.first<kMultigonRecordSize>());
}

tools::NGonSettings& MultigonValues() { return tools::NGonWorkingValues(); }

void ExchangeMultigonSettings(MultigonRecord record, bool to_record) {
  tools::NGonSettingsSync(record.data(), tools::NGonWorkingValues(), to_record);
}

Fixed MultigonStarDepth(bool automatic, Fixed depth, int16_t count) {
  return tools::StarInnerRatio(automatic, depth, count);
}

void UpdateMultigonStarDepth() { tools::RefreshNGonDepth(); }

void ShowMultigonStarItems(bool star) { tools::ShowNGonStarItems(star); }

void DrawMultigonPreview(HWND item) {
  HWND preview = item != nullptr ? item : GetDlgItem(GetForegroundWindow(), tools::kNGonPreview);
  // The foreground window may have no such item; then nothing is drawn.
  if (preview == nullptr) return;
  RECT area{};
  GetClientRect(preview, &area);
  HDC screen = GetDC(preview);
  tools::DrawNGonPreviewInto(screen, area);
  // A context from GetDC must be given back with the same window it was obtained for.
  ReleaseDC(preview, screen);
}

XformRecord MultigonTransform(Fixed x, Fixed y, Fixed scale, Fixed angle) {
  XformRecord placed{};
  tools::NGonTransform(x, y, scale, angle, placed);
  return placed;
}

}  // namespace generate
