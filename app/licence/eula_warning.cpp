/*
 * Decides whether a licence warning appears over a window and hands its text, title and timing to
 * ShowWarningWindow. The metadata comes from the font, from a file, or from an open already under
 * way; each route ends in WarnFrom, which picks the first fitting row of kKinds. Two statics last
 * between calls: the permission to warn and the list of fonts whose glyph warning is decided.
 * InstallLicenceHooks connects the windows' events to these functions.
 */
#include "app/licence/eula_warning.h"

#include <algorithm>
#include <vector>

#include "app/fontwindow/licence_hooks.h"
#include "app/licence/epar_editor.h"
#include "app/licence/eula_texts.h"
#include "app/licence/warning_window.h"
#include "bridge/licence_metadata.h"
#include "epar/manager.h"
#include "fontlib/formats/library_lookups.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"

namespace licence {

namespace {

constexpr std::uint32_t kModifications = 0x0001000B;
// Counted in bytes; the buffers in Title add one for the terminating null.
constexpr std::size_t kTitlePartLength = 259;

bool& Allowed() {
  static bool allowed = true;
  return allowed;
}

std::vector<ObjRef>& Warned() {
  static std::vector<ObjRef> warned;
  return warned;
}

// The test in applies may change state, as GlyphWarningApplies does, so call it once per decision.
struct WarningKind {
  const char* name;
  float duration;
  WarningLimits limits;
  bool (*applies)(ObjRef font, ObjRef window, const epar::Document* document);
  std::string (*body)(const epar::Document& document);
  bool titled;
};

// Only the window's class counts here; the font may be null, as it is for a file still being
// opened.
bool FontWarningApplies(ObjRef, ObjRef window, const epar::Document*) {
  return window != kNullObject && IsKindOf(window, kClassQKMainWindow);
}

bool GlyphWarningApplies(ObjRef font, ObjRef window, const epar::Document* document) {
  if (font == kNullObject || window == kNullObject || !IsKindOf(window, kClassOutlineWin) || document == nullptr)
    return false;
  // The returns up to here leave the font unmarked, so a call over another class of window does
  // not use up its one glyph warning.
  if (IsFontWarned(font)) return false;
  bool restricted = false;
  // These are the codes PermissionPhrase words as "may not" or "with conditions"; a missing
  // section or any other code does not restrict.
  for (std::uint16_t value1 : {2, 3, 4})
    if (document->findSection(kModifications, value1, nullptr)) restricted = true;
  // Marked whether or not a restriction was found, so the decision is made once per font.
  MarkFontWarned(font);
  return restricted;
}

// Order matters: WarnFrom stops at the first row whose test passes.
const WarningKind kKinds[] = {
    {"EULAFontWarning", 7.0f, {400, 400, 300, 300, 0, 280}, FontWarningApplies, BuildFontWarningText, true},
    {"EULAGlyphWarning", 5.0f, {300, 300, 200, 200, 0, 0}, GlyphWarningApplies, BuildGlyphWarningText, false},
};

std::string Cut(std::string text) {
  if (text.size() > kTitlePartLength) text.resize(kTitlePartLength);
  return text;
}

// A font object takes precedence over the path. A failed file lookup leaves its part empty, and an
// empty notice reduces the title to the name.
std::string Title(ObjRef font, const std::string& path) {
  std::string name, notice;
  if (font != kNullObject) {
    TagDictCopyString(font, kTagName, &name);
    if (const ObjRef copyright = TagObjectIfKnown(font, kTagCopyright)) LODictCopyString(copyright, 2, &notice);
  } else if (!path.empty()) {
    char buffer[kTitlePartLength + 1] = {};
    if (fontlib::ReadFontFileFullName(path.c_str(), buffer, sizeof buffer)) name = buffer;
    char copyright[kTitlePartLength + 1] = {};
    if (fontlib::ReadFontFileCopyright(path.c_str(), copyright, sizeof copyright)) notice = copyright;
  }
  return BuildFontWarningTitle(Cut(name), Cut(notice));
}

}  // namespace

bool EulaWarningsAllowed() { return Allowed(); }
void SetEulaWarningsAllowed(bool allowed) { Allowed() = allowed; }

bool IsFontWarned(ObjRef font) {
  const auto& warned = Warned();
  return std::find(warned.begin(), warned.end(), font) != warned.end();
}

void MarkFontWarned(ObjRef font) {
  if (font != kNullObject && !IsFontWarned(font)) Warned().push_back(font);
}

void ForgetWarnedFont(ObjRef font, ObjRef window) {
  // Closing an outline window keeps the mark, so opening another glyph of the same font does not
  // warn again.
  if (window == kNullObject || !IsKindOf(window, kClassFontWin)) return;
  auto& warned = Warned();
  warned.erase(std::remove(warned.begin(), warned.end(), font), warned.end());
}

namespace {

// Shows the first warning whose kind applies to the font (or none) read from the path (or
// none) over the window, with the metadata's text.
void WarnFrom(const epar::Document& document, ObjRef font, const std::string& path, ObjRef window, bool closing) {
  for (const WarningKind& kind : kKinds) {
    if (!kind.applies(font, window, &document)) continue;
    WarningRequest request;
    request.window = window;
    request.duration = kind.duration;
    request.limits = kind.limits;
    request.body = kind.body(document);
    if (request.body.empty()) return;
    if (kind.titled) request.title = Title(font, path);
    request.closing = closing;
    ShowWarningWindow(request);
    return;
  }
}

}  // namespace

void DecideEulaWarning(ObjRef font, const std::string& path, ObjRef window, bool closing) {
  CloseWarningWindowSynchronized();
  if (!EulaWarningsAllowed()) return;
  epar::SmartPtr<epar::Document> document;
  // A font without this tag falls through to the path; with an empty path, as the window hook
  // passes, nothing is shown.
  if (font != kNullObject && TagKnown(font, kTagEpar)) {
    epar::EPARManager::instance().createDocument(document);
    bridge::LoadFontEpar(document, font);
  } else if (!path.empty()) {
    epar::SmartPtr<epar::UString> file = epar::UString::newUString(path.c_str(), false);
    // A file whose metadata cannot be imported simply gets no warning.
    if (epar::EPARManager::instance().importFromFile(file.get(), document) != epar::kOk) return;
  } else {
    return;
  }
  WarnFrom(*document, font, path, window, closing);
}

void DecideOpenedFileEulaWarning(bridge::OpenedFileLicence& licence, ObjRef window) {
  CloseWarningWindowSynchronized();
  if (!EulaWarningsAllowed() || licence.Path().empty()) return;
  // Metadata() comes after the cheaper checks because it may read the file. The null font makes
  // Title use the path and rules out the glyph warning.
  if (const epar::SmartPtr<epar::Document>& document = licence.Metadata())
    WarnFrom(*document, kNullObject, licence.Path(), window, false);
}

void AttachEulaWarning(ObjRef window) { SetWarningWindowOwner(window); }

void CloseEulaWarningFor(ObjRef window) {
  // The owner is compared so that closing an unrelated window leaves the warning up.
  if (window != kNullObject && GetWarningWindowOwner() == window) CloseWarningWindowSynchronized();
}

void InstallLicenceHooks() {
  fontwindow::LicenceHooks hooks;
  hooks.after_window_opened = AttachEulaWarning;
  hooks.warn_on_open = [](ObjRef font, ObjRef, ObjRef window) { DecideEulaWarning(font, "", window, true); };
  hooks.forget_window_font = ForgetWarnedFont;
  hooks.close_warning_of = CloseEulaWarningFor;
  fontwindow::SetLicenceHooks(std::move(hooks));
  InstallEparEditor();
}

}  // namespace licence
