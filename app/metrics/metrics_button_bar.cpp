/*
 * Builds the strip's four child controls from a table and ties the arrow buttons to a loaded text
 * file. Create has to come first, since the other methods find the controls through the window it
 * stores. A successful LoadFile sets the arrows' state, and StepLine then returns the line to
 * show.
 */
#include "app/metrics/metrics_button_bar.h"

#include "bytes/utf.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/controls/button.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

// The catalogue's text of a label, the label itself when the catalogue has none.
std::u16string Localized(const char* key) {
  const std::string text = ui::platform::CatalogText("Localizable", key);
  return bytes::Utf8ToUtf16(text.empty() ? std::string(key) : text);
}

// The controls share one band of the strip: 23 pixels high from y 20.
struct ControlRow {
  int id;
  int left, right;
  DWORD style;
  const char* label;
};
constexpr ControlRow kControls[] = {
    {kPreviousLineButton, 7, 32, BS_PUSHBUTTON | WS_DISABLED, "\xE2\x96\xB2"},
    {kNextLineButton, 38, 63, BS_PUSHBUTTON | WS_DISABLED, "\xE2\x96\xBC"},
    {kTextFileButton, 72, 147, BS_PUSHBUTTON, "Text:"},
    {kKerningBox, 167, 302, BS_AUTOCHECKBOX, "Show kerning"},
};
constexpr int kTop = 20, kHeight = 23;

}  // namespace

void MetricsButtonBar::Create(HWND window) {
  // Stored before the controls are made, because SetKerningTicked at the end looks up the check
  // box through it.
  window_ = window;
  for (const ControlRow& c : kControls) {
    // The arrow labels are symbols and bypass the catalogue; the other labels serve as its keys.
    const std::u16string label = c.id == kPreviousLineButton || c.id == kNextLineButton
                                     ? bytes::Utf8ToUtf16(c.label)
                                     : Localized(c.label);
    CreateWindowExW(0, u"button", label.c_str(), WS_CHILD | WS_VISIBLE | c.style, c.left, kTop, c.right - c.left, kHeight,
                    window, reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
  }
  SetKerningTicked(true);
}

HWND MetricsButtonBar::Control(int id) const { return window_ != nullptr ? GetDlgItem(window_, id) : nullptr; }

void MetricsButtonBar::EnableArrows() {
  // Both arrows depend only on there being text, not on the current line, so neither is disabled
  // at the first or last one.
  EnableWindow(Control(kPreviousLineButton), text_.HasText());
  EnableWindow(Control(kNextLineButton), text_.HasText());
}

bool MetricsButtonBar::LoadFile(const std::string& path) {
  if (!text_.LoadFile(path)) return false;
  EnableArrows();
  return true;
}

std::optional<std::string> MetricsButtonBar::StepLine(int control) {
  if (!text_.HasText()) return std::nullopt;
  if (control == kPreviousLineButton) return text_.PreviousLine();
  if (control == kNextLineButton) return text_.NextLine();
  return std::nullopt;
}

bool MetricsButtonBar::KerningTicked() const {
  // The tick is kept in the control alone, which toggles itself when clicked, so there is no
  // second copy to keep in step.
  return SendMessageW(Control(kKerningBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MetricsButtonBar::SetKerningTicked(bool on) {
  SendMessageW(Control(kKerningBox), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace app::metrics
