#include "truetype/tt_instruction_buffer.h"

#include <algorithm>

namespace truetype {

namespace {

// The instruction for each round state, indexed by the state.
constexpr uint8_t kRoundInstructions[] = {kOpRTHG, kOpRTG, kOpRTDG, kOpRDTG, kOpRUTG, kOpROFF};

}  // namespace

void TTInstructionBuffer::AppendByte(int32_t value) {
  if (failed_ || code_.size() >= static_cast<size_t>(kMostProgramBytes)) {
    failed_ = true;
    return;
  }
  code_.push_back(static_cast<uint8_t>(value & 0xFF));
}

void TTInstructionBuffer::AppendWord(int32_t value) {
  AppendByte(value >> 8);
  AppendByte(value);
}

void TTInstructionBuffer::Push(uint8_t base, std::initializer_list<int32_t> values, bool words) {
  if (values.size() < 1 || values.size() > 8) return;
  Emit(base + static_cast<int32_t>(values.size()) - 1);
  for (int32_t v : values) words ? AppendWord(v) : AppendByte(v);
}

void TTInstructionBuffer::PushB(std::initializer_list<int32_t> values) {
  Push(kOpPUSHB, values, false);
}
void TTInstructionBuffer::PushW(std::initializer_list<int32_t> values) {
  Push(kOpPUSHW, values, true);
}

void TTInstructionBuffer::Seed(const uint8_t* bytes, int32_t n) {
  if (bytes == nullptr || n <= 0) return;
  code_.clear();
  failed_ = false;
  for (int32_t i = 0; i < n; ++i) AppendByte(bytes[i]);
}

void TTInstructionBuffer::SetAside() {
  setAside_.clear();
  hasSetAside_ = false;
  if (code_.empty()) return;
  setAside_.swap(code_);
  hasSetAside_ = true;
}

void TTInstructionBuffer::AppendSetAside() {
  if (!hasSetAside_) return;
  for (uint8_t b : setAside_) AppendByte(b);
}

void TTInstructionBuffer::PackPushes() {
  std::vector<uint8_t> others;
  std::vector<int32_t> values;
  const size_t n = code_.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t op = code_[i++];
    size_t count = 0;
    bool words = false;
    if (op == kOpNPUSHB || op == kOpNPUSHW) {
      if (i >= n) return;
      count = code_[i++];
      words = op == kOpNPUSHW;
    } else if (op >= kOpPUSHB && op < kOpPUSHB + 8) {
      count = op - kOpPUSHB + 1u;
    } else if (op >= kOpPUSHW && op < kOpPUSHW + 8) {
      count = op - kOpPUSHW + 1u;
      words = true;
    } else {
      others.push_back(op);
      continue;
    }
    if (i + count * (words ? 2 : 1) > n) return;  // a push cut short: leave the program alone
    std::vector<int32_t> own;
    for (size_t k = 0; k < count; ++k) {
      own.push_back(words ? static_cast<int32_t>(code_[i] << 8 | code_[i + 1]) : code_[i]);
      i += words ? 2 : 1;
    }
    values.insert(values.end(), own.rbegin(), own.rend());
  }
  if (values.size() >= 256) return;
  const bool words = std::any_of(values.begin(), values.end(), [](int32_t v) { return v > 255; });
  code_.clear();
  failed_ = false;
  Emit(words ? kOpNPUSHW : kOpNPUSHB);
  AppendByte(static_cast<int32_t>(values.size()));
  for (auto v = values.rbegin(); v != values.rend(); ++v) words ? AppendWord(*v) : AppendByte(*v);
  for (uint8_t b : others) AppendByte(b);
}

void TTInstructionBuffer::SelectAxis(int32_t axis) {
  if (freedomAxis_ == axis && projectionAxis_ == axis) return;
  if (axis == 0) Emit(kOpSVTCA_Y);
  if (axis == 1) Emit(kOpSVTCA_X);
  freedomAxis_ = projectionAxis_ = axis;
}

void TTInstructionBuffer::SetRoundState(int32_t state) {
  if (roundState_ == state) return;
  if (state >= 0 && state < static_cast<int32_t>(sizeof kRoundInstructions))
    Emit(kRoundInstructions[state]);
  roundState_ = state;
}

void TTInstructionBuffer::SetRp0(int32_t point) {
  if (rp0_ == point) return;
  if (point != -1) {
    PushW({point});
    Emit(kOpSRP0);
  }
  rp0_ = point;
}

void TTInstructionBuffer::Mdap(int32_t point, bool round) {
  PushW({point});
  Emit(round ? kOpMDAP1 : kOpMDAP0);
  rp0_ = point;
}

void TTInstructionBuffer::Miap(int32_t cvt, int32_t point, bool round) {
  PushW({point, cvt});
  Emit(round ? kOpMIAP1 : kOpMIAP0);
  rp0_ = point;
}

void TTInstructionBuffer::Mdrp(int32_t reference, int32_t point, bool minimumDistanceAndRound) {
  SetRp0(reference);
  PushW({point});
  // The set-rp0 bit (0x10), with minimum distance (0x08) and rounding (0x04) or neither.
  Emit(kOpMDRP | 0x10 | (minimumDistanceAndRound ? 0x0C : 0));
  rp0_ = point;
}

void TTInstructionBuffer::Mirp(int32_t cvt, int32_t point, bool setRp0, bool round,
                               bool minimumDistance) {
  PushW({point, cvt});
  Emit(kOpMIRP | (setRp0 ? 0x10 : 0) | (minimumDistance ? 0x08 : 0) | (round ? 0x04 : 0));
  if (setRp0) rp0_ = point;
}

void TTInstructionBuffer::IupOnce() {
  if (finalIupWritten_) return;
  Emit(kOpIUP_Y);
  Emit(kOpIUP_X);
  finalIupWritten_ = true;
}

}  // namespace truetype
