#pragma once
// Helpers of the TrueType tests: files in and out, fonts through memory streams, and the
// independent tools that judge what we write.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "truetype/sfnt_file.h"
#include "truetype/ttf_file.h"

namespace truetype::testing {

using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;

// Writes the font into a fresh memory stream and returns the bytes.
std::vector<uint8_t> SaveToBytes(TTF& font);
// Writes one table alone into a fresh memory stream and returns its bytes.
std::vector<uint8_t> SaveTableBytes(TTF_TABLE& table);
// The bytes of one table of an sfnt file (empty when it has none).
std::vector<uint8_t> TableBytesOf(const std::vector<uint8_t>& font, const char* tag);

// A font read from bytes; the bytes and the stream live as long as the font.
struct LoadedFont {
  std::vector<uint8_t> bytes;
  std::unique_ptr<TTF_FILE_RAM> stream;
  std::unique_ptr<TTF> font;
};
LoadedFont LoadFromBytes(std::vector<uint8_t> bytes, uint32_t loadFlags = 0);

// Big-endian builders for hand-made fixtures.
void PutU16(std::vector<uint8_t>& v, uint16_t x);
void PutU32(std::vector<uint8_t>& v, uint32_t x);
struct TableBytes {
  const char* tag;
  std::vector<uint8_t> bytes;
};
// An sfnt file holding these tables in the given order (directory in the same order).
std::vector<uint8_t> BuildSfnt(const std::vector<TableBytes>& tables);

}  // namespace truetype::testing
