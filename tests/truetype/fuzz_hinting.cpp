// Fuzz entry point: outside bytes as a glyph's stored hinting program (first byte even) or as
// a hinting state text (first byte odd), then everything the interpreter does with them:
// loading into typed commands, normalising, sorting, running at a few sizes, the program
// queries and edits, and the stored form written and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/node.h"
#include "truetype/tt_interpreter.h"

namespace {

using namespace fontlib;

void AddNode(GLYPH& g, uint16_t type, int16_t x, int16_t y) {
  NODE_BUFFER node;
  node.SetFlags(type);
  node.SetPoint(g.masters, SHORTPOINT(x, y), 0, 0);
  g.AppendNode(node);
}

void Exercise(TTH_INTERPRETER& it, int32_t ppem) {
  it.RevalidateZoneAlignments();
  it.RefitLinkStems();
  for (int32_t i = 0; i < it.CommandCount(); ++i) it.Command(i)->Prepare(it);
  it.NormalizeDeltas();
  it.Run(ppem, 1);
  it.Run(ppem + 7, 0);
  it.MovesPhantomPoint();
  it.HasVerticalCommand();
  it.FindOtherUser(1, 0, 2);
  it.FindOtherMover(0, 1, 3);
  int32_t length = 0;
  uint8_t* block = it.EncodeProgram(&length);
  TTH_INTERPRETER again;
  again.DecodeProgram(block, length, 0);
  if (again.CommandCount() != it.CommandCount()) std::abort();
  std::free(block);
  it.DeleteFinalDeltas();
  it.DeleteAxis(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 16)) return 0;
  FONT font(0);
  font.info.unitsPerEm = 1000;
  TT_ZONE zone;
  zone.Clear();
  zone.position = 0;
  zone.width = 15;
  font.ttInfo.bottomZones.Clear();
  font.ttInfo.bottomZones.Append(&zone, 1);
  zone.position = 700;
  font.ttInfo.topZones.Clear();
  font.ttInfo.topZones.Append(&zone, 1);
  font.ttInfo.SetTriple(1, 12, 4);
  GLYPH g;
  AddNode(g, kNodeMove, 0, 0);
  AddNode(g, kNodeLine, 100, 0);
  AddNode(g, kNodeQuadratic, 150, 350);
  AddNode(g, kNodeLine, 100, 700);
  AddNode(g, kNodeMove, 300, 100);
  AddNode(g, kNodeLine, 400, 690);
  g.advances[0].x = 500;

  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  const int32_t ppem = data[1] % 64;
  if (data[0] % 2 == 0) {
    it.LoadGlyph(&g);
    it.DecodeProgram(data + 2, static_cast<int32_t>(size - 2), data[0] / 2 % 4);
  } else {
    it.ReadTextFrom(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[0] & 2) it.LoadGlyph(&g);
  }
  Exercise(it, ppem);
  return 0;
}
