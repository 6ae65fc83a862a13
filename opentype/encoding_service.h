// What the table library needs of the document model's encodings: the numbered encoding
// slots that stand for cmap platforms, and recoding a character code from one slot's
// encoding to another's. The document model installs the service; until it does, each call
// reports the missing service and answers "none".
#pragma once

#include <cstdint>

namespace otf {

class EncodingService {
 public:
  virtual ~EncodingService() = default;
  // The slot of the encoding with the given identifier (-1 Unicode, 2 Standard, 3, 4, 8);
  // the extra slot when no loaded encoding has it.
  virtual std::int32_t SlotOfIdentifier(std::int32_t identifier) = 0;
  // The slot appended after the listed encodings (all ".notdef").
  virtual std::int32_t ExtraSlot() = 0;
  // The code in slot `to` of the glyph name found at `code` in slot `from`; -1 when none.
  virtual std::int32_t RecodeChar(std::int32_t from, std::int32_t to, std::int32_t code) = 0;
};

// Installs the service (null removes it); answers the previous one.
EncodingService* SetEncodingService(EncodingService* service);

// The slot value that stands for "no encoding".
inline constexpr std::int32_t kNoEncodingSlot = 1000;

std::int32_t EncodingSlotOfPlatform(std::uint16_t platformID, std::uint16_t encodingID);
std::uint16_t PlatformOfEncodingSlot(std::int32_t slot);
std::uint16_t EncodingIDOfEncodingSlot(std::int32_t slot);
std::int32_t RecodeChar(std::int32_t from, std::int32_t to, std::int32_t code);

}  // namespace otf
