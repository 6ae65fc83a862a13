/*
 * Decodes "TPal" bytes into a grid of tool numbers and turns a grid into window sizes, a window
 * offset and cell rectangles. TPalGridSize locks the resource, lets ReadPaletteLayout decode it
 * and hands out the two counts. One grid is kept for the whole process; DefaultToolWindowOffset
 * reads it, so KeepToolWindowGrid has to run first for the offset to fit a palette other than 10 ×
 * 2.
 */
#include "ui/framework/views/palette_layout.h"

#include <cstring>

#include "bytes/reader.h"
#include "runtime/core/failure.h"
#include "ui/platform/services/resource_access.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr size_t kPaletteTitleBytes = 16;
constexpr size_t kGridOffset = 22;
constexpr int16_t kErrDamagedPalette = -1;

struct KeptGrid {
  int rows = 10;
  int columns = 2;
};
KeptGrid& Kept() {
  static KeptGrid grid;
  return grid;
}

}  // namespace

bool ReadPaletteLayout(std::span<const uint8_t> data, PaletteLayout& out) {
  bytes::Reader r(data);
  out = PaletteLayout();
  if (!r.CanRead(kGridOffset + 4, 1)) return false;
  const char* title = reinterpret_cast<const char*>(r.Here());
  // The bounded length lets a title fill its 16 bytes with no zero at the end.
  out.title.assign(title, strnlen(title, kPaletteTitleBytes));
  r.Skip(kGridOffset);
  out.columns = r.U16();
  out.rows = r.U16();
  // 65535 × 65535 overflows 32 bits, hence the 64-bit product; it is checked against the data
  // before anything is reserved.
  const uint64_t cells = uint64_t(out.columns) * out.rows;
  if (!r.ok() || !r.CanRead(cells, 2)) return false;
  out.tools.reserve(size_t(cells));
  for (uint64_t i = 0; i < cells; ++i) out.tools.push_back(r.I16());
  return r.ok();
}

void TPalGridSize(int16_t* rows, int16_t* columns, int id) {
  HRSRC resource = platform::FindResourceByType("TPal", id);
  const std::span<const uint8_t> data = resource ? platform::LockResourceData(resource) : std::span<const uint8_t>();
  if (data.empty()) {
    const int16_t code = platform::ResourceError();
    Failure(code != 0 ? code : platform::kResourceNotFound, 0);
    return;
  }
  PaletteLayout layout;
  const bool read = ReadPaletteLayout(data, layout);
  // Released before the failure is raised, so both outcomes give it back; the layout holds its own
  // copies.
  platform::ReleaseResourceData(resource);
  if (!read) {
    Failure(kErrDamagedPalette, 0);
    return;
  }
  if (rows) *rows = int16_t(layout.rows);
  if (columns) *columns = int16_t(layout.columns);
}

void ToolWindowSizeForGrid(int* width, int* height, int rows, int columns, const WindowFrameSizes& frames) {
  // With 2 columns and a frame of 3 this gives 54 + 6 − 1 = 59: the last cell needs no separator.
  if (width) *width = columns * kPalettePitch + 2 * frames.frameX - 1;
  if (height) *height = rows * kPalettePitch + frames.smallCaption + 2 * frames.frameY - 1;
}

void ToolWindowSizeForGrid(int* width, int* height, int rows, int columns) {
  ToolWindowSizeForGrid(width, height, rows, columns,
                        {GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME), GetSystemMetrics(SM_CYSMCAPTION)});
}

void KeepToolWindowGrid(int rows, int columns) { Kept() = KeptGrid{rows, columns}; }
void KeptToolWindowGrid(int* rows, int* columns) {
  if (rows) *rows = Kept().rows;
  if (columns) *columns = Kept().columns;
}
void ResetToolWindowGrid() { Kept() = KeptGrid(); }

FixedPoint DefaultToolWindowOffset() {
  int width = 0;
  ToolWindowSizeForGrid(&width, nullptr, Kept().rows, Kept().columns);
  const int down = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME);
  return FixedPoint{-width * kFixedOne, -down * kFixedOne};
}

Rect PaletteCellRect(const Rect& frame, int row, int column) {
  // Row 1, column 1 starts 27 right of the frame's left and 27 below its upper edge, which is
  // `bottom` here.
  const Fixed left = frame.left + column * kPalettePitch * kFixedOne;
  const Fixed top = frame.bottom - row * kPalettePitch * kFixedOne;
  return Rect{left, top - kPaletteCell * kFixedOne, left + kPaletteCell * kFixedOne, top};
}

}  // namespace ui::framework
