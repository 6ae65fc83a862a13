#include "app/shell/encoding_service.h"

#include "model/document/encodings.h"
#include "opentype/encoding_service.h"

namespace app::shell {
namespace {

class DocumentEncodings final : public otf::EncodingService {
 public:
  // A slot for the identifier, or the empty encoding's when none was loaded with it.
  std::int32_t SlotOfIdentifier(std::int32_t identifier) override { return FindEncodingSlotById(identifier); }
  std::int32_t ExtraSlot() override { return Encodings().roles.empty; }
  std::int32_t RecodeChar(std::int32_t from, std::int32_t to, std::int32_t code) override {
    return ::RecodeChar(static_cast<int16_t>(from), static_cast<int16_t>(to), code);
  }
};

DocumentEncodings& Service() {
  static DocumentEncodings service;
  return service;
}

}  // namespace

void InstallEncodingService() { otf::SetEncodingService(&Service()); }
void RemoveEncodingService() { otf::SetEncodingService(nullptr); }

}  // namespace app::shell
