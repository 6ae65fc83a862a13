/*
 * Runs the openssl command line to fill a scratch folder with keys, certificates and containers,
 * and hands out their paths in one shared Credentials. The commands in Make depend on each other:
 * the keys come first because the certificates are made from them, and the chain and PVK files are
 * then derived from what is already there. A command that ends with a nonzero status throws and so
 * stops the setup. CertificateFromDer and LoadPemKey turn such files into objects, and answer null
 * on failure instead of throwing.
 */
#include "credentials.h"

#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "signing/ber_decoder.h"

namespace signing_test {


namespace {

void Run(const Credentials& c, std::vector<std::string> argv) {
  ProgramResult r = RunProgram({argv, c.folder, "", true});
  if (r.status != 0) {
    std::string line;
    for (const auto& a : argv) line += a + " ";
    throw std::runtime_error("credential command failed: " + line + "\n" + r.errors);
  }
}

// A self-signed certificate of `key` with the given extension lines, as DER.
void MakeCertificate(const Credentials& c, const std::string& key, const std::string& name,
                     const std::vector<std::string>& extensions, const std::string& der) {
  std::vector<std::string> argv = {"openssl", "req", "-x509", "-key", key, "-subj", "/CN=" + name,
                                   "-days", "30", "-outform", "DER", "-out", der};
  // Each extension becomes its own -addext pair; an empty list, as for the Plain certificate, adds
  // no arguments.
  for (const auto& e : extensions) {
    argv.push_back("-addext");
    argv.push_back(e);
  }
  Run(c, argv);
}

Credentials Make() {
  // Static so that the files outlive this call: the result holds paths into the folder, not the
  // contents.
  static const quill::testing::ScratchDir folder;
  Credentials c;
  // Set before the first at() or Run call, since both build on it.
  c.folder = folder.path();
  auto at = [&](const char* name) { return c.folder + "/" + name; };
  c.key = at("key.pem");
  c.other_key = at("other_key.pem");
  Run(c, {"openssl", "genrsa", "-out", c.key, "1024"});
  Run(c, {"openssl", "genrsa", "-out", c.other_key, "1024"});

  c.commercial = at("commercial.cer");
  c.individual = at("individual.cer");
  c.both = at("both.cer");
  c.no_purpose = at("no_purpose.cer");
  c.other = at("other.cer");
  MakeCertificate(c, c.key, "Commercial",
                  {"extendedKeyUsage=codeSigning,1.3.6.1.4.1.311.2.1.22"}, c.commercial);
  MakeCertificate(c, c.key, "Individual",
                  {"extendedKeyUsage=critical,1.3.6.1.4.1.311.2.1.21"}, c.individual);
  MakeCertificate(c, c.key, "Both",
                  {"keyUsage=digitalSignature",
                   "extendedKeyUsage=1.3.6.1.4.1.311.2.1.21,1.3.6.1.4.1.311.2.1.22",
                   "subjectAltName=DNS:example.test"},
                  c.both);
  MakeCertificate(c, c.key, "Plain", {}, c.no_purpose);
  MakeCertificate(c, c.other_key, "Other",
                  {"extendedKeyUsage=1.3.6.1.4.1.311.2.1.21"}, c.other);

  c.version1 = at("version1.cer");
  // Goes through a signing request that the key then signs itself; neither command is given an
  // extension.
  Run(c, {"openssl", "req", "-new", "-key", c.key, "-subj", "/CN=Version One", "-out", at("v1.csr")});
  Run(c, {"openssl", "x509", "-req", "-in", at("v1.csr"), "-signkey", c.key, "-days", "30",
          "-outform", "DER", "-out", c.version1});

  c.elliptic = at("elliptic.cer");
  Run(c, {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
          "-nodes", "-keyout", at("ec.pem"), "-subj", "/CN=Elliptic", "-days", "30", "-outform",
          "DER", "-out", c.elliptic});

  // PEM certificates can be joined by plain concatenation and DER ones cannot, so both are
  // converted first. The order matters: the certificate reading test expects the signer's
  // certificate last.
  Run(c, {"openssl", "x509", "-inform", "DER", "-in", c.other, "-out", at("chain.pem")});
  Run(c, {"openssl", "x509", "-inform", "DER", "-in", c.commercial, "-out", at("commercial.pem")});
  {
    Bytes chain = ReadFileBytes(at("chain.pem")), second = ReadFileBytes(at("commercial.pem"));
    chain.insert(chain.end(), second.begin(), second.end());
    WriteFileBytes(at("chain.pem"), chain);
  }
  c.chain_spc = at("chain.spc");
  Run(c, {"openssl", "crl2pkcs7", "-nocrl", "-certfile", at("chain.pem"), "-outform", "DER",
          "-out", c.chain_spc});

  c.pvk_strong = at("strong.pvk");
  c.pvk_weak = at("weak.pvk");
  c.pvk_none = at("none.pvk");
  // RC4 comes from the legacy provider, and naming a provider stops the default one from loading
  // by itself, so both are listed.
  const std::vector<std::string> pvk = {"openssl", "rsa", "-provider", "legacy", "-provider",
                                        "default", "-in", c.key, "-outform", "PVK"};
  auto pvk_with = [&](std::vector<std::string> extra) {
    std::vector<std::string> argv = pvk;
    argv.insert(argv.end(), extra.begin(), extra.end());
    Run(c, argv);
  };
  pvk_with({"-pvk-strong", "-passout", "pass:pw", "-out", c.pvk_strong});
  pvk_with({"-pvk-weak", "-passout", "pass:pw", "-out", c.pvk_weak});
  pvk_with({"-pvk-none", "-out", c.pvk_none});

  c.tsa_key = at("tsa_key.pem");
  c.tsa_certificate = at("tsa.pem");
  Run(c, {"openssl", "req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", c.tsa_key,
          "-subj", "/CN=Test Time Stamps", "-days", "30", "-addext",
          "extendedKeyUsage=critical,timeStamping", "-out", c.tsa_certificate});

  // Calls RunProgram directly because Run drops the output, which is what is needed here.
  ProgramResult modulus = RunProgram({{"openssl", "rsa", "-in", c.key, "-noout", "-modulus"}, c.folder, "", true});
  if (modulus.status != 0) throw std::runtime_error("openssl rsa -modulus failed");
  std::string text = modulus.output;
  auto eq = text.find('=');
  // For the line "Modulus=C3A1", '=' is at 7 and the line end at 12, so the text starts at 8 and
  // has 12 - 7 - 1 = 4 digits.
  c.modulus_hex = text.substr(eq + 1, text.find_first_of("\r\n", eq) - eq - 1);
  return c;
}

}  // namespace

// If Make throws, the static stays uninitialised and the next call runs Make again.
const Credentials& TestCredentials() {
  static const Credentials credentials = Make();
  return credentials;
}

// The size is narrowed to int32_t, so the input must stay below 2 GiB.
std::shared_ptr<signing::PKCS7_certificate> CertificateFromDer(const Bytes& der) {
  signing::MemoryStream source;
  source.AttachBorrowed(der.data(), static_cast<int32_t>(der.size()));
  signing::BER_decoder decoder(source);
  auto certificate = std::make_shared<signing::PKCS7_certificate>();
  if (!certificate->Decode(decoder)) return nullptr;
  return certificate;
}

signing::PkeyPtr LoadPemKey(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return nullptr;
  // Without a callback OpenSSL would prompt on the terminal for an encrypted key; the PEM keys
  // made above have no password.
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  return signing::PkeyPtr(key);
}

}  // namespace signing_test
