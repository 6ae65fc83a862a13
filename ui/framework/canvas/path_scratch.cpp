/*
 * Holds the scratch blocks the screen paths share in one function-local static and gives readers a
 * const view of it. The blocks and their addresses stay null until the MPath class initialiser has
 * run.
 */
#include "ui/framework/canvas/path_scratch.h"

#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "winapi/gdi.h"

namespace ui::framework {
namespace {

PathScratch& Scratch() {
  static PathScratch scratch;
  return scratch;
}

ObjRef Block(int32_t size) {
  const ObjRef block = NewHandle(size);
  if (block == kNullObject) Failure(kErrNotEnoughMemory, 0);
  return block;
}

}  // namespace

const PathScratch& ThePathScratch() { return Scratch(); }

void MPathClassInit(ClassId) {
  PathScratch& s = Scratch();
  // A second run keeps the existing blocks, so addresses already read from them stay current.
  if (s.region_block != kNullObject) return;
  s.region_block = Block(kRegionBlockSize);
  s.null_pen = GetStockObject(NULL_PEN);
  s.large_block = Block(kLargeScratchSize);
  s.small_block = Block(kSmallScratchSize);
  s.data[0] = HandleData(s.small_block);
  s.data[1] = HandleData(s.large_block);
}

void ToolViewClassInit(ClassId) {}

void InstallPathScratchInitializers() {
  SetClassInitializer(kClassMPath, MPathClassInit);
  SetClassInitializer(kClassToolView, ToolViewClassInit);
}

}  // namespace ui::framework
