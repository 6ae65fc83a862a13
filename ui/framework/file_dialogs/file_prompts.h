// The prompts that let the user pick files and folders by name: plain open dialogs, open and
// save dialogs extended by a child template with the editor's own choices, and the folder
// browser. Each returns the chosen file (folder), or null when the user cancels or the
// dialog's filter cannot be built. The owner of every file dialog is the active window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "ui/framework/file_dialogs/file_dialog_options.h"
#include "winapi/windows.h"

namespace ui::framework {

// What the graphic export hands to the picture generator.
struct GraphicExportRequest {
  FileRef file;                       // null when writing to a stream
  ObjRef characters = kNullObject;    // MList of characters; none means all of the font
  Fixed size = 0;
  const char* text = nullptr;         // sample text set instead of the characters
  int16_t textLength = 0;
  int16_t flags = 0;                  // 1 for the graphic export, 12 for the clipboard
  int32_t result = 0;
};

// Services of higher layers the prompts call: the default name of a font's side file for a
// naming mode and file kind, the application's current character selection (retained), and
// the picture generator. Until installed each raises failure -4 naming what is missing.
struct FilePromptServices {
  std::function<std::string(ObjRef font, int32_t mode, int32_t kind)> sideFileName;
  std::function<ObjRef()> characterSelection;
  std::function<void(ObjRef font, GraphicExportRequest& request)> generateGraphic;
};
void SetFilePromptServices(FilePromptServices services);

// The open (save) dialog of a filled record: the chosen path as a file, or null.
FileRef RunOpenDialog(OPENFILENAMEA& record);
FileRef RunSaveDialog(OPENFILENAMEA& record);
// Makes MFilePromptOpen, MFilePromptSave and MFilePromptSaveDir run these dialogs.
void InstallFilePrompts();

bool ChooseFileSimple(char* path, std::size_t size, const char* initialFolder, const char* filter);
FileRef PromptOpenTextFile();
FileRef PromptOpenPostScriptFile();
FileRef PromptEquivalenceFileOpen(bool kerning);
FileRef PromptEquivalenceFileSave(ObjRef font, bool kerning);
FileRef PromptOpenSampleTextFile();
DirRef PromptOutputFolder(HWND owner, const char* initialFolder);
FileRef PromptOpenMetricsFile();
FileRef PromptImportMetrics(int16_t* include, MetricsImportOptions& options, bool keepPrevious);
FileRef PromptOpenEPSFile();
// The licence metadata files (".epar") to import from and to export to.
FileRef PromptOpenEparFile();
FileRef PromptSaveEparFile();
FileRef PromptImportBitmaps(FontOpenOptions& options, bool* overwrite, bool* intoBitmapList, bool* intoTemplate,
                            bool keepPrevious);
FileRef PromptExportMetrics(ObjRef font, MetricsExportOptions& options, int16_t* fileType, int16_t* include,
                            bool keepPrevious);
FileRef PromptOpenFontFile(FontOpenOptions& options, bool keepPrevious);
FileRef PromptSaveDatabaseAs(const std::string& initialName);
// The save dialog of a BDF export: the strikes' sizes offered in its "Bitmap sizes:" box
// (sizes[0] their number, then the sizes); the one chosen comes back in sizes[1].
FileRef PromptExportBDF(const std::string& defaultName, int16_t* sizes);
void PromptExportGraphic(GraphicExportOptions& options, bool keepPrevious, ObjRef font);

// The default name of a metrics export for a file type, and of a graphic export (type 1 only).
std::string MetricsExportDefaultName(ObjRef font, int16_t fileType);
std::string GraphicExportDefaultName(ObjRef font, int16_t fileType);

}  // namespace ui::framework
