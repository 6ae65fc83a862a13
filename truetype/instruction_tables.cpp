#include "truetype/instruction_tables.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace truetype {
namespace {

constexpr int32_t kMaxCount = 0xFFFF;

}  // namespace

cvtTABLE::cvtTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("cvt "), parent, length, checksum, offset) {}

TTObject* cvtTABLE::Clone() const { return CloneTable(*this); }

int32_t cvtTABLE::Load() {
  if (!TTF_TABLE::Load()) return 0;
  data_.resize(data_.size() / 2 * 2);  // whole 16-bit values only
  return 1;
}

int16_t cvtTABLE::GetValue(int32_t index) const {
  if (index < 0 || index >= GetValueCount()) return 0;
  return static_cast<int16_t>(bytes::LoadU16(data_.data() + 2 * index));
}

bool cvtTABLE::SetValues(const int16_t* values, int32_t n) {
  if (n < 0 || n > kMaxCount || (n > 0 && !values)) {
    error_ = kTTInvalid;
    return false;
  }
  bytes::Writer w;
  for (int32_t i = 0; i < n; ++i) w.I16(values[i]);
  SetData(w.bytes().data(), static_cast<uint32_t>(w.size()));
  return true;
}

bool ProgramTable::SetProgram(const uint8_t* program, int32_t n) {
  if (n < 0 || n > kMaxCount || (n > 0 && !program)) {
    error_ = kTTInvalid;
    return false;
  }
  SetData(program, static_cast<uint32_t>(n));
  return true;
}

fpgmTABLE::fpgmTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : ProgramTable(MakeTag("fpgm"), parent, length, checksum, offset) {}

TTObject* fpgmTABLE::Clone() const { return CloneTable(*this); }

prepTABLE::prepTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : ProgramTable(MakeTag("prep"), parent, length, checksum, offset) {}

TTObject* prepTABLE::Clone() const { return CloneTable(*this); }

}  // namespace truetype
