/*
 * Runs the program's open, save and folder dialogs and hands back the chosen file or folder, or
 * null. A typical prompt gets its filter, fills a DialogRecord with flags and a default name, and
 * runs it either directly or through the MFilePrompt calls. Prompts with extra controls also place
 * the caller's options record in the shared FileDialogs() state, where the hook finds it while the
 * dialog is open, and read the choices back afterwards. Default names and picture generation come
 * from services that SetFilePromptServices must supply first; InstallFilePrompts registers the
 * functions that show the Windows dialogs.
 */
#include "ui/framework/file_dialogs/file_prompts.h"

#include <array>
#include <cstring>
#include <optional>

#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/file_dialogs/file_dialog_hooks.h"
#include "ui/framework/file_dialogs/file_name_rules.h"

namespace ui::framework {
namespace {

// Counts the ending zero, so a name can have 259 bytes.
constexpr std::size_t kPathBytes = 260;

// The filters the program writes as zero-separated constants.
constexpr char kTextFilter[] = "Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
constexpr char kPostScriptFilter[] = "PostScript files (*.ps)\0*.ps\0All files (*.*)\0*.*\0";
constexpr char kKerningEquivalenceFilter[] = "Kerning Equivalences (*.keq)\0*.keq\0";
constexpr char kMetricEquivalenceFilter[] = "Metrics Equivalences (*.meq)\0*.meq\0";
constexpr char kEparFilter[] = "EPAR Files (*.epar)\0*.epar\0";
// And the keys of those taken from the "Localizable" catalogue.
constexpr char kMetricsOpenKey[] =
    "All Metrics Files (*.met;*.pfm;*.afm)|*.met;*.pfm;*.afm|Quillamander Metrics (*.met)|*.met|PostScript Metrics "
    "(*.pfm;*.afm)|*.pfm;*.afm|";
// The order of the entries is part of the rules: MetricsExportOptions::fileType is used as the
// filter index, and MetricsExportDefaultName switches on the same numbers. Moving an entry means
// changing both.
constexpr char kMetricsSaveKey[] =
    "Quillamander Font Metrics (*.met)|*.met|Adobe Font Metrics (*.afm)|*.afm|Printer Font Metrics (*.pfm)|*.pfm|";
// Keys and their translations must end in the separator, because FilterFromText takes the last
// character for it. Without the final "|" every "s" in this text would become a zero.
constexpr char kEpsOpenKey[] = "EPS Files (*.eps)|*.eps|";
constexpr char kEpsExportKey[] = "EPS (*.eps)|*.eps|";
constexpr char kBitmapFontKey[] = "FON Files (*.fon)|*.fon|";
constexpr char kBdfExportKey[] = "Bitmap data file (*.bdf)|*.bdf|";
constexpr char kFontFilesKey[] =
    "All Font Files (*.qlm;*.dkf;*.pfb;*.pfa;*.ttf;*.ttc;*.otf)|*.qlm;*.dkf;*.pfb;*.pfa;*.ttf;*.ttc;*.otf|Quillamander "
    "Font Files (*.qlm)|*.qlm|Kestrove Font Files (*.dkf)|*.dkf|Windows Type 1 (*.pfb;*.pfa)|*.pfb;*.pfa|Windows "
    "TrueType (*.ttf;*.ttc)|*.ttf;*.ttc|OpenType (*.otf)|*.otf|";
constexpr int kDatabaseFilterList = 601;
constexpr int kSampleTextFilterList = 602;

// Child templates of the extended dialogs.
constexpr int kMetricsImportTemplate = 153;
constexpr int kBitmapImportTemplate = 170;
constexpr int kMetricsExportTemplate = 1152;
constexpr int kGraphicExportTemplate = 1159;
constexpr int kBitmapFontExportTemplate = 2980;

// The template and hook flags make Windows read lpTemplateName and lpfnHook, so a record with
// these flags needs a call to Extend before it is run. OFN_EXPLORER keeps the modern style, which
// a dialog with a hook would otherwise lose, and OFN_ENABLESIZING gives back the resizing that a
// hook turns off.
constexpr DWORD kExtended = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK |
                            OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

FilePromptServices& Services() {
  // Created on the first call, so it is ready whatever the order in which other static objects are
  // set up.
  static FilePromptServices services;
  return services;
}

// One dialog's record with its file and title buffers; the filter text lives as long.
struct DialogRecord {
  OPENFILENAMEA record{};
  std::array<char, kPathBytes> file{};
  std::array<char, kPathBytes> title{};
  std::string filter;

