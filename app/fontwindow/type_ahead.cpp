#include "app/fontwindow/type_ahead.h"

#include <chrono>

namespace fontwindow {
namespace {

uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void TypeAheadRecord::Append(char c) {
  if (text.size() >= kTypeAheadMaxChars) text.clear();
  text += c;
}

TypeAheadRecord& TypeAhead::Buffer(uintptr_t typer) {
  const uint64_t now = clock_ ? clock_() : SteadyMilliseconds();
  const uint64_t since = now >= last_ms_ ? now - last_ms_ : 0;
  for (auto it = records_.begin(); it != records_.end();) {
    if (it->second.timeout_ms < since && it->first != typer) {
      it = records_.erase(it);
      continue;
    }
    if (it->second.timeout_ms < since) it->second.text.clear();
    ++it;
  }
  TypeAheadRecord& record = records_[typer];
  record.timeout_ms = kTypeAheadTimeoutMs;
  last_ms_ = now;
  return record;
}

void TypeAhead::Reset() {
  records_.clear();
  last_ms_ = 0;
  clock_ = nullptr;
}

TypeAhead& CurrentTypeAhead() {
  static TypeAhead type_ahead;
  return type_ahead;
}

int32_t GlyphIndexFromToken(uintptr_t typer, char32_t character, const TypeAheadFont& font) {
  TypeAheadRecord& record = CurrentTypeAhead().Buffer(typer);
  if (IsGlyphNameChar(character)) record.Append(static_cast<char>(character));
  if (IsValidGlyphName(record.text) && font.names != nullptr) return FindGlyphNameByPrefix(record.text, *font.names);
  record.text.clear();
  return font.glyph_of_unicode ? font.glyph_of_unicode(character) : -1;
}

}  // namespace fontwindow
