// Reading a whole file into memory: the one place the program's readers of font, metrics and
// resource files take their bytes from disk.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bytes {

// Why a read of a file failed: the errno of the failed open or read (EFBIG for a file over the
// limit), and whether the file had opened (a folder opens, then its read fails). Both are clear
// after a success.
struct ReadError {
  int cause = 0;
  bool opened = false;
};

// Fills `out` with the file's bytes. False, with `out` empty, when the file cannot be opened,
// a read fails, or it holds more than `limit` bytes (reading stops there, so a huge file costs
// no more than the limit). `*error`, when given, says why a read failed.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out,
                   std::uint64_t limit = std::numeric_limits<std::uint64_t>::max(),
                   ReadError* error = nullptr);

// Fills `out` with the file's first `count` bytes, or all of a shorter file; what lies beyond
// is not read. False, with `out` empty, when the file cannot be opened or a read fails;
// `*error`, when given, says why.
bool ReadFileHead(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t count,
                  ReadError* error = nullptr);

}  // namespace bytes
