// The fixture of the export commands' tests: fonts opened into documents as the user opens
// them, the alerts shown collected instead of presented.
#pragma once

#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "bridge/open_host.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio::testing {

class ExportTest : public FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    bridge::SetOpenFontHost(&host_);
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request.message);
      return 1;
    });
  }
  void TearDown() override {
    SetAlertPresenter(nullptr);
    bridge::SetOpenFontHost(nullptr);
    FontIOTest::TearDown();
  }
  ObjRef Open(const std::string& path) {
    document_ = NewDocument();
    ObjRef font = kNullObject;
    TryWithFrame([&] { font = FontOpen(document_, File(path)); }, [](int16_t, int32_t) {});
    return font;
  }
  void Close(ObjRef font) {
    ReleaseOpened(font);
    Release(document_);
  }

  bridge::ThreadOpenFontHost host_;
  ObjRef document_ = kNullObject;
  std::vector<std::string> alerts_;
};

}  // namespace fontio::testing
