// The hooks of the extended open and save dialogs and the folder browser's callback. Each hook
// works on the options record its prompt put in the module state before the dialog opened;
// choices are written on CDN_FILEOK only. A hook answers 1 for what it handles and 0 otherwise;
// refusing a name sets DWLP_MSGRESULT to 1 as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/framework/file_dialogs/file_dialog_options.h"
#include "winapi/windows.h"

namespace ui::framework {

// The state of the dialog in progress (the dialogs are modal and never nested).
struct FileDialogState {
  FontOpenOptions* fontOpen = nullptr;
  MetricsImportOptions* metricsImport = nullptr;
  MetricsExportOptions* metricsExport = nullptr;
  GraphicExportOptions* graphicExport = nullptr;
  std::optional<std::string> lastExtension;  // the extension last written into the name
  int16_t* bitmapSizes = nullptr;            // count, then the sizes; element 1 gets the choice
  std::string lastSizeText;                  // the size text last written into the name
};
FileDialogState& FileDialogs();
void ResetFileDialogState();

UINT_PTR ImportMetricsHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR ImportBitmapsHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR ExportMetricsHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR SaveExtensionHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR ExportGraphicHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR OpenFontReadCheckHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR BitmapSizesHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
int BrowseFolderCallback(HWND browser, UINT message, LPARAM value, LPARAM data);

// Whether a point size (16.16) lies between 1 and 800 points.
bool IsValidPointSize(Fixed size);

}  // namespace ui::framework
