// Signing whole fonts: a real TrueType font signed with certificates and keys made at test
// time, judged by fontTools, the OpenType sanitizer and openssl; every failure leaves the
// generated file as it was.
#include <gtest/gtest.h>

#include <string>

#include "credentials.h"
#include "signing/font_signing.h"

namespace signing {
namespace {

using signing_test::Bytes;
using signing_test::ReadFileBytes;
using signing_test::RunProgram;
using signing_test::TestCredentials;
using signing_test::WriteFileBytes;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kChecker = std::string(QUILL_SOURCE_DIR) + "/tests/signing/signed_font_check.py";

// A scratch folder with a copy of DejaVu Sans to sign.
struct FontCopy {
  // Declared before path, because members are initialised in declaration order and path is built
  // from dir.
  quill::testing::ScratchDir dir;
  std::string path = dir.Path("font.ttf");
  // Stays in memory as the reference for checking whether signing changed the file.
  Bytes original;
  explicit FontCopy(Bytes bytes = ReadFileBytes(kDejaVu)) : original(std::move(bytes)) {
    WriteFileBytes(path, original);
  }
};

// Settings that sign without a prompt, using the strong PVK file whose password is "pw". Tests
// start from these and change single fields, so that a failure can be traced to one input.
FontSigningSettings StoredPasswordSettings(const std::string& certificate, const char* password = "pw") {
  const auto& c = TestCredentials();
  FontSigningSettings s;
  s.askPassword = false;
  s.certificatePath = certificate;
  s.privateKeyPath = c.pvk_strong;
  s.storedPassword = password;
  return s;
}

// Runs the independent checker and openssl on a signed font; answers what they printed when
// one of them refused it, empty when all accept it.
std::string JudgeSignedFont(const std::string& unsigned_path, const std::string& signed_path,
                            const std::string& folder) {
  // Each judge runs even when an earlier one has refused the font, so the answer gathers every
  // complaint.
  std::string problems;
  // Has to run before the openssl step, which reads dsig.p7 and content.bin by relative name from
  // the same folder; nothing else here writes them.
  auto check = RunProgram({{"/usr/bin/python3", kChecker, unsigned_path, signed_path, folder}, "", "", false});
  if (check.status != 0) problems += "checker: " + check.output;
  auto ots = RunProgram({{"ots-sanitize", signed_path, folder + "/sanitized.ttf"}, "", "", false});
  if (ots.status != 0) problems += "ots-sanitize: " + ots.output;
  // The signature is detached, so the signed octets are given by -content. With -noverify openssl
  // skips the certificate chain, which a self-signed test certificate could not pass, but still
  // checks the signature itself.
  auto pkcs7 = RunProgram({{"openssl", "smime", "-verify", "-noverify", "-inform", "DER", "-binary", "-in", "dsig.p7",
                          "-content", "content.bin", "-out", "/dev/null"},
                         folder, "", true});
  if (pkcs7.status != 0) problems += "openssl smime: " + pkcs7.errors;
  return problems;
}

TEST(FontSigning, SignedTrueTypeFontPassesTheJudges) {
  const auto& c = TestCredentials();
  FontCopy font;
  // SignFontFile rewrites font.path in place, so the checker needs a separate copy of the unsigned
  // font to compare with.
  const std::string unsigned_copy = font.dir.Path("unsigned.ttf");
  WriteFileBytes(unsigned_copy, font.original);
  SignatureReport report;
  std::vector<std::string> progress;
  FontSigningHooks hooks;
  hooks.progressText = [&](const char* key) { progress.push_back(key); };
  ASSERT_EQ(SignFontFile(font.path, u"DejaVu Sans", StoredPasswordSettings(c.commercial), hooks, &report), 0);
  // Comparing the whole vector also proves that the text is reported once and that no other text
  // follows.
  EXPECT_EQ(progress, std::vector<std::string>{"Signing OpenType font..."});
  EXPECT_EQ(report.concerns, 0u);
  // Comparing with an empty string makes a failing test print what the judges said.
  EXPECT_EQ(JudgeSignedFont(unsigned_copy, font.path, font.dir.path()), "");

  // Signing the signed font again replaces its signature: one DSIG entry with one signature,
  // over the once-signed file.
  const std::string once = font.dir.Path("once.ttf");
  WriteFileBytes(once, ReadFileBytes(font.path));
  ASSERT_EQ(SignFontFile(font.path, u"", StoredPasswordSettings(c.commercial), {}), 0);
  EXPECT_EQ(JudgeSignedFont(once, font.path, font.dir.path()), "");
}

TEST(FontSigning, BytesBeyondTheTablesDoNotSurviveInTheSignedFont) {
  const auto& c = TestCredentials();
  Bytes padded = ReadFileBytes(kDejaVu);
  // Appends 300000 octets that belong to no table of the font.
  padded.resize(padded.size() + 300000, 0xAB);
  FontCopy font(padded);
  ASSERT_EQ(SignFontFile(font.path, u"", StoredPasswordSettings(c.commercial), {}), 0);
  Bytes signed_font = ReadFileBytes(font.path);
  // The signature may add less than 4096 octets to the plain font. Had the padding been kept, the
  // file would be at least 300000 octets larger and fail here.
  EXPECT_LT(signed_font.size(), ReadFileBytes(kDejaVu).size() + 4096);
  // With checkChecksums=2 fontTools raises an error on a wrong checksum, and the ['DSIG'] lookup
  // raises one when the table is absent. Either ends Python with a nonzero status.
  auto check = RunProgram({{"/usr/bin/python3", "-c",
                            "import sys; from fontTools.ttLib import TTFont; "
                            "TTFont(sys.argv[1], checkChecksums=2)['DSIG']",
                            font.path},
                           "", "", false});
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(FontSigning, FailuresAreReportedAndLeaveTheFileAsGenerated) {
  const auto& c = TestCredentials();
  struct Case {
    const char* name;
    std::string certificate;
    std::string key;
    const char* password;
    bool not_a_font;
    int32_t code;
  };
  // Each row spoils one input and keeps the others valid, so the code tells which one was refused:
  // 5000 the certificate file, 5001 the key file, 5002 the password, 5003 a certificate that does
  // not belong to the key, 5004 the font. For 5003, c.other was made from other_key while the PVK
  // file holds key.
  const Case cases[] = {
      {"certificate file missing", c.folder + "/missing.cer", c.pvk_strong, "pw", false, 5000},
      {"certificate file not a certificate", c.pvk_strong, c.pvk_strong, "pw", false, 5000},
      {"key file missing", c.commercial, c.folder + "/missing.pvk", "pw", false, 5001},
      {"key file not a key", c.commercial, c.commercial, "pw", false, 5001},
      {"stored password wrong", c.commercial, c.pvk_strong, "nope", false, 5002},
      {"no certificate of the key", c.other, c.pvk_strong, "pw", false, 5003},
      {"not an sfnt font", c.commercial, c.pvk_strong, "pw", true, 5004},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FontCopy font(k.not_a_font ? Bytes(5000, 'x') : ReadFileBytes(kDejaVu));
    FontSigningSettings s = StoredPasswordSettings(k.certificate, k.password);
    // Set afterwards because the helper fills in the strong PVK file for every caller.
    s.privateKeyPath = k.key;
    EXPECT_EQ(SignFontFile(font.path, u"", s, {}), k.code);
    EXPECT_EQ(ReadFileBytes(font.path), font.original);
  }
  // A file that cannot be read at all.
  FontSigningSettings s = StoredPasswordSettings(c.commercial);
  // Kept out of the table because there is no file whose contents could be compared afterwards.
  EXPECT_EQ(SignFontFile(c.folder + "/no such font.ttf", u"", s, {}), 5004);
}

TEST(FontSigning, PasswordPromptAsksAgainAfterAWrongPassword) {
  const auto& c = TestCredentials();
  FontSigningSettings s = StoredPasswordSettings(c.commercial, nullptr);
  s.askPassword = true;
  std::vector<std::string> answers;
  // The hooks capture these counters, the answers and the settings by reference, so each block
  // below can reset them and reuse the same hooks.
  int asked = 0, incorrect = 0;
  FontSigningHooks hooks;
  hooks.askPassword = [&](const std::string& key_path, SecretText& password) {
    EXPECT_EQ(key_path, s.privateKeyPath);
    // Running out of answers stands for a user who cancels the prompt. The counter moves only when
    // an answer is given, so asked counts answers, not prompts.
    if (asked >= int(answers.size())) return false;
    password.Assign(answers[size_t(asked++)]);
    return true;
  };
  hooks.passwordIncorrect = [&] { ++incorrect; };

  {
    FontCopy font;
    // The first answer is refused and counted in incorrect, the second opens the key: two answers,
    // one refusal, and a changed file.
    answers = {"wrong", "pw"};
    EXPECT_EQ(SignFontFile(font.path, u"", s, hooks), 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(incorrect, 1);
    EXPECT_NE(ReadFileBytes(font.path), font.original);
  }
  {
    FontCopy font;
    // After the refusal the hook is called again with asked at 1 and one answer in the list, so it
    // returns false and signing ends as cancelled with asked still 1.
    answers = {"wrong"};
    asked = incorrect = 0;
    EXPECT_EQ(SignFontFile(font.path, u"", s, hooks), kSignCancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFileBytes(font.path), font.original);
  }
  {
    FontCopy font;
    answers = {"pw"};
    asked = incorrect = 0;
    // The password is asked for once even though the key file is missing. The result is then 5001
    // and not another prompt, as a missing file is no wrong password.
    s.privateKeyPath = c.folder + "/missing.pvk";
    EXPECT_EQ(SignFontFile(font.path, u"", s, hooks), 5001);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFileBytes(font.path), font.original);
  }
}

TEST(FontSigning, UnreachableTimeStampServiceLeavesTheSignatureUnstamped) {
  const auto& c = TestCredentials();
  FontCopy font;
  FontSigningSettings s = StoredPasswordSettings(c.commercial);
  s.timeStamp = true;
  // A loopback port where no service is expected, so no outside network is needed; the limits
  // below bound the wait.
  s.timeStampUrl = "http://127.0.0.1:1/";
  s.timeStampLimits.connectTimeoutMs = 2000;
  s.timeStampLimits.totalTimeoutMs = 4000;
  SignatureReport report;
  // Preset to the opposite outcome, so that kNoReply below proves that SignFontFile wrote the
  // field.
  report.timeStamp = TimeStampOutcome::kStamped;
  // A missing time stamp does not fail the signing: the result is 0 and the font is still changed.
  EXPECT_EQ(SignFontFile(font.path, u"", s, {}, &report), 0);
  EXPECT_EQ(report.timeStamp, TimeStampOutcome::kNoReply);
  EXPECT_NE(ReadFileBytes(font.path), font.original);
}

TEST(SigningCertificates, EveryFileFormGivesItsCertificates) {
  const auto& c = TestCredentials();
  quill::testing::ScratchDir dir;
  auto base64 = [&](const std::string& in, const std::string& out) {
    ASSERT_EQ(RunProgram({{"openssl", "base64", "-in", in, "-out", out}, "", "", true}).status, 0);
  };
  auto utf16 = [&](const std::string& in, const std::string& out) {
    Bytes text = ReadFileBytes(in), wide;
    // Widens each octet to a little-endian UTF-16 unit, for example 'M' from 4D to 4D 00. This
    // works because Base64 text is plain ASCII; no byte order mark is written.
    for (uint8_t b : text) wide.insert(wide.end(), {b, 0});
    WriteFileBytes(out, wide);
  };
  const std::string pem = dir.Path("c.pem"), b64 = dir.Path("c.b64"), w16 = dir.Path("c.w16");
  const std::string spc_b64 = dir.Path("s.b64"), spc_w16 = dir.Path("s.w16"), spc_pem = dir.Path("s.pem");
  ASSERT_EQ(RunProgram({{"openssl", "x509", "-inform", "DER", "-in", c.commercial, "-out", pem}, "", "", true}).status,
            0);
  base64(c.commercial, b64);
  utf16(b64, w16);
  base64(c.chain_spc, spc_b64);
  utf16(spc_b64, spc_w16);
  ASSERT_EQ(RunProgram({{"openssl", "pkcs7", "-inform", "DER", "-in", c.chain_spc, "-out", spc_pem}, "", "", true})
                .status,
            0);

  struct Case {
    const char* name;
    std::string path;
    int32_t code;
    size_t count;
  };
  // Single certificates give one entry and chain files two, whatever the encoding. The PEM form of
  // the chain carries a PKCS7 marker instead of a certificate one and is expected to be refused
  // with 5000, like a missing file.
  const Case cases[] = {
      {"DER", c.commercial, 0, 1},          {"PEM", pem, 0, 1},
      {"Base64", b64, 0, 1},                {"UTF-16 Base64", w16, 0, 1},
      {"chain DER", c.chain_spc, 0, 2},     {"chain Base64", spc_b64, 0, 2},
      {"chain UTF-16 Base64", spc_w16, 0, 2}, {"chain PEM (another marker)", spc_pem, 5000, 0},
      {"missing", dir.Path("none.cer"), 5000, 0},
  };
  const Bytes commercial = ReadFileBytes(c.commercial);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CertificateList list;
    EXPECT_EQ(ReadSigningCertificates(k.path, list), k.code);
    ASSERT_EQ(list.size(), k.count);
    // The chain keeps file order: the other certificate first, the signer's last.
    const auto& signer = list.empty() ? nullptr : list.back();
    if (signer) {
      ASSERT_TRUE(signer->raw);
      // Whichever form was read, the entry must hold the exact DER octets of the certificate file.
      EXPECT_EQ(Bytes(signer->raw->Data(), signer->raw->Data() + signer->raw->Length()), commercial);
    }
  }
}

TEST(SigningCertificates, CertificatesNotMadeForCodeSigningAreNamed) {
  const auto& c = TestCredentials();
  quill::testing::ScratchDir dir;
  const std::string server = dir.Path("server.cer");
  // Made from the same key as the stored PVK file, so signing can succeed and the purpose is the
  // one thing left to object to.
  ASSERT_EQ(RunProgram({{"openssl", "req", "-x509", "-key", c.key, "-subj", "/CN=Server", "-days", "30", "-addext",
                         "extendedKeyUsage=serverAuth", "-outform", "DER", "-out", server},
                        "", "", true})
                .status,
            0);
  struct Case {
    std::string certificate;
    uint32_t concerns;
  };
  // A concern is a remark, not a failure: all three sign with result 0. A certificate without an
  // extended key usage raises no concern; one limited to serverAuth does.
  for (const Case& k : {Case{server, kCertificateNotForCodeSigning}, Case{c.commercial, 0}, Case{c.no_purpose, 0}}) {
    SCOPED_TRACE(k.certificate);
    FontCopy font;
    SignatureReport report;
    EXPECT_EQ(SignFontFile(font.path, u"", StoredPasswordSettings(k.certificate), {}, &report), 0);
    EXPECT_EQ(report.concerns, k.concerns);
  }
}

}  // namespace
}  // namespace signing
