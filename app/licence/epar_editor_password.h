// The editor's password checks: the lock is opened by the password whose digest the metadata
// keeps, and a new password replaces the digest only when the old one is given and the new
// one is typed twice alike.
#pragma once

#include <string>

#include "epar/document.h"

namespace licence {

// The digest text the metadata keeps for a password typed by the user; empty for no password.
std::string PasswordDigest(const std::string& typed);
// The stored digest, empty when the metadata has no password.
std::string StoredPasswordDigest(const epar::Document& document);

// Whether the typed password opens the editor: its digest equals the stored one, or nothing
// is typed and nothing is stored.
bool PasswordOpensLock(const epar::Document& document, const std::string& typed);

enum class PasswordChangeCheck { kAccepted, kWrongOldPassword, kNewPasswordsDiffer };
PasswordChangeCheck CheckPasswordChange(const epar::Document& document, const std::string& oldPassword,
                                        const std::string& newPassword, const std::string& verify);
// Keeps the digest of the new password; an empty one removes the password section.
void ApplyPasswordChange(epar::Document& document, const std::string& newPassword);

}  // namespace licence
