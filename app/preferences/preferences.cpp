/*
 * Keeps the preferences in one flat byte record and reads, defaults, validates and saves them by
 * offset. Preference numbers become offsets through the block and byte-field tables. Loading
 * copies the file's bytes into the record, swaps the listed fields to memory order, then either
 * clamps the values or falls back to defaults; saving swaps a copy instead. The record shares one
 * static state with the palette metrics and the owners' default routines, so those must be
 * installed before defaults are made if they are to count.
 */
#include "app/preferences/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "runtime/core/preferences.h"

namespace app::preferences {
namespace {

// A numbered byte range of the record; the size bounds what defaults clear or hand to an owner's
// routine.
struct Block {
  int number;
  int32_t offset;
  int32_t size;
};
constexpr Block kBlocks[] = {
#define PREF_BLOCK(number, offset, size) {number, offset, size},
#include "app/preferences/preference_blocks.def"
#undef PREF_BLOCK
};

// A run of adjacent fields of one width: offset 100, width 2, count 3 reverses bytes 100-101,
// 102-103 and 104-105 separately.
struct Swap {
  int32_t offset;
  int32_t width;
  int32_t count;
};
constexpr Swap kSwaps[] = {
#define PREF_SWAP(offset, width, count) {offset, width, count},
#include "app/preferences/preference_swaps.def"
#undef PREF_SWAP
};

// The View menu toggles and the palette bytes.
constexpr int32_t kTogglePreview = 7116, kToggleToolsShown = 7122;
constexpr int32_t kReservedOffset = 2320, kReservedSize = 780;
constexpr int32_t kCleanUpBlock = 4768;

// Owners' default routines, in the order SetDefaultPreferences runs them.
constexpr int kDefaultsBefore[] = {56, 29, 30, 32, 34, 35, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
constexpr int kDefaultsAfter[] = {48, 49, 50, 51, 52, 31, 53, 54, 55};

struct PreferenceState {
  Record record{};
  PaletteMetrics metrics;
  std::map<int, BlockDefaults> defaults;
};

// Built on first use, so it is ready whichever caller comes first.
PreferenceState& State() {
  static PreferenceState state;
  return state;
}

// Null means an unknown number. Callers that pass fixed numbers such as 47, 57, 60 and 61 use the
// result unchecked, so those blocks have to stay in the table.
const Block* FindBlock(int number) {
  for (const Block& b : kBlocks) {
    if (b.number == number) return &b;
  }
  return nullptr;
}

uint8_t* At(int32_t offset) { return TheRecord().data() + offset; }
int32_t General(int32_t field) { return kGeneralOffset + field; }

// Copying through memcpy keeps these accesses valid at offsets that are not aligned for the type.
int32_t Load32(int32_t offset) {
  int32_t v;
  std::memcpy(&v, At(offset), 4);
  return v;
}
int16_t Load16(int32_t offset) {
  int16_t v;
  std::memcpy(&v, At(offset), 2);
  return v;
}
void Store32(int32_t offset, int32_t v) { std::memcpy(At(offset), &v, 4); }
void Store16(int32_t offset, int16_t v) { std::memcpy(At(offset), &v, 2); }

// The GetPref numbers read from a byte: (number, offset, signed).
struct ByteField {
  int number;
  int32_t offset;
  bool is_signed;
};
// GetPref searches this table before its switch, so a number listed here is answered from its
// byte.
constexpr ByteField kByteFields[] = {
    {0, kGeneralOffset + 20, false},  {4, kCleanUpBlock, true},         {7, kGeneralOffset + 19, false},
    {10, kGeneralOffset + 23, false}, {11, kGeneralOffset + 21, false}, {12, kGeneralOffset + 22, false},
    {15, kCleanUpBlock + 1, true},    {18, kTogglePreview, true},       {19, 7117, true},
    {20, 7120, true},                 {21, 7119, true},                 {22, 7118, true},
    {25, kGeneralOffset + 16, false}, {28, kGeneralOffset + 24, false}, {62, kGeneralOffset + 26, false},
};

// Numbers whose GetPref answers the block's address (as GetPrefPtr does).
bool AnswersAddress(int number) {
  // Blocks 57, 60 and 61 are absent, so GetPref answers 0 for them and their address comes from
  // GetPrefPtr.
  return number == 2 || number == 6 || number == 23 || (number >= 29 && number <= 45) ||
         (number >= 47 && number <= 56) || number == 65;
}

int32_t Clamp32(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

// A label mode that is not one: below 16 it moves up to the next mode, above it becomes 2.
int32_t ValidLabelMode(int32_t mode) {
  // 0 gives 1, 5 gives 6, 13 gives 14 and 20 gives 2; 16 is kept.
  if (mode < 1) return 1;
  if (mode > 16) return 2;
  if (mode == 5 || mode == 9 || mode == 13) return mode + 1;
  return mode;
}

// Values outside the ranges the preferences dialog offers are brought into them; texts are
// cut to their fields so that every reader finds a terminator.
void BringIntoRange() {
  // Both limits are 16.16 numbers: 6554 is 0.1 * 65536 rounded up, and the upper one is 1000 whole
  // units.
  constexpr int32_t kTenth = 6554, kThousand = 1000 << 16;
  Store32(General(kNudgeDistance), Clamp32(Load32(General(kNudgeDistance)), kTenth, kThousand));
  Store32(General(kGridSpacing), Clamp32(Load32(General(kGridSpacing)), kTenth, kThousand));
  Store16(General(kDialogPage), static_cast<int16_t>(Clamp32(Load16(General(kDialogPage)), 1, 6)));
  Store16(General(kUndoDepth), static_cast<int16_t>(Clamp32(Load16(General(kUndoDepth)), 1, 256)));
  Store16(General(kSnapDistance), static_cast<int16_t>(Clamp32(Load16(General(kSnapDistance)), 1, 50)));
  Store16(General(kLineSpacing), static_cast<int16_t>(Clamp32(Load16(General(kLineSpacing)), 0, 2)));
  Store16(General(kSnapToAllPoints), static_cast<int16_t>(Clamp32(Load16(General(kSnapToAllPoints)), 0, 1)));
  Store16(General(kPathClick), static_cast<int16_t>(Clamp32(Load16(General(kPathClick)), 0, 2)));
  Store32(General(kLabelMode), ValidLabelMode(Load32(General(kLabelMode))));
  Store32(General(kTitleForm), Clamp32(Load32(General(kTitleForm)), 0, 2));
  Store32(General(kAutosaveMinutes), Clamp32(Load32(General(kAutosaveMinutes)), 1, 1000));
  // The terminator goes into byte 259 of each field, which leaves room for 259 characters.
  for (int32_t field : {kCertificatePath, kPrivateKeyPath, kKeyPassword}) *At(General(field) + kTextSize - 1) = 0;
  // Block 60 holds ten texts end to end; the last terminator lands at 9 * 260 + 259 = 2599, so the
  // block needs at least 2600 bytes.
  for (int i = 0; i < 10; ++i) *At(FindBlock(60)->offset + i * kTextSize + kTextSize - 1) = 0;
  *At(FindBlock(61)->offset + kTextSize - 1) = 0;
  uint8_t* selection_info = At(FindBlock(57)->offset);
  // A first byte of 255 is what the defaults leave in this block, so it is kept as it stands
  // instead of being ended as a text.
  if (selection_info[0] != 255) selection_info[kTextSize - 1] = 0;
}

// A block without a registered routine keeps its present bytes, which after a refused file can be
// bytes from that file.
void RunDefaults(int number) {
  const auto found = State().defaults.find(number);
  const Block* block = FindBlock(number);
  if (found == State().defaults.end() || block == nullptr) return;
  found->second(std::span<uint8_t>(At(block->offset), static_cast<std::size_t>(block->size)));
}

void SetGeneralDefaults() {
  // Clearing the whole block first gives 0 to the fields not set below, such as line spacing,
  // title form and the three texts.
  std::memset(At(kGeneralOffset), 0, FindBlock(47)->size);
  Store16(General(kDialogPage), 1);
  Store32(General(kNudgeDistance), 10 << 16);
  Store32(General(kGridSpacing), 1 << 16);
  // Bit 0x04 is set and bit 0x20 clear, so GetPref answers 4 for number 13 and 0 for number 5.
  Store16(General(kPointDisplay), 0x080E);
  Store16(General(kUndoDepth), 100);
  Store16(General(kSnapDistance), 4);
  for (int32_t byte : {18, 19, 20, 21, 22, 23, 24, kAskPassword, 27, 29}) *At(General(byte)) = 1;
  Store16(General(kPathClick), 2);
  Store32(General(kLabelMode), 2);
  Store32(General(kAutosaveMinutes), 10);
}

// With the default metrics the width is 54 + 6 - 1 = 59 and the height 270 + 17 + 6 - 1 = 292.
// Point 23 becomes (-59, -26) and point 6 becomes (90, -318), both stored as 16.16.
void SetPaletteDefaults() {
  const PaletteMetrics& m = State().metrics;
  const int32_t tool_width = 2 * 27 + 2 * m.dialog_frame_width - 1;
  const int32_t tool_height = 10 * 27 + m.small_caption_height + 2 * m.dialog_frame_height - 1;
  const int32_t tool_x = -tool_width;
  const int32_t tool_y = -(m.caption_height + m.dialog_frame_height);
  SetPrefPoint(23, tool_x * 65536, tool_y * 65536);
  SetPrefPoint(6, std::max(tool_width, 90) * 65536, (tool_y - tool_height) * 65536);
}

std::string FilePath(const std::string& folder) { return folder + "/" + kPreferencesFileName; }

// The file holds a password and paths: it is the user's alone.
bool MakePrivate(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) {
    // The empty file is created with its private mode from the start; O_EXCL makes the call fail
    // if the file has appeared since the stat.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  // Group and other bits are dropped and the owner's kept, so 0644 becomes 0600; a mode that is
  // already private needs no chmod.
  return (info.st_mode & 077) == 0 || chmod(path.c_str(), info.st_mode & 0700) == 0;
}

}  // namespace

Record& TheRecord() { return State().record; }

intptr_t GetPref(int number) {
  for (const ByteField& f : kByteFields) {
    // A stored 255 reads as -1 from a signed field and as 255 from an unsigned one.
    if (f.number == number) return f.is_signed ? static_cast<int8_t>(*At(f.offset)) : *At(f.offset);
  }
  switch (number) {
    case 1: return Load32(General(kNudgeDistance));
    case 3: return Load32(General(kGridSpacing));
    // The answer is the masked bit, 0x20 or 0, so test it against zero and not against 1.
    case 5: return Load16(General(kPointDisplay)) & 0x20;
    case 8: return Load16(General(kPathClick));
    case 9: return Load16(General(kPointDisplay));
    case 13: return Load16(General(kPointDisplay)) & 0x04;
    case 14: return Load16(kCleanUpBlock + 2);
    case 16: return Load16(General(kSnapToAllPoints)) == 1 ? 1 : 0;
    case 17: return Load16(General(kSnapDistance));
    case 24: return Load16(General(kUndoDepth));
    case 63: return Load32(General(kLabelMode));
    case 64: return Load32(General(kTitleForm));
    default: break;
  }
  // The address points into the live record, so writes through it change the preferences at once.
  return AnswersAddress(number) ? reinterpret_cast<intptr_t>(GetPrefPtr(number)) : 0;
}

void* GetPrefPtr(int number) {
  const Block* block = FindBlock(number);
  return block != nullptr ? At(block->offset) : nullptr;
}

// Numbers other than 18 to 22, 63 and 64 are ignored. The toggles keep the low byte of the value,
// and a label mode is stored unchecked because ValidLabelMode runs when a file is loaded.
void SetPref(int number, int32_t value) {
  if (number >= 18 && number <= 22) {
    for (const ByteField& f : kByteFields) {
      if (f.number == number) *At(f.offset) = static_cast<uint8_t>(value);
    }
  } else if (number == 63) {
    Store32(General(kLabelMode), value);
  } else if (number == 64) {
    Store32(General(kTitleForm), value);
  }
}

void SetPrefPoint(int number, int32_t x, int32_t y) {
  if (number != 6 && number != 23) return;
  const int32_t offset = FindBlock(number)->offset;
  Store32(offset, x);
  Store32(offset + 4, y);
}

int16_t GetPrefShort47() { return Load16(General(kLineSpacing)); }

// The layers byte sits at 7121, just before the tools byte at 7122.
bool PaletteShown(Palette palette) { return *At(palette == Palette::kLayers ? kToggleToolsShown - 1 : kToggleToolsShown) != 0; }
void SetPaletteShown(Palette palette, bool shown) {
  *At(palette == Palette::kLayers ? kToggleToolsShown - 1 : kToggleToolsShown) = shown ? 1 : 0;
}

void SetPaletteMetrics(const PaletteMetrics& metrics) { State().metrics = metrics; }

// Passing null removes the routine, after which defaults leave that block alone.
void SetBlockDefaults(int number, BlockDefaults defaults) {
  if (defaults != nullptr) {
    State().defaults[number] = defaults;
  } else {
    State().defaults.erase(number);
  }
}

void SetDefaultPreferences() {
  // The cleared field supplies the terminator that the copy below omits and that
  // LoadPreferenceBytes compares.
  std::memset(At(0), 0, kTextSize);
  std::memcpy(At(0), kVersionText, std::strlen(kVersionText));
  for (int number : kDefaultsBefore) RunDefaults(number);
  // These 780 bytes run from 2320 up to 3100, where the general block begins.
  std::memset(At(kReservedOffset), 0, kReservedSize);
  SetGeneralDefaults();
  for (int number : kDefaultsAfter) RunDefaults(number);
  SetPaletteDefaults();
  *At(kTogglePreview) = 0;
  // This covers bytes 7117 to 7122: preferences 19 to 22 and both palette bytes.
  for (int32_t toggle = kTogglePreview + 1; toggle <= kToggleToolsShown; ++toggle) *At(toggle) = 1;
  for (int number : {60, 61, 65}) std::memset(GetPrefPtr(number), 0, FindBlock(number)->size);
  std::memset(GetPrefPtr(57), 255, FindBlock(57)->size);
}

// Reversing a field twice restores it, so one routine serves both loading and saving.
void SwapPreferenceRecord(std::span<uint8_t, kRecordSize> record) {
  for (const Swap& s : kSwaps) {
    for (int32_t i = 0; i < s.count; ++i) {
      uint8_t* field = record.data() + s.offset + i * s.width;
      std::reverse(field, field + s.width);
    }
  }
}

bool LoadPreferenceBytes(std::span<const uint8_t> bytes) {
  Record& record = TheRecord();
  // Whatever arrived is read into the record first: the blocks that defaults leave alone
  // keep what the file held even when the file is refused.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kRecordSize), record.begin());
  SwapPreferenceRecord(record);
  // Comparing one byte past the text includes its terminator, so a longer text that merely begins
  // the same way is refused.
  const bool taken = bytes.size() == kRecordSize && std::memcmp(record.data(), kVersionText, std::strlen(kVersionText) + 1) == 0;
  if (!taken) {
    SetDefaultPreferences();
    return false;
  }
  BringIntoRange();
  return true;
}

Record PreferenceFileBytes() {
  // Working on a copy leaves the live record in memory order with its password still usable in
  // this session.
  Record copy = TheRecord();
  std::memset(copy.data() + General(kKeyPassword), 0, kTextSize);
  SwapPreferenceRecord(copy);
  return copy;
}

bool ReadPreferences(const std::optional<std::string>& folder) {
  // Only a record's worth is read: a shorter file is refused by its size, a longer one is
  // taken by its first record.
  std::vector<uint8_t> file;
  if (folder && bytes::ReadFileHead(FilePath(*folder), &file, kRecordSize)) return LoadPreferenceBytes(file);
  SetDefaultPreferences();
  return false;
}

bool WritePreferences(const std::optional<std::string>& folder) {
  if (!folder) return false;
  const std::string path = FilePath(*folder);
  if (!MakePrivate(path)) return false;
  const Record bytes = PreferenceFileBytes();
  bytes::FileReplacement file(path);
  // Commit is reached only after the whole record has been written without error.
  return file.ok() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

void InstallPreferenceStore() {
  SetPreferenceStore({[](int number) { return GetPref(number); }, [](int number) { return GetPrefPtr(number); },
                      [] { return GetPrefShort47(); }});
}

// The same static object is overwritten, so addresses from GetPrefPtr stay valid but now show
// zeros.
void ResetPreferences() { State() = PreferenceState{}; }

}  // namespace app::preferences
