// Fonts through fontconfig and FreeType (by way of Cairo): the face a LOGFONT names, its size
// in pixels, whole-pixel advances and the metrics of the interface.
#pragma once

#include <cairo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "winapi/detail/gdi_objects.h"

namespace winapi::detail {

// The stock fonts (SYSTEM_FONT, DEFAULT_GUI_FONT).
HFONT StockFont(int index);
// The face name of a LOGFONT as UTF-8.
std::string LogFontFaceUtf8(const LOGFONTW& lf);

// A font ready for measuring and drawing: whole-pixel metrics and advances.
struct FontMetrics {
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int averageWidth = 0, maxWidth = 0, weight = FW_NORMAL;
  bool italic = false, underline = false, strikeOut = false;
};
struct ShapedGlyph {
  unsigned long index = 0;
  int advance = 0;  // whole pixels
};

class FontInstance {
 public:
  explicit FontInstance(const LOGFONTW& lf);
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const FontMetrics& metrics() const { return metrics_; }
  cairo_scaled_font_t* scaled() const { return scaled_; }
  // The glyph and advance of a code point.
  ShapedGlyph Glyph(char32_t cp);
  // Escapement of the baseline, radians counter-clockwise on the screen.
  double escapement() const { return escapement_; }
  bool antialias() const { return antialias_; }
  // A number no other instance of the process has: what stores keyed on an instance hold in
  // place of its address, which an instance made later may reuse.
  std::uint64_t serial() const { return serial_; }

 private:
  static inline std::atomic<std::uint64_t> made_{0};
  const std::uint64_t serial_ = ++made_;
  cairo_scaled_font_t* scaled_ = nullptr;
  FontMetrics metrics_;
  double escapement_ = 0;
  bool antialias_ = true;
  // Glyphs shaped before: those of the first 256 code points (most of what is drawn: labels,
  // numbers, Latin text) in a table, the others by code point.
  static constexpr char32_t kTabled = 256;
  std::array<ShapedGlyph, kTabled> tabled_{};
  std::array<bool, kTabled> shaped_{};
  std::unordered_map<char32_t, ShapedGlyph> cache_;
};

// The shared instance for a LOGFONT: equal descriptions give the same instance.
std::shared_ptr<FontInstance> InstanceFor(const LOGFONTW& lf);

// The instance of the font selected into a context (taken on first use, kept with the font).
FontInstance& SelectedFont(const DeviceContext& dc);

// Code points of UTF-16 text.
std::u32string CodePoints(std::u16string_view text);

}  // namespace winapi::detail
