/*
 * Converts the auto kern and auto space settings to and from flat preference blocks. One field
 * list per record serves both directions: the kToBlock flag decides which way Field copies, so
 * reading and writing cannot drift apart in order or size. Reading ends in Checked, which replaces
 * unusable settings with the defaults.
 */
#include "app/metrics/auto_settings_blocks.h"

#include <cstring>

namespace app::metrics {
namespace {

// Copies a field between the settings and the block, in either direction.
template <bool kToBlock, class T>
void Field(uint8_t* block, std::size_t& at, T& value) {
  if constexpr (kToBlock) {
    // The copy goes byte by byte through memcpy, so a field may start at an offset that does not
    // suit its type.
    std::memcpy(block + at, &value, sizeof value);
  } else {
    std::memcpy(&value, block + at, sizeof value);
  }
  at += sizeof value;
}

// The fields both records share, in their stored order; answers where the next field starts.
template <bool kToBlock, class Settings>
std::size_t SharedFields(uint8_t* block, Settings& s) {
  std::size_t at = 0;
  Field<kToBlock>(block, at, s.weight_percent);
  Field<kToBlock>(block, at, s.threshold);
  for (int16_t* v : {&s.mode, &s.tab, &s.first_list, &s.second_list, &s.technique, &s.direction, &s.spacing}) {
    Field<kToBlock>(block, at, *v);
  }
  Field<kToBlock>(block, at, s.numerals);
  ++at;  // spare
  Field<kToBlock>(block, at, s.first_text);
  Field<kToBlock>(block, at, s.second_text);
  return at;
}

// The shared part fills bytes 0 to 543, the limit starts at 544, the four choices at 548 and the
// two flags at 556 and 557, which makes up the block size of 558.
template <bool kToBlock>
void KernFields(uint8_t* block, AutoKernSettings& s) {
  std::size_t at = SharedFields<kToBlock>(block, s);
  Field<kToBlock>(block, at, s.pair_limit);
  for (int16_t* v : {&s.limit_choice, &s.source, &s.first_pairs, &s.speed}) Field<kToBlock>(block, at, *v);
  Field<kToBlock>(block, at, s.keep_existing);
  Field<kToBlock>(block, at, s.no_lower_upper);
}

template <bool kToBlock>
void SpaceFields(uint8_t* block, AutoSpaceSettings& s) {
  std::size_t at = SharedFields<kToBlock>(block, s);
  Field<kToBlock>(block, at, s.adjust_left);
  Field<kToBlock>(block, at, s.allow_negative_right);
}

// The texts end inside their fields whatever the block held.
template <class Settings>
Settings Checked(Settings s) {
  // A block of zeros has mode 0 and so yields the defaults. Other fields are not range checked
  // here.
  if (s.mode != 5 && s.mode != 6) return Settings{};
  s.first_text[sizeof s.first_text - 1] = 0;
  s.second_text[sizeof s.second_text - 1] = 0;
  return s;
}

}  // namespace

AutoKernSettings AutoKernSettingsFromBlock(const uint8_t* block) {
  AutoKernSettings s;
  // The cast is harmless because this direction only reads from the block.
  KernFields<false>(const_cast<uint8_t*>(block), s);
  return Checked(s);
}

void AutoKernSettingsToBlock(const AutoKernSettings& settings, uint8_t* block) {
  AutoKernSettings s = settings;
  KernFields<true>(block, s);
}

AutoSpaceSettings AutoSpaceSettingsFromBlock(const uint8_t* block) {
  AutoSpaceSettings s;
  SpaceFields<false>(const_cast<uint8_t*>(block), s);
  return Checked(s);
}

void AutoSpaceSettingsToBlock(const AutoSpaceSettings& settings, uint8_t* block) {
  AutoSpaceSettings s = settings;
  SpaceFields<true>(block, s);
}

void AutoKernBlockDefaults(uint8_t* block) {
  // Clearing first gives the bytes that no field writes, such as the spare one, a fixed value.
  std::memset(block, 0, kAutoSettingsBlockSize);
  AutoKernSettingsToBlock(AutoKernSettings{}, block);
}

void AutoSpaceBlockDefaults(uint8_t* block) {
  std::memset(block, 0, kAutoSettingsBlockSize);
  AutoSpaceSettingsToBlock(AutoSpaceSettings{}, block);
}

}  // namespace app::metrics
