/*
 * Turns a curve-fit parameter record into its stored bytes and back. Two tables of member pointers
 * fix the field order, and the reader and the writer walk the same tables, words before bytes, so
 * the two directions stay in step. Moving an entry therefore changes the stored layout for both.
 */
#include "model/paths/fit_params_record.h"

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace {

// The sixteen-bit fields in their stored order.
constexpr int16_t CurveFitParams::*kWords[] = {
    &CurveFitParams::maxError,      &CurveFitParams::lineTolerance,  &CurveFitParams::minLineLength,
    &CurveFitParams::snapOffset,    &CurveFitParams::closeDistance,  &CurveFitParams::tangentReach,
    &CurveFitParams::tangentPoints, &CurveFitParams::cornerAngle,    &CurveFitParams::mergeDistance,
    &CurveFitParams::maxSpan,       &CurveFitParams::jogLength,      &CurveFitParams::handleShrinkShift,
    &CurveFitParams::penAngle};

// The byte fields in their stored order, the spare byte last.
constexpr uint8_t CurveFitParams::*kFlags[] = {
    &CurveFitParams::snapAxes,         &CurveFitParams::findExtrema, &CurveFitParams::tightFit,
    &CurveFitParams::strictErrorLimit, &CurveFitParams::tangentFit,  &CurveFitParams::smoothConnectors,
    &CurveFitParams::flatAsLine,       &CurveFitParams::spare};

// Thirteen words and eight bytes make 2 * 13 + 8 = 34; a table that grows without the record size
// stops the build.
static_assert(2 * std::size(kWords) + std::size(kFlags) == kCurveFitParamsBytes);

}  // namespace

std::optional<CurveFitParams> ReadCurveFitParams(std::span<const uint8_t> data) {
  bytes::Reader in(data);
  CurveFitParams p;
  for (auto field : kWords) p.*field = in.I16LE();
  for (auto field : kFlags) p.*field = in.U8();
  // Tested once after all the fields, so a short input yields nothing instead of a partly filled
  // record.
  if (!in.ok()) return std::nullopt;
  return p;
}

std::vector<uint8_t> WriteCurveFitParams(const CurveFitParams& params) {
  bytes::Writer out;
  for (auto field : kWords) out.I16LE(params.*field);
  for (auto field : kFlags) out.U8(params.*field);
  return out.Take();
}
