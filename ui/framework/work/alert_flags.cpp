/*
 * Splits a flags word into button set, icon and default button by its masks, and looks each part
 * up for a task dialog or a message box. Both functions share kButtonSets, so its rows must stay
 * in the order of the button set constants.
 */
#include "ui/framework/work/alert_flags.h"

namespace ui::framework {

namespace {

struct ButtonSetStyle {
  DWORD taskButtons;
  UINT messageBoxType;
};
// Indexed by the button set.
constexpr ButtonSetStyle kButtonSets[] = {
    {TDCBF_OK_BUTTON, MB_OK},
    {TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON, MB_OKCANCEL},
    {TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON, MB_RETRYCANCEL},
    {TDCBF_YES_BUTTON | TDCBF_NO_BUTTON, MB_YESNO},
    {TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON, MB_YESNOCANCEL},
    {0, MB_ABORTRETRYIGNORE},
};

struct IconStyle {
  uint16_t flag;
  UINT messageBoxIcon;
};
constexpr IconStyle kIcons[] = {
    {kAlertInformationIcon, MB_ICONINFORMATION},
    {kAlertWarningIcon, MB_ICONWARNING},
    {kAlertErrorIcon, MB_ICONERROR},
};

LPCWSTR TaskIcon(uint16_t icon) {
  switch (icon) {
    case kAlertInformationIcon: return TD_INFORMATION_ICON;
    case kAlertWarningIcon: return TD_WARNING_ICON;
    case kAlertErrorIcon: return TD_ERROR_ICON;
    default: return nullptr;
  }
}

}  // namespace

DWORD AlertButtonsForFlags(uint16_t flags, LPCWSTR* icon, int* defaultIndex) {
  const uint16_t set = flags & kAlertButtonSetMask;
  const uint16_t iconBits = flags & kAlertIconMask;
  if (icon != nullptr) *icon = TaskIcon(iconBits);
  // Any default bits give 1, so 0x200 yields index 1 just as 0x100 does.
  if (defaultIndex != nullptr) *defaultIndex = (flags & kAlertDefaultMask) != 0 ? 1 : 0;
  if (set == kAlertOneButton && (iconBits == kAlertWarningIcon || iconBits == kAlertErrorIcon))
    return TDCBF_CLOSE_BUTTON;
  // Set 5 has no task dialog buttons and 6 to 15 lie past the table, so all of these give 0.
  return set < kAlertAbortRetryIgnore ? kButtonSets[set].taskButtons : 0;
}

UINT MessageBoxStyleForFlags(uint16_t flags) {
  const uint16_t set = flags & kAlertButtonSetMask;
  UINT style = set <= kAlertAbortRetryIgnore ? kButtonSets[set].messageBoxType : MB_OK;
  for (const IconStyle& i : kIcons)
    if ((flags & kAlertIconMask) == i.flag) style |= i.messageBoxIcon;
  const UINT defaultButton = (flags & kAlertDefaultMask) >> 8;  // 1..3: the second to fourth
  // Shifting back gives the MB_DEFBUTTON value: 0x0200 becomes 2, then 0x200, the third button; 4
  // to 15 add nothing.
  if (defaultButton >= 1 && defaultButton <= 3) style |= defaultButton << 8;
  return style;
}

}  // namespace ui::framework
