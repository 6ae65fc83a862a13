// Signing a generated TrueType or OpenType font: the file's bytes (with the 'head' directory
// entry's checksum zeroed and the octets 00 01 appended) are signed with the user's
// certificate and PVK key, the signature goes into a new 'DSIG' table, and the font is
// written again. The file on disk is replaced only by a complete signed font; any failure
// leaves it exactly as generated and is answered as a code for the caller to report.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "signing/font_buffer.h"
#include "signing/signing_credentials.h"

namespace signing {

// The signing was cancelled by the user at the password prompt.
inline constexpr int32_t kSignCancelled = -128;

// A password typed or kept for the session: a fixed buffer that is wiped when it is
// cleared or destroyed, so no copy of the password outlives its use.
class SecretText {
 public:
  static constexpr std::size_t kCapacity = 260;  // with the terminating zero
  SecretText() { Clear(); }
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  void Clear();
  // Takes at most kCapacity - 1 characters of `text`.
  void Assign(std::string_view text);
  const char* c_str() const { return text_.data(); }
  // The buffer itself, for a reader that fills it in place (kCapacity octets, zero-terminated).
  char* Buffer() { return text_.data(); }
  bool empty() const { return text_[0] == 0; }

 private:
  std::array<char, kCapacity> text_;
};

// The signing preferences, as the preferences page keeps them.
struct FontSigningSettings {
  bool askPassword = true;  // ask at every signing; otherwise `storedPassword` is used
  bool timeStamp = false;
  std::string certificatePath;  // ".spc" or ".cer"
  std::string privateKeyPath;   // ".pvk"
  const char* storedPassword = nullptr;  // borrowed from the session's settings, never copied
  // The time-stamp service the signature is sent to. There is no built-in service: the
  // signature leaves the machine only for a service named here, and none leaves it unstamped.
  std::string timeStampUrl;
  HttpPostLimits timeStampLimits;
};

// What the signing asks of the user interface. A missing prompt counts as Cancel.
struct FontSigningHooks {
  // Asks for the key file's password; false for Cancel.
  std::function<bool(const std::string& keyPath, SecretText& password)> askPassword;
  // Tells the user the typed password was wrong, before asking again.
  std::function<void()> passwordIncorrect;
  // The progress text (a catalogue key).
  std::function<void(const char* key)> progressText;
};

// Signs the font held in `font` in place, for a document font named `programName` (UTF-16,
// may be empty). Answers 0 with the signed font in the buffer, or a code (5000 to 5004,
// kSignCancelled, -108) with the buffer as it was.
int32_t SignFontStream(FontBuffer& font, const std::u16string& programName, const FontSigningSettings& settings,
                       const FontSigningHooks& hooks, SignatureReport* report = nullptr);

// Signs the font file at `path`: 0 when the file now holds the signed font, or the code of
// the failure (5004 too when the file cannot be read, is not an sfnt font, or the signed font
// cannot be written), the file then being untouched.
int32_t SignFontFile(const std::string& path, const std::u16string& programName, const FontSigningSettings& settings,
                     const FontSigningHooks& hooks, SignatureReport* report = nullptr);

}  // namespace signing
