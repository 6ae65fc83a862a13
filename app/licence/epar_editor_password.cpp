#include "app/licence/epar_editor_password.h"

#include "app/licence/epar_editor_panes.h"
#include "app/licence/epar_entries.h"
#include "epar/manager.h"

namespace licence {

std::string PasswordDigest(const std::string& typed) {
  if (typed.empty()) return {};
  epar::SmartPtr<epar::UString> text = epar::UString::newUString(typed.c_str(), false);
  epar::SmartPtr<epar::UString> digest = epar::EPARManager::instance().hashPassword(text.get());
  const char* utf8 = digest ? digest->utf8() : nullptr;
  return utf8 != nullptr ? utf8 : std::string();
}

std::string StoredPasswordDigest(const epar::Document& document) {
  return GetEparEntry(document, kPasswordId, 0).text;
}

bool PasswordOpensLock(const epar::Document& document, const std::string& typed) {
  const std::string stored = StoredPasswordDigest(document);
  if (typed.empty()) return stored.empty();
  return !stored.empty() && PasswordDigest(typed) == stored;
}

PasswordChangeCheck CheckPasswordChange(const epar::Document& document, const std::string& oldPassword,
                                        const std::string& newPassword, const std::string& verify) {
  const std::string stored = StoredPasswordDigest(document);
  if (!stored.empty() && (oldPassword.empty() || PasswordDigest(oldPassword) != stored)) {
    return PasswordChangeCheck::kWrongOldPassword;
  }
  if (newPassword != verify) return PasswordChangeCheck::kNewPasswordsDiffer;
  return PasswordChangeCheck::kAccepted;
}

void ApplyPasswordChange(epar::Document& document, const std::string& newPassword) {
  epar::SmartPtr<epar::Section> section = document.section(kPasswordId, 0);
  if (section && newPassword.empty()) {
    document.removeSection(section);
    return;
  }
  if (!section) {
    section = epar::Section::newSection(kPasswordId);
    document.addSection(section);
  }
  const std::string digest = PasswordDigest(newPassword);
  if (digest.empty()) {
    section->removeString(epar::kPrimaryLanguage);
  } else {
    section->setString(epar::kPrimaryLanguage, epar::UString::newUString(digest.c_str(), false));
  }
}

}  // namespace licence
