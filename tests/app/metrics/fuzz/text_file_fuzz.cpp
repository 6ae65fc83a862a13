// Any bytes as a text file of the metrics window's button bar: every line handed on is UTF-8
// within the line limit, the next-line walk comes back to the first line, and a step back
// after a step forward returns to the same line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/metrics/metrics_text_file.h"
#include "bytes/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace m = ::app::metrics;
  m::MetricsTextFile file;
  file.Load(std::span<const uint8_t>(data, size));
  if (!file.HasText()) return file.CurrentLine().empty() && file.NextLine().empty() ? 0 : (std::abort(), 0);
  for (uint64_t steps = 0; steps <= file.Length(); ++steps) {
    const uint64_t at = file.Position();
    const std::string line = file.CurrentLine();
    if (line.size() > m::kTextLineLimit || !bytes::IsValidUtf8(line)) std::abort();
    file.NextLine();
    if (file.Position() >= file.Length() && file.Position() != 0) std::abort();
    const uint64_t next = file.Position();
    if (file.PreviousLine() != line || file.Position() != at) std::abort();
    file.NextLine();
    if (file.Position() != next) std::abort();
    if (next == 0) return 0;  // wrapped to the first line
  }
  std::abort();  // more lines than bytes
}
