// Metric equivalence items: a base character and the member characters whose metrics follow
// it. Members are 32-bit elements holding a character number in the low 16 bits; bit 16
// marks the start of a range whose last character is the next element.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Flags of an item.
inline constexpr int32_t kMEBaseLinked = 0x100;     // the base itself is linked
inline constexpr int32_t kMEMembersLinked = 0x200;  // the base and the members are linked
inline constexpr int32_t kMERangeStart = 0x10000;
// An item that already holds more elements than this takes no more.
inline constexpr int32_t kMEElementLimit = 65000;
inline constexpr int16_t kErrTooManyEquivalences = 11504;
inline constexpr int32_t kOperationNewEquivalence = 0x10008;

ObjRef NewMetricEqu(ClassId cls, uint16_t base, Fixed value, int32_t flags);
void MEAddChar(ObjRef item, uint16_t c);
void MEAddRange(ObjRef item, uint16_t a, uint16_t b);
// procedure(start, end, data, item) per member entry; the result is the element count.
using MEEachProc = void (*)(uint16_t start, uint16_t end, void* data, ObjRef item);
int32_t MEEachEquChar(ObjRef item, MEEachProc procedure, void* data);
bool MEIsCharLinked(ObjRef item, uint16_t c);
bool MEItemContains(ObjRef item, uint16_t c);
std::string MEGetCharString(ObjRef item);
// With `get`, each non-null pointer receives its field; without, each non-null pointer's
// value is stored.
void MEGetSetData(ObjRef item, uint16_t* base, Fixed* value, int32_t* flags, bool get);
// Has the metrics assistance normalise the text it keeps for the item.
void MEItemSimplify(ObjRef item);

// The metrics assistance's side of the item texts (installed by the metrics windows).
struct MetricEquTextService {
  std::string (*item_text)(ObjRef item) = nullptr;
  std::string (*normalise)(const std::string& text) = nullptr;  // glyph-text parser, 260 bytes
  void (*set_item_text)(ObjRef item, const std::string& text) = nullptr;
};
void SetMetricEquTextService(const MetricEquTextService& service);

void InstallMetricEquivalenceMethods();
