// The print job over files: PostScript samples passed through to a PostScript file that
// Ghostscript renders, a PDF job that takes no PostScript, the landscape choice reaching the
// pages, and a job that ends without a file when the dialog or the progress window is
// cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes/whole_file.h"
#include "generate/print_job.h"
#include "generate/print_job_state.h"
#include "model/document/tag_values.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generate_fixture.h"
#include "tests/generate/print_test_support.h"
#include "tests/support/run_program.h"
#include "winapi/print.h"

namespace generate {
namespace {

// Runs whole print jobs without a window and judges them by the files they leave. Each test
// installs a chooser that answers the print dialog with a path in a scratch folder, then either
// has PrintSampleJob do a complete job or drives one by hand between StartPrintJob and
// EndPrintJob. The chooser and the progress service are global, so they are set before the job
// starts and cleared in TearDown. Finished files are checked as text and, where Ghostscript is
// installed, by its page count.
class PrintJobTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    font_ = NewTestFont(1000);
    TagDictPutString(font_, kTagName, 0, "Proof");
    for (int code : {'A', 'B', 'C'}) glyphs_.push_back(Glyph(font_, code, 600, 50, 0, 550, 700));
    folder_ = scratch_.Path("out");
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SetPrintChooser(nullptr);
    SetProgressService(nullptr);
    GenerateTest::TearDown();
  }
  // The print dialog answers with a file of the given kind.
  std::string Choose(PrintChoice::Destination destination, const std::string& name, bool landscape = false) {
    const std::string path = folder_ + "/" + name;
    // The lambda captures by copy because the job calls it after Choose has returned, when the
    // parameters and the local path are gone. A second call replaces the first answer, so one test
    // can print to two files in turn.
    SetPrintChooser([=](PrintChoice& c, bool) {
      c.destination = destination;
      c.path = path;
      c.landscape = landscape;
      return true;
    });
    return path;
  }
  ObjRef Selection() {
    const ObjRef list = NewMList(kClassMList, 0);
    for (ObjRef g : glyphs_) MListInsLast(list, g);
    return list;
  }
  std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(bytes::ReadWholeFile(path, &bytes)) << path;
    return {bytes.begin(), bytes.end()};
  }
  size_t FilesInFolder() const {
    // Counts every entry in the folder, so a temporary file left under another name is noticed as
    // well.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_), {}));
  }
  ObjRef font_ = kNullObject;
  std::vector<ObjRef> glyphs_;
  std::string folder_;
};

// Ghostscript's page count of a PostScript or PDF file, or -1 on an error.
int GhostscriptPages(const std::string& path) {
  quill::testing::ProgramRun run;
  run.argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path};
  const quill::testing::ProgramResult r = quill::testing::RunProgram(run);
  // An exit status of 0 is not taken as enough: the word Error in the output also gives -1, which
  // no expected page count equals.
  if (r.status != 0 || r.output.find("Error") != std::string::npos) return -1;
  int pages = 0;
  // The bbox device prints one %%BoundingBox line per page. Its %%HiResBoundingBox lines do not
  // match, since there the percent signs are not directly followed by BoundingBox, so three pages
  // count as 3 and not 6.
  for (size_t at = r.output.find("%%BoundingBox"); at != std::string::npos; at = r.output.find("%%BoundingBox", at + 1))
    ++pages;
  return pages;
}

bool GhostscriptInstalled() {
  return quill::testing::RunProgram(std::vector<std::string>{"sh", "-c", "command -v gs"}).status == 0;
}

TEST_F(PrintJobTest, KeyMapAndGlyphPagesGoThroughToAPostScriptFile) {
  PrintSettings settings;
  settings.kind = kPrintKeyMap;
  settings.show_undefined = 0;
  const std::string keymap = Choose(PrintChoice::kPostScriptFile, "keymap.ps");
  PrintSampleJob(font_, settings, {});
  EXPECT_FALSE(PrintJobActive());
  const std::string text = Read(keymap);
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(text.find("Key_Map_Char\r\n"), std::string::npos);

  settings.kind = kPrintGlyphs;
  const std::string glyphs = Choose(PrintChoice::kPostScriptFile, "glyphs.ps");
  PrintSampleJob(font_, settings, {Selection(), nullptr});
  // Skipping only here, after both jobs have run, keeps the text checks active on a machine
  // without Ghostscript.
  if (!GhostscriptInstalled()) GTEST_SKIP() << "Ghostscript is not installed";
  EXPECT_EQ(GhostscriptPages(keymap), 1);
  EXPECT_EQ(GhostscriptPages(glyphs), 3) << "a page per selected glyph";
}

