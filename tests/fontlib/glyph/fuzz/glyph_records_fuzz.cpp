// Feeds outside bytes to the glyph model's readers: the tagged generation options, a packed
// image (its width and height from the first two bytes), the triples block and the TrueType
// command block, then writes what was read and reads it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/packed_image.h"
#include "fontlib/glyph/tt_commands.h"
#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/image.h"

using namespace fontlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const auto n = static_cast<int32_t>(size);

  GenerationOptions options;
  ByteBuffer in;
  in.Attach(data, n);
  options.Read(in);
  ByteBuffer out;
  out.Allocate(64);
  out.SetGrowing(true);
  options.Write(out);
  GenerationOptions back;
  ByteBuffer again;
  again.Attach(out.Start(), out.GetSize());
  if (back.Read(again) != 1 || !back.IsEqual(options)) {
    // Ratios may lose digits below 1/10000 once; the second trip must be exact.
    ByteBuffer third;
    third.Allocate(64);
    third.SetGrowing(true);
    back.Write(third);
    if (third.GetSize() != out.GetSize() ||
        std::memcmp(third.Start(), out.Start(), static_cast<size_t>(out.GetSize())) != 0) {
      std::abort();
    }
  }

  if (size >= 2) {
    std::vector<uint8_t> packedBytes(data + 2, data + size);
    PACKEDIMAGE packed;
    packed.Attach(data[0], data[1], packedBytes.data(), n - 2);
    IMAGE image;
    packed.Unpack(&image);
    PACKEDIMAGE repacked(image);
    IMAGE unpacked;
    repacked.Unpack(&unpacked);
    if (unpacked.size != image.size ||
        (image.size > 0 && std::memcmp(unpacked.data, image.data, static_cast<size_t>(image.size)) != 0)) {
      std::abort();
    }
  }

  GLYPH glyph;
  glyph.blockB = static_cast<uint8_t*>(std::malloc(size + 1));
  if (size > 0) std::memcpy(glyph.blockB, data, size);
  glyph.blockBSize = n;
  std::vector<int32_t> triples;
  glyph.GetTriples(&triples);
  glyph.SetTriples(triples);
  std::vector<int32_t> back2;
  glyph.GetTriples(&back2);
  if (back2 != triples) std::abort();

  TTH_BASIC_INTERPRETER commands;
  commands.DecodeProgram(data, n, 3);
  int32_t length = 0;
  uint8_t* block = commands.EncodeProgram(&length);
  TTH_BASIC_INTERPRETER again2;
  again2.DecodeProgram(block, length, 0);
  if (again2.CommandCount() != commands.CommandCount()) std::abort();
  for (int32_t i = 0; i < commands.CommandCount(); ++i) {
    if (std::memcmp(again2.Command(i)->parameters, commands.Command(i)->parameters, sizeof(int32_t) * 5) != 0) {
      std::abort();
    }
  }
  std::free(block);
  return 0;
}
