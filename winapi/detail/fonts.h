// Fonts through fontconfig and FreeType (by way of Cairo): the face a LOGFONT names, its size
// in pixels, whole-pixel advances and the metrics of the interface.
#pragma once

#include <cairo.h>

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

 private:
  cairo_scaled_font_t* scaled_ = nullptr;
  FontMetrics metrics_;
  double escapement_ = 0;
  bool antialias_ = true;
  std::unordered_map<char32_t, ShapedGlyph> cache_;
};

// The shared instance for a LOGFONT: equal descriptions give the same instance.
std::shared_ptr<FontInstance> InstanceFor(const LOGFONTW& lf);

// The instance of the font selected into a context (taken on first use, kept with the font).
FontInstance& SelectedFont(const DeviceContext& dc);

// Text drawing keeps the glyph coverage of runs drawn before and draws a run with the same
// font, glyphs and placement within its box from it; this empties that store, so that the next
// run is drawn afresh.
void ForgetTextMasks();

// Code points of UTF-16 text.
std::u32string CodePoints(std::u16string_view text);

}  // namespace winapi::detail
