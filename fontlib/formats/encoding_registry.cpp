#include "fontlib/formats/encoding_registry.h"

#include <exception>
#include <utility>

namespace fontlib {
namespace {

std::unique_ptr<EncodingFileRegistry>& Instance() {
  static std::unique_ptr<EncodingFileRegistry> instance;
  return instance;
}

}  // namespace

void EncodingFileRegistry::Enumerate(EncodingReceiver* receiver) {
  ListEncodings(
      store_.get(),
      [&](const ListedEncoding& e) {
        if (!receiver) return;
        receiver->BeginEncoding(e.displayName.c_str(), e.number, static_cast<int32_t>(e.names->size()), e.macScript,
                                e.windowsCharset);
        for (const std::string& name : *e.names) receiver->AddGlyphName(name.c_str());
        receiver->EndEncoding();
      },
      [&](const std::string&) {
        if (receiver) receiver->BeginGroup();
      });
}

EncodingFileRegistry* GetEncodingFileRegistry() {
  std::unique_ptr<EncodingFileRegistry>& instance = Instance();
  if (!instance) {
    auto store = std::make_unique<EncodingCatalog>();
    try {
      ReadEncodingFile(store.get(), StandardEncodingFolders());
    } catch (const std::exception&) {
      store = std::make_unique<EncodingCatalog>();
    }
    instance = std::make_unique<EncodingFileRegistry>(std::move(store));
  }
  return instance.get();
}

void ReleaseEncodingFileRegistry() { Instance().reset(); }

}  // namespace fontlib
