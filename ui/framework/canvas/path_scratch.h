// What the screen paths share, made once at start-up by the initialiser of class MPath: an
// empty 12-byte region block, the platform's null pen, and a large (40000-byte) and a small
// (200-byte) scratch block with their data addresses. The tool view class's initialiser does
// nothing.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

struct PathScratch {
  ObjRef region_block = kNullObject;
  HGDIOBJ null_pen = nullptr;
  ObjRef large_block = kNullObject, small_block = kNullObject;
  // The small block's data first, the large one's second, as the path code reads them.
  uint8_t* data[2] = {nullptr, nullptr};
};

inline constexpr int32_t kRegionBlockSize = 12, kLargeScratchSize = 40000, kSmallScratchSize = 200;

const PathScratch& ThePathScratch();
// Makes the scratch (once); an allocation that fails raises -108.
void MPathClassInit(ClassId cls);
void ToolViewClassInit(ClassId cls);
// Registers both initialisers.
void InstallPathScratchInitializers();

}  // namespace ui::framework
