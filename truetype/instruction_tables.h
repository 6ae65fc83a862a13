#pragma once
// The TrueType programs and their control values: cvt (16-bit values), fpgm and prep (bytes).
// Their data is the table's byte buffer as it lies in the file.

#include <cstdint>

#include "truetype/tt_object.h"

namespace truetype {

class cvtTABLE : public TTF_TABLE {
 public:
  cvtTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_cvtTABLE"; }
  TTObject* Clone() const override;
  int32_t Load() override;

  int32_t GetValueCount() const { return static_cast<int32_t>(data_.size() / 2); }
  int16_t GetValue(int32_t index) const;
  // Replaces the control values; false (error 3) for a count outside 0 … 65,535.
  bool SetValues(const int16_t* values, int32_t n);
};

class ProgramTable : public TTF_TABLE {
 public:
  using TTF_TABLE::TTF_TABLE;
  // Replaces the program; false (error 3) for a count outside 0 … 65,535.
  bool SetProgram(const uint8_t* program, int32_t n);
  int32_t GetProgramLength() const { return static_cast<int32_t>(data_.size()); }
};

class fpgmTABLE : public ProgramTable {
 public:
  fpgmTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_fpgmTABLE"; }
  TTObject* Clone() const override;
};

class prepTABLE : public ProgramTable {
 public:
  prepTABLE(TTObject* parent, uint32_t length = 0, uint32_t checksum = 0, uint32_t offset = 0);
  const char* GetTypeName() const override { return "type_prepTABLE"; }
  TTObject* Clone() const override;
};

}  // namespace truetype
