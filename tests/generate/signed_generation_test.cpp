// Generated TrueType and OpenType files with the program's start-up services: DejaVu Sans
// carrying licence metadata leaves with an "EPAR" table and, with the sign preference on and a
// certificate made at test time, a DSIG table, judged by fontTools and the OpenType sanitizer.
// A signing failure is raised to the caller: the TrueType file stays as generated and
// unsigned, a new OpenType file is taken away.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/fontio/truetype_font_read.h"
#include "app/preferences/preferences.h"
#include "app/shell/generated_font_services.h"
#include "bridge/licence_metadata.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/library_generators.h"
#include "generate/opentype_class.h"
#include "generate/ps_font_generator_class.h"
#include "generate/truetype_class.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/epar/epar_test_helpers.h"
#include "tests/generate/generate_fixture.h"
#include "tests/signing/credentials.h"
#include "tests/support/run_program.h"

namespace generate {
namespace {

namespace pf = app::preferences;
namespace et = epar::testing;

constexpr const char* kLicensedSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Answers the tables of the file fontTools finds, checksums checked, or what it said.
std::string TablesOf(const std::string& path) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "font = TTFont(sys.argv[1], checkChecksums=2, lazy=True)\n"
      "print(' '.join(t for t in ('EPAR', 'DSIG') if t in font.reader.keys()))\n";
  const quill::testing::ProgramResult r = quill::testing::RunProgram({"/usr/bin/python3", "-c", script, path});
  return r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "fontTools: " + r.output;
}

class SignedGeneration : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    record_ = pf::TheRecord();
    pf::TheRecord().fill(0);
    pf::InstallPreferenceStore();
    const signing_test::Credentials& c = signing_test::TestCredentials();
    uint8_t* general = pf::TheRecord().data() + pf::kGeneralOffset;
    general[pf::kSignFonts] = 1;
    std::memcpy(general + pf::kCertificatePath, c.commercial.c_str(), c.commercial.size() + 1);
    std::memcpy(general + pf::kPrivateKeyPath, c.pvk_strong.c_str(), c.pvk_strong.size() + 1);
    std::memcpy(general + pf::kKeyPassword, "pw", 3);
    fontlib::InstallLibraryGenerators();
    InstallTrueTypeMethods();
    InstallOpenTypeMethods();
    app::shell::InstallGeneratedFontServices();
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    app::shell::ReleaseGeneratedFontServices();
    fontlib::ResetLibraryWriters();
    pf::TheRecord() = record_;
    GenerateTest::TearDown();
  }
  // DejaVu Sans read by the program, or a font of five glyphs made here, carrying one section
  // of licence metadata.
  ObjRef LicensedFont(bool dejavu) {
    ObjRef font = kNullObject;
    if (dejavu) {
      font = fontio::TrueTypeFontRead(quill::testing::ReadFileBytes(kLicensedSource), {});
      fonts_.push_back(font);
      NormalizeFontEm(font, kInternalEm);
      PutReal(font, kTagEm, 0, kInternalEm);
    } else {
      font = NewTestFont(1000);
      for (const char* c = "ABHO"; *c != 0; ++c) Glyph(font, *c, 600, 50, 0, 550, 700);
      Glyph(font, ' ', 250, 0, 0, 0, 0);
    }
    auto document = epar::Document::newDocument(1);
    document->addSection(et::section(epar::kInformation, epar::kInformationKind_FULL_EULA_URL, 0, 0,
                                     "https://example.com/eula"));
    bridge::StoreFontEpar(document, font);
    return font;
  }
  // The failure code the generation raised (0: none).
  int16_t Generate(ClassId writer, ObjRef font, uint32_t flags) {
    GenerateFontRequest request;
    request.flags = flags;
    int16_t code = 0;
    TryWithFrame([&] { SendToClass(writer, kMsgGenerateFont, font, &request); }, [&](int16_t c, int32_t) { code = c; });
    return code;
  }
  std::string Written(const char* extension) {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
      if (entry.path().extension() == extension) return entry.path().string();
    }
    return {};
  }

  // What the feature compiler reported, when it did.
  std::string Problems() {
    const std::string path = Written(".txt");
    if (path.empty()) return {};
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  pf::Record record_{};
  quill::testing::ScratchDir scratch_;
  std::filesystem::path saved_;
};

TEST_F(SignedGeneration, GeneratedFilesCarryTheMetadataAndTheSignatureOrStayAsGeneratedWhenSigningFails) {
  if (!quill::testing::FileExists(kLicensedSource)) GTEST_SKIP() << "no DejaVu Sans";
  struct Case {
    const char* name;
    ClassId writer;
    uint32_t flags;
    const char* extension;
    bool dejavu;
    bool kept_when_signing_fails;
  };
  // The OpenType row takes a font of its own: the kit refuses DejaVu Sans as the font library
  // hands it over (two glyphs for U+2126).
  const Case cases[] = {
      {"TrueType", kClassTrueType, 0x40, ".ttf", true, true},
      {"OpenType PS", kClassOpenType, 0x82, ".otf", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ObjRef font = LicensedFont(k.dejavu);
    if (k.writer == kClassOpenType && !fontlib::LocateKit()) {
      std::printf("the font development kit is missing: no OpenType file\n");
      continue;
    }
    ASSERT_EQ(Generate(k.writer, font, k.flags), 0) << Problems();
    const std::string path = Written(k.extension);
    ASSERT_FALSE(path.empty()) << "no " << k.extension << " file";
    EXPECT_EQ(TablesOf(path), "EPAR DSIG");
    const quill::testing::ProgramResult ots =
        quill::testing::RunProgram({"ots-sanitize", path, scratch_.Path("sanitized")});
    EXPECT_EQ(ots.status, 0) << ots.output;
    std::filesystem::remove(path);

    // A certificate that cannot be read: the failure reaches the caller.
    const std::string missing = scratch_.Path("missing.cer");
    uint8_t* general = pf::TheRecord().data() + pf::kGeneralOffset;
    std::string certificate(reinterpret_cast<const char*>(general + pf::kCertificatePath));
    std::memcpy(general + pf::kCertificatePath, missing.c_str(), missing.size() + 1);
    EXPECT_EQ(Generate(k.writer, font, k.flags), 5000);
    std::memcpy(general + pf::kCertificatePath, certificate.c_str(), certificate.size() + 1);
    const std::string failed = Written(k.extension);
    if (k.kept_when_signing_fails) {
      ASSERT_FALSE(failed.empty());
      EXPECT_EQ(TablesOf(failed), "EPAR") << "the file stays as generated, unsigned";
      std::filesystem::remove(failed);
    } else {
      EXPECT_TRUE(failed.empty()) << "the new file is taken away";
    }
  }
}

}  // namespace
}  // namespace generate
