/*
 * Gathers small helpers around start-up, folders, menus and layers. InitFramework brings the
 * runtime up in a fixed order inside a failure frame, and one of its steps fills the start-up
 * folder that StartupDirectory later hands out. That folder is shared state held in a
 * function-local static, empty before that step and again after ResetShellServices. The remaining
 * helpers stand on their own.
 */
#include "ui/framework/app/shell_services.h"

#include <cstring>
#include <filesystem>
#include <optional>

#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/framework_context.h"
#include "ui/platform/services/program_files.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/menu.h"

namespace ui::framework {
namespace {

DirRef& Startup() {
  static DirRef startup;
  return startup;
}

constexpr int32_t kStartupFailureExtra = 0xC80001;
constexpr uint16_t kGraphicsStates = 32;

}  // namespace

bool DocumentsFolder(std::string* path) {
  const std::optional<std::string> folder = ui::platform::GetSpecialFolder(ui::platform::kFolderPersonal);
  // The output is written only on success, so the caller's text is untouched when false comes
  // back.
  if (!folder || path == nullptr) return false;
  *path = *folder;
  return true;
}

DirRef ApplicationDataDirectory() {
  const std::optional<std::string> settings = ui::platform::GetSpecialFolder(ui::platform::kFolderAppData);
  if (!settings) return NewMDirCurrent();
  const std::string folder = *settings + "/" + ui::platform::ProductName();
  std::error_code error;
  // Existing folders are not an error; the error code form reports failure without throwing, and
  // the current folder is used instead.
  std::filesystem::create_directories(folder, error);
  if (error) return NewMDirCurrent();
  return NewMDir(nullptr, folder);
}

void InitSystemDirectories() { Startup() = NewMDirCurrent(); }

DirRef StartupDirectory() { return Startup(); }

void GreySystemMenuItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  for (UINT position : {0u, 3u, 4u}) EnableMenuItem(menu, position, MF_BYPOSITION | MF_GRAYED);
}

int InitFramework(const char*) {
  int initialisers = 0;
  const bool started = TryWithFrame(
      [&] {
        XformInitIdentities();
        initialisers = InitClasses();
        InitToolGlobals();
        graphics::GInit(kGraphicsStates);
        InitSystemDirectories();
        InitFrameworkState();
      },
      [](int16_t code, int32_t extra) {
        // A code that is not reportable stays silent, yet start-up still answers -1.
        if (IsReportableFailure(code)) ReportFailure(code, extra == 0 ? kStartupFailureExtra : extra);
      });
  return started ? initialisers : -1;
}

void AddLayer(ObjRef list, const char* key, int32_t first, int32_t second) {
  const std::string text = ui::platform::CatalogText("Localizable", key);
  // A key without catalogue text names the layer itself, so the name is not empty merely because a
  // translation is missing.
  const ObjRef name = NewMString(kClassMString, text.empty() ? std::string_view(key) : std::string_view(text));
  ObjRef layer = kNullObject;
  WithCleanupOnFailure(
      [&] {
        layer = static_cast<ObjRef>(SendToClass(kClassLayer, kMsgNewLayer, name, first, second));
        MListInsLast(list, layer);
      },
      [&] {
        // Once the layer exists it is freed in place of the name, which was handed to its
        // constructor; before that the name is still this function's to free. Freeing both would
        // release the name twice if the layer frees its own.
        if (layer != kNullObject) SendFree(layer);
        else SendFree(name);
      });
}

const char* PascalToCString(const uint8_t* counted) {
  static char buffer[256];
  const size_t length = counted == nullptr ? 0 : counted[0];
  if (length > 0) std::memcpy(buffer, counted + 1, length);
  // The length byte is at most 255, so the terminator lands at index 255 at the latest and fits
  // the buffer. A null pointer gives an empty text.
  buffer[length] = '\0';
  return buffer;
}

int32_t IntegerAbs(int32_t value) {
  // Negating INT32_MIN would overflow a signed int, which is undefined, so it is returned before
  // the negation.
  if (value == INT32_MIN) return value;
  return value < 0 ? -value : value;
}

void ResetShellServices() { Startup().reset(); }

}  // namespace ui::framework
