/*
 * Runs the two password dialogs and, for the second, applies the accepted change. The accept
 * callbacks receive only a dialog record, so the document and the new password reach them through
 * two file-level variables, set before the dialog runs and emptied after it. A wrong entry goes
 * through Refuse, which alerts, empties the named fields and returns the focus.
 */
#include "app/licence/epar_password_dialogs.h"

#include <string>

#include "app/licence/epar_editor_password.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"

namespace licence {

namespace {

namespace fw = ui::framework;

constexpr std::int16_t kOk = 1, kCancelButton = 2;
constexpr std::int32_t kEnterDialog = 413, kChangeDialog = 412;
constexpr std::int16_t kEnterField = 5603, kOldField = 5503, kNewField = 5504, kVerifyField = 5505;
constexpr std::uint16_t kWarningStyle = 0x20;

// The document the open password dialog checks against.
const epar::Document* g_checked = nullptr;
// Written only on kAccepted, so a refused attempt leaves it empty; ChangeEparPassword reads it
// after the dialog has ended.
std::string g_newPassword;

// The list must name at least one item: its first entry is dereferenced to take the focus, so the
// order decides where retyping starts.
void Refuse(const char16_t* alertKey, std::initializer_list<std::int16_t> emptied) {
  fw::AlertForeground(kWarningStyle, alertKey, nullptr);
  for (std::int16_t item : emptied) fw::SetDialogItemText(item, "");
  fw::FocusAndSelectItem(*emptied.begin());
}

bool EnteredPasswordAccepted(fw::DialogRecord*) {
  if (PasswordOpensLock(*g_checked, fw::ReadDialogItemText(kEnterField))) return true;
  Refuse(u"The password you typed is incorrect. Please retype your current password.", {kEnterField});
  return false;
}

bool PasswordChangeAccepted(fw::DialogRecord*) {
  const std::string newPassword = fw::ReadDialogItemText(kNewField);
  switch (CheckPasswordChange(*g_checked, fw::ReadDialogItemText(kOldField), newPassword,
                              fw::ReadDialogItemText(kVerifyField))) {
    case PasswordChangeCheck::kWrongOldPassword:
      Refuse(u"The password you typed is incorrect. Please retype your current password.", {kOldField});
      return false;
    case PasswordChangeCheck::kNewPasswordsDiffer:
      Refuse(u"The passwords you typed do not match. Please retype the new password.", {kNewField, kVerifyField});
      return false;
    case PasswordChangeCheck::kAccepted:
      g_newPassword = newPassword;
      return true;
  }
  // A result outside the three cases counts as a refusal, with no alert.
  return false;
}

}  // namespace

bool AskEparPassword(const epar::Document& document) {
  g_checked = &document;
  const std::int16_t answer =
      fw::RunDefinedDialog(kEnterDialog, kOk, kCancelButton, EnteredPasswordAccepted,
                           [] { fw::DefineTextItem(kEnterField, ""); });
  g_checked = nullptr;
  return answer == kOk;
}

bool ChangeEparPassword(epar::Document& document) {
  g_checked = &document;
  g_newPassword.clear();
  const bool stored = !StoredPasswordDigest(document).empty();
  const std::int16_t answer =
      fw::RunDefinedDialog(kChangeDialog, kOk, kCancelButton, PasswordChangeAccepted, [&] {
        fw::DefineTextItem(kOldField, "");
        fw::DefineTextItem(kNewField, "");
        fw::DefineTextItem(kVerifyField, "");
        // With no digest stored there is no old password to type, so the field is disabled on its
        // opened event; its text is still passed to CheckPasswordChange.
        if (!stored) {
          fw::SetItemsProcedure(
              [](std::int16_t event, std::int16_t item) {
                if (event == fw::kEventOpened) fw::EnableDialogItem(item, false);
              },
              {kOldField});
        }
      });
  g_checked = nullptr;
  if (answer == kOk) ApplyPasswordChange(document, g_newPassword);
  // Zeros go over the characters first, because clear() by itself need not erase them.
  g_newPassword.assign(g_newPassword.size(), '\0');
  g_newPassword.clear();
  return answer == kOk;
}

}  // namespace licence
