// The choices of the Generate Font Files dialog: one 26-byte options record kept in the
// preferences (record 38, multi-byte fields in the machine's order), the formats each
// platform offers, the family of a format, and the writer class and flags word a choice
// sends its request with.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "runtime/core/object.h"

namespace generate {

inline constexpr int kGenerateOptionsPreference = 38;
inline constexpr size_t kGenerateOptionsSize = 26;

inline constexpr int16_t kModeEasy = 3, kModeAdvanced = 4;
inline constexpr int16_t kPlatformCrossEntry = 1, kPlatformWindowsEntry = 2, kPlatformUnixEntry = 3;

// Format families: which dialog items and side files a format has.
enum FormatFamily : int16_t {
  kFamilyOpenTypePS = 0,
  kFamilyTrueType = 1,
  kFamilyType1 = 2,
  kFamilyType3 = 3,
  kFamilyMultipleMaster = 4,
};

struct GenerateFontsOptions {
  int16_t mode = kModeEasy;
  int16_t platform = kPlatformCrossEntry;
  int16_t format = 1;
  int16_t glyph_mapping = 1;  // 1 Standard, 2 Sequential
  int16_t dropout = 2;        // 1 None, 2 Standard, 3 More
  int16_t unused10 = 3;
  uint8_t afm = 0, pfm = 1, inf = 0;
  uint8_t tt_hints = 1, tt_option100 = 0, tt_option200 = 0;
  uint8_t unused18 = 1;
  uint8_t symbol_encoding = 0;
  uint8_t type1_hints = 1, type1_flex = 0;
  uint8_t type3_absolute = 0, type3_compressed = 1;
  uint8_t overwrite = 0, subroutines = 1;

  bool operator==(const GenerateFontsOptions&) const = default;
};

// The record's bytes, field by field at their offsets, and back.
GenerateFontsOptions ReadGenerateOptions(std::span<const uint8_t, kGenerateOptionsSize> bytes);
void WriteGenerateOptions(const GenerateFontsOptions& options, std::span<uint8_t, kGenerateOptionsSize> bytes);
// The defaults, with overwrite off and subroutines on.
void ResetGenerateFontsOptions(GenerateFontsOptions& options);
// The preferences' default routine of block 38: the default record.
void GenerateOptionsBlockDefaults(std::span<uint8_t> block);
// The record of preference 38, and storing one there (nothing without a preference store).
GenerateFontsOptions StoredGenerateOptions();
void StoreGenerateOptions(const GenerateFontsOptions& options);
// Sets the stored record to Windows Multiple Master and answers it.
GenerateFontsOptions SelectMultipleMasterOutput();

int16_t DefaultFormatOfPlatform(int16_t platform);
// The number of formats the platform's popup lists (0 for an unknown platform).
int16_t FormatCountOfPlatform(int16_t platform);
// The LIST resource of the platform's format popup.
int16_t FormatListOfPlatform(int16_t platform);
FormatFamily FormatFamilyOf(int16_t platform, int16_t format);
// The naming and line-end mode of a platform entry: Windows 3, Unix 2, any other 0.
int32_t LineEndModeOfPlatform(int16_t platform);

uint32_t Type1OptionFlags(const GenerateFontsOptions& options);
uint32_t Type3OptionFlags(const GenerateFontsOptions& options);
uint32_t TrueTypeOptionFlags(const GenerateFontsOptions& options);

// Where a platform's format goes: the writer class, the flags word of the request and the
// progress text shown while it runs.
struct FormatRoute {
  ClassId writer = kNoClass;
  uint32_t flags = 0;
  const char* progress = "";
};
// False for a format outside the platform's list.
bool RouteOfFormat(const GenerateFontsOptions& options, FormatRoute* route);

// The path cut at its last "." unless a folder separator follows that dot.
std::string StripFileExtension(const std::string& path);

}  // namespace generate
