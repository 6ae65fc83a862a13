/*
 * Turns a LOGFONT into a scaled Cairo font with whole-pixel metrics and glyph advances.
 * SelectedFont takes the Font behind a context and, on first use, has InstanceFor find or build
 * its FontInstance, keyed by the whole description. The constructor maps the face name to a
 * family, gets a face through fontconfig and FreeType, then fixes size and metrics; Glyph later
 * shapes code points on demand and remembers them. Faces and instances live in two process-wide
 * stores, each behind its own mutex.
 */
#include "winapi/detail/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <tuple>

#include "bytes/utf.h"
#include "winapi/gdi.h"

namespace winapi::detail {

namespace {

// Names of the classic user-interface faces stand for the desktop's sans-serif face.
std::string FamilyFor(const std::string& face) {
  static const char* const kInterface[] = {"",       "System",        "MS Shell Dlg", "MS Shell Dlg 2",
                                           "Tahoma", "MS Sans Serif", "Segoe UI"};
  for (const char* name : kInterface) {
    // The whole name must match, in any letter case: "tahoma" becomes sans-serif, while a longer
    // name that merely starts with it goes to fontconfig unchanged.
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
  // Nothing bounds this copy, so the name must stay shorter than LF_FACESIZE; the zeroed logFont
  // then supplies its terminator.
  std::copy(name.begin(), name.end(), f->logFont.lfFaceName);
  f->stock = true;
  return MakeHandle<HFONT>(AddObject(Kind::Font, f));
}

}  // namespace

// Any index but SYSTEM_FONT gives the dialog font. The signs differ on purpose: 16 is a cell
// height, -11 an em of 11 pixels. Each call makes a new Font object.
HFONT StockFont(int index) {
  if (index == SYSTEM_FONT) return MakeStockFont(16, FW_BOLD, u"System");
  return MakeStockFont(-11, FW_NORMAL, u"MS Shell Dlg");
}

std::string LogFontFaceUtf8(const LOGFONTW& lf) {
  // A name that fills all LF_FACESIZE units has no terminator, so the count stops at the array's
  // end as well as at a zero.
  std::size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return bytes::Utf16ToUtf8(std::u16string_view(lf.lfFaceName, n));
}

std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  // DecodeUtf16 moves i past the units it read; nothing else advances this loop.
  for (std::size_t i = 0; i < text.size();) out += bytes::DecodeUtf16(text, i);
  return out;
}

namespace {

// Faces loaded through FreeType, one per font file and face index, kept for the process.
cairo_font_face_t* FaceFor(const std::string& family, bool bold, bool italic) {
  static std::mutex mutex;
  static FT_Library library = nullptr;
  // The key is the request, not the file found, so two families that resolve to one file get
  // separate entries. The map keeps its own reference to each face, and callers must take another
  // before they release one. Failures are not stored and are tried again at the next call.
  static std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces;
  std::lock_guard lock(mutex);
  const auto key = std::make_tuple(family, bold, italic);
  if (auto it = faces.find(key); it != faces.end()) return it->second;
  if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to precede FcFontMatch. The match is the nearest face installed, so
  // its family, weight and slant may differ from those asked for.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FT_Face face = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
  }
  // `file` points into the match, which therefore has to live until FT_New_Face has opened the
  // font.
  if (match != nullptr) FcPatternDestroy(match);
  if (face == nullptr) return nullptr;
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  // A face without the asked-for weight or slant is made bolder or slanted.
  unsigned synthesize = 0;
  // The weight compared is that of the face found: a bold request answered by a regular face is
  // emboldened, one answered by a demibold or heavier face is left alone.
  if (bold && weight < FC_WEIGHT_DEMIBOLD) synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (italic && slant == FC_SLANT_ROMAN) synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  cairo_ft_font_face_set_synthesize(cf, synthesize);
  faces.emplace(key, cf);
  return cf;
}

}  // namespace

