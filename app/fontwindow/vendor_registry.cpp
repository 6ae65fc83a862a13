#include "app/fontwindow/vendor_registry.h"

#include <memory>
#include <vector>

#include "bytes/reader.h"
#include "bytes/utf.h"
#include "bytes/whole_file.h"
#include "fontlib/glyph/unicode_classes.h"
#include "model/document/font_autoinfo.h"
#include "ui/platform/services/program_files.h"

namespace fontwindow {
namespace {

constexpr std::size_t kUpperCaseUnits = 1024;

bool IsLineBreak(uint8_t c) { return c == '\r' || c == '\n'; }
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// The bytes up to the next line break (or the end); the reader stops at the break.
std::string_view TakeLine(bytes::Reader& in) {
  std::size_t n = 0;
  const std::span<const uint8_t> rest = in.Rest();
  while (n < rest.size() && !IsLineBreak(rest[n])) ++n;
  return in.Text(n);
}

std::unique_ptr<VendorInfo>& Registry() {
  static std::unique_ptr<VendorInfo> registry;
  return registry;
}

}  // namespace

std::string UpperCaseString(std::string_view text) {
  std::u16string wide = bytes::Utf8ToUtf16(text);
  if (wide.size() > kUpperCaseUnits) wide.resize(kUpperCaseUnits);
  for (char16_t& c : wide) c = static_cast<char16_t>(fontlib::ToUppercase16(c));
  return bytes::Utf16ToUtf8(wide);
}

void VendorInfo::Load(std::span<const uint8_t> text) {
  names_by_upper_name_.clear();
  codes_by_name_.clear();
  names_by_code_.clear();
  bytes::Reader in(text);
  while (in.ok() && in.remaining() > 0) {
    const uint8_t first = in.Here()[0];
    if (IsLineBreak(first)) {
      in.Skip(1);
      continue;
    }
    const std::string_view line = TakeLine(in);
    if (first == '%' || line.size() > kVendorLineLimit) continue;
    std::size_t split = 0;
    while (split < line.size() && !IsBlank(static_cast<uint8_t>(line[split]))) ++split;
    std::size_t name_start = split;
    while (name_start < line.size() && IsBlank(static_cast<uint8_t>(line[name_start]))) ++name_start;
    if (split == line.size() || name_start == line.size()) continue;
    const std::string code(line.substr(0, split));
    const std::string name(line.substr(name_start));
    codes_by_name_.emplace(name, code);
    names_by_code_.emplace(code, name);
    names_by_upper_name_.emplace(UpperCaseString(name), name);
  }
}

bool VendorInfo::LoadFile(const std::string& path) {
  std::vector<uint8_t> text;
  if (!bytes::ReadWholeFile(path, &text, kVendorFileLimit)) {
    Load({});
    return false;
  }
  Load(text);
  return true;
}

std::optional<std::string> VendorInfo::NameOfCode(std::string_view code) const {
  const auto found = names_by_code_.find(UpperCaseString(code));
  if (found == names_by_code_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> VendorInfo::CodeOfName(std::string_view name) const {
  const auto written = names_by_upper_name_.find(UpperCaseString(name));
  if (written == names_by_upper_name_.end()) return std::nullopt;
  const auto code = codes_by_name_.find(written->second);
  if (code == codes_by_name_.end()) return std::nullopt;
  return code->second;
}

void VendorInfo::ForEachVendor(
    const std::function<bool(const std::string& name, const std::string& code)>& visit) const {
  for (const auto& [upper, name] : names_by_upper_name_) {
    const auto code = codes_by_name_.find(name);
    if (code != codes_by_name_.end() && !visit(name, code->second)) return;
  }
}

VendorInfo& VendorInfo::Instance() {
  std::unique_ptr<VendorInfo>& registry = Registry();
  if (!registry) {
    registry = std::make_unique<VendorInfo>();
    if (const std::optional<std::string> path = ui::platform::FindProgramDataFile(kVendorFileName, "")) {
      registry->LoadFile(*path);
    }
  }
  return *registry;
}

std::optional<std::string> VendorNameOfCode(std::string_view code) { return VendorInfo::Instance().NameOfCode(code); }
std::optional<std::string> VendorCodeOfName(std::string_view name) { return VendorInfo::Instance().CodeOfName(name); }

bool ForEachVendor(VendorVisitor visit, void* user) {
  try {
    VendorInfo::Instance().ForEachVendor(
        [&](const std::string& name, const std::string& code) { return visit(name, code, user); });
  } catch (...) {
    return false;
  }
  return true;
}

std::string DefaultVendorCode() { return VendorInfo::DefaultCode(); }

void InstallVendorRegistry() {
  static const VendorRegistry registry{
      .code_of_name = [](std::string_view manufacturer) { return VendorCodeOfName(manufacturer).value_or(""); },
      .name_of_code = [](std::string_view code) { return VendorNameOfCode(code).value_or(""); },
      .default_code = [] { return DefaultVendorCode(); },
  };
  SetVendorRegistry(&registry);
}

void ResetVendorRegistry() { Registry().reset(); }

}  // namespace fontwindow
