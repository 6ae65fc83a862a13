// Helpers of the table library's tests: fonts held in memory streams, scratch folders and
// independent programs run with an argument vector.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "opentype/font_table.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "opentype/io_stream.h"
#include "runtime/io/memory_streams.h"

namespace otf::testing {

// A heap stream with the table library's stream over it.
struct MemoryStream {
  MemoryStream();
  explicit MemoryStream(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Bytes() const;
  HeapStream heap;
  IOMStream stream;
};

using quill::testing::ReadFileBytes;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;

// Writes a table at offset 4 of a new stream (a placed table never starts at 0) and answers
// its bytes without padding; the test fails when Write does not answer `expected`.
std::vector<std::uint8_t> WriteTableBytes(FontTable& table, bool expected = true);
// Reads a table from its bytes, placed at offset 4 of a stream, under the checksum they
// have (or the one given).
bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes);
bool ReadTableBytes(FontTable& table, const std::vector<std::uint8_t>& bytes, std::uint32_t checkSum);

// Every test starts and ends with an empty table factory.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Big-endian field of raw bytes.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset);

// The python that has fontTools (the Debian one, whatever python comes first on PATH).
inline const char* kPython = "/usr/bin/python3";

}  // namespace otf::testing
