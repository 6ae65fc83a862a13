// The instance hand-over reads bytes from whatever connects to the instance socket: any byte
// stream must decode to incomplete, refused or one command line that re-encodes to the same
// bytes, and feeding it in pieces must not change the verdict.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/framework/app/hand_over_message.h"

using ui::framework::DecodeHandOverMessage;
using ui::framework::HandOverStatus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto whole = DecodeHandOverMessage(bytes);
  if (whole.status == HandOverStatus::kComplete) {
    const auto again = ui::framework::EncodeHandOverMessage(whole.text);
    if (again.size() != whole.consumed || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  }
  // A prefix never completes a message the whole stream refuses.
  for (std::size_t cut = 0; cut < size && cut < 64; ++cut) {
    const auto part = DecodeHandOverMessage(bytes.first(cut));
    if (part.status == HandOverStatus::kComplete && whole.status != HandOverStatus::kComplete) __builtin_trap();
    if (part.status == HandOverStatus::kRefused && whole.status != HandOverStatus::kRefused) __builtin_trap();
  }
  return 0;
}
