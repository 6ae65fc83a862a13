/*
 * Manages the four heap lists of a glyph record: deep copy, release and reset. Assign frees and
 * resets the target, then copies each list through CopyList, which returns null for an empty
 * source. Free must come before Init on a record in use, because Init only overwrites the
 * pointers.
 */
#include "fontlib/glyph/tt_glyph_record.h"

#include <cstring>

namespace fontlib {

namespace {

template <typename T>
T* CopyList(const T* source, int32_t count) {
  if (source == nullptr || count <= 0) return nullptr;
  T* copy = new T[static_cast<size_t>(count)];
  // A raw byte copy, so T must be trivially copyable, with no owned pointers.
  std::memcpy(static_cast<void*>(copy), source, sizeof(T) * static_cast<size_t>(count));
  return copy;
}

}  // namespace

void TT_GLYPH_RECORD::Init() {
  advanceWidth = advanceHeight = 0;
  leftSideBearing = topSideBearing = 0;
  setting = 1;
  endPointCount = pointCount = instructionCount = 0;
  extraCount = 0;
  endPoints = nullptr;
  points = nullptr;
  instructions = nullptr;
  extraBytes = nullptr;
}

void TT_GLYPH_RECORD::Free() {
  delete[] endPoints;
  delete[] points;
  delete[] instructions;
  delete[] extraBytes;
  // Nulling the pointers makes a second Free, such as the destructor's, do nothing.
  endPoints = nullptr;
  points = nullptr;
  instructions = nullptr;
  extraBytes = nullptr;
}

void TT_GLYPH_RECORD::Assign(const TT_GLYPH_RECORD& source) {
  // Without this test, Free would delete the very lists about to be copied.
  if (&source == this) return;
  Free();
  Init();
  advanceWidth = source.advanceWidth;
  leftSideBearing = source.leftSideBearing;
  advanceHeight = source.advanceHeight;
  topSideBearing = source.topSideBearing;
  setting = source.setting;
  box = source.box;
  // The count is set only when a copy exists, so a null list keeps the count 0 from Init.
  if ((endPoints = CopyList(source.endPoints, source.endPointCount)) != nullptr) endPointCount = source.endPointCount;
  if ((points = CopyList(source.points, source.pointCount)) != nullptr) pointCount = source.pointCount;
  if ((instructions = CopyList(source.instructions, source.instructionCount)) != nullptr) {
    instructionCount = source.instructionCount;
  }
  SetExtraBytes(source.extraBytes, source.extraCount);
}

void TT_GLYPH_RECORD::SetExtraBytes(const uint8_t* bytes, int32_t n) {
  delete[] extraBytes;
  extraBytes = CopyList(bytes, n);
  extraCount = extraBytes != nullptr ? static_cast<uint8_t>(n) : 0;
}

}  // namespace fontlib
