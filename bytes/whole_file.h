// Reading a whole file into memory: the one place the program's readers of font, metrics and
// resource files take their bytes from disk.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bytes {

// Fills `out` with the file's bytes. False, with `out` empty, when the file cannot be opened,
// a read fails, or it holds more than `limit` bytes (reading stops there, so a huge file costs
// no more than the limit). On failure `*error`, when given, is the errno of the failed open or
// read (EFBIG for a file over the limit); it is 0 on success.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out,
                   std::uint64_t limit = std::numeric_limits<std::uint64_t>::max(),
                   int* error = nullptr);

// Fills `out` with the file's first `count` bytes, or all of a shorter file; what lies beyond
// is not read. False, with `out` empty, when the file cannot be opened or a read fails; then
// `*error`, when given, is the errno of that failure (0 on success).
bool ReadFileHead(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t count,
                  int* error = nullptr);

}  // namespace bytes
