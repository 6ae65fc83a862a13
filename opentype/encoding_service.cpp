#include "opentype/encoding_service.h"

#include "opentype/opentype_context.h"
#include "runtime/core/pending_service.h"

namespace otf {

namespace {

EncodingService* Service() {
  EncodingService* service = OpenType().encoding_service;
  if (service == nullptr) PendingService("encoding slots and recoding", "font document model");
  return service;
}

struct SlotIds {
  std::uint16_t platform;
  std::uint16_t encoding;
};

// The slots that stand for platforms, and the IDs each slot is written with.
SlotIds IdsOfSlot(std::int32_t slot) {
  EncodingService* s = Service();
  if (s != nullptr && slot != kNoEncodingSlot) {
    if (slot == s->SlotOfIdentifier(-1)) return {0, 3};
    if (slot == s->SlotOfIdentifier(4)) return {1, 0};
    if (slot == s->SlotOfIdentifier(3)) return {2, 1};
    if (slot == s->ExtraSlot()) return {3, 1};
    if (slot == s->SlotOfIdentifier(8)) return {3, 0};
  }
  return {4, 0xFFFF};
}

}  // namespace

EncodingService* SetEncodingService(EncodingService* service) {
  EncodingService* previous = OpenType().encoding_service;
  OpenType().encoding_service = service;
  return previous;
}

std::int32_t EncodingSlotOfPlatform(std::uint16_t platformID, std::uint16_t encodingID) {
  EncodingService* s = Service();
  if (s == nullptr) return kNoEncodingSlot;
  switch (platformID) {
    case 0: return s->SlotOfIdentifier(-1);
    case 1: return s->SlotOfIdentifier(4);
    case 2: return s->SlotOfIdentifier(3);
    case 3: return encodingID == 1 || encodingID == 10 ? s->ExtraSlot() : s->SlotOfIdentifier(8);
    default: return kNoEncodingSlot;
  }
}

std::uint16_t PlatformOfEncodingSlot(std::int32_t slot) { return IdsOfSlot(slot).platform; }

std::uint16_t EncodingIDOfEncodingSlot(std::int32_t slot) { return IdsOfSlot(slot).encoding; }

std::int32_t RecodeChar(std::int32_t from, std::int32_t to, std::int32_t code) {
  EncodingService* s = Service();
  return s != nullptr ? s->RecodeChar(from, to, code) : -1;
}

}  // namespace otf
