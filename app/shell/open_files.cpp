#include "app/shell/open_files.h"

#include <utility>

namespace app::shell {
namespace {

struct OpenFilesState {
  std::vector<std::string> queued;
  std::FILE* out = nullptr;
  std::function<void(const std::string&)> opener;
};

OpenFilesState& State() {
  static OpenFilesState state;
  return state;
}

}  // namespace

void OpenFiles(const std::vector<std::string>& paths) {
  OpenFilesState& s = State();
  for (const std::string& path : paths) {
    if (s.opener) {
      s.opener(path);
      continue;
    }
    s.queued.push_back(path);
    if (s.out != nullptr) {
      std::fprintf(s.out, "Quillamander: queued to open (document windows not built yet): %s\n", path.c_str());
      std::fflush(s.out);
    }
  }
}

const std::vector<std::string>& QueuedFiles() { return State().queued; }
void SetOpenFilesStream(std::FILE* out) { State().out = out; }
void SetDocumentOpener(std::function<void(const std::string& path)> opener) { State().opener = std::move(opener); }
void ResetOpenFiles() { State() = OpenFilesState{}; }

}  // namespace app::shell
