// The program's reporting hooks of the font library's write entry: a generator not installed
// raises the pending-service failure naming it, the user's Cancel raised inside a writer's
// progress callback reaches the caller as the Cancel it is, and other exceptions stay the
// entry's error 1.
#include "bridge/library_write_reports.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fontlib/formats/library_write.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "tests/fontlib/formats/font_holder.h"
#include "tests/fontlib/formats/sample_font.h"

namespace bridge {
namespace {

using fontlib::testing::FontHolder;

// The hooks as start-up installs them; the writers set here are undone afterwards.
struct Installed {
  Installed() { InstallLibraryWriteReports(); }
  ~Installed() { fontlib::ResetLibraryWriters(); }
};

TEST(LibraryWriteReports, MissingGeneratorsRaiseThePendingFailureAndCancelPassesOn) {
  Installed installed;
  auto font = fontlib::testing::MakeSampleFont();
  FontHolder transfer(font.get());
  fontlib::ExportOptions o;
  fontlib::ClearExportOptions(&o);
  fontlib::ResetLibraryWriters();
  ClearLastPendingService();
  int16_t code = 0;
  EXPECT_FALSE(TryWithFrame([&] { fontlib::WriteFontFile(nullptr, "x.otf", 7, nullptr, &transfer, &o); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, kErrPendingService);
  EXPECT_NE(LastPendingService().service.find("OpenType"), std::string::npos);

  fontlib::LibraryWriters w = fontlib::GetLibraryWriters();
  w.generateOpenType = [](const char*, const fontlib::WriterProgress& progress, fontlib::zt2qlm_transfer*,
                          fontlib::ExportOptions*) { return int32_t{progress(1, 0)}; };
  w.generateTrueType = [](const char*, const fontlib::WriterProgress&, fontlib::zt2qlm_transfer*,
                          fontlib::ExportOptions*) -> int32_t { throw std::runtime_error("broken"); };
  fontlib::SetLibraryWriters(w);
  int32_t extra = 0;
  code = 99;
  EXPECT_FALSE(TryWithFrame(
      [&] {
        fontlib::WriteFontFile(nullptr, "x.otf", 7, [](int32_t, intptr_t) -> int { Failure(kErrNone, kExtraCancel); return 0; },
                               &transfer, &o);
      },
      [&](int16_t c, int32_t e) {
        code = c;
        extra = e;
      }));
  EXPECT_EQ(code, kErrNone);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_EQ(fontlib::WriteFontFile(nullptr, "x.ttf", 4, nullptr, &transfer, &o), fontlib::kWriteException);
}

}  // namespace
}  // namespace bridge
