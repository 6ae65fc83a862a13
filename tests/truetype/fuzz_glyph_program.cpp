// Fuzz entry point: outside bytes as a glyph's stored hinting program, decoded into commands
// and compiled into TrueType instructions with the control values of a small font; the
// compiled program packed; and the same bytes as a raw program given to the push packer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/truetype/hinting_fixtures.h"
#include "truetype/tt_program.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 16)) return 0;
  GLYPH g;
  testing::AddNodes(g, {{kNodeMove, 0, 0}, {kNodeLine, 100, 0}, {kNodeQuadratic, 150, 350}, {kNodeLine, 100, 700}});
  g.advances[0].x = 500;

  TTH_INTERPRETER it;
  for (int32_t w : {80, 90}) it.hStemsFU.Append(&w, 1);
  int32_t v = 100;
  it.vStemsFU.Append(&v, 1);
  TTH_ZONE zones[] = {{0, 15}, {700, 12}};
  it.bottomZonesFU.Append(&zones[0], 1);
  it.topZonesFU.Append(&zones[1], 1);
  it.LoadGlyph(&g);
  it.DecodeProgram(data + 2, static_cast<int32_t>(size - 2), data[0] % 4);

  truetype::TTProgram program;
  truetype::TTProgramSettings settings;
  settings.retain = (data[1] & 1) != 0;
  settings.firstFunction = data[1] >> 4;
  settings.zoneSnap = (data[1] & 2) != 0 ? 40 : 0;
  settings.deltaBase = 1 + data[0] % 32;
  program.zoneDeltas = {{data[0] % 3, data[1], static_cast<int8_t>(data[0]) / 16}};
  program.Initialize(settings);
  program.SetContext(&it);
  program.BuildControlProgram();
  if (program.BuildGlyphProgram() == 0 && program.glyphProgram) {
    if (program.glyphProgram->Length() > truetype::kMostProgramBytes) std::abort();
    program.glyphProgram->PackPushes();
  }
  truetype::TTInstructionBuffer raw;
  raw.Seed(data, static_cast<int32_t>(size));
  raw.PackPushes();
  if (raw.Length() > truetype::kMostProgramBytes) std::abort();
  return 0;
}