FontInstance::FontInstance(const LOGFONTW& lf) {
  const std::string family = FamilyFor(LogFontFaceUtf8(lf));
  // Weight 0 means no preference and becomes 400. From 600 up the bold face is asked for, so 500
  // still draws regular and 700 bold.
  const int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  cairo_font_face_t* face = FaceFor(family, weight >= 600, lf.lfItalic != 0);
  if (face == nullptr) face = FaceFor("sans-serif", false, false);
  // The toy face arrives with a reference of its own, whereas a face from FaceFor belongs to the
  // store and needs one added. Either way the single destroy below balances it.
  if (face == nullptr) face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  else cairo_font_face_reference(face);

  // A negative height is the em size; a positive one the cell (ascent + descent).
  cairo_font_options_t* options = cairo_font_options_create();
  antialias_ = lf.lfQuality != NONANTIALIASED_QUALITY;
  cairo_font_options_set_antialias(options, antialias_ ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // With an identity matrix the em is in pixels. The scaled font holds its own reference to the
  // face, so the face can be released once the final size is made.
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
  // A cell height is reached by measuring a trial font of em 16 and scaling in proportion: for
  // height 32, if the trial's ascent and descent add up to 20, the em becomes 16 * 32 / 20 = 25.6.
  // Height 0 keeps the em of 16.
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
  // The part of the cell beyond the em: ascent 15 and descent 4 at em 16 leave 3. Rounding or
  // unusual faces could make it negative, hence the floor at 0.
  metrics_.internalLeading = std::max(0, metrics_.ascent + metrics_.descent - static_cast<int>(std::lround(em)));
  metrics_.externalLeading = std::max(0, static_cast<int>(std::lround(fe.height - fe.ascent - fe.descent)));
  metrics_.maxWidth = static_cast<int>(std::ceil(fe.max_x_advance));
  metrics_.weight = weight;
  metrics_.italic = lf.lfItalic != 0;
  metrics_.underline = lf.lfUnderline != 0;
  metrics_.strikeOut = lf.lfStrikeOut != 0;
  // Glyph measures with scaled_, so this must come after the final size is set. The advance of "x"
  // stands for the average width.
  metrics_.averageWidth = Glyph(U'x').advance;
  // lfEscapement counts tenths of a degree: 900 is 90 degrees, or pi / 2.
  escapement_ = lf.lfEscapement / 10.0 * std::numbers::pi / 180.0;
}

FontInstance::~FontInstance() {
  if (scaled_ != nullptr) cairo_scaled_font_destroy(scaled_);
}

ShapedGlyph FontInstance::Glyph(char32_t cp) {
  if (cp < kTabled) {
    // A separate flag marks filled entries, since index 0 with advance 0 is also what a failed
    // shaping leaves in the table.
    if (shaped_[cp]) return tabled_[cp];
  } else if (auto it = cache_.find(cp); it != cache_.end()) {
    return it->second;
  }
  std::string utf8;
  bytes::AppendUtf8(utf8, cp);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  ShapedGlyph g;
  if (cairo_scaled_font_text_to_glyphs(scaled_, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                       nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
      count > 0) {
    // One code point is shaped alone and just its first glyph is kept, so there is no kerning or
    // ligature with its neighbours.
    g.index = glyphs[0].index;
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(scaled_, glyphs, 1, &te);
    // Rounded per glyph, so an advance of 7.6 counts as 8 and text widths are sums of whole
    // pixels.
    g.advance = static_cast<int>(std::lround(te.x_advance));
  }
  cairo_glyph_free(glyphs);
  if (cp < kTabled) {
    tabled_[cp] = g;
    shaped_[cp] = true;
  } else {
    cache_.emplace(cp, g);
  }
  return g;
}

namespace {

// Every field of a LOGFONT, the face name up to its end: fonts with equal keys are drawn alike.
std::u16string InstanceKey(const LOGFONTW& lf) {
  // The numbers take a fixed 18 units (two for each of five LONGs, one for each of eight bytes),
  // so the name can follow without a separator. Height -11 gives 0xFFFF, 0xFFF5. Units after the
  // name's terminator are left out, as they may differ between equal fonts.
  std::u16string key;
  for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) {
    const auto u = static_cast<uint32_t>(v);
    key += static_cast<char16_t>(u >> 16);
    key += static_cast<char16_t>(u & 0xFFFF);
  }
  for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                 lf.lfQuality, lf.lfPitchAndFamily}) {
    key += static_cast<char16_t>(b);
  }
  for (std::size_t n = 0; n < LF_FACESIZE && lf.lfFaceName[n] != 0; ++n) key += lf.lfFaceName[n];
  return key;
}

// Windows make and delete fonts of the same few descriptions over and over (titles, labels,
// cells); their instances are kept, a bounded number, so that each is built once.
constexpr std::size_t kKeptInstances = 64;

}  // namespace

std::shared_ptr<FontInstance> InstanceFor(const LOGFONTW& lf) {
  static std::mutex mutex;
  static std::map<std::u16string, std::shared_ptr<FontInstance>> kept;
  const std::u16string key = InstanceKey(lf);
  std::lock_guard lock(mutex);
  if (auto it = kept.find(key); it != kept.end()) return it->second;
  // Instances still selected stay alive through their fonts when the store is emptied.
  if (kept.size() >= kKeptInstances) kept.clear();
  // Built under the lock, so two threads cannot build the same description twice. The constructor
  // takes FaceFor's lock meanwhile; FaceFor must therefore never call back into this function.
  auto instance = std::make_shared<FontInstance>(lf);
  kept.emplace(key, instance);
  return instance;
}

// A handle that finds no font falls back to the stock system font. The reference returned lasts as
// long as the Font or the store holds the instance.
FontInstance& SelectedFont(const DeviceContext& dc) {
  auto f = FindObject<Font>(dc.settings.font, Kind::Font);
  if (!f) f = FindObject<Font>(GetStockObject(SYSTEM_FONT), Kind::Font);
  if (!f->instance) f->instance = InstanceFor(f->logFont);
  return *f->instance;
}

}  // namespace winapi::detail

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig's configuration reader loses a few patterns once per process; the leak checker of
// sanitised builds is told so, so that every program that draws text does not report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Keeps the leak checker from printing a summary of the suppressions it matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
