/*
 * Signs a font file as the user's preferences say and turns the outcome into a failure or alerts.
 * SignFontFile gathers the settings from the preference block, gives the signing module hooks for
 * the password, a wrong password and progress, then judges the code and report it gets back. It
 * does not look at the setting that SigningRequested reads, so callers must ask that first. The
 * password dialog reaches the caller's buffer through one shared pointer, so only one such dialog
 * can run at a time.
 */
#include "app/fontio/font_signing.h"

#include <cstring>

#include "app/preferences/preferences.h"
#include "bytes/utf.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"
#include "ui/framework/work/progress_window.h"

namespace fontio {

namespace {

namespace fw = ui::framework;
namespace pf = app::preferences;

constexpr int16_t kOk = 1, kCancel = 2, kPasswordItem = 4, kKeyPathItem = 5;
constexpr uint16_t kAlertCaution = 32;
constexpr std::size_t kLongestProgramName = 255;

// May be null, so both users test the block before reading a field.
const uint8_t* GeneralBlock() { return static_cast<const uint8_t*>(pf::GetPrefPtr(47)); }

// Copies a field that starts `field` bytes into the block. The search for the terminator stops
// after kTextSize bytes, so a completely filled field does not run into the next one.
std::string Text(const uint8_t* block, int32_t field) {
  const char* text = reinterpret_cast<const char*>(block + field);
  return std::string(text, strnlen(text, pf::kTextSize));
}

// The password typed into the dialog, taken when it ends with OK.
signing::SecretText* g_typed = nullptr;

void FocusPassword(int16_t event, int16_t item) {
  if (event == fw::kEventOpened && item == kPasswordItem) fw::FocusAndSelectItem(kPasswordItem);
}

std::u16string ProgramName(ObjRef font) {
  std::string name;
  if (font == kNullObject || !TagDictCopyString(font, kTagName, &name)) return {};
  // The limit counts UTF-8 bytes before conversion: a name of 300 bytes keeps its first 255.
  if (name.size() > kLongestProgramName) name.resize(kLongestProgramName);
  return bytes::Utf8ToUtf16(name);
}

}  // namespace

bool SigningRequested() {
  const uint8_t* block = GeneralBlock();
  return block != nullptr && block[pf::kSignFonts] != 0;
}

bool AskPrivateKeyPassword(const std::string& keyPath, signing::SecretText& password) {
  password.Clear();
  g_typed = &password;
  const int16_t answer = fw::RunDefinedDialog(
      kPasswordDialog, kOk, kCancel,
      [](fw::DialogRecord*) {
        // This lambda captures nothing, so it finds the buffer through g_typed; the text goes
        // straight there without a string in between.
        fw::ReadDialogItemText(kPasswordItem, g_typed->Buffer(), int(signing::SecretText::kCapacity));
        return true;
      },
      [&] {
        fw::DefineTextItem(kPasswordItem, "");
        fw::DefineTextItem(kKeyPathItem, keyPath.c_str());
        fw::SetItemsProcedure(FocusPassword, {kPasswordItem});
      });
  g_typed = nullptr;
  // Any answer but OK leaves the caller an empty password.
  if (answer != kOk) password.Clear();
  return answer == kOk;
}

int32_t SignFontFile(ObjRef font, const std::string& path) {
  const uint8_t* block = GeneralBlock();
  // Without preferences nothing is signed, yet the answer is 0, as after a signing.
  if (block == nullptr) return 0;
  signing::FontSigningSettings settings;
  settings.askPassword = block[pf::kAskPassword] != 0;
  settings.timeStamp = block[pf::kTimeStamp] != 0;
  settings.certificatePath = Text(block, pf::kCertificatePath);
  settings.privateKeyPath = Text(block, pf::kPrivateKeyPath);
  // The stored password is the session's: it is borrowed from the live record, never copied.
  settings.storedPassword = reinterpret_cast<const char*>(block + pf::kKeyPassword);

  signing::FontSigningHooks hooks;
  hooks.askPassword = AskPrivateKeyPassword;
  hooks.passwordIncorrect = [] {
    fw::AlertKey(kAlertCaution, u"The password you typed is incorrect. Please retype your current password.");
  };
  hooks.progressText = [](const char* key) {
    const std::u16string text = bytes::Utf8ToUtf16(key);
    fw::ProgressSetTextKey(text);
  };
  signing::SignatureReport report;
  const int32_t code = signing::SignFontFile(path, ProgramName(font), settings, hooks, &report);
  // Tested before the general case so that a cancel raises failure 0, as a cancelled file choice
  // does in OpenForWrite, and not an error number.
  if (code == signing::kSignCancelled) Failure(0, 0);
  if (code != 0) Failure(int16_t(code), 0);
  // The font is signed; what the user should still hear of is told, not raised.
  if (report.concerns & (signing::kCertificateExpired | signing::kCertificateNotYetValid))
    fw::AlertKey(kAlertCaution, u"The font was signed with a certificate that is not valid at this time.");
  // The concerns are separate bits, so one signing can show several alerts in turn.
  if (report.concerns & signing::kCertificateNotForCodeSigning)
    fw::AlertKey(kAlertCaution, u"The font was signed with a certificate that is not meant for code signing.");
  if (settings.timeStamp && report.timeStamp != signing::TimeStampOutcome::kStamped)
    fw::AlertKey(kAlertCaution, u"The font was signed without a time stamp: the time-stamp service did not give one.");
  return 0;
}

}  // namespace fontio
