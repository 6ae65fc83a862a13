// The generation driver: which writer class and side-file writers each choice reaches (with
// the line ends of the platform during the call), a format whose writer class is missing,
// and whole runs through the dialog that write files into the output folder.
#include "generate/generation_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_write.h"
#include "generate/opentype_class.h"
#include "generate/ps_font_generator_class.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/dialog_input.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/modal_script.h"
#include "tests/support/run_program.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/progress_window.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace generate {
namespace {

namespace fw = ui::framework;

// Runs the generation driver at two levels: GenerateSideFiles directly with chosen options, and
// GenerateFontFiles with a scripted dialog. For routing tests the writers' methods are replaced by
// recorders that append to the shared list returned here, so the order of calls can be compared.
// Other tests let real writers fill the output folder and look at the files. Alerts are collected
// instead of shown, and raised failures are caught as codes. The list outlives a test, so
// DriverTest empties it during set-up.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Records a writer class's request instead of writing.
template <ClassId cls>
intptr_t RecordGenerate(uint32_t, MessageArgs a) {
  const auto* request = a.Ptr<const GenerateFontRequest>(1);
  char flags[16];
  std::snprintf(flags, sizeof flags, "%X", request->flags);
  // The line end mode is read during the call, because the driver may have another mode selected
  // once the writer has returned.
  Calls().push_back(std::string(ClassName(cls)) + " " + flags + " ends " + std::to_string(GetLineEndMode()));
  return 0;
}
// The class is a template argument, so the recorded name is that of the class whose method was
// replaced.
template <ClassId cls>
intptr_t RecordSideFile(uint32_t, MessageArgs) {
  Calls().push_back(ClassName(cls));
  return 0;
}

class DriverTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    Calls().clear();
    alerts_.clear();
    SetAlertPresenter([](const AlertRequest& request) {
      alerts_.push_back(request.message + "|" + request.explanation);
      return 1;
    });
  }
  void TearDown() override {
    for (const auto& [cls, message, method] : saved_) DefineMethod(cls, message, method);
    winapi::headless::SetIdleHandler({});
    ResetAlertHooks();
    fw::ResetDialogManager();
    fw::ResetProgressWindow();
    GenerationTest::TearDown();
  }
  void Replace(ClassId cls, MessageId message, Method method) {
    saved_.push_back({cls, message, LookupMethod(cls, message)});
    DefineMethod(cls, message, method);
  }
  // The INF writer is not replaced, so a choice with INF leaves a real TestFont.inf in the folder.
  // TrueType is not replaced either, and the routing table therefore has no row with format 2.
  void RecordWriters() {
    Replace(kClassPSFontGenerator, kMsgGenerateFont, RecordGenerate<kClassPSFontGenerator>);
    Replace(kClassOpenType, kMsgGenerateFont, RecordGenerate<kClassOpenType>);
    Replace(kClassPFMWrite, kMsgFMWrite, RecordSideFile<kClassPFMWrite>);
    Replace(kClassAFMWrite, kMsgFMWrite, RecordSideFile<kClassAFMWrite>);
  }
  // GenerateSideFiles as the driver runs it: the choices stored, the font being generated
  // into the output folder.
  int16_t Generate(const GenerateFontsOptions& options) {
    Store(options);
    CurrentGenerationRun().font = font_;
    ChooseOutputFolder();
    int16_t code = 0;
    TryWithFrame([&] { GenerateSideFiles(font_, options); }, [&](int16_t c, int32_t) { code = c; });
    // A failure is caught by the handler above, so the run is ended on that path too and the next
    // call starts without the old font and folder.
    EndGenerationRun();
    return code;
  }
  struct Saved {
    ClassId cls;
    MessageId message;
    Method method;
  };
  std::vector<Saved> saved_;
  // The presenter captures nothing and can reach only a static list. It is shared by the tests, so
  // SetUp clears it.
  static inline std::vector<std::string> alerts_;
};

// Fields not named here keep their defaults, including the mode and overwrite.
GenerateFontsOptions Choice(int16_t platform, int16_t format, uint8_t afm, uint8_t pfm, uint8_t inf) {
  GenerateFontsOptions o;
  o.platform = platform;
  o.format = format;
  o.afm = afm;
  o.pfm = pfm;
  o.inf = inf;
  return o;
}

