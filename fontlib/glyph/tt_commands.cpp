#include "fontlib/glyph/tt_commands.h"

#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

namespace {

constexpr uint8_t kFirstNumberByte = 32;  // bytes below start a command code
constexpr uint8_t kOptionalPointCommandA = 13;
constexpr uint8_t kOptionalPointCommandB = 14;
constexpr int32_t kMostCommands = 1 << 20;

}  // namespace

bool TTH_COMMAND::Remap(const int32_t* map, int32_t mapCount) {
  for (int32_t& p : points) {
    if (p < 0) continue;  // "no point" stays
    if (p >= mapCount || map[p] < 0) return false;
    p = map[p];
  }
  return true;
}

bool TTH_BASIC_INTERPRETER::AddBlock(const uint8_t* block, int32_t length, int32_t pointOffset) {
  if (block == nullptr || length <= 0) return true;
  ByteBuffer in;
  in.Attach(block, length);
  int32_t count = in.GetNumber();
  if (in.IsOverrun() || count < 0 || count > kMostCommands || count > length) return false;
  for (int32_t c = 0; c < count; ++c) {
    if (in.AtEnd()) return false;
    TTH_COMMAND command;
    command.code = in.GetByte();
    while (!in.AtEnd() && in.Start()[in.GetSize()] >= kFirstNumberByte) {
      int32_t p = in.GetNumber();
      if (in.IsOverrun()) return false;
      command.points.push_back(p >= 0 ? p + pointOffset : p);
    }
    if ((command.code == kOptionalPointCommandA || command.code == kOptionalPointCommandB) && command.points.empty()) {
      command.points.push_back(-1);
    }
    commands.push_back(command);
  }
  // The end mark and the trailing values, when bytes remain after the commands.
  if (!in.AtEnd()) {
    in.GetByte();
    int32_t a = in.GetNumber(), b = in.GetNumber();
    if (!in.IsOverrun()) {
      trailing[0] = a;
      trailing[1] = b;
    }
  }
  return true;
}

std::vector<uint8_t> TTH_BASIC_INTERPRETER::WriteBlock() const {
  if (commands.empty()) return {};
  ByteBuffer out;
  out.Allocate(256);
  out.SetGrowing(true);
  out.PutNumber(static_cast<int32_t>(commands.size()));
  for (const TTH_COMMAND& c : commands) {
    out.PutByte(c.code);
    for (int32_t p : c.points) out.PutNumber(p);
  }
  out.PutByte(0);
  out.PutNumber(trailing[0]);
  out.PutNumber(trailing[1]);
  if (out.IsOverrun()) return {};
  return std::vector<uint8_t>(out.Start(), out.Start() + out.GetSize());
}

}  // namespace fontlib
