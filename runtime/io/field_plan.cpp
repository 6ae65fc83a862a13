// Stream walks of class formats, worked out once.
#include "runtime/io/field_plan.h"

#include <bit>
#include <cstring>

#include "bytes/byte_swap.h"

namespace {

int32_t NumberBytes(FieldStreamKind kind) {
  switch (kind) {
    case FieldStreamKind::Short:
      return 2;
    case FieldStreamKind::Long:
      return 4;
    default:
      return 1;
  }
}

struct ClassPlans {
  FieldPlan fixed;
  FieldPlan indexed;
};

// Every class's plans, made on first use: the class table is fixed, so they never change.
const ClassPlans& PlansOf(ClassId cls) {
  static const std::vector<ClassPlans> kPlans = [] {
    std::vector<ClassPlans> plans(kClassCount);
    for (int32_t c = 0; c < kClassCount; ++c) {
      plans[size_t(c)] = {MakeFieldPlan(ClassFullFormat(ClassId(c))),
                          MakeFieldPlan(ClassFullIndexedFormat(ClassId(c)))};
    }
    return plans;
  }();
  static const ClassPlans kNone;
  return IsValidClass(cls) ? kPlans[cls] : kNone;
}

// Host values as the stream stores them.
constexpr bool kHostLittle = std::endian::native == std::endian::little;

}  // namespace

bool IsNumberKind(FieldStreamKind kind) {
  return kind == FieldStreamKind::Byte || kind == FieldStreamKind::Short ||
         kind == FieldStreamKind::Long;
}

FieldPlan MakeFieldPlan(std::string_view format) {
  FieldPlan plan;
  uint32_t offset = 0;
  for (char letter : format) {
    const FieldLetter* row = FindFieldLetter(letter);
    if (row == nullptr) break;
    switch (row->stream) {
      case FieldStreamKind::MemorySkip:
        break;
      case FieldStreamKind::MemoryStay:
        continue;  // the walks do not step over these bytes
      default:
        plan.steps.push_back({row->stream, offset});
        if (row->stream == FieldStreamKind::Object ||
            row->stream == FieldStreamKind::ObjectUncounted) {
          plan.object_offsets.push_back(offset);
        }
        if (IsNumberKind(row->stream)) {
          plan.number_bytes += NumberBytes(row->stream);
        } else {
          plan.numbers_only = false;
        }
        break;
    }
    offset += row->bytes;
  }
  if (!plan.numbers_only) plan.number_bytes = 0;
  return plan;
}

const FieldPlan& FixedFieldPlan(ClassId cls) {
  return PlansOf(cls).fixed;
}
const FieldPlan& ElementPlan(ClassId cls) {
  return PlansOf(cls).indexed;
}

namespace {

constexpr uint16_t Swapped(uint16_t value) {
  return bytes::SwapShort(value);
}
constexpr uint32_t Swapped(uint32_t value) {
  return bytes::SwapLong(value);
}

// One value of the field's width from `at` to `out` (which may be the same place), its bytes
// exchanged when `swap` is set; the end of what was written.
template <class Unsigned>
uint8_t* MoveValue(const uint8_t* at, uint8_t* out, bool swap) {
  Unsigned value;
  std::memcpy(&value, at, sizeof value);
  if (swap) value = Swapped(value);
  std::memcpy(out, &value, sizeof value);
  return out + sizeof value;
}

template <class Unsigned>
void TurnColumn(uint8_t* at, int32_t n, int32_t size) {
  for (int32_t i = 0; i < n; ++i, at += size) MoveValue<Unsigned>(at, at, true);
}

}  // namespace

uint8_t* PutNumberFields(std::span<const FieldStep> steps, const uint8_t* area, uint8_t* out,
                         bool little_endian) {
  const bool swap = little_endian != kHostLittle;
  for (const FieldStep& step : steps) {
    const uint8_t* at = area + step.offset;
    switch (step.kind) {
      case FieldStreamKind::Byte:
        *out++ = *at;
        break;
      case FieldStreamKind::Short:
        out = MoveValue<uint16_t>(at, out, swap);
        break;
      default:
        out = MoveValue<uint32_t>(at, out, swap);
        break;
    }
  }
  return out;
}

void TurnNumberFields(std::span<const FieldStep> steps, uint8_t* records, int32_t n, int32_t size,
                      bool little_endian) {
  if (little_endian == kHostLittle) return;
  // A field at a time through all the records: one tight loop per field.
  for (const FieldStep& step : steps) {
    if (step.kind == FieldStreamKind::Short) {
      TurnColumn<uint16_t>(records + step.offset, n, size);
    } else if (step.kind == FieldStreamKind::Long) {
      TurnColumn<uint32_t>(records + step.offset, n, size);
    }
  }
}
