// Compiling a glyph's visual hinting commands into TrueType instructions.
#include <algorithm>

#include "fontlib/glyph/tt_commands.h"
#include "truetype/tt_interpreter.h"
#include "truetype/tt_program.h"

namespace truetype {

namespace {

// Axis of a command: 1 (x) for the H commands, 0 (y) for the V commands and the zone
// alignments.
int32_t AxisOf(int32_t code) {
  fontlib::TthKindInfo info{};
  return fontlib::LookUpTthKind(code, &info) && info.horizontal ? 1 : 0;
}

// Rounds a point in place with the command's rounding kind, then back to the grid state.
void RoundPoint(TTInstructionBuffer& out, int32_t point, int32_t kind) {
  const int32_t state = RoundStateOfKind(kind);
  if (state >= 0) out.SetRoundState(state);
  out.Mdap(point, true);
  out.SetRoundState(kRoundGrid);
}

// With a glyph loaded, every point a command names must be one of its points (the two phantom
// points included).
bool PointsExist(const fontlib::TTH_INTERPRETER& context, const fontlib::TTH_COMMAND& c) {
  const int32_t n = context.PointCount();
  fontlib::TthKindInfo info{};
  if (n == 0 || !fontlib::LookUpTthKind(c.code, &info)) return true;
  for (int32_t j = 0; j < info.pointParameters && j < fontlib::kTthMaxParameters; ++j)
    if (c.parameters[j] < 0 || c.parameters[j] >= n) return false;
  return true;
}

}  // namespace

int32_t TTProgram::BuildGlyphProgram() {
  glyphProgram.reset();
  if (context_ == nullptr || context_->CommandCount() == 0) return 0;
  auto out = std::make_unique<TTInstructionBuffer>();
  if (retain_) {
    out->PushW({FunctionNumber(kFnSetup)});
    out->Emit(kOpCALL);
  }
  for (int32_t i = 0; i < context_->CommandCount(); ++i) {
    const fontlib::TTH_COMMAND* c = context_->Command(i);
    if (!PointsExist(*context_, *c)) {  // a point the glyph does not have would stop the program
      ++dropped_;
      continue;
    }
    CompileCommand(*out, c->code, c->parameters);
  }
  out->IupOnce();
  if (out->Failed()) return -1;
  instructionSize = static_cast<uint16_t>(std::max<int32_t>(instructionSize, out->Length()));
  glyphProgram = std::move(out);
  return 0;
}

void TTProgram::CompileCommand(TTInstructionBuffer& out, int32_t code, const int32_t* p) {
  using namespace fontlib;
  switch (code) {
    case kTthALIGNTOP:
    case kTthALIGNBOTTOM: {
      const int32_t c = code == kTthALIGNTOP ? cvt->TopZoneEntry(p[1]) : cvt->BottomZoneEntry(p[1]);
      if (c < 0) {  // a zone the font does not have: nothing to align to
        ++dropped_;
        return;
      }
      out.SelectAxis(0);
      if (cvt->zoneSnapEntry >= 0) {
        out.PushW({cvt->zoneSnapEntry});
        out.Emit(kOpRCVT);
        out.Emit(kOpIF);
        out.Mdap(p[0], true);
        out.Emit(kOpELSE);
        out.Miap(c, p[0], false);
        out.Emit(kOpEIF);
      } else {
        out.Miap(c, p[0], true);
      }
      return;
    }
    case kTthALIGNH:
    case kTthALIGNV:
      out.SelectAxis(AxisOf(code));
      RoundPoint(out, p[0], p[1]);
      return;
    case kTthSINGLELINKH:
    case kTthSINGLELINKV: {
      out.SelectAxis(AxisOf(code));
      const int32_t c = code == kTthSINGLELINKH ? cvt->VStemEntry(p[2]) : cvt->HStemEntry(p[2]);
      if (c != -1) {
        out.SetRp0(p[0]);
        out.Mirp(c, p[1], true, true, false);
      } else if (p[2] == -2) {
        out.Mdrp(p[0], p[1], true);
      } else {
        out.Mdrp(p[0], p[1], false);
        if (p[3] != -1) RoundPoint(out, p[1], p[3]);
      }
      return;
    }
    case kTthDOUBLELINKH:
    case kTthDOUBLELINKV: {
      out.SelectAxis(AxisOf(code));
      const int32_t c = code == kTthDOUBLELINKH ? cvt->VStemEntry(p[2]) : cvt->HStemEntry(p[2]);
      if (c == -1) {
        out.PushW({p[1], p[0], FunctionNumber(kFnDoubleLink)});
      } else {
        out.PushW({p[1], c, p[0], FunctionNumber(kFnDoubleLinkCvt)});
      }
      out.Emit(kOpCALL);
      out.SetRp0(-1);
      return;
    }
    case kTthINTERPOLATEH:
    case kTthINTERPOLATEV:
      out.SelectAxis(AxisOf(code));
      out.PushW({p[0], p[1], p[2]});
      out.Emit(kOpSRP1);
      out.Emit(kOpSRP2);
      out.Emit(kOpIP);
      if (p[3] != -1) RoundPoint(out, p[0], p[3]);
      return;
    default:
      if (IsTthDelta(code)) CompileDelta(out, code, p);
      return;
  }
}

void TTProgram::CompileDelta(TTInstructionBuffer& out, int32_t code, const int32_t* p) {
  using namespace fontlib;
  if (code == kTthFINALDELTAH || code == kTthFINALDELTAV) out.IupOnce();
  const int32_t selector = DeltaSelector(p[1]);
  // A shift no selector expresses is refused rather than written as another shift.
  if (selector < 0) {
    ++dropped_;
    return;
  }
  const int32_t d = deltaBase_;
  const int32_t lowest = std::clamp(p[2], 1, 255), highest = std::clamp(p[3], 1, 255);
  static constexpr uint8_t kDeltas[] = {kOpDELTAP1, kOpDELTAP2, kOpDELTAP3};
  for (int32_t part = 0; part < 3; ++part) {
    const int32_t lo = std::max(lowest, d + 16 * part), hi = std::min(highest, d + 16 * part + 15);
    if (lo > hi || lo <= 0) continue;
    out.SelectAxis(AxisOf(code));
    const int32_t n = hi - lo + 1;
    out.Emit(kOpNPUSHW);
    out.AppendByte(2 * n + 1);
    for (int32_t s = lo; s <= hi; ++s) {
      out.AppendWord(((s - d) % 16) * 16 + selector);
      out.AppendWord(p[0]);
    }
    out.AppendWord(n);
    out.Emit(kDeltas[part]);
  }
}

}  // namespace truetype