  DialogRecord(std::string filterText, DWORD flags) : filter(std::move(filterText)) {
    // Windows reads entries until it meets an empty text. The list already has the zero that
    // closes its last pattern, and this second one ends the whole list.
    filter.push_back('\0');  // the empty text that ends the list
    record.lStructSize = sizeof(record);
    // The active window of the calling thread becomes the owner and is disabled while the dialog
    // runs; when there is none the dialog opens without an owner.
    record.hwndOwner = GetActiveWindow();
    // The record keeps only this pointer, so `filter` must not be changed after this line.
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = file.data();
    record.nMaxFile = kPathBytes;
    record.lpstrFileTitle = title.data();
    record.nMaxFileTitle = kPathBytes;
    record.Flags = flags;
  }
  // The record points into this object's own buffers and string; a copy would still point at those
  // of the original.
  DialogRecord(const DialogRecord&) = delete;
  DialogRecord& operator=(const DialogRecord&) = delete;

  void SetName(const std::string& name) {
    // Longer names are cut to 259 bytes to leave room for the zero. The dialog shows what the
    // buffer holds when it opens, so the name has to be set before the run.
    const std::size_t n = std::min(name.size(), kPathBytes - 1);
    std::memcpy(file.data(), name.data(), n);
    file[n] = '\0';
  }
  void Extend(int templateId, LPOFNHOOKPROC hook) {
    // The number travels inside the pointer value, of which only the low 16 bits count, hence the
    // WORD.
    record.lpTemplateName = MAKEINTRESOURCEA(static_cast<WORD>(templateId));
    record.lpfnHook = hook;
  }
};

FileRef ChosenFile(const OPENFILENAMEA& record) { return NewMFile(record.lpstrFile, nullptr); }

std::string SideFileName(ObjRef font, int32_t mode, int32_t kind) {
  if (Services().sideFileName) return Services().sideFileName(font, mode, kind);
  // Without the service the default name is empty, and the dialog simply opens with no name filled
  // in.
  PendingService("default names of a font's side files (FontNameForMode)", "font document model (model/document)");
  return {};
}

// A name cut at its last "." when it is not empty and has one.
std::string WithoutExtension(const std::string& name) { return name.empty() ? name : CutAtLastDot(name); }

// The options pointer of the module state lives only while its dialog runs.
template <class Options>
struct UsingOptions {
  UsingOptions(Options*& slot, Options& options, bool keepPrevious, void (*reset)(Options&)) : slot_(slot) {
    // The reset writes to the caller's own record before the dialog opens, so without keepPrevious
    // the former choices are gone even if the user then cancels.
    if (!keepPrevious) reset(options);
    slot_ = &options;
  }
  // Runs on every way out of the prompt, so the slot never keeps a pointer to a record whose
  // dialog has closed. It sets null instead of restoring an earlier value, which relies on dialogs
  // not being nested.
  ~UsingOptions() { slot_ = nullptr; }
  Options*& slot_;
};

}  // namespace

void SetFilePromptServices(FilePromptServices services) { Services() = std::move(services); }

// Windows returns FALSE for a cancelled dialog and for one that failed to open, so null covers
// both here and in RunSaveDialog.
FileRef RunOpenDialog(OPENFILENAMEA& record) { return GetOpenFileNameA(&record) ? ChosenFile(record) : nullptr; }
FileRef RunSaveDialog(OPENFILENAMEA& record) { return GetSaveFileNameA(&record) ? ChosenFile(record) : nullptr; }

void InstallFilePrompts() {
  // The handlers get an untyped pointer and cast it without a check: the first two must be given
  // an OPENFILENAMEA, the folder one a BROWSEINFOA.
  SetFilePromptHandlers(FilePromptHandlers{
      [](void* record) { return RunOpenDialog(*static_cast<OPENFILENAMEA*>(record)); },
      [](void* record) { return RunSaveDialog(*static_cast<OPENFILENAMEA*>(record)); },
      [](void* info) -> DirRef {
        PIDLIST_ABSOLUTE list = SHBrowseForFolderA(static_cast<BROWSEINFOA*>(info));
        if (list == nullptr) return nullptr;
        char path[MAX_PATH];
        // Fails for items that are not part of the file system, such as a virtual folder; the
        // result is then null, as after a cancel.
        const bool ok = SHGetPathFromIDListA(list, path);
        // The item list belongs to the caller and is freed before the outcome is looked at, so
        // neither outcome leaks it.
        CoTaskMemFree(list);
        return ok ? NewMDir(nullptr, path) : nullptr;
      },
  });
}

bool ChooseFileSimple(char* path, std::size_t size, const char* initialFolder, const char* filter) {
  std::string list;
  // Copies up to the double zero that ends the caller's list, leaving out both zeros. For
  // "T\0*.t\0\0" the loop gives "T\0*.t"; the next line puts back the zero that closes the pattern
  // and DialogRecord adds the last one.
  for (const char* p = filter; p != nullptr && (*p != 0 || *(p + 1) != 0); ++p) list.push_back(*p);
  if (filter != nullptr) list.push_back('\0');
  DialogRecord d(list, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  // The caller's buffer replaces the record's own and is read as well as written: its text is the
  // name first shown, so it must be zero-terminated before the call.
  d.record.lpstrFile = path;
  d.record.nMaxFile = static_cast<DWORD>(size);
  d.record.lpstrInitialDir = initialFolder;
  return GetOpenFileNameA(&d.record) != FALSE;
}

FileRef PromptOpenTextFile() {
  // The length has to be given, as a string made from the bare pointer would stop at the first
  // zero, right after the first description. The 1 taken off is the literal's own ending zero.
  DialogRecord d(std::string(kTextFilter, sizeof(kTextFilter) - 1), OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  return MFilePromptOpen(&d.record);
}

FileRef PromptOpenPostScriptFile() {
  DialogRecord d(std::string(kPostScriptFilter, sizeof(kPostScriptFilter) - 1), OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  return MFilePromptOpen(&d.record);
}

FileRef PromptEquivalenceFileOpen(bool kerning) {
  const std::string filter = kerning ? std::string(kKerningEquivalenceFilter, sizeof(kKerningEquivalenceFilter) - 1)
                                     : std::string(kMetricEquivalenceFilter, sizeof(kMetricEquivalenceFilter) - 1);
  DialogRecord d(filter, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  return MFilePromptOpen(&d.record);
}

FileRef PromptEquivalenceFileSave(ObjRef font, bool kerning) {
  const std::string filter = kerning ? std::string(kKerningEquivalenceFilter, sizeof(kKerningEquivalenceFilter) - 1)
                                     : std::string(kMetricEquivalenceFilter, sizeof(kMetricEquivalenceFilter) - 1);
  DialogRecord d(filter, OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                             OFN_OVERWRITEPROMPT);
  // The default name goes in without its extension, cut at the last dot.
  d.SetName(WithoutExtension(SideFileName(font, 1, kerning ? 15 : 14)));
  // Set directly instead of through Extend, because this dialog has a hook but no template; its
  // flags leave out OFN_ENABLETEMPLATE to match.
  d.record.lpfnHook = SaveExtensionHook;
  return MFilePromptSave(&d.record);
}

FileRef PromptOpenSampleTextFile() {
  const auto filter = FileFilterFromStrList(kSampleTextFilterList);
  // With no filter text the dialog is not shown at all, and the caller sees the same null as after
  // a cancel.
  if (!filter) return nullptr;
  DialogRecord d(*filter, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  return RunOpenDialog(d.record);
}

DirRef PromptOutputFolder(HWND owner, const char* initialFolder) {
  std::array<char, kPathBytes> displayName{};
  std::string start = initialFolder != nullptr ? std::string(initialFolder).substr(0, kPathBytes - 1) : std::string();
  // One closing slash is dropped, so "D:\fonts\" is passed on as "D:\fonts".
  if (!start.empty() && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  // Windows writes the display name here without being told the size, so the buffer must have at
  // least MAX_PATH characters.
  info.pszDisplayName = displayName.data();
  info.lpszTitle = "Select output directory:";
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNFSANCESTORS | BIF_DONTGOBELOWDOMAIN;
  info.lpfn = BrowseFolderCallback;
  // Windows hands this value to BrowseFolderCallback as its data, so `start` has to live until the
  // dialog closes. 0 tells of no starting folder.
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  // BIF_NEWDIALOGSTYLE needs COM to be initialised on the calling thread.
  CoInitialize(nullptr);
  DirRef folder = MFilePromptSaveDir(&info);
  CoUninitialize();
  return folder;
}

FileRef PromptOpenMetricsFile() {
  const auto filter = FileFilterFromCatalog(kMetricsOpenKey);
  if (!filter) return nullptr;
  DialogRecord d(*filter, OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  d.record.lpstrTitle = "Open";
  return MFilePromptOpen(&d.record);
}

FileRef PromptImportMetrics(int16_t* include, MetricsImportOptions& options, bool keepPrevious) {
  const auto filter = FileFilterFromCatalog(kMetricsOpenKey);
  if (!filter) return nullptr;
  // Placed before the run because the hook reaches the options only through this slot.
  UsingOptions using_(FileDialogs().metricsImport, options, keepPrevious, ResetMetricsImportOptions);
  DialogRecord d(*filter, kExtended);
  d.Extend(kMetricsImportTemplate, ImportMetricsHook);
  FileRef file = RunOpenDialog(d.record);
  // Filled after a cancel too, with the value the record then holds, so callers must go by the
  // returned file.
  if (include != nullptr) *include = options.include;
  return file;
}

FileRef PromptOpenEPSFile() {
  const auto filter = FileFilterFromCatalog(kEpsOpenKey);
  if (!filter) return nullptr;
  DialogRecord d(*filter, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  return RunOpenDialog(d.record);
}

FileRef PromptExportBDF(const std::string& defaultName, int16_t* sizes) {
  const auto filter = FileFilterFromCatalog(kBdfExportKey);
  if (!filter) return nullptr;
  DialogRecord d(*filter, kExtended);
  d.Extend(kBitmapFontExportTemplate, BitmapSizesHook);
  // Written without the dot; Windows adds it when the user types a name with no extension.
  d.record.lpstrDefExt = "bdf";
  // The sizes travel with the record itself instead of a UsingOptions slot. The array stays the
  // caller's and must last until the dialog closes, since the choice is written back into it.
  d.record.lCustData = reinterpret_cast<LPARAM>(sizes);
  d.SetName(defaultName);
  return RunSaveDialog(d.record);
}

FileRef PromptOpenEparFile() {
  DialogRecord d(std::string(kEparFilter, sizeof(kEparFilter) - 1),
                 OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  return RunOpenDialog(d.record);
}

FileRef PromptSaveEparFile() {
  // OFN_FILEMUSTEXIST is left out because a new name is allowed when saving; an existing file is
  // confirmed with the user first.
  DialogRecord d(std::string(kEparFilter, sizeof(kEparFilter) - 1),
                 OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  d.record.lpstrDefExt = "epar";
  return RunSaveDialog(d.record);
}

FileRef PromptImportBitmaps(FontOpenOptions& options, bool* overwrite, bool* intoBitmapList, bool* intoTemplate,
                            bool keepPrevious) {
  const auto filter = FileFilterFromCatalog(kBitmapFontKey);
  if (!filter) return nullptr;
  UsingOptions using_(FileDialogs().fontOpen, options, keepPrevious, ResetFontOpenOptions);
  DialogRecord d(*filter, kExtended);
  d.Extend(kBitmapImportTemplate, ImportBitmapsHook);
  FileRef file = RunOpenDialog(d.record);
  // Target 3 means both places, so it sets both results: 1 gives true and false, 2 gives false and
  // true, 3 gives true and true. They are set after a cancel as well.
  if (intoBitmapList != nullptr) *intoBitmapList = options.bitmapTarget == 1 || options.bitmapTarget == 3;
  if (intoTemplate != nullptr) *intoTemplate = options.bitmapTarget == 2 || options.bitmapTarget == 3;
  if (overwrite != nullptr) *overwrite = options.overwrite != 0;
  return file;
}

std::string MetricsExportDefaultName(ObjRef font, int16_t fileType) {
  switch (fileType) {
    case 2: return SideFileName(font, 6, 4);
    case 3: return SideFileName(font, 3, 2);
    // Type 1 and any unknown number get the name for the program's own metrics file.
    default: return SideFileName(font, 6, 13);
  }
}

std::string GraphicExportDefaultName(ObjRef font, int16_t fileType) {
  // Only type 1 has a default name; for others the dialog opens with an empty one.
  return fileType == 1 ? SideFileName(font, 6, 5) : std::string();
}

FileRef PromptExportMetrics(ObjRef font, MetricsExportOptions& options, int16_t* fileType, int16_t* include,
                            bool keepPrevious) {
  const auto filter = FileFilterFromCatalog(kMetricsSaveKey);
  if (!filter) return nullptr;
  // Must come before the filter index and default name are set, as it may reset the options they
  // are read from. After a reset fileType is 2, so the dialog opens on the AFM entry with the name
  // of case 2.
  UsingOptions using_(FileDialogs().metricsExport, options, keepPrevious, ResetMetricsExportOptions);
  DialogRecord d(*filter, kExtended);
  d.Extend(kMetricsExportTemplate, ExportMetricsHook);
  d.record.nFilterIndex = static_cast<DWORD>(options.fileType);
  d.SetName(MetricsExportDefaultName(font, options.fileType));
  FileRef file = MFilePromptSave(&d.record);
  if (fileType != nullptr) *fileType = options.fileType;
  if (include != nullptr) *include = options.include;
  return file;
}

FileRef PromptOpenFontFile(FontOpenOptions& options, bool keepPrevious) {
  const auto filter = FileFilterFromCatalog(kFontFilesKey);
  if (!filter) return nullptr;
  UsingOptions using_(FileDialogs().fontOpen, options, keepPrevious, ResetFontOpenOptions);
  DialogRecord d(*filter, OFN_LONGNAMES | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK |
                              OFN_HIDEREADONLY);
  // With no custom filter in the record, 0 selects the first entry, just as 1 does.
  d.record.nFilterIndex = 0;
  d.record.lpfnHook = OpenFontReadCheckHook;
  return RunOpenDialog(d.record);
}

FileRef PromptSaveDatabaseAs(const std::string& initialName) {
  const auto filter = FileFilterFromStrList(kDatabaseFilterList);
  if (!filter) return nullptr;
  DialogRecord d(*filter, OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                              OFN_OVERWRITEPROMPT);
  d.record.nFilterIndex = 0;
  d.record.lpfnHook = SaveExtensionHook;
  d.SetName(initialName);
  return RunSaveDialog(d.record);
}

void PromptExportGraphic(GraphicExportOptions& options, bool keepPrevious, ObjRef font) {
  const auto filter = FileFilterFromCatalog(kEpsExportKey);
  if (!filter) return;
  UsingOptions using_(FileDialogs().graphicExport, options, keepPrevious, ResetGraphicExportOptions);
  DialogRecord d(*filter, kExtended);
  d.Extend(kGraphicExportTemplate, ExportGraphicHook);
  d.record.lpstrDefExt = "eps";
  d.SetName(WithoutExtension(GraphicExportDefaultName(font, options.fileType)));
  FileRef file = MFilePromptSave(&d.record);
  if (file == nullptr) return;
  // Asked only after the dialog has closed, so the choices made there are kept in the options even
  // when no picture can be generated.
  if (!Services().generateGraphic) {
    PendingService("EPS picture generator (GenerateFont of EPSGenerator)", "font generation (generate/)");
    return;
  }
  SetBusyCursor(true);
  GraphicExportRequest request;
  request.file = file;
  // Output 2 passes the selected glyphs and 3 the sample text; 1 sets neither. The selection is
  // retained for the length of the generation, and each way out below has to release it once.
  if (options.output == 2 && Services().characterSelection) request.characters = Retain(Services().characterSelection());
  request.size = options.pointSize;
  if (options.output == 3) {
    // Points into the caller's options record, which must stay unchanged until the generator
    // returns.
    request.text = options.sampleText.data();
    // The search stops at the 260 bytes of the array even if no zero is found, so the length also
    // fits in 16 bits.
    request.textLength = static_cast<int16_t>(strnlen(options.sampleText.data(), options.sampleText.size()));
  }
  request.flags = 1;
  // The second function runs when the generator fails. It gives back the selection and the cursor
  // before calling Failure, so the cleanup does not depend on Failure returning.
  TryWithFrame([&] { Services().generateGraphic(font, request); },
               [&](int16_t code, int32_t extra) {
                 if (request.characters != kNullObject) Release(request.characters);
                 // Keeps the release after the call from running a second time should control come
                 // back here.
                 request.characters = kNullObject;
                 SetBusyCursor(false);
                 Failure(code, extra);
               });
  if (request.characters != kNullObject) Release(request.characters);
  SetBusyCursor(false);
}

}  // namespace ui::framework
