#include "winapi/detail/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "bytes/utf.h"
#include "winapi/gdi.h"

namespace winapi::detail {

namespace {

// Names of the classic user-interface faces stand for the desktop's sans-serif face.
std::string FamilyFor(const std::string& face) {
  static const char* const kInterface[] = {"",       "System",        "MS Shell Dlg", "MS Shell Dlg 2",
                                           "Tahoma", "MS Sans Serif", "Segoe UI"};
  for (const char* name : kInterface) {
    if (strcasecmp(face.c_str(), name) == 0) return "sans-serif";
  }
  return face;
}

HFONT MakeStockFont(LONG height, LONG weight, const char16_t* face) {
  auto f = std::make_shared<Font>();
  f->logFont.lfHeight = height;
  f->logFont.lfWeight = weight;
  f->logFont.lfCharSet = DEFAULT_CHARSET;
  std::u16string_view name(face);
  std::copy(name.begin(), name.end(), f->logFont.lfFaceName);
  f->stock = true;
  return MakeHandle<HFONT>(AddObject(Kind::Font, f));
}

}  // namespace

HFONT StockFont(int index) {
  if (index == SYSTEM_FONT) return MakeStockFont(16, FW_BOLD, u"System");
  return MakeStockFont(-11, FW_NORMAL, u"MS Shell Dlg");
}

std::string LogFontFaceUtf8(const LOGFONTW& lf) {
  std::size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return bytes::Utf16ToUtf8(std::u16string_view(lf.lfFaceName, n));
}

std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out += bytes::DecodeUtf16(text, i);
  return out;
}

FontInstance::FontInstance(const LOGFONTW& lf) {
  FcPattern* pattern = FcPatternCreate();
  const std::string family = FamilyFor(LogFontFaceUtf8(lf));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  const int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match != nullptr ? match : FcPatternCreate());
  if (match != nullptr) FcPatternDestroy(match);

  // A negative height is the em size; a positive one the cell (ascent + descent).
  cairo_font_options_t* options = cairo_font_options_create();
  antialias_ = lf.lfQuality != NONANTIALIASED_QUALITY;
  cairo_font_options_set_antialias(options, antialias_ ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  auto make = [&](double em) {
    cairo_matrix_t size, ctm;
    cairo_matrix_init_scale(&size, em, em);
    cairo_matrix_init_identity(&ctm);
    return cairo_scaled_font_create(face, &size, &ctm, options);
  };
  double em = lf.lfHeight < 0 ? -static_cast<double>(lf.lfHeight) : 16.0;
  em = std::clamp(em, 1.0, 2000.0);
  scaled_ = make(em);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(scaled_, &fe);
  if (lf.lfHeight > 0 && fe.ascent + fe.descent > 0) {
    em = std::clamp(em * lf.lfHeight / (fe.ascent + fe.descent), 1.0, 2000.0);
    cairo_scaled_font_destroy(scaled_);
    scaled_ = make(em);
    cairo_scaled_font_extents(scaled_, &fe);
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);

  metrics_.ascent = static_cast<int>(std::ceil(fe.ascent));
  metrics_.descent = static_cast<int>(std::ceil(fe.descent));
  metrics_.internalLeading = std::max(0, metrics_.ascent + metrics_.descent - static_cast<int>(std::lround(em)));
  metrics_.externalLeading = std::max(0, static_cast<int>(std::lround(fe.height - fe.ascent - fe.descent)));
  metrics_.maxWidth = static_cast<int>(std::ceil(fe.max_x_advance));
  metrics_.weight = weight;
  metrics_.italic = lf.lfItalic != 0;
  metrics_.underline = lf.lfUnderline != 0;
  metrics_.strikeOut = lf.lfStrikeOut != 0;
  metrics_.averageWidth = Glyph(U'x').advance;
  escapement_ = lf.lfEscapement / 10.0 * std::numbers::pi / 180.0;
}

FontInstance::~FontInstance() {
  if (scaled_ != nullptr) cairo_scaled_font_destroy(scaled_);
}

ShapedGlyph FontInstance::Glyph(char32_t cp) {
  if (auto it = cache_.find(cp); it != cache_.end()) return it->second;
  std::string utf8;
  bytes::AppendUtf8(utf8, cp);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  ShapedGlyph g;
  if (cairo_scaled_font_text_to_glyphs(scaled_, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count > 0) {
    g.index = glyphs[0].index;
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(scaled_, glyphs, 1, &te);
    g.advance = static_cast<int>(std::lround(te.x_advance));
  }
  cairo_glyph_free(glyphs);
  cache_.emplace(cp, g);
  return g;
}

FontInstance& SelectedFont(const DeviceContext& dc) {
  auto f = FindObject<Font>(dc.settings.font, Kind::Font);
  if (!f) f = FindObject<Font>(GetStockObject(SYSTEM_FONT), Kind::Font);
  if (!f->instance) f->instance = std::make_shared<FontInstance>(f->logFont);
  return *f->instance;
}

}  // namespace winapi::detail
