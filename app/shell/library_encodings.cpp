#include "app/shell/library_encodings.h"

#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/encoding_catalog.h"
#include "fontlib/formats/encoding_registry.h"
#include "model/document/encoding_loader.h"
#include "ui/platform/services/program_files.h"

namespace app::shell {
namespace {

class ToDocumentEncodings final : public fontlib::EncodingReceiver {
 public:
  explicit ToDocumentEncodings(LibraryEncodingReceiver& to) : to_(to) {}
  void BeginGroup() override { to_.BeginGroup(); }
  void BeginEncoding(const char* name, int32_t id, int32_t glyphCount, int32_t macScript,
                     int32_t windowsCharset) override {
    to_.BeginEncoding(name, glyphCount, id, macScript, windowsCharset);
  }
  void AddGlyphName(const char* name) override { to_.Name(name); }
  void EndEncoding() override { to_.EndEncoding(); }

 private:
  LibraryEncodingReceiver& to_;
};

// The registry lives only for its one transfer.
void HandOver(LibraryEncodingReceiver& receiver) {
  std::vector<std::string> folders = fontlib::StandardEncodingFolders();
  for (const std::string& folder : ui::platform::ProgramDataFolders()) folders.push_back(folder + "/Encoding");
  auto store = std::make_unique<fontlib::EncodingCatalog>();
  fontlib::ReadEncodingFile(store.get(), folders);
  // The library recognises a Type 1 font's own encoding array among the same files.
  for (const auto& [name, path] : store->files) fontlib::LibraryEncodingFiles().Add(path);
  fontlib::EncodingFileRegistry registry(std::move(store));
  ToDocumentEncodings adapter(receiver);
  registry.Enumerate(&adapter);
}

}  // namespace

void InstallLibraryEncodings() { SetLibraryEncodingSource(&HandOver); }
void RemoveLibraryEncodings() { SetLibraryEncodingSource(nullptr); }

}  // namespace app::shell
