// The host the program gives the font library's reading: the read runs as a worker job of the
// window framework while the main thread runs the modal "Please Wait" dialog (146) with its
// text, bar and Stop button; the commands the read hands to the main thread travel through
// the framework's command centres (window message 0x8001 to the main frame), also while a
// chooser runs. The choosers are the "Choose Font" dialog (1986) for the fonts of a collection
// and the "Open Multiple Master" dialog for masters or an intermediate design; the glyph-name
// table is "standard.nam" from the "Mapping" folder of the program's data.
//
// Without a window for the command centres (before the main frame exists) the plain reader
// thread of the bridge runs the read with no window.
#pragma once

#include "bridge/open_host.h"

namespace fontio {

class DialogOpenFontHost : public bridge::ThreadOpenFontHost {
 public:
  void RunReader(bridge::ProgressController& controller, const std::function<void()>& read) override;
  void Post(std::function<void()> command, bool wait) override;
  bool StopRequested() override;
  void ClearStopRequest() override;

  void ProgressTextKey(const std::string& key) override;
  void ProgressRange(int32_t maximum) override;
  void ProgressValue(int32_t value) override;
  void ProgressShown(bool shown) override;
  void CloseAppProgressWindow() override;
  void ReopenAppProgressWindow() override;

  int32_t ChooseFonts(const std::vector<std::string>& names, bool selectAllPreset, std::vector<bool>* checked) override;
  bridge::MasterChooserAnswer ChooseMasters(const bridge::MasterChooserRequest& request) override;
  std::string GlyphNameMappingPath() override;

  // The licence warning of the file being read: decided before the read (shown over the main
  // frame when the file's licence metadata calls for it) and closed when the read is stopped.
  struct LicenceWarning {
    std::function<void(bridge::OpenedFileLicence& licence)> prepare;
    std::function<void()> close;
  };
  void SetLicenceWarning(LicenceWarning warning) { licence_ = std::move(warning); }
  void PrepareLicenceWarning(bridge::OpenedFileLicence& licence) override {
    if (licence_.prepare) licence_.prepare(licence);
  }
  void CloseLicenceWarning() override {
    if (licence_.close) licence_.close();
  }

 private:
  LicenceWarning licence_;
  struct Read;
  Read* read_ = nullptr;  // the read under the dialog, while one runs
};

// The program's host, installed at start-up.
DialogOpenFontHost& ProgramOpenFontHost();

}  // namespace fontio
