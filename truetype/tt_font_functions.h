// The ten functions every generated font program defines, as data: each body is a list of
// steps (an instruction, or a push of one or two values, some of them settings of the
// font resolved when the program is written).
#pragma once

#include <cstdint>
#include <span>

namespace truetype {

enum TtFunctionId : int32_t {
  kFnSetup = 0,
  kFnRoundCvt = 1,
  kFnRoundCvtRange = 2,
  kFnDoubleLink = 3,
  kFnDoubleLinkCvt = 4,
  kFnStemSteps = 5,
  kFnRoundZone = 6,
  kFnRoundZoneRange = 7,
  kFnStemPpems = 8,
  kFnCopyCvtToPpem = 9,
  kFunctionCount = 10,
};

enum class TtStepKind : uint8_t { kOp, kPushB, kPushW };

// Values of pushes that are settings, not constants.
constexpr int32_t kValueDeltaBase = -1;
constexpr int32_t kValueDropout = -2;     // 0x100 | dropout threshold
constexpr int32_t kValueCutIn = -3;       // 68 when the font sets 0
constexpr int32_t kValueFunction = -100;  // kValueFunction - id: the number of that function

struct TtFunctionStep {
  TtStepKind kind;
  uint8_t count;  // pushes: 1 or 2 values
  int32_t values[2];
};

std::span<const TtFunctionStep> FontFunctionBody(int32_t id);

}  // namespace truetype
