/*
 * Signs data with a certificate file and a PVK key, from loading both to the finished PKCS #7
 * blob. The certificate file is read by trial: a fresh source for each attempt presents the file
 * in one form, and a decoder accepts or rejects it. Signing digests the data, builds the signed
 * blob, notes concerns about the signer's certificate and then asks for a time stamp. A stamp that
 * cannot be had does not fail the signing.
 */
#include "signing/signing_credentials.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

#include "signing/authenticode.h"
#include "signing/base64_streams.h"
#include "signing/ber_decoder.h"
#include "signing/pvk_key.h"
#include "signing/streams.h"

namespace signing {

namespace {

constexpr char kPemCertificateMarker[] = "-----BEGIN CERTIFICATE-----";
constexpr int32_t kPemMarkerLength = sizeof(kPemCertificateMarker) - 1;

// The four source forms of the certificate file, tried in this order.
enum class SourceForm { kDer, kPem, kBase64, kUtf16Base64 };
constexpr SourceForm kSourceForms[] = {SourceForm::kDer, SourceForm::kPem, SourceForm::kBase64,
                                       SourceForm::kUtf16Base64};

// The bytes of the certificate file in one form, as a decoder source; false when this form
// does not apply to the file (a PEM reading of a file that does not start with the marker).
class CertificateSource {
 public:
  bool Open(const std::string& path, SourceForm form) {
    file_.Open(path);
    switch (form) {
      case SourceForm::kDer:
        source_ = &file_;
        return true;
      case SourceForm::kPem: {
        // A file too short for the marker and one byte more (27 + 1) is ruled out before Read
        // could throw. On success the file stands just past the marker, and the Base64 text is
        // read from there.
        if (file_.Remaining() < kPemMarkerLength + 1) return false;
        char marker[kPemMarkerLength];
        file_.Read(marker, kPemMarkerLength);
        if (std::memcmp(marker, kPemCertificateMarker, kPemMarkerLength) != 0) return false;
        base64_.SetSource(&file_);
        source_ = &base64_;
        return true;
      }
      case SourceForm::kBase64:
        base64_.SetSource(&file_);
        source_ = &base64_;
        return true;
      case SourceForm::kUtf16Base64:
        wide_.SetSource(&file_);
        source_ = &wide_;
        return true;
    }
    return false;
  }
  InputStream& Source() { return *source_; }

 private:
  FileStream file_;
  Base64InStream base64_;
  UniBase64InStream wide_;
  // Points at one of the members above, so it lives as long as this object, which cannot be copied
  // because FileStream cannot. Null until Open has answered true.
  InputStream* source_ = nullptr;
};

bool ReadOneCertificate(InputStream& source, CertificateList& out) {
  BER_decoder decoder(source);
  auto entry = std::make_shared<PKCS7_certificate>();
  if (!entry->Decode(decoder)) return false;
  out.push_back(std::move(entry));
  return true;
}

bool ReadCertificateChain(InputStream& source, CertificateList& out) {
  BER_decoder decoder(source);
  PKCS7_SignedData signed_data;
  if (!signed_data.Decode(decoder)) return false;
  for (const auto& entry : signed_data.certificates) {
    // The type code is checked before the cast; other kinds of entry are skipped. Sharing the
    // pointer keeps a certificate alive after signed_data is gone.
    if (entry->TypeCode() == FourCC("P7EC")) out.push_back(std::static_pointer_cast<PKCS7_certificate>(entry));
  }
  return !out.empty();
}

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr ToX509(const PKCS7_certificate& entry) {
  if (!entry.raw) return nullptr;
  // Encode with no output only measures, so the buffer fits exactly. d2i_X509 moves the pointer it
  // is given, hence the separate cursor.
  const int32_t n = entry.raw->Encode(nullptr);
  std::vector<uint8_t> der(static_cast<size_t>(n));
  MemoryStream out;
  out.AttachBorrowed(der.data(), n);
  entry.raw->Encode(&out);
  const unsigned char* cursor = der.data();
  return X509Ptr(d2i_X509(nullptr, &cursor, n));
}

}  // namespace

int32_t ReadSigningCertificates(const std::string& path, CertificateList& out) {
  out.clear();
  // Tries all four forms as a single certificate, then all four as a SignedData. A DER SignedData
  // is thus accepted at the fifth attempt, once the four single readings have failed. The file is
  // opened anew each time, because a failed attempt may have consumed part of it.
  for (bool chain : {false, true}) {
    for (SourceForm form : kSourceForms) {
      try {
        CertificateSource source;
        if (!source.Open(path, form)) continue;
        const bool read = chain ? ReadCertificateChain(source.Source(), out) : ReadOneCertificate(source.Source(), out);
        if (read) return kSignedOk;
      } catch (const error& e) {
        // A file that does not open would fail in the other forms too, so the search ends here;
        // another error only rules out this form.
        if (e.code == kErrFileOpen) {
          out.clear();
          return kSignCertificateInvalid;
        }
      }
      out.clear();
    }
  }
  return kSignCertificateInvalid;
}

uint32_t SignerCertificateConcerns(const CertificateList& certificates, EVP_PKEY* key) {
  for (const auto& entry : certificates) {
    X509Ptr certificate = entry ? ToX509(*entry) : nullptr;
    if (!certificate || EVP_PKEY_eq(X509_get0_pubkey(certificate.get()), key) != 1) continue;
    uint32_t concerns = 0;
    // X509_cmp_current_time answers a negative value for a time not later than now, a positive one
    // for a later time, and 0 on error, which sets neither bit.
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) < 0) concerns |= kCertificateExpired;
    if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0) concerns |= kCertificateNotYetValid;
    // A certificate without an extended key usage extension is not limited by one, so it raises no
    // concern here.
    if ((X509_get_extension_flags(certificate.get()) & EXFLAG_XKUSAGE) != 0 &&
        (X509_get_extended_key_usage(certificate.get()) & XKU_CODE_SIGN) == 0) {
      concerns |= kCertificateNotForCodeSigning;
    }
    return concerns;
  }
  return 0;
}

