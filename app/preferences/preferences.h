// The preference record: one fixed-layout record of 10,784 bytes holding every preference
// and every dialog's and tool's remembered values, addressed by preference number. In memory
// its 16-bit and 32-bit fields are in the machine's order; the preferences file holds the
// same bytes with the listed fields big-endian. Owners of blocks read and write them in
// place through `GetPrefPtr`. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app::preferences {

inline constexpr std::size_t kRecordSize = 10784;
inline constexpr int32_t kGeneralOffset = 3100;  // preference 47
inline constexpr const char* kPreferencesFileName = "Quillamander 5 Prefs";
inline constexpr const char* kVersionText = "Version 5.2.2Version date: November 21th, 2012";

// Offsets inside the general block.
inline constexpr int32_t kNudgeDistance = 0, kGridSpacing = 4, kPointDisplay = 8, kDialogPage = 10,
                         kUndoDepth = 12, kSnapDistance = 14, kAskPassword = 25, kSignFonts = 26,
                         kHidePassword = 27, kTimeStamp = 28, kLineSpacing = 34,
                         kSnapToAllPoints = 36, kPathClick = 38, kCertificatePath = 40, kPrivateKeyPath = 300,
                         kKeyPassword = 560, kLabelMode = 820, kTitleForm = 824, kAutosaveMinutes = 828;
inline constexpr std::size_t kTextSize = 260;

using Record = std::array<uint8_t, kRecordSize>;

// The live record (zero at program start).
Record& TheRecord();

// Preference accessors: GetPref answers numbers and flags (and the address of a block for
// the block numbers), GetPrefPtr the address of a block (null for other numbers), SetPref
// the few numbers set directly, SetPrefPoint a palette origin (16.16 x and y).
intptr_t GetPref(int number);
void* GetPrefPtr(int number);
void SetPref(int number, int32_t value);
void SetPrefPoint(int number, int32_t x, int32_t y);
int16_t GetPrefShort47();

// The two palette bytes: whether the layers palette and the tool palette are shown.
enum class Palette { kLayers, kTools };
bool PaletteShown(Palette palette);
void SetPaletteShown(Palette palette, bool shown);

// Sizes the palette defaults come from (the window system's metrics).
struct PaletteMetrics {
  int dialog_frame_width = 3;
  int dialog_frame_height = 3;
  int caption_height = 23;
  int small_caption_height = 17;
};
void SetPaletteMetrics(const PaletteMetrics& metrics);

// A block owner's default routine, run by SetDefaultPreferences on its block.
using BlockDefaults = void (*)(std::span<uint8_t> block);
void SetBlockDefaults(int number, BlockDefaults defaults);

// Resets every block except the dialog positions, the two reserved 1024-byte blocks, the
// window placements and the reserved toggle byte.
void SetDefaultPreferences();
// Reverses the byte order of every big-endian field (both directions).
void SwapPreferenceRecord(std::span<uint8_t, kRecordSize> record);

// Takes a file's bytes: exactly 10,784 bytes carrying the current version text are taken
// (values outside the ranges the preferences dialog offers are brought into them, texts are
// cut to their fields); anything else gives the defaults. True when the bytes were taken.
bool LoadPreferenceBytes(std::span<const uint8_t> bytes);
// The file's bytes for the live record. The stored private-key password is never written.
Record PreferenceFileBytes();

// The file in `folder`: read at start-up (any failure: the defaults, silently), written at
// exit (mode 0600, the old file replaced only when the new one is complete; failures are
// silent). True when the file was read or written.
bool ReadPreferences(const std::optional<std::string>& folder);
bool WritePreferences(const std::optional<std::string>& folder);

// Lets the runtime and the model read preferences through these accessors.
void InstallPreferenceStore();

// Zeroes the record and forgets installed defaults and metrics (tests).
void ResetPreferences();

}  // namespace app::preferences
