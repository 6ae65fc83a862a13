/*
 * Builds an alert from message keys, catalogue texts and arguments, shows it modally and returns
 * the identifier of the button pressed. The helpers add a button set and end in ShowTaskDialog,
 * which composes the texts; alerts from the runtime enter through the presenter instead, and both
 * paths meet in Present. Present uses the task dialog entry when there is one and a message box
 * otherwise, a choice kept in one static AlertState.
 */
#include "ui/framework/work/alerts.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bytes/utf.h"
#include "runtime/core/alert.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/app/application.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Buffer sizes of the texts in UTF-16 units, terminator included.
constexpr std::size_t kMessageUnits = 260;
constexpr std::size_t kExplanationUnits = 2000;
// Applies to message, blank line and explanation together: a full message of 259 units and the two
// line breaks leave 258 units for the explanation.
constexpr std::size_t kMessageBoxUnits = 520;

constexpr char16_t kAlertsTable[] = u"Alerts";

// Once a null entry has been looked up, taskDialogsInUse is false and SetTaskDialogEntry alone
// cannot bring task dialogs back; ResetAlertState must come first.
struct AlertState {
  bool taskDialogsInUse = true;
  bool entryLooked = false;
  TaskDialogEntry entry = &TaskDialogIndirect;    // what the system offers
  TaskDialogEntry found = nullptr;                // the entry once looked up
};

AlertState& Alerts() {
  static AlertState state;
  return state;
}

// Cuts a text to fit a buffer of `units` (terminator included), never inside a surrogate pair.
std::u16string Fit(std::u16string text, std::size_t units) {
  if (text.size() < units) return text;
  std::size_t keep = units - 1;
  // With 260 units, a text of 300 keeps 259; if the last of those is a high surrogate, its partner
  // was cut off, so only 258 stay.
  if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
  text.resize(keep);
  return text;
}

// The catalogue text of a key, or the key itself when there is no entry or no table.
std::u16string AlertText(std::u16string_view key) {
  std::u16string out;
  if (!platform::LookupCatalogText(out, kAlertsTable, key)) return std::u16string(key);
  return out;
}

std::u16string Substitute(std::u16string_view format, AlertArguments arguments) {
  std::vector<std::string> narrow;
  for (std::u16string_view a : arguments) narrow.push_back(bytes::Utf16ToUtf8(a));
  // The views point into narrow, so they are made only after it has stopped growing; a
  // reallocation could leave them dangling.
  const std::vector<std::string_view> views(narrow.begin(), narrow.end());
  return bytes::Utf8ToUtf16(platform::SubstituteArguments(bytes::Utf16ToUtf8(format), views));
}

std::optional<std::u16string> AlertTitle() {
  return platform::StringCatalog::Instance().Entry(kAlertsTable, u"AppName");
}

TaskDialogEntry FindTaskDialog() {
  AlertState& s = Alerts();
  if (!s.taskDialogsInUse) return nullptr;
  if (!s.entryLooked) {
    s.entryLooked = true;
    s.found = s.entry;
    if (s.found == nullptr) s.taskDialogsInUse = false;
  }
  return s.found;
}

struct ComposedAlert {
  std::optional<std::u16string> title;
  std::u16string message;
  std::u16string explanation;                      // empty: none
  std::array<std::optional<std::u16string>, 3> buttons;  // looked up already
};

bool Holds(DWORD set, DWORD button) { return (set & button) != 0; }

// Gives a custom button the identifier of the first common button of `candidates` that the
// set still holds, and takes that button out of the set; 0 when none is left.
int TakeOver(DWORD& set, std::initializer_list<std::pair<DWORD, int>> candidates) {
  for (const auto& [flag, id] : candidates) {
    if (Holds(set, flag)) {
      set &= ~flag;
      return id;
    }
  }
  return 0;
}