// A PDF job is no PostScript device: a PostScript sample finds it so, and nothing passes
// through.
TEST_F(PrintJobTest, APdfJobTakesNoPostScript) {
  const std::string path = Choose(PrintChoice::kPdfFile, "sample.pdf");
  ASSERT_TRUE(StartPrintJob("Proof", true));
  EXPECT_FALSE(IsPostScriptJob());
  // The count is both read and written by the call: it goes in as 3 bytes and must come back as 0,
  // none taken.
  int32_t count = 3;
  int16_t code = 1;
  TryWithFrame([&] { PrinterPassThrough(reinterpret_cast<const uint8_t*>("abc"), count); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPrinter);
  EXPECT_EQ(count, 0);
  EndPrintJob(false);
  EXPECT_EQ(Read(path).rfind("%PDF", 0), 0u);
  if (GhostscriptInstalled()) {
    EXPECT_EQ(GhostscriptPages(path), 1);
  }
}

// A PostScript file takes either PostScript of the job's own (through the printer stream) or
// pages drawn on the canvas, never both in one document.
TEST_F(PrintJobTest, APostScriptFileTakesPassThroughOrCanvasPagesNotBoth) {
  const std::string passed = Choose(PrintChoice::kPostScriptFile, "passed.ps");
  ASSERT_TRUE(StartPrintJob("Proof", true));
  PrinterStream printer;
  // This text is sent before the surface is asked for, because the first kind of output decides
  // what the document holds: after it, PrintJobSurface answers null.
  MStreamOpen(printer, 1);
  StreamWriteCString(printer, "% the job's own\n");
  MStreamClose(printer);
  EXPECT_EQ(PrintJobSurface(), nullptr) << "no canvas after PostScript";
  EndPrintJob(false);
  const std::string text = Read(passed);
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0", 0), 0u);
  EXPECT_NE(text.find("% the job's own\n"), std::string::npos);
  EXPECT_EQ(PrintCanvasScale(), kFixedOne);

  const std::string drawn = Choose(PrintChoice::kPostScriptFile, "drawn.ps");
  ASSERT_TRUE(StartPrintJob("Proof", false));
  // Asking for the surface is enough to commit the document to canvas pages; nothing is drawn on
  // it before the pass-through is tried and refused.
  ASSERT_NE(PrintJobSurface(), nullptr);
  int32_t count = 3;
  int16_t code = 1;
  TryWithFrame([&] { PrinterPassThrough(reinterpret_cast<const uint8_t*>("abc"), count); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPrinter) << "no PostScript after a canvas";
  EndPrintJob(false);
  EXPECT_EQ(Read(drawn).rfind("%!PS-Adobe-3.0", 0), 0u) << "Cairo's PostScript document";
  if (GhostscriptInstalled()) {
    EXPECT_EQ(GhostscriptPages(drawn), 1);
  }
}

TEST_F(PrintJobTest, LandscapeReachesThePages) {
  PrintSettings settings;
  settings.kind = kPrintKeyMap;
  const std::string path = Choose(PrintChoice::kPostScriptFile, "landscape.ps", true);
  PrintSampleJob(font_, settings, {});
  const std::string text = Read(path);
  EXPECT_NE(text.find("-90 rotate"), std::string::npos);
  // 792 points is the long side of a US Letter page (612 by 792), so finding it first in PageSize
  // means width and height were swapped.
  EXPECT_NE(text.find("/PageSize [792"), std::string::npos);
  EXPECT_FALSE(PrintIsLandscape()) << "only while the job runs";
}

TEST_F(PrintJobTest, CancelLeavesNoFile) {
  PrintSettings settings;
  settings.kind = kPrintGlyphs;
  Choose(PrintChoice::kPostScriptFile, "cancelled.ps");
  CancelAt cancel(2);
  SetProgressService(&cancel);
  int16_t code = 1;
  int32_t extra = 0;
  // TryWithFrame answers false when a failure was caught and handed to the handler. A cancel
  // travels as such a failure, with kErrNone as its code and kExtraCancel as the detail that tells
  // it apart.
  EXPECT_FALSE(TryWithFrame([&] { PrintSampleJob(font_, settings, {Selection(), nullptr}); },
                            [&](int16_t c, int32_t e) {
                              code = c;
                              extra = e;
                            }));
  EXPECT_EQ(code, kErrNone);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_FALSE(PrintJobActive());
  EXPECT_EQ(FilesInFolder(), 0u) << "neither the file nor a temporary one";

  // The print dialog cancelled: no job, no failure, no file.
  SetPrintChooser([](PrintChoice&, bool) { return false; });
  EXPECT_TRUE(TryWithFrame([&] { PrintSampleJob(font_, settings, {Selection(), nullptr}); }, [](int16_t, int32_t) {}));
  EXPECT_EQ(FilesInFolder(), 0u);
}

}  // namespace
}  // namespace generate