TEST_F(DriverTest, EachChoiceReachesItsWriterAndItsSideFilesOnly) {
  RecordWriters();
  SetLineEndMode(1);
  // For 2,4 with all side files the recorders show the font writer first, then PFM, then AFM. The
  // last row, 1,3, is no format of its platform: nothing is called or written, and no failure is
  // raised.
  const struct {
    GenerateFontsOptions options;
    std::vector<std::string> calls;
    std::vector<std::string> files;
  } cases[] = {
      // The library writes the side files of Windows Type 1 as the stored record says.
      {Choice(2, 3, 0, 1, 0), {"PSFontGenerator 80000082 ends 0"}, {}},
      {Choice(2, 4, 1, 1, 1), {"PSFontGenerator 8100 ends 0", "PFMWrite", "AFMWrite"}, {"TestFont.inf"}},
      {Choice(2, 5, 1, 0, 0), {"PSFontGenerator 80000084 ends 0", "AFMWrite"}, {}},
      // Easy on Unix turns AFM on, but OpenType has none.
      {Choice(3, 1, 1, 0, 0), {"OpenType 80000083 ends 2"}, {}},
      {Choice(3, 3, 1, 0, 0), {"PSFontGenerator 80000083 ends 2"}, {}},
      {Choice(1, 1, 1, 1, 1), {"OpenType 80000082 ends 1"}, {}},
      {Choice(1, 3, 1, 1, 1), {}, {}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    // The folder starts empty for each row, so the files found belong to that choice alone.
    std::filesystem::remove_all(output_);
    std::filesystem::create_directories(output_);
    EXPECT_EQ(Generate(c.options), 0);
    EXPECT_EQ(Calls(), c.calls) << c.options.platform << "," << c.options.format;
    EXPECT_EQ(OutputFiles(), c.files) << c.options.platform << "," << c.options.format;
    EXPECT_EQ(GetLineEndMode(), LineEndModeForKind(LineEndModeOfPlatform(c.options.platform)))
        << "the platform's mode again after the writer";
  }
}

TEST_F(DriverTest, AWriterClassNotBuiltYetIsNamedAndWritesNothing) {
  if (ClassRespondsTo(kClassTrueType, kMsgGenerateFont)) GTEST_SKIP() << "the TrueType class is built";
  // Forgets an earlier notice, so the name checked below must come from this run.
  ClearLastPendingService();
  EXPECT_EQ(Generate(Choice(1, 2, 0, 0, 0)), kErrPendingService);
  EXPECT_NE(LastPendingService().service.find("TrueType"), std::string::npos) << LastPendingService().service;
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(DriverTest, BitmapSizesTextBecomesTheRequestsSizes) {
  std::array<int16_t, kBitmapSizeSlots> sizes{};
  int16_t count = 0;
  ASSERT_TRUE(ParseBitmapSizes("9,12-14", &sizes, &count));
  EXPECT_EQ(count, 4);
  // The range 12-14 is spelled out, which makes four sizes with the 9. The fifth slot is compared
  // as well, because 0x7FFF marks the end of the list.
  EXPECT_EQ((std::vector<int16_t>(sizes.begin(), sizes.begin() + 5)), (std::vector<int16_t>{9, 12, 13, 14, 0x7FFF}));
  EXPECT_FALSE(ParseBitmapSizes("9,x", &sizes, &count));
  // Text that cannot be parsed resets the count, so the 4 from the previous call does not remain.
  EXPECT_EQ(count, 0);
}

using testing::Choose;
using testing::Click;

TEST_F(DriverTest, AType3RunWritesTheFontAndItsSideFilesThenNumbersTheNextRun) {
  KeepOutputFolder();
  // The dialog's input for a Type 3 run: item 12 takes platform 2 and item 13 takes format 4.
  // Click(1) accepts the dialog, where Click(2) would cancel it.
  const auto advancedType3 = [] {
    Click(4);
    Choose(12, 2);
    Choose(13, 4);
    Choose(31, 1);
    Choose(32, 1);
    Click(1);
  };
  GenerateFontsOptions record;
  {
    // The script must exist before the call, since GenerateFontFiles runs the dialog itself and
    // returns only when the run is over.
    quill_test::ModalScript script({advancedType3});
    GenerateFontFiles(font_, record, false);
  }
  EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"TestFont.afm", "TestFont.pfa", "TestFont.pfm"}));
  std::ifstream font(output_ + "/TestFont.pfa");
  std::string first;
  // The first line is read up to a carriage return. "%!" is how a PostScript file begins.
  std::getline(font, first, '\r');
  EXPECT_EQ(first.substr(0, 2), "%!");
  EXPECT_FALSE(GenerationRunning()) << "the run's font and folder are cleared";
  EXPECT_FALSE(fw::ProgressIsOpen());
  EXPECT_EQ(StoredGenerateOptions(), record) << "the choices are kept in the preferences";
  EXPECT_EQ(record.mode, kModeAdvanced);
  {
    quill_test::ModalScript script({advancedType3});
    GenerateFontFiles(font_, record, true);
  }
  // Overwriting is off, so the second run numbers all three names alike and leaves the first files
  // in place. The numbered names sort first because a space comes before a dot.
  EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"TestFont 2.afm", "TestFont 2.pfa", "TestFont 2.pfm",
                                                     "TestFont.afm", "TestFont.pfa", "TestFont.pfm"}));
}

