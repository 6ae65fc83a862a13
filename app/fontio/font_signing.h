// Signing the fonts the generators write, when the preferences ask for it: the signing
// settings come from the general preferences, the key's password from the session's stored
// password or from the "Enter Password" dialog, and failures are raised as the application's
// failures so the generator that called reports them.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "signing/font_signing.h"

namespace fontio {

// The dialog that asks for the private key's password.
inline constexpr int32_t kPasswordDialog = 420;

// Whether generated fonts are to be signed (the "Generate digital signature" preference).
bool SigningRequested();

// Signs the font file just written at `path` for the document font `font` (or none, then the
// signature names no program). Answers 0 when the file holds the signed font. A failure leaves
// the file as generated and is raised with its code (5000 to 5004, or -108) and extra value 0;
// a cancelled password dialog raises code 0.
int32_t SignFontFile(ObjRef font, const std::string& path);

// The "Enter Password" dialog for the key file `keyPath`: true with the typed password in
// `password` for OK, false for Cancel.
bool AskPrivateKeyPassword(const std::string& keyPath, signing::SecretText& password);

}  // namespace fontio