// Custom texts replace common buttons rather than add to them. For Yes/No with two texts, the
// first takes IDYES and the second IDNO, which leaves no common buttons; with only a first text,
// No stays a common button. For this set callers thus get the same identifiers with or without
// texts.
int16_t RunTaskDialog(TaskDialogEntry entry, HWND owner, uint16_t flags, const ComposedAlert& alert) {
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  int defaultIndex = 0;
  DWORD common = AlertButtonsForFlags(flags, &config.pszMainIcon, &defaultIndex);
  config.pszWindowTitle = alert.title ? alert.title->c_str() : nullptr;
  config.pszMainInstruction = alert.message.c_str();
  config.pszContent = alert.explanation.c_str();

  std::vector<TASKDIALOG_BUTTON> buttons;
  // For Yes/No/Cancel with three texts, the second list prefers Cancel, so the texts stand for
  // Yes, Cancel and No in that order.
  const std::array<std::initializer_list<std::pair<DWORD, int>>, 3> takeOvers = {{
      {{TDCBF_OK_BUTTON, IDOK}, {TDCBF_YES_BUTTON, IDYES}},
      {{TDCBF_CANCEL_BUTTON, IDCANCEL}, {TDCBF_NO_BUTTON, IDNO}},
      {{TDCBF_NO_BUTTON, IDNO}, {TDCBF_CANCEL_BUTTON, IDCANCEL}, {TDCBF_RETRY_BUTTON, IDRETRY},
       {TDCBF_CLOSE_BUTTON, IDCLOSE}},
  }};
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    if (!alert.buttons[i]) continue;
    buttons.push_back({TakeOver(common, takeOvers[i]), alert.buttons[i]->c_str()});
  }
  config.dwCommonButtons = common;
  config.cButtons = static_cast<UINT>(buttons.size());
  // Taken after the loop, since push_back may move the array; the captions it points to belong to
  // alert, which outlives the call.
  config.pButtons = buttons.empty() ? nullptr : buttons.data();
  // The index counts custom buttons only. When there are too few, nDefaultButton stays 0 and the
  // dialog chooses its own default.
  if (defaultIndex < static_cast<int>(buttons.size()))
    config.nDefaultButton = buttons[static_cast<std::size_t>(defaultIndex)].nButtonID;
  int chosen = 0;
  if (entry(&config, &chosen, nullptr, nullptr) != S_OK) return 0;
  return static_cast<int16_t>(chosen);
}

int16_t RunMessageBox(HWND owner, uint16_t flags, const ComposedAlert& alert) {
  std::u16string text = alert.message;
  if (!alert.explanation.empty()) text = Fit(alert.message + u"\n\n" + alert.explanation, kMessageBoxUnits);
  return static_cast<int16_t>(
      MessageBoxW(owner, text.c_str(), alert.title ? alert.title->c_str() : nullptr, MessageBoxStyleForFlags(flags)));
}

int16_t Present(HWND owner, uint16_t flags, const ComposedAlert& alert) {
  if (TaskDialogEntry entry = FindTaskDialog()) return RunTaskDialog(entry, owner, flags, alert);
  return RunMessageBox(owner, flags, alert);
}

// A null text stays empty, which makes RunTaskDialog leave the matching common button with the
// system's caption.
std::array<std::optional<std::u16string>, 3> LookUpButtons(const char16_t* b1, const char16_t* b2,
                                                           const char16_t* b3) {
  std::array<std::optional<std::u16string>, 3> out;
  const std::array<const char16_t*, 3> given = {b1, b2, b3};
  for (std::size_t i = 0; i < given.size(); ++i)
    if (given[i] != nullptr) out[i] = AlertText(given[i]);
  return out;
}

// The main window owns alerts; with no document window open, the main frame does. An alert
// without an owner would leave the frame enabled beside it: a click on the frame, or the
// display moving its focus there, would take the keyboard and the top place from the alert.
HWND MainWindowHandle() {
  if (const HWND main = WindowHandleOf(FrameworkGlobals().mainWindow)) return main;
  return MainFrameWindowHandle();
}

}  // namespace

int16_t ShowTaskDialog(HWND owner, uint16_t flags, const char16_t* button1, const char16_t* button2,
                       const char16_t* button3, const char16_t* messageKey, const char16_t* explanation,
                       AlertArguments arguments) {
  SetBusyCursor(false);
  ComposedAlert alert;
  alert.title = AlertTitle();
  const std::u16string key = messageKey != nullptr ? messageKey : u"";
  const std::u16string templateText = AlertText(key);
  alert.message = Fit(Substitute(templateText, arguments), kMessageUnits);
  // Arguments that changed the text make the filled text the key of what is shown.
  const bool filled = alert.message != templateText;
  // With the template "Delete %@?" and the argument "A", "Delete A?" is looked up in turn, so the
  // catalogue can hold a special text for one filled message; without such an entry it stays as it
  // is.
  if (filled) alert.message = Fit(AlertText(alert.message), kMessageUnits);
  // A filled message derives its explanation key from the text shown, as in "Delete
  // A?_Explanation"; an unfilled one uses the caller's key, not its translation.
  const std::u16string explanationBase = filled ? alert.message : key;

  std::u16string explanationText;
  if (explanation != nullptr) {
    explanationText = AlertText(explanation);
  } else {
    const std::u16string explanationKey = explanationBase + u"_Explanation";
    explanationText = AlertText(explanationKey);
    // AlertText returns the key itself when it finds nothing, so getting the key back means there
    // is no explanation; without this the raw key would be shown.
    if (explanationText == explanationKey) explanationText.clear();
  }
  // With a filled message the explanation is used as looked up, without substitution, and cut to
  // 259 units instead of 1999.
  alert.explanation = filled ? Fit(explanationText, kMessageUnits)
                             : Fit(Substitute(explanationText, arguments), kExplanationUnits);
  alert.buttons = LookUpButtons(button1, button2, button3);
  return Present(owner, flags, alert);
}

