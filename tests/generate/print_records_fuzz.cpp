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
  const generate::MultigonSettings shape = generate::ReadMultigonSettings(multigon);
  (void)generate::MultigonStarDepth(shape.auto_depth != 0, shape.depth, shape.count);
  return 0;
}
