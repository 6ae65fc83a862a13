#include "tests/support/reset_all_contexts.h"

// Each area's reset is declared weak here: a test executable that does not link an area holds
// none of its state, and the weak reference does not pull the area's library in. Every reset
// therefore lives in the same file as the state it resets (its context accessor), so that the
// object holding the state brings its reset with it. The areas are
// reset from the top down, so that a higher area's objects are gone before the runtime under
// them frees its own.
#include <cstdint>

#define QUILL_WEAK __attribute__((weak))

namespace fontwindow {
void ResetFontWindowContext() QUILL_WEAK;
}
namespace app::documents {
void ResetDocumentsContext() QUILL_WEAK;
}
namespace app::shell {
void ResetOpenFiles() QUILL_WEAK;
void ResetApplicationCommands() QUILL_WEAK;
}
namespace app::undo {
void ResetDictCommandState() QUILL_WEAK;
void ResetCommandState() QUILL_WEAK;
}
namespace app::facts {
void ResetApplicationFacts() QUILL_WEAK;
void ResetFactNames() QUILL_WEAK;
void ResetRequestPools() QUILL_WEAK;
}
namespace app::preferences {
void ResetPreferences() QUILL_WEAK;
}
namespace ui::framework {
void ResetFrameworkState() QUILL_WEAK;
}
namespace ui::platform {
void ResetPlatformState() QUILL_WEAK;
}
namespace winapi::headless {
void Reset() QUILL_WEAK;
}
namespace bridge {
void ResetBridgeState() QUILL_WEAK;
}
namespace fontio {
void ResetGenerationLog() QUILL_WEAK;
}
void ResetEncodingLoader() QUILL_WEAK;
void UnicodeDatabaseRelease() QUILL_WEAK;
void ResetEncodingTable() QUILL_WEAK;
void ResetPointTools() QUILL_WEAK;
void ShutdownPostScript() QUILL_WEAK;
namespace graphics {
void GShutdown() QUILL_WEAK;
}
namespace epar {
void ResetEparContext() QUILL_WEAK;
}
namespace otf {
void ResetOpenTypeContext() QUILL_WEAK;
}
namespace truetype {
void ResetTrueTypeContext() QUILL_WEAK;
}
namespace fontlib {
void ResetLibraryContext() QUILL_WEAK;
void ForgetKitLayoutCompiles() QUILL_WEAK;
void ForgetUnitedPaths() QUILL_WEAK;
}
void BezEngineReset() QUILL_WEAK;
void ResetRuntimeContexts() QUILL_WEAK;
void ResetAlertHooks() QUILL_WEAK;
void ResetPreferenceStore() QUILL_WEAK;
void SetLastFailure(std::int16_t code, std::int32_t extra) QUILL_WEAK;
void ResetEmUnitScales() QUILL_WEAK;

namespace {

using Reset = void (*)();

// Top-down: the user interface, the document model and the interpreter, the font libraries,
// the runtime.
const Reset kResets[] = {
    fontwindow::ResetFontWindowContext,
    app::documents::ResetDocumentsContext,
    app::shell::ResetOpenFiles,
    app::shell::ResetApplicationCommands,
    app::undo::ResetDictCommandState,
    app::undo::ResetCommandState,
    app::facts::ResetApplicationFacts,
    app::facts::ResetFactNames,
    app::facts::ResetRequestPools,
    app::preferences::ResetPreferences,
    ui::framework::ResetFrameworkState,
    ui::platform::ResetPlatformState,
    winapi::headless::Reset,
    fontio::ResetGenerationLog,
    bridge::ResetBridgeState,
    ResetEncodingLoader,
    UnicodeDatabaseRelease,
    ResetEncodingTable,
    ResetPointTools,
    ShutdownPostScript,
    graphics::GShutdown,
    epar::ResetEparContext,
    otf::ResetOpenTypeContext,
    truetype::ResetTrueTypeContext,
    fontlib::ResetLibraryContext,
    fontlib::ForgetKitLayoutCompiles,
    fontlib::ForgetUnitedPaths,
    BezEngineReset,
    ResetRuntimeContexts,
    ResetEmUnitScales,
    ResetAlertHooks,
    ResetPreferenceStore,
};

}  // namespace

void ResetAllContexts() {
  for (Reset reset : kResets) {
    if (reset != nullptr) reset();
  }
  if (SetLastFailure != nullptr) SetLastFailure(0, 0);
}
