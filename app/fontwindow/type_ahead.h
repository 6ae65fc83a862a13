// Type-ahead: a glyph view selects a glyph as the user types the start of its name. Each
// typing object (a view) keeps the text typed so far; text older than half a second is
// forgotten. The records and the time of the last keystroke are process-wide, main thread
// only; the clock can be replaced so that tests control time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/fontwindow/glyph_text.h"

namespace fontwindow {

inline constexpr uint32_t kTypeAheadTimeoutMs = 500;
inline constexpr size_t kTypeAheadMaxChars = 255;

struct TypeAheadRecord {
  uint32_t timeout_ms = kTypeAheadTimeoutMs;
  std::string text;  // at most 255 characters; a 256th starts it again
  void Append(char c);
};

class TypeAhead {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds

  // The typer's record: records that went stale since the last keystroke are dropped (other
  // typers') or emptied (this one's); a missing record is made.
  TypeAheadRecord& Buffer(uintptr_t typer);
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  size_t RecordCount() const { return records_.size(); }
  void Reset();

 private:
  Clock clock_;
  std::map<uintptr_t, TypeAheadRecord> records_;
  uint64_t last_ms_ = 0;
};
TypeAhead& CurrentTypeAhead();

// How a font answers the keystroke lookup.
struct TypeAheadFont {
  const NameProvider* names = nullptr;             // glyph names by code
  std::function<int32_t(char32_t)> glyph_of_unicode;  // the code of a Unicode value, or -1
};
// The glyph a keystroke selects: a glyph-name character is added to the typer's text; while
// that text is a usable glyph name the glyph whose name best starts with it, else the text is
// forgotten and the glyph of the character itself is taken.
int32_t GlyphIndexFromToken(uintptr_t typer, char32_t character, const TypeAheadFont& font);

}  // namespace fontwindow
