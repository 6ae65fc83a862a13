// Glyph pictures: the PICT file header, a picture file written in one piece with what the
// renderer drew after the header, the clipboard road, a missing renderer, and NFNT output
// reported as not supported.
#include "generate/pict_generator.h"

#include <gtest/gtest.h>

#include <string>

#include "generate/nfnt_output.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/test_files.h"

namespace generate {
namespace {

namespace fw = ui::framework;

TEST(PictHeader, GwrdAndTheResolutionAtTheirOffsets) {
  const auto header = PictFileHeader();
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "GWRD");
  // Each byte after the signature is checked, so a stray value around the two 72s fails with its
  // offset.
  for (size_t i = 4; i < header.size(); ++i) {
    const bool resolution = i == 140 || i == 148;
    EXPECT_EQ(header[i], resolution ? 72 : 0) << i;
  }
}

class PictTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    InstallPICTGeneratorMethods();
    InstallNFNTMethods();
  }
  void TearDown() override {
    // The renderer is set outside the fixture and would outlive the test. The test of a missing
    // renderer sets none itself, so it needs any earlier one gone.
    SetGlyphPictureRenderer({});
    GenerationTest::TearDown();
  }
  // Runs the generator inside a failure frame and returns the code it failed with, or 0 when it
  // came through.
  int16_t Generate(fw::GraphicExportRequest& request) {
    int16_t code = 0;
    TryWithFrame([&] { SendToClass(kClassPICTGenerator, kMsgGenerateFont, font_, &request); },
                 [&](int16_t c, int32_t) { code = c; });
    return code;
  }
};

TEST_F(PictTest, AFileHoldsTheHeaderThenTheDrawingAndTheClipboardNone) {
  // Static, so that the lambda can set it without a capture.
  static fw::GraphicExportRequest* seen = nullptr;
  SetGlyphPictureRenderer([](ObjRef, MStream* stream, fw::GraphicExportRequest& request) {
    seen = CurrentPictureInputs().request;
    // No stream means the clipboard: the renderer answers through the request instead, here with
    // an arbitrary 7 that is looked for below.
    if (stream == nullptr) {
      request.result = 7;
      return;
    }
    int32_t n = 4;
    stream->Write(n, "DRAW");
  });
  fw::GraphicExportRequest request;
  request.file = NewMFile(output_ + "/glyphs.pict", nullptr);
  request.flags = kPictWriteFile;
  EXPECT_EQ(Generate(request), 0);
  const std::vector<uint8_t> file = quill::testing::ReadFileBytes(output_ + "/glyphs.pict");
  // The renderer wrote four bytes only, so the header before them came from the generator.
  ASSERT_EQ(file.size(), kPictHeaderSize + 4);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "GWRD");
  EXPECT_EQ(std::string(file.end() - 4, file.end()), "DRAW");
  EXPECT_EQ(seen, &request) << "the renderer reads the request";
  EXPECT_EQ(CurrentPictureInputs().request, nullptr) << "and only while it draws";

  fw::GraphicExportRequest clipboard;
  clipboard.flags = kPictClipboard;
  // The clipboard request names no file. kMsgFontWrite is sent with one more object argument ahead
  // of the request than kMsgGenerateFont.
  SendToClass(kClassPICTGenerator, kMsgFontWrite, font_, kNullObject, &clipboard);
  EXPECT_EQ(clipboard.result, 7);

  fw::GraphicExportRequest none;
  none.file = NewMFile(output_ + "/none.pict", nullptr);
  EXPECT_EQ(Generate(none), 0);
  EXPECT_EQ(OutputFiles(), std::vector<std::string>{"glyphs.pict"}) << "without bit 0 nothing is written";
}

TEST_F(PictTest, MissingRendererAndNfntSayWhatIsMissingAndWriteNothing) {
  // The unnamed stream closes at the end of the statement, so its seven bytes are on disk before
  // the generator runs and a file emptied before the failure would show.
  std::ofstream(output_ + "/glyphs.pict") << "earlier";
  fw::GraphicExportRequest request;
  request.file = NewMFile(output_ + "/glyphs.pict", nullptr);
  request.flags = kPictWriteFile;
  EXPECT_EQ(Generate(request), kErrPendingService);
  EXPECT_EQ(quill::testing::ReadFileBytes(output_ + "/glyphs.pict").size(), 7u) << "the earlier file is kept";
  for (MessageId message : {kMsgGenerateFont, kMsgFontWrite}) {
    // Reset for each message, so the second cannot pass on the code of the first.
    int16_t code = 0;
    TryWithFrame([&] { SendToClass(kClassNFNT, message, font_, kNullObject, kNullObject); },
                 [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kErrPendingService);
    EXPECT_NE(LastPendingService().service.find("not supported"), std::string::npos);
  }
}

}  // namespace
}  // namespace generate