int16_t ShowAlert(uint16_t flags, const char16_t* button1, const char16_t* button2, const char16_t* button3,
                  const char16_t* messageKey, const char16_t* explanation, AlertArguments arguments) {
  return ShowTaskDialog(MainWindowHandle(), flags, button1, button2, button3, messageKey, explanation, arguments);
}

int16_t AlertForeground(uint16_t flags, const char16_t* messageKey, const char16_t* explanation) {
  return ShowTaskDialog(GetForegroundWindow(), flags, nullptr, nullptr, nullptr, messageKey, explanation);
}

int16_t AlertTwoButtons(uint16_t flags, const char16_t* messageKey, const char16_t* explanation,
                        const char16_t* button1, const char16_t* button2) {
  // The set is ORed in, so flags should bring only icon and default bits: 4 | 3 would give 7,
  // which lies past the table.
  return ShowAlert(flags | kAlertYesNo, button1, button2, nullptr, messageKey, explanation);
}

int16_t AlertConfirm(uint16_t flags, const char16_t* messageKey, const char16_t* explanation) {
  return ShowAlert(flags | kAlertOkCancel, nullptr, nullptr, nullptr, messageKey, explanation);
}

int16_t AlertMessage(uint16_t flags, const char16_t* messageKey, const char16_t* explanation) {
  return ShowAlert(flags, nullptr, nullptr, nullptr, messageKey, explanation);
}

int16_t AlertKey(uint16_t flags, const char16_t* messageKey) {
  return ShowAlert(flags, nullptr, nullptr, nullptr, messageKey, nullptr);
}

int16_t AlertYesNo(uint16_t flags, const char16_t* messageKey) {
  return ShowAlert(flags | kAlertYesNo, nullptr, nullptr, nullptr, messageKey, nullptr);
}

int16_t AlertOkCancel(uint16_t flags, const char16_t* messageKey) {
  return ShowAlert(flags | kAlertOkCancel, nullptr, nullptr, nullptr, messageKey, nullptr);
}

int16_t AlertChoice(uint16_t flags, const char16_t* messageKey) {
  SetBusyCursor(false);
  // Only the icon is passed on, because the helpers below add the button set themselves; default
  // button bits in flags are dropped.
  const uint16_t icon = flags & kAlertIconMask;
  // Stays 0 for a set without a case, so the result is then 2 though nothing was shown.
  int16_t answer = 0;
  switch (flags & kAlertButtonSetMask) {
    case kAlertOneButton: answer = AlertKey(icon, messageKey); break;
    case kAlertOkCancel: answer = AlertOkCancel(icon, messageKey); break;
    case kAlertYesNo: answer = AlertYesNo(icon, messageKey); break;
    default: break;
  }
  return answer == IDOK || answer == IDYES ? 1 : 2;
}

void ReportValueError(const char16_t* message) {
  AlertForeground(kAlertWarningIcon, message != nullptr ? message : u"The value is out of range.", nullptr);
}

void SetTaskDialogEntry(TaskDialogEntry entry) {
  AlertState& s = Alerts();
  s.entry = entry;
  s.entryLooked = false;
  s.found = nullptr;
}

bool TaskDialogsInUse() { return Alerts().taskDialogsInUse; }

// Routes the runtime's alerts to Present. Message and explanation arrive as UTF-8 and are only
// converted and cut here; title and button texts are looked up.
void InstallAlertPresenter() {
  platform::InstallCatalogueLookup();
  SetAlertPresenter([](const AlertRequest& request) -> int {
    SetBusyCursor(false);
    ComposedAlert alert;
    alert.title = AlertTitle();
    alert.message = Fit(bytes::Utf8ToUtf16(request.message), kMessageUnits);
    alert.explanation = Fit(bytes::Utf8ToUtf16(request.explanation), kExplanationUnits);
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
      if (!request.buttons[i].empty()) alert.buttons[i] = AlertText(bytes::Utf8ToUtf16(request.buttons[i]));
    return Present(MainWindowHandle(), request.kind, alert);
  });
}

void ResetAlertState() { Alerts() = AlertState(); }

}  // namespace ui::framework
