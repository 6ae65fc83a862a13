/*
 * Converts a command line to and from its counted, zero-terminated wire form, keeping no state
 * between calls.
 */
#include "ui/framework/app/hand_over_message.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace ui::framework {

HandOverDecoded DecodeHandOverMessage(std::span<const std::uint8_t> received) {
  HandOverDecoded result;
  bytes::Reader reader(received);
  if (!reader.CanRead(1, 4)) return result;
  const std::uint32_t count = reader.U32();
  // Refusing 0 here also keeps body.back() below from being called on an empty text.
  if (count == 0 || count > kMaxHandOverBytes) {
    result.status = HandOverStatus::kRefused;
    return result;
  }
  if (!reader.CanRead(count, 1)) return result;
  const std::string_view body = reader.Text(count);
  // Exactly one zero, at the end: a text that stops early or runs on is refused.
  if (body.back() != '\0' || body.find('\0') != count - 1) {
    result.status = HandOverStatus::kRefused;
    return result;
  }
  result.status = HandOverStatus::kComplete;
  result.text.assign(body.substr(0, count - 1));
  // For the text "abc" the count is 4 and consumed is 8, the count's own four bytes included.
  result.consumed = reader.pos();
  return result;
}

// An empty command line still gives five bytes, so an empty result means only that the text cannot
// be sent.
std::vector<std::uint8_t> EncodeHandOverMessage(std::string_view commandLine) {
  if (commandLine.find('\0') != std::string_view::npos) return {};
  if (commandLine.size() + 1 > kMaxHandOverBytes) return {};
  bytes::Writer writer;
  writer.U32(commandLine.size() + 1);
  writer.Bytes(commandLine.data(), commandLine.size());
  writer.U8(0);
  return writer.Take();
}

}  // namespace ui::framework
