// The message a second start of the program sends to the running instance: its command line
// as 8-bit text. On the wire: a 32-bit big-endian byte count, then that many bytes, the text
// followed by one terminating zero. The receiver refuses a message whose count is 0 or above
// the limit, and one whose bytes are not exactly a text without zeros and its terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui::framework {

// The largest byte count (terminator included) a receiver takes.
inline constexpr std::uint32_t kMaxHandOverBytes = 64 * 1024;

enum class HandOverStatus { kIncomplete, kComplete, kRefused };

struct HandOverDecoded {
  HandOverStatus status = HandOverStatus::kIncomplete;
  std::string text;          // the command line, when complete
  std::size_t consumed = 0;  // bytes of the buffer the message took, when complete
};

// Reads one message from the start of the bytes received so far. Incomplete: more bytes are
// needed (never when the count alone already breaks the limit).
HandOverDecoded DecodeHandOverMessage(std::span<const std::uint8_t> received);
// The message for a command line; empty when the text holds a zero or is too long to send.
std::vector<std::uint8_t> EncodeHandOverMessage(std::string_view commandLine);

}  // namespace ui::framework
