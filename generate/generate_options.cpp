#include "generate/generate_options.h"

#include <cstring>

#include "runtime/core/preferences.h"

namespace generate {
namespace {

using Options = GenerateFontsOptions;

// The record's 16-bit fields and byte fields by offset.
struct WordField {
  size_t offset;
  int16_t Options::*member;
};
struct ByteField {
  size_t offset;
  uint8_t Options::*member;
};

constexpr WordField kWordFields[] = {
    {0, &Options::mode},         {2, &Options::platform}, {4, &Options::format},
    {6, &Options::glyph_mapping}, {8, &Options::dropout},  {10, &Options::unused10},
};
constexpr ByteField kByteFields[] = {
    {12, &Options::afm},           {13, &Options::pfm},          {14, &Options::inf},
    {15, &Options::tt_hints},      {16, &Options::tt_option100}, {17, &Options::tt_option200},
    {18, &Options::unused18},      {19, &Options::symbol_encoding}, {20, &Options::type1_hints},
    {21, &Options::type1_flex},    {22, &Options::type3_absolute}, {23, &Options::type3_compressed},
    {24, &Options::overwrite},     {25, &Options::subroutines},
};

// How the option bits of a format are found.
enum class Bits { kType1, kType3, kTrueType };

// One format of one platform's popup.
struct FormatRow {
  int16_t platform, format;
  ClassId writer;
  uint32_t flags;
  Bits bits;
  const char* progress;
};

constexpr const char* kOpenTypeProgress = "Generating OpenType font...";
constexpr const char* kTrueTypeProgress = "Generating TrueType font...";
constexpr const char* kPostScriptProgress = "Generating PostScript font...";

constexpr FormatRow kFormats[] = {
    {kPlatformCrossEntry, 1, kClassOpenType, 0x82, Bits::kType1, kOpenTypeProgress},
    {kPlatformCrossEntry, 2, kClassTrueType, 0x40, Bits::kTrueType, kTrueTypeProgress},
    {kPlatformWindowsEntry, 1, kClassOpenType, 0x82, Bits::kType1, kOpenTypeProgress},
    {kPlatformWindowsEntry, 2, kClassTrueType, 0x40, Bits::kTrueType, kTrueTypeProgress},
    {kPlatformWindowsEntry, 3, kClassPSFontGenerator, 0x82, Bits::kType1, kPostScriptProgress},
    {kPlatformWindowsEntry, 4, kClassPSFontGenerator, 0x8100, Bits::kType3, kPostScriptProgress},
    {kPlatformWindowsEntry, 5, kClassPSFontGenerator, 0x84, Bits::kType1, kPostScriptProgress},
    {kPlatformUnixEntry, 1, kClassOpenType, 0x83, Bits::kType1, kOpenTypeProgress},
    {kPlatformUnixEntry, 2, kClassTrueType, 0x40, Bits::kTrueType, kTrueTypeProgress},
    {kPlatformUnixEntry, 3, kClassPSFontGenerator, 0x83, Bits::kType1, kPostScriptProgress},
};

// The format popups' LIST resources by platform entry.
constexpr int16_t kFormatLists[] = {451, 452, 453};

}  // namespace

GenerateFontsOptions ReadGenerateOptions(std::span<const uint8_t, kGenerateOptionsSize> bytes) {
  Options options;
  for (const WordField& f : kWordFields) std::memcpy(&(options.*f.member), bytes.data() + f.offset, 2);
  for (const ByteField& f : kByteFields) options.*f.member = bytes[f.offset];
  return options;
}

void WriteGenerateOptions(const GenerateFontsOptions& options, std::span<uint8_t, kGenerateOptionsSize> bytes) {
  for (const WordField& f : kWordFields) std::memcpy(bytes.data() + f.offset, &(options.*f.member), 2);
  for (const ByteField& f : kByteFields) bytes[f.offset] = options.*f.member;
}

void ResetGenerateFontsOptions(GenerateFontsOptions& options) { options = GenerateFontsOptions{}; }

void GenerateOptionsBlockDefaults(std::span<uint8_t> block) {
  if (block.size() < kGenerateOptionsSize) return;
  WriteGenerateOptions(GenerateFontsOptions{}, block.first<kGenerateOptionsSize>());
}

GenerateFontsOptions StoredGenerateOptions() {
  auto* block = static_cast<const uint8_t*>(GetPrefPtr(kGenerateOptionsPreference));
  if (block == nullptr) return GenerateFontsOptions{};
  return ReadGenerateOptions(std::span<const uint8_t, kGenerateOptionsSize>(block, kGenerateOptionsSize));
}

void StoreGenerateOptions(const GenerateFontsOptions& options) {
  auto* block = static_cast<uint8_t*>(GetPrefPtr(kGenerateOptionsPreference));
  if (block != nullptr) WriteGenerateOptions(options, std::span<uint8_t, kGenerateOptionsSize>(block, kGenerateOptionsSize));
}

GenerateFontsOptions SelectMultipleMasterOutput() {
  GenerateFontsOptions options = StoredGenerateOptions();
  options.platform = kPlatformWindowsEntry;
  options.format = 5;
  StoreGenerateOptions(options);
  return options;
}

int16_t DefaultFormatOfPlatform(int16_t) { return 1; }

int16_t FormatCountOfPlatform(int16_t platform) {
  int16_t count = 0;
  for (const FormatRow& row : kFormats) count += row.platform == platform ? 1 : 0;
  return count;
}

int16_t FormatListOfPlatform(int16_t platform) {
  return kFormatLists[platform >= 1 && platform <= 3 ? platform - 1 : 0];
}

FormatFamily FormatFamilyOf(int16_t platform, int16_t format) {
  if (format == 1) return kFamilyOpenTypePS;
  if (format == 2) return kFamilyTrueType;
  if (format == 3 && (platform == kPlatformWindowsEntry || platform == kPlatformUnixEntry)) return kFamilyType1;
  if (platform == kPlatformWindowsEntry && format == 4) return kFamilyType3;
  if (platform == kPlatformWindowsEntry && format == 5) return kFamilyMultipleMaster;
  return kFamilyOpenTypePS;
}

int32_t LineEndModeOfPlatform(int16_t platform) {
  if (platform == kPlatformWindowsEntry) return 3;
  if (platform == kPlatformUnixEntry) return 2;
  return 0;
}

uint32_t Type1OptionFlags(const GenerateFontsOptions& o) {
  return (o.type1_hints != 0 ? 0x80000000u : 0u) | (o.type1_flex != 0 ? 0x40000000u : 0u);
}

uint32_t Type3OptionFlags(const GenerateFontsOptions& o) {
  return (o.type3_absolute != 0 ? 0x2000u : 0u) | (o.type3_compressed == 0 ? 0x4000u : 0u);
}

uint32_t TrueTypeOptionFlags(const GenerateFontsOptions& o) {
  uint32_t flags = 0;
  if (o.tt_hints != 0) flags |= 0x1;
  if (o.tt_option100 != 0) flags |= 0x100;
  if (o.tt_option200 != 0) flags |= 0x200;
  if (o.symbol_encoding != 0) flags |= 0x400;
  if (o.glyph_mapping == 2) flags |= 0x80;
  if (o.dropout == 2) flags |= 0x4;
  if (o.dropout == 3) flags |= 0x8;
  return flags;
}

bool RouteOfFormat(const GenerateFontsOptions& options, FormatRoute* route) {
  for (const FormatRow& row : kFormats) {
    if (row.platform != options.platform || row.format != options.format) continue;
    const uint32_t bits = row.bits == Bits::kType1   ? Type1OptionFlags(options)
                          : row.bits == Bits::kType3 ? Type3OptionFlags(options)
                                                     : TrueTypeOptionFlags(options);
    *route = FormatRoute{row.writer, row.flags | bits, row.progress};
    return true;
  }
  return false;
}

std::string StripFileExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return path;
  return path.substr(0, dot);
}

}  // namespace generate