int32_t SignDigestWithCredentials(const uint8_t* data, int32_t length, const CertificateList& certificates,
                                  EVP_PKEY* key, const SignatureOptions& options, std::vector<uint8_t>& blob,
                                  SignatureReport* report) {
  blob.clear();
  std::vector<uint8_t> content;
  std::vector<uint8_t> unstamped;
  try {
    // The first call measures, the second fills a buffer of that size. content must outlive the
    // request, which holds a pointer into it.
    const int32_t n = DigestIndirectData(data, length, options.digestKind, nullptr, 0);
    if (n < 0) return kSignFailed;
    content.assign(static_cast<size_t>(n), 0);
    if (DigestIndirectData(data, length, options.digestKind, content.data(), n) < 0) return kSignFailed;

    AuthenticodeSignRequest request;
    request.certificates = certificates;
    request.content = content.data();
    request.contentLength = n;
    request.digestKind = options.digestKind;
    request.statementKind = options.statementKind;
    request.programName = options.programName;
    request.moreInfoUrl = options.moreInfoUrl;
    request.outBlob = &unstamped;
    request.key = key;
    const int32_t built = BuildAuthenticodeSignedData(request);
    if (built == kErrNoMatchingCertificate) return kSignCertificateNotMatching;
    if (built < 0) return kSignFailed;
    unstamped.resize(static_cast<size_t>(built));
  } catch (const error&) {
    return kSignFailed;
  }

  // Reached only once the blob is built, so a failed signing leaves the report as it was.
  if (report != nullptr) report->concerns = SignerCertificateConcerns(certificates, key);
  TimeStampOutcome outcome = TimeStampOutcome::kNoReply;
  std::vector<uint8_t> stamped;
  const int32_t stamped_length =
      options.timeStampUrl == nullptr
          ? -1
          : AddTimeStamp(unstamped.data(), static_cast<int32_t>(unstamped.size()), stamped, options.timeStampUrl,
                         options.timeStampLimits, &outcome);
  if (report != nullptr) report->timeStamp = outcome;
  // AddTimeStamp can answer a length for a blob it encoded again without a stamp, so the outcome
  // is tested too. Otherwise the blob as first built is kept.
  if (stamped_length >= 1 && outcome == TimeStampOutcome::kStamped) {
    stamped.resize(static_cast<size_t>(stamped_length));
    blob = std::move(stamped);
  } else {
    blob = std::move(unstamped);
  }
  return kSignedOk;
}

int32_t LoadSigningCredentialsAndSign(const uint8_t* data, int32_t length, const std::string& certificatePath,
                                      const std::string& keyPath, const char* password,
                                      const SignatureOptions& options, std::vector<uint8_t>& blob,
                                      SignatureReport* report) {
  CertificateList certificates;
  // The certificates come first: with both files bad the answer is kSignCertificateInvalid.
  if (ReadSigningCertificates(certificatePath, certificates) != kSignedOk) return kSignCertificateInvalid;

  RsaKey key;
  int32_t read = kErrNotKeyFile;
  try {
    FileStream file;
    file.Open(keyPath);
    read = ReadPVKPrivateKey(file, password, key);
  } catch (const error&) {
    read = kErrNotKeyFile;
  }
  // A wrong password is told apart; other failures, a file that does not open included, count as a
  // bad key file.
  if (read != 0 || key.Empty()) return read == kErrWrongPassword ? kSignPasswordInvalid : kSignKeyFileInvalid;
  return SignDigestWithCredentials(data, length, certificates, key.Get(), options, blob, report);
}

}  // namespace signing
