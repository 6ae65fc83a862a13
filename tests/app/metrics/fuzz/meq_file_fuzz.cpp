// Any bytes as a metric equivalence file: the reader may refuse the text with a failure but
// never reads outside it, every row it keeps holds valid UTF-8, both texts and only valid
// flags, and the kept rows written and read again come back with the same texts and flags.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/metrics/equivalence_files.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"

namespace m = ::app::metrics;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Metric(std::span<const uint8_t> data) {
  std::vector<m::MetricEquRow> rows;
  const auto code_text = [](int32_t code) { return code > 0 && code < 128 ? std::string(1, char(code)) : std::string(); };
  TryWithFrame([&] { m::ReadMetricEquText(data, code_text, rows); }, [](int16_t, int32_t) {});
  for (const m::MetricEquRow& row : rows) {
    Require(!row.base.empty() && !row.members.empty() && (row.flags & ~m::kMetEquFileBits) == 0);
    Require(bytes::IsValidUtf8(row.base) && bytes::IsValidUtf8(row.members));
  }
  std::vector<m::MetricEquRow> again;
  Require(TryWithFrame([&] { const std::string text = m::MetricEquFileText(rows);
    m::ReadMetricEquText({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, code_text, again); },
                       [](int16_t, int32_t) {}));
  Require(again.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    Require(again[i].base == rows[i].base && again[i].members == rows[i].members && again[i].flags == rows[i].flags);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetEmUnitScales();
  Metric(std::span<const uint8_t>(data, size));
  return 0;
}
