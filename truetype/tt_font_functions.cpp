#include "truetype/tt_font_functions.h"

#include "truetype/tt_instruction_buffer.h"

namespace truetype {

namespace {

#define OP(name)          \
  {                       \
    TtStepKind::kOp, 1, { \
      kOp##name, 0        \
    }                     \
  }
#define PB(v)                \
  {                          \
    TtStepKind::kPushB, 1, { \
      v, 0                   \
    }                        \
  }
#define PW(v)                \
  {                          \
    TtStepKind::kPushW, 1, { \
      v, 0                   \
    }                        \
  }
#define PB2(a, b)            \
  {                          \
    TtStepKind::kPushB, 2, { \
      a, b                   \
    }                        \
  }
#define PW2(a, b)            \
  {                          \
    TtStepKind::kPushW, 2, { \
      a, b                   \
    }                        \
  }
// MIRP that sets rp0 and uses minimum distance, rounding and distance type 1.
constexpr int32_t kMirpLinkBlack = kOpMIRP | 0x1D;

constexpr TtFunctionStep kSetup[] = {
    OP(MPPEM),    PW(kValueDeltaBase),
    OP(LT),       OP(IF),
    PB2(1, 1),    OP(INSTCTRL),
    OP(EIF),      PW(kValueDropout),
    OP(SCANCTRL), PW(kValueCutIn),
    OP(SCVTCI),   PW2(kValueDeltaBase, 3),
    OP(SDS),      OP(SDB),
};
constexpr TtFunctionStep kRoundCvt[] = {
    OP(DUP), OP(DUP), OP(RCVT), OP(ROUND_BLACK), OP(WCVTP), PB(1), OP(ADD),
};
constexpr TtFunctionStep kRoundCvtRange[] = {
    PW(kValueFunction - kFnRoundCvt),
    OP(LOOPCALL),
    OP(POP),
};
constexpr TtFunctionStep kDoubleLink[] = {
    OP(DUP),         OP(GC0),  PB(3),      OP(CINDEX), OP(GC0), OP(GT),          OP(IF),
    OP(SWAP),        OP(EIF),  OP(DUP),    OP(ROLL),   OP(DUP), OP(ROLL),        OP(MD0),
    OP(ABS),         OP(ROLL), OP(DUP),    OP(GC0),    OP(DUP), OP(ROUND_GRAY),  OP(SUB),
    OP(ABS),         PB(4),    OP(CINDEX), OP(GC0),    OP(DUP), OP(ROUND_GRAY),  OP(SUB),
    OP(ABS),         OP(GT),   OP(IF),     OP(SWAP),   OP(NEG), OP(ROLL),        OP(EIF),
    OP(MDAP1),       OP(DUP),  PB(0),      OP(GTEQ),   OP(IF),  OP(ROUND_BLACK), OP(DUP),
    PB(0),           OP(EQ),   OP(IF),     OP(POP),    PB(64),  OP(EIF),         OP(ELSE),
    OP(ROUND_BLACK), OP(DUP),  PB(0),      OP(EQ),     OP(IF),  OP(POP),         PB(64),
    OP(NEG),         OP(EIF),  OP(EIF),    OP(MSIRP0),
};
constexpr TtFunctionStep kDoubleLinkCvt[] = {
    OP(DUP),    OP(GC0),         PB(4),
    OP(CINDEX), OP(GC0),         OP(GT),
    OP(IF),     OP(SWAP),        OP(ROLL),
    OP(EIF),    OP(DUP),         OP(GC0),
    OP(DUP),    OP(ROUND_WHITE), OP(SUB),
    OP(ABS),    PB(4),           OP(CINDEX),
    OP(GC0),    OP(DUP),         OP(ROUND_WHITE),
    OP(SUB),    OP(ABS),         OP(GT),
    OP(IF),     OP(SWAP),        OP(ROLL),
    OP(EIF),    OP(MDAP1),       {TtStepKind::kOp, 1, {kMirpLinkBlack, 0}},
};
constexpr TtFunctionStep kStemSteps[] = {
    OP(MPPEM), OP(DUP), PB(3),     OP(MINDEX), OP(LT),   OP(IF),    OP(LTEQ),
    OP(IF),    PB(128), OP(WCVTP), OP(ELSE),   PB(64),   OP(WCVTP), OP(EIF),
    OP(ELSE),  OP(POP), OP(POP),   OP(DUP),    OP(RCVT), PB(192),   OP(LT),
    OP(IF),    PB(192), OP(WCVTP), OP(ELSE),   OP(POP),  OP(EIF),   OP(EIF),
};
constexpr TtFunctionStep kRoundZone[] = {
    OP(DUP), OP(DUP),  OP(RCVT), OP(ROUND_BLACK), OP(WCVTP), PB(1),     OP(ADD), OP(DUP),
    OP(DUP), OP(RCVT), OP(RDTG), OP(ROUND_BLACK), OP(RTG),   OP(WCVTP), PB(1),   OP(ADD),
};
constexpr TtFunctionStep kRoundZoneRange[] = {
    PW(kValueFunction - kFnRoundZone),
    OP(LOOPCALL),
};
constexpr TtFunctionStep kStemPpems[] = {
    OP(MPPEM),  OP(DUP),  PB(3),      OP(MINDEX), OP(GTEQ),   OP(IF),   PB(64),     OP(ELSE),
    PB(0),      OP(EIF),  OP(ROLL),   OP(ROLL),   OP(DUP),    PB(3),    OP(MINDEX), OP(GTEQ),
    OP(IF),     OP(SWAP), OP(POP),    PB(128),    OP(ROLL),   OP(ROLL), OP(ELSE),   OP(ROLL),
    OP(SWAP),   OP(EIF),  OP(DUP),    PB(3),      OP(MINDEX), OP(GTEQ), OP(IF),     OP(SWAP),
    OP(POP),    PW(192),  OP(ROLL),   OP(ROLL),   OP(ELSE),   OP(ROLL), OP(SWAP),   OP(EIF),
    OP(DUP),    PB(3),    OP(MINDEX), OP(GTEQ),   OP(IF),     OP(SWAP), OP(POP),    PW(256),
    OP(ROLL),   OP(ROLL), OP(ELSE),   OP(ROLL),   OP(SWAP),   OP(EIF),  OP(DUP),    PB(3),
    OP(MINDEX), OP(GTEQ), OP(IF),     OP(SWAP),   OP(POP),    PW(320),  OP(ROLL),   OP(ROLL),
    OP(ELSE),   OP(ROLL), OP(SWAP),   OP(EIF),    OP(DUP),    PW(3),    OP(MINDEX), OP(GTEQ),
    OP(IF),     PB(3),    OP(CINDEX), OP(RCVT),   PW(384),    OP(LT),   OP(IF),     OP(SWAP),
    OP(POP),    PW(384),  OP(SWAP),   OP(POP),    OP(ELSE),   PB(3),    OP(CINDEX), OP(RCVT),
    OP(SWAP),   OP(POP),  OP(SWAP),   OP(POP),    OP(EIF),    OP(ELSE), OP(POP),    OP(EIF),
    OP(WCVTP),
};
constexpr TtFunctionStep kCopyCvtToPpem[] = {
    OP(MPPEM), OP(GTEQ), OP(IF), OP(RCVT), OP(WCVTP), OP(ELSE), OP(POP), OP(POP), OP(EIF),
};

#undef OP
#undef PB
#undef PW
#undef PB2
#undef PW2

constexpr std::span<const TtFunctionStep> kBodies[kFunctionCount] = {
    kSetup,     kRoundCvt,  kRoundCvtRange,  kDoubleLink, kDoubleLinkCvt,
    kStemSteps, kRoundZone, kRoundZoneRange, kStemPpems,  kCopyCvtToPpem,
};

}  // namespace

std::span<const TtFunctionStep> FontFunctionBody(int32_t id) {
  return id >= 0 && id < kFunctionCount ? kBodies[id] : std::span<const TtFunctionStep>{};
}

}  // namespace truetype
