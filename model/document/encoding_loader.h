// Filling the encoding table at start-up, and the encoding menu and popups it drives.
//
// Order: the font library's registry hands over its encodings (a source the bridge installs
// with SetLibraryEncodingSource; none until then), then the "ZTEncodings" group list with its
// "enc" texts, then the dense and sparse encoding lists, the menu text, the empty encoding
// and the well-known slots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"

// What the font library's registry calls, in this order: per group BeginGroup, per encoding
// BeginEncoding, one Name per code (empty for no glyph), EndEncoding.
class LibraryEncodingReceiver {
 public:
  void BeginGroup();
  void BeginEncoding(std::string_view name, int32_t size, int32_t id, int32_t mac_script,
                     int32_t win_charset);
  void Name(std::string_view glyph_name);
  void EndEncoding();

 private:
  int16_t slot_ = -1;
  int32_t position_ = 0;
};
using LibraryEncodingSource = void (*)(LibraryEncodingReceiver& receiver);
void SetLibraryEncodingSource(LibraryEncodingSource source);

// Runs once; later calls return at once. ResetEncodingLoader lets it run again (tests).
void LoadEncodingLists();
void ResetEncodingLoader();

// The text of an "enc" resource: its name (from the "%%ZENTRAK" line, or `previous_name`)
// and its glyph names by code, padded with ".notdef" to 256.
struct EncText {
  std::string name;
  std::vector<std::string> names;
};
EncText ParseEncText(std::string_view text, std::string_view previous_name);
// The text source of "enc" resources (none until the resource layer installs one).
using EncResourceSource = std::string (*)(std::string_view resource_name);
void SetEncResourceSource(EncResourceSource source);

// The popup text: listed encodings' names each followed by "|", "%-%|" between groups.
const std::string& BuildEncodingMenuText();
void RebuildEncodingPositions();
int16_t EncodingSlotAtPosition(int16_t position);
int16_t EncodingPositionOfSlot(int16_t slot);

// Attaches EncMenu's New, and pending stand-ins of the menu messages where none exist.
void InstallEncodingMenuMethods();