TEST_F(DriverTest, CancelAndFailuresEndTheRunCleanly) {
  KeepOutputFolder();
  GenerateFontsOptions record;
  {
    quill_test::ModalScript script({[] { Click(2); }});
    GenerateFontFiles(font_, record, true);
  }
  EXPECT_TRUE(OutputFiles().empty());
  EXPECT_FALSE(GenerationRunning());

  // Feature-file problems end in the alert naming the problems file, not in a failure.
  Replace(kClassOpenType, kMsgGenerateFont, [](uint32_t, MessageArgs) -> intptr_t {
    Failure(kErrFeatureProblems, 0);
    return 0;
  });
  {
    quill_test::ModalScript script({[] { Click(1); }});
    // The code starts at 1 and becomes 0 only when GenerateFontFiles returns normally. A raised
    // failure would put its own code there instead.
    int16_t code = 1;
    TryWithFrame([&] { GenerateFontFiles(font_, record, true); code = 0; }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, 0);
  }
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0], "Cannot generate font.|OpenType font cannot be generated. Please see \"Test.problems.txt\" for details.");
  EXPECT_FALSE(fw::ProgressIsOpen());

  Replace(kClassOpenType, kMsgGenerateFont, [](uint32_t, MessageArgs) -> intptr_t {
    Failure(5, 0);
    return 0;
  });
  {
    quill_test::ModalScript script({[] { Click(1); }});
    // Here the code starts at 0, so a run that swallowed the failure would not pass.
    int16_t code = 0;
    TryWithFrame([&] { GenerateFontFiles(font_, record, true); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, 5) << "other failures are raised again";
  }
  // The progress window and the run's state must be cleared even though the failure leaves
  // GenerateFontFiles by way of the handler.
  EXPECT_FALSE(fw::ProgressIsOpen());
  EXPECT_FALSE(GenerationRunning());
}

// Works with the library's real OpenType writer and a font that has something to write: four
// letters drawn as rectangles 500 by 700 in an advance of 600, and a space.
class OpenTypeGenerationTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    fontlib::InstallLibraryGenerators();
    InstallOpenTypeMethods();
    for (const char* c = "ABHO"; *c != 0; ++c) Glyph(font_, *c, 600, 50, 0, 550, 700);
    // With left and right equal, Glyph adds no path, so the space has only its width.
    Glyph(font_, ' ', 250, 0, 0, 0, 0);
  }
  void TearDown() override {
    // A test may install a file service that fails. Clearing the services keeps it from reaching
    // later tests.
    SetOpenTypeFileServices({});
    DriverTest::TearDown();
  }
};

TEST_F(OpenTypeGenerationTest, TheLibraryWritesAnOpenTypeFontTheSanitizerAccepts) {
  if (!fontlib::LocateKit()) GTEST_SKIP() << "the font development kit is missing";
  // The old content is 7 bytes long, so a size above 100 shows that the file was really replaced.
  std::ofstream(output_ + "/TestFont.otf") << "earlier";
  GenerateFontsOptions options = Choice(1, 1, 0, 0, 0);
  options.overwrite = 1;
  ASSERT_EQ(Generate(options), 0);
  EXPECT_EQ(OpenTypeGenerationFlags(), 0x80000082u);
  const std::string otf = output_ + "/TestFont.otf";
  ASSERT_GT(std::filesystem::file_size(otf), 100u) << "the earlier file is replaced";
  // The sanitizer is optional: its verdict counts only where the shell can find the program.
  if (quill::testing::RunProgram({"sh", "-c", "command -v ots-sanitize"}).status == 0) {
    const quill::testing::ProgramResult ots = quill::testing::RunProgram({"ots-sanitize", otf});
    EXPECT_EQ(ots.status, 0) << ots.output;
  }
  // A signing failure after the write leaves no output behind.
  sign() = 1;
  SetOpenTypeFileServices({{}, {}, [](ObjRef, const std::string&) -> int32_t { return 5; }});
  // With overwriting off and TestFont.otf present, this run writes to "TestFont 2.otf". Removing
  // the failed output therefore cannot touch the earlier font.
  options.overwrite = 0;
  EXPECT_EQ(Generate(options), 5);
  EXPECT_FALSE(std::filesystem::exists(output_ + "/TestFont 2.otf")) << "the signed file that failed is removed";
  EXPECT_TRUE(std::filesystem::exists(otf)) << "the earlier one is kept";
}

// The library's writer stopping (its result 1) is told to the user; nothing is raised or written.
TEST_F(OpenTypeGenerationTest, AWriterThatStopsIsReportedAndWritesNothing) {
  fontlib::LibraryWriters writers = fontlib::GetLibraryWriters();
  // The copy is put back right after the call and before the checks, because a failed ASSERT
  // leaves the test at once and would keep the stub installed.
  const fontlib::LibraryWriters saved = writers;
  writers.generateOpenType = [](const char*, const fontlib::WriterProgress&, fontlib::zt2qlm_transfer*,
                                fontlib::ExportOptions*) -> int32_t { return 1; };
  fontlib::SetLibraryWriters(writers);
  EXPECT_EQ(Generate(Choice(1, 1, 0, 0, 0)), 0);
  fontlib::SetLibraryWriters(saved);
  ASSERT_EQ(alerts_.size(), 1u);
  // The presenter joins message and explanation with a bar. Only the part before it is compared.
  EXPECT_EQ(alerts_[0].substr(0, alerts_[0].find('|')), "Cannot generate font.");
  EXPECT_TRUE(OutputFiles().empty());
}

}  // namespace
}  // namespace generate
