// Fuzz entry point: the stored Print Sample and Multigon records as read back from the
// preferences, the bytes given padded with zeros (or cut) to the record sizes, then written
// again; once written, a record reads back as the same settings.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "generate/multigon_settings.h"
#include "generate/print_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, generate::kPrintSettingsSize> print{};
  std::copy_n(data, std::min(size, print.size()), print.begin());
  const generate::PrintSettings settings = generate::ReadPrintSettings(print);
  std::array<uint8_t, generate::kPrintSettingsSize> once{}, twice{};
  generate::WritePrintSettings(settings, once);
  generate::WritePrintSettings(generate::ReadPrintSettings(once), twice);
  if (once != twice) std::abort();

  std::array<uint8_t, generate::kMultigonRecordSize> multigon{};
  std::copy_n(data, std::min(size, multigon.size()), multigon.begin());
  generate::ExchangeMultigonSettings(multigon, false);
  const app::tools::NGonSettings shape = generate::MultigonValues();
  (void)generate::MultigonStarDepth(shape.automatic, shape.inner_ratio, shape.count);
  std::array<uint8_t, generate::kMultigonRecordSize> stored{};
  generate::ExchangeMultigonSettings(stored, true);
  generate::ExchangeMultigonSettings(stored, false);
  if (generate::MultigonValues().count != shape.count || generate::MultigonValues().inner_ratio != shape.inner_ratio)
    std::abort();
  return 0;
}
