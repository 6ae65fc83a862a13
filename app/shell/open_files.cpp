#include "app/shell/open_files.h"

#include <utility>

#include "runtime/core/failure.h"

namespace app::shell {
namespace {

struct OpenFilesState {
  std::vector<std::string> arrived;
  std::FILE* out = nullptr;
  std::function<void(const std::string&)> opener;
};

OpenFilesState& OpenFiles() {
  static OpenFilesState state;
  return state;
}

}  // namespace

void OpenFiles(const std::vector<std::string>& paths) {
  OpenFilesState& s = OpenFiles();
  for (const std::string& path : paths) {
    s.arrived.push_back(path);
    if (s.opener) {
      // One file's failure is reported and does not keep the others from opening.
      TryWithFrame([&] { s.opener(path); },
                   [](int16_t code, int32_t extra) {
                     if (IsReportableFailure(code)) ReportFailure(code, extra);
                   });
      continue;
    }
    if (s.out != nullptr) {
      std::fprintf(s.out, "Quillamander: waiting to open (no document opener installed): %s\n", path.c_str());
      std::fflush(s.out);
    }
  }
}

const std::vector<std::string>& ArrivedFiles() {
  return OpenFiles().arrived;
}
void SetOpenFilesStream(std::FILE* out) {
  OpenFiles().out = out;
}
void SetDocumentOpener(std::function<void(const std::string& path)> opener) {
  OpenFiles().opener = std::move(opener);
}
void ResetOpenFiles() {
  OpenFiles() = OpenFilesState{};
}

}  // namespace app::shell
