#include "signing/font_signing.h"

#include <openssl/crypto.h>

#include <climits>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "opentype/dsig_table.h"
#include "opentype/head_table.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "signing/pvk_key.h"

namespace signing {

namespace {

constexpr std::uint32_t kHeadTag = bytes::Tag("head");
constexpr std::uint32_t kDsigTag = bytes::Tag("DSIG");
// Fonts are signed whole in memory, with 32-bit lengths in the signature structures.
constexpr std::uint64_t kLargestFont = std::uint64_t(1) << 30;

// Sets the checkSum field of the 'head' directory entry to 0 in the font's bytes; false
// when the directory has no 'head' entry inside the bytes.
bool ZeroHeadEntryChecksum(std::vector<std::uint8_t>& font) {
  bytes::Reader in(font.data(), font.size());
  in.Skip(4);
  const std::uint16_t count = in.U16();
  for (std::uint16_t i = 0; in.ok() && i < count; ++i) {
    const std::size_t entry = 12 + std::size_t(i) * 16;
    if (!in.Seek(entry)) return false;
    if (in.U32() == kHeadTag && in.Contains(entry + 4, 4)) {
      std::memset(font.data() + entry + 4, 0, 4);
      return true;
    }
  }
  return false;
}

// The password the key is read with: asked (and checked against the key file) or stored.
int32_t SettlePassword(const FontSigningSettings& settings, const FontSigningHooks& hooks, SecretText& password) {
  if (!settings.askPassword) {
    password.Assign(settings.storedPassword != nullptr ? settings.storedPassword : "");
    return kSignedOk;
  }
  for (;;) {
    password.Clear();
    if (!hooks.askPassword || !hooks.askPassword(settings.privateKeyPath, password)) return kSignCancelled;
    const int32_t check = CheckPrivateKeyPassword(settings.privateKeyPath, password.c_str());
    if (check != kKeyPasswordInvalid) return check;
    if (hooks.passwordIncorrect) hooks.passwordIncorrect();
  }
}

}  // namespace

SecretText::~SecretText() { Clear(); }

void SecretText::Clear() { OPENSSL_cleanse(text_.data(), text_.size()); }

void SecretText::Assign(std::string_view text) {
  Clear();
  const std::size_t n = std::min(text.size(), kCapacity - 1);
  std::memcpy(text_.data(), text.data(), n);
}

int32_t SignFontStream(FontBuffer& font, const std::u16string& programName, const FontSigningSettings& settings,
                       const FontSigningHooks& hooks, SignatureReport* report) {
  if (hooks.progressText) hooks.progressText("Signing OpenType font...");
  SecretText password;
  const int32_t settled = SettlePassword(settings, hooks, password);
  if (settled != kSignedOk) return settled;

  const std::size_t length = font.Bytes().size();
  if (length > kLargestFont) return kSignFailed;

  // The font object empties the process-wide table factory when it goes, whatever happens;
  // it starts from an empty one so no table of another font joins this one.
  otf::TableFactory::Destroy();
  otf::OpenTypeFont reading;
  if (!reading.ReadRaw(font)) return kSignFailed;
  auto* head = otf::TableFactory::Instance().Get<otf::HEADTable>(kHeadTag);
  if (head == nullptr) return kSignFailed;
  head->ZeroCheckSumAdjustment();
  // A signature already in the font is dropped: the new one replaces it.
  otf::TableFactory::Instance().RemoveTable(kDsigTag);
  auto* dsig = dynamic_cast<otf::DSIGTable*>(otf::TableFactory::Instance().CreateTable(kDsigTag, false));
  if (dsig == nullptr) return kSignFailed;

  // The signed data: the file with the head entry's checksum zeroed, then 00 01.
  std::vector<std::uint8_t> data = font.Bytes();
  if (!ZeroHeadEntryChecksum(data)) return kSignFailed;
  data.push_back(0);
  data.push_back(1);

  SignatureOptions options;
  options.programName = programName.empty() ? nullptr : programName.c_str();
  options.timeStampUrl = settings.timeStamp && !settings.timeStampUrl.empty() ? settings.timeStampUrl.c_str() : nullptr;
  options.timeStampLimits = settings.timeStampLimits;
  std::vector<std::uint8_t> blob;
  const int32_t signed_code =
      LoadSigningCredentialsAndSign(data.data(), int32_t(data.size()), settings.certificatePath, settings.privateKeyPath,
                                    password.c_str(), options, blob, report);
  password.Clear();
  if (signed_code != kSignedOk) return signed_code;
  dsig->AddSignature(blob.data(), std::uint32_t(blob.size()));

  // The signed font is laid out afresh, so nothing of the old bytes stays behind its end.
  FontBuffer signed_font;
  if (!reading.Write(signed_font)) return kSignOutOfMemory;
  font.Bytes() = std::move(signed_font.Bytes());
  font.Seek(0);
  return kSignedOk;
}

int32_t SignFontFile(const std::string& path, const std::u16string& programName, const FontSigningSettings& settings,
                     const FontSigningHooks& hooks, SignatureReport* report) {
  std::vector<std::uint8_t> bytes;
  if (!bytes::ReadWholeFile(path, &bytes, kLargestFont)) return kSignFailed;
  FontBuffer font(std::move(bytes));
  const int32_t code = SignFontStream(font, programName, settings, hooks, report);
  if (code != kSignedOk) return code;
  return bytes::ReplaceFile(path, font.Bytes()) ? kSignedOk : kSignFailed;
}

}  // namespace signing
