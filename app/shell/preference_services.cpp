#include "app/shell/preference_services.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/documents/autotrace_command.h"
#include "app/documents/metrics_dialogs.h"
#include "app/documents/path_commands.h"
#include "app/metrics/kerning_assistance_dialog.h"
#include "app/preferences/preferences.h"
#include "app/tools/transform_steps.h"
#include "generate/generate_options.h"
#include "generate/blend_fonts_dialog.h"
#include "generate/mm_dialog.h"
#include "generate/multigon_settings.h"
#include "ui/framework/windows/placement_record.h"
#include "ui/platform/services/program_files.h"
#include "winapi/user.h"

namespace app::shell {
namespace {

namespace prefs = app::preferences;
using ui::framework::WindowKind;
using ui::framework::WindowPlacementRecord;

constexpr int kPlacementsPreference = 66;
constexpr int kPlacementRecordSize = 12;
constexpr int kPlacementSlots = 5;

uint8_t* PlacementSlot(WindowKind kind) {
  const int slot = static_cast<int>(kind);
  if (slot < 0 || slot >= kPlacementSlots) return nullptr;
  return static_cast<uint8_t*>(prefs::GetPrefPtr(kPlacementsPreference)) + slot * kPlacementRecordSize;
}

// A record is three 16-bit values (valid, left, top), the zoom byte, a spare byte and two
// 16-bit values (width, height).
WindowPlacementRecord ReadPlacement(WindowKind kind) {
  WindowPlacementRecord record;
  if (const uint8_t* p = PlacementSlot(kind)) {
    std::memcpy(&record.valid, p, 2);
    std::memcpy(&record.left, p + 2, 2);
    std::memcpy(&record.top, p + 4, 2);
    record.zoomed = p[6];
    record.spare = p[7];
    std::memcpy(&record.width, p + 8, 2);
    std::memcpy(&record.height, p + 10, 2);
  }
  return record;
}

void WritePlacement(WindowKind kind, const WindowPlacementRecord& record) {
  if (uint8_t* p = PlacementSlot(kind)) {
    std::memcpy(p, &record.valid, 2);
    std::memcpy(p + 2, &record.left, 2);
    std::memcpy(p + 4, &record.top, 2);
    p[6] = record.zoomed;
    p[7] = record.spare;
    std::memcpy(p + 8, &record.width, 2);
    std::memcpy(p + 10, &record.height, 2);
  }
}

}  // namespace

std::optional<std::string> PreferencesFolder() {
  const std::optional<std::string> settings = ui::platform::GetSpecialFolder(ui::platform::kFolderAppData);
  if (!settings) return std::nullopt;
  const std::string folder = *settings + "/Quillamander";
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  return folder;
}

void InstallPreferenceServices() {
  prefs::InstallPreferenceStore();
  prefs::SetPaletteMetrics({GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME),
                            GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYSMCAPTION)});
  ui::framework::SetPlacementRecordService({ReadPlacement, WritePlacement});
  // The owners' defaults of their blocks.
  prefs::SetBlockDefaults(53, &app::tools::TransformSettingsDefaults);
  prefs::SetBlockDefaults(app::metrics::kPrefCreateKerningPairs, &app::metrics::KerningAssistanceBlockDefaults);
  prefs::SetBlockDefaults(app::documents::kPrefAutotraceOptions, &app::documents::AutotraceOptionsDefaults);
  prefs::SetBlockDefaults(app::documents::kPrefExpandStroke, &app::documents::ExpandStrokeDefaults);
  prefs::SetBlockDefaults(app::documents::kPrefCleanUpPaths, &app::documents::CleanUpParamsDefaults);
  prefs::SetBlockDefaults(app::documents::kPrefSetWidth, &app::documents::SetWidthDefaults);
  prefs::SetBlockDefaults(generate::kGenerateOptionsPreference, &generate::GenerateOptionsBlockDefaults);
  prefs::SetBlockDefaults(generate::kPrefBlendSettings, &generate::BlendSettingsDefaults);
  prefs::SetBlockDefaults(generate::kPrefMultiMasterSettings, &generate::MMDialogSettingsDefaults);
  prefs::SetBlockDefaults(generate::kMultigonPreference, &generate::MultigonBlockDefaults);
}

}  // namespace app::shell
