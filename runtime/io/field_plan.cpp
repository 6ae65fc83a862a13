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

uint8_t* PutNumberFields(std::span<const FieldStep> steps, const uint8_t* area, uint8_t* out,
                         bool little_endian) {
  const bool swap = little_endian != kHostLittle;
  for (const FieldStep& step : steps) {
    const uint8_t* at = area + step.offset;
    switch (step.kind) {
      case FieldStreamKind::Byte:
        *out++ = *at;
        break;
      case FieldStreamKind::Short: {
        uint16_t value;
        std::memcpy(&value, at, 2);
        if (swap) value = bytes::SwapShort(value);
        std::memcpy(out, &value, 2);
        out += 2;
        break;
      }
      default: {
        uint32_t value;
        std::memcpy(&value, at, 4);
        if (swap) value = bytes::SwapLong(value);
        std::memcpy(out, &value, 4);
        out += 4;
        break;
      }
    }
  }
  return out;
}

namespace {

template <class Unsigned, Unsigned (*Swap)(Unsigned)>
void TurnColumn(uint8_t* at, int32_t n, int32_t size) {
  for (int32_t i = 0; i < n; ++i, at += size) {
    Unsigned value;
    std::memcpy(&value, at, sizeof value);
    value = Swap(value);
    std::memcpy(at, &value, sizeof value);
  }
}

}  // namespace

void TurnNumberFields(std::span<const FieldStep> steps, uint8_t* records, int32_t n, int32_t size,
                      bool little_endian) {
  if (little_endian == kHostLittle) return;
  // A field at a time through all the records: one tight loop per field.
  for (const FieldStep& step : steps) {
    if (step.kind == FieldStreamKind::Short) {
      TurnColumn<uint16_t, bytes::SwapShort>(records + step.offset, n, size);
    } else if (step.kind == FieldStreamKind::Long) {
      TurnColumn<uint32_t, bytes::SwapLong>(records + step.offset, n, size);
    }
  }
}
