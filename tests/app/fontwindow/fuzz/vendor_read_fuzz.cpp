// Any bytes as a vendor.dat: every listed vendor must be found again by its name, and by its
// code when the code is written in upper case (a line starting with a blank has an empty code).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/fontwindow/vendor_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fw = ::fontwindow;
  fw::VendorInfo info;
  info.Load(std::span<const uint8_t>(data, size));
  info.ForEachVendor([&](const std::string& name, const std::string& code) {
    if (name.size() > fw::kVendorLineLimit) std::abort();
    if (!info.CodeOfName(name)) std::abort();
    if (fw::UpperCaseString(code) == code && !info.NameOfCode(code)) std::abort();
    return true;
  });
  return 0;
}
