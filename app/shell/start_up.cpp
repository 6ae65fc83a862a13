#include "app/shell/start_up.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/fontwindow/layer_window.h"
#include "app/shell/application.h"
#include "app/shell/editor_wiring.h"
#include "app/shell/encoding_service.h"
#include "app/shell/library_encodings.h"
#include "app/shell/open_files.h"
#include "app/shell/preference_services.h"
#include "app/shell/private_fonts.h"
#include "app/shell/resource_lists.h"
#include "app/shell/splash.h"
#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/preferences/preferences.h"
#include "app/shell/app_commands.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "app/bitmaps/bitmap_gdi.h"
#include "app/shell/bitmap_services.h"
#include "bridge/library_write_reports.h"
#include "fontlib/formats/library_generators.h"
#include "model/document/encoding_loader.h"
#include "model/document/fonts.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/instance_channel.h"
#include "ui/framework/app/shell_services.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/startup_settings.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/tool_window.h"
#include "ui/platform/services/program_files.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/gdiplus.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace app::shell {

namespace {

// The extra value reported for a start-up failure that carried none.
constexpr int32_t kStartUpExtra = 0xC80001;
constexpr const char* kMainWindowTitle = "Quillamander 5.2";
// Where Debian keeps the Unicode character database when the program ships none.
constexpr const char* kSystemUnicodeData = "/usr/share/unicode/UnicodeData.txt";

bool& StartUpFlag() {
  static bool complete = false;
  return complete;
}

void AttachClassMethods() {
  RegisterCollectionClasses();
  RegisterHintClasses();  // the document and path classes as well
  RegisterPostScriptClasses();
  bitmaps::RegisterBitmapClasses();
  bitmaps::InstallBitmapDrawing();
  ui::framework::RegisterFrameworkClasses();
  app::undo::InstallCommandMethods();
  app::undo::InstallDictCommandMethods();
  InstallApplicationClasses();
  AttachEditorClassMethods();
  AttachBitmapClassMethods();
}

std::optional<std::string> UnicodeDataFile() {
  if (auto shipped = ui::platform::FindProgramDataFile("UnicodeData.txt", "")) return shipped;
  if (ui::platform::FileExists(kSystemUnicodeData)) return std::string(kSystemUnicodeData);
  return std::nullopt;
}

// The interpreter runs the start file of the program's own data folder only.
void SetInterpreterDataFolder() {
  for (const std::string& folder : ui::platform::ProgramDataFolders()) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
      SetPostScriptDataFolder(folder);
      return;
    }
  }
}

// Everything global initialisation does after the framework's start-up step, in order.
void InitialiseRest() {
  ui::platform::InstallCatalogueLookup();
  InstallPreferenceServices();
  app::preferences::ReadPreferences(PreferencesFolder());
  ShowSplashWindow(false);
  SetInterpreterDataFolder();
  InternTagNames();
  const std::string untitled = ui::platform::CatalogText("Localizable", "Untitled");
  SetAppDefaultFontName(untitled.empty() ? "Untitled" : untitled);
  InstallLibraryEncodings();
  fontlib::InstallLibraryGenerators();
  bridge::InstallLibraryWriteReports();
  InstallResourceLists();
  LoadEncodingLists();
  ui::framework::LoadStartupStrings();
  InstallEncodingService();
  if (const std::optional<std::string> unicode = UnicodeDataFile()) LoadUnicodeData(*unicode);
  ConnectEditorServices();
  CloseSplashWindow(false);
}

}  // namespace

StartUpResult InitialiseGlobals() {
  StartUpResult result;
  result.initialised = TryWithFrame(
      [&] {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        // The class registry is fixed data; each area attaches its methods, then the
        // framework's start-up step runs the class initialisers once, in ascending class
        // order. It reports its own failure; the program then ends without a second report.
        AttachClassMethods();
        const int initialisers_run = ui::framework::InitFramework("Quillamander");
        if (initialisers_run < 0) Failure(kErrNone, 0);
        result.initialisers_run = initialisers_run;
        InitialiseRest();
      },
      [](int16_t code, int32_t extra) {
        if (IsReportableFailure(code)) ReportFailure(code, extra != 0 ? extra : kStartUpExtra);
      });
  if (result.initialised) {
    StartUpFlag() = true;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
  return result;
}

std::string JoinCommandLine(const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& name : names) {
    if (name.empty() || name.find('"') != std::string::npos) continue;
    if (!line.empty()) line += ' ';
    line += '"' + name + '"';
  }
  return line;
}

bool StartUpComplete() { return StartUpFlag(); }

void FreeGlobals() {
  ReleaseEditorServices();
  RemoveEncodingService();
  RemoveLibraryEncodings();
  RemoveResourceLists();
  ui::framework::ResetFrameworkState();
  ResetApplicationCommands();
  app::undo::ResetDictCommandState();
  app::undo::ResetCommandState();
  app::facts::ResetApplicationFacts();
  app::facts::ResetFactNames();
  app::facts::ResetRequestPools();
  ShutdownCollections();
}

int RunProgram(int argc, char** argv, std::FILE* out) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) names.emplace_back(argv[i]);
  const std::string command_line = JoinCommandLine(names);

  // One instance per user: a later start hands its documents over and ends.
  std::unique_ptr<ui::framework::InstanceListener> listener;
  if (!ui::framework::ClaimInstanceOrHandOver(command_line, listener)) {
    std::fprintf(out, "Quillamander: handed over to the running instance.\n");
    return 0;
  }

  // A signal to end the program, from here on, is kept until the frame can answer it.
  ui::framework::WatchStopSignals();
  ULONG_PTR gdiplus = 0;
  const Gdiplus::GdiplusStartupInput gdiplus_input;
  Gdiplus::GdiplusStartup(&gdiplus, &gdiplus_input, nullptr);
  AddPrivateFonts();
  SetOpenFilesStream(out);

  int exit_code = 1;
  if (InitialiseGlobals().initialised) {
    ObjRef app = kNullObject;
    const bool ran = TryWithFrame(
        [&] {
          app = NewQKApp();
          ui::framework::SetMainFrameTitle(kMainWindowTitle);
          if (Send(app, kMsgMAppNeedsUpdate) != 0) Send(app, kMsgMAppUpdate);
          Send(app, kMsg_MAppSetCmdLine, command_line.c_str());
          // From here on a later start may hand its command line over.
          if (listener)
            ui::framework::ServeInstanceHandOver(ui::framework::MainFrameWindowHandle(),
                                                 std::move(listener));
          // A signal to end the program takes the Quit road, as File ▸ Exit does.
          ui::framework::ServeStopSignals(ui::framework::MainFrameWindowHandle());
          // The floating tool palettes, hidden until a view of their kind becomes key.
          ui::framework::NewToolWindows();
          // The layers palette, hidden until an outline view becomes key.
          fontwindow::NewLayerPalette();
          Send(app, kMsgMAppRun);
        },
        [](int16_t code, int32_t extra) {
          if (IsReportableFailure(code)) ReportFailure(code, extra != 0 ? extra : kStartUpExtra);
        });
    fontwindow::FreeLayerPalette();
    ui::framework::FreeToolWindows();
    FreeApplication(app);
    if (ran) exit_code = 0;
  }
  ui::framework::EndStopSignals();
  FreeGlobals();
  SetOpenFilesStream(nullptr);
  RemovePrivateFonts();
  Gdiplus::GdiplusShutdown(gdiplus);
  return exit_code;
}

}  // namespace app::shell
