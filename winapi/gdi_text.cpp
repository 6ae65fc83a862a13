// Fonts and text: creating fonts, metrics and extents in whole pixels, TextOut and ExtTextOut
// (alignment, escapement, opaque backgrounds, clipping, explicit advances) and DrawText
// (prefixes, tab expansion, word wrap, ellipses, alignment and measuring).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bytes/utf.h"
#include "winapi/detail/figures.h"
#include "winapi/detail/fonts.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

std::u16string Widen(LPCSTR text, int count) {
  if (text == nullptr) return {};
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  return bytes::Utf8ToUtf16(std::string_view(text, n));
}

std::u16string_view View(LPCWSTR text, int count) {
  if (text == nullptr) return {};
  if (count >= 0) return {text, static_cast<std::size_t>(count)};
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return {text, n};
}

// Whole-pixel advances of the text's code points, with the context's extra spacing, into `out`.
void Advances(const DeviceContext& dc, FontInstance& font, const std::u32string& cps,
              std::vector<int>& out) {
  out.clear();
  for (char32_t cp : cps) out.push_back(font.Glyph(cp).advance + dc.settings.textCharacterExtra);
}

int Sum(const std::vector<int>& v) {
  long long s = 0;
  for (int a : v) s += a;
  return static_cast<int>(std::clamp<long long>(s, -(1 << 30), 1 << 30));
}

// Glyph coverage of a text run: the covered part of its box, outside which every coverage is
// 0 (empty when nothing is covered).
struct TextMask {
  int x = 0, y = 0;  // the covered part's corner within the box
  int width = 0, height = 0;
  std::vector<std::uint8_t> bytes;  // width x height, one byte a pixel
  // Each row's first inked byte and one past its last (first == past: none), found once
  // when the mask is made rather than each time it is laid on the surface.
  struct Inked {
    int first, past;
  };
  std::vector<Inked> rows;
};

// Everything the coverage of a run depends on; positions in surface coordinates.
struct MaskRequest {
  FontInstance& font;
  const std::vector<cairo_glyph_t>& glyphs;
  cairo_rectangle_int_t box;                         // the mask's extent
  const std::vector<cairo_rectangle_int_t>& clip;   // mask coordinates; empty: the whole box
  double angle, ox, oy, startX, width, baselineY;   // escapement, reference point, run
};

// The three colour channels of a pixel, each in a 16-bit lane of its own.
std::uint64_t SpreadChannels(std::uint32_t pixel) {
  return (pixel & 0xFFu) | (std::uint64_t{pixel & 0xFF00u} << 8) | (std::uint64_t{pixel & 0xFF0000u} << 16);
}

// (s × a + t × (255 − a) + 127) / 255 in each lane at once, packed back into a pixel's low three
// bytes. A lane's sum stays below 65,536, and x / 255 is (x + 1 + x / 256) / 256 for every such x.
std::uint32_t MixChannels(std::uint64_t s, std::uint64_t t, unsigned a) {
  constexpr std::uint64_t kLanes = 0x000000FF00FF00FFull, kOnes = 0x0000000100010001ull;
  const std::uint64_t sum = s * a + t * (255 - a) + 127 * kOnes;
  const std::uint64_t q = ((sum + kOnes + ((sum >> 8) & kLanes)) >> 8) & kLanes;
  return static_cast<std::uint32_t>((q & 0xFF) | ((q >> 8) & 0xFF00) | ((q >> 16) & 0xFF0000));
}

#if defined(__SSE2__)
// MixRun's sums for the four pixels from `at`, of the coverages in the bytes of `four` (lowest
// first): each pixel's channels in 16-bit lanes, two pixels a vector, the text colour's
// channels (`color`, the top lane 0) in `solid`'s lanes as for each of two pixels.
void MixFour(std::uint32_t* at, std::uint32_t four, __m128i solid) {
  const __m128i zero = _mm_setzero_si128();
  const auto mix = [&](__m128i t, __m128i a) {
    const __m128i sum =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(solid, a),
                                    _mm_mullo_epi16(t, _mm_sub_epi16(_mm_set1_epi16(255), a))),
                      _mm_set1_epi16(127));
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(sum, _mm_set1_epi16(1)), _mm_srli_epi16(sum, 8)), 8);
  };
  // Each pixel's coverage in its four bytes, then in 16-bit lanes.
  __m128i covers = _mm_cvtsi32_si128(static_cast<int>(four));
  covers = _mm_unpacklo_epi8(covers, covers);
  covers = _mm_unpacklo_epi16(covers, covers);
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i mixed =
      _mm_packus_epi16(mix(_mm_unpacklo_epi8(old, zero), _mm_unpacklo_epi8(covers, zero)),
                       mix(_mm_unpackhi_epi8(old, zero), _mm_unpackhi_epi8(covers, zero)));
  const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                   _mm_or_si128(_mm_and_si128(old, top), _mm_andnot_si128(top, mixed)));
}
#endif

// The text colour laid over `count` pixels through their coverages, the top byte of each pixel
// kept: the same sums as MixChannels, two pixels in the eight 16-bit lanes of a vector at a
// time (four, in two vectors, where the processor has them). A coverage of 0 leaves a pixel as
// it was and one of 255 gives the colour, as the sums come out, so every pixel of the run is
// mixed alike without a branch.
void MixRun(std::uint32_t* pixels, const std::uint8_t* covers, int count, std::uint32_t color) {
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  using Bytes = std::uint8_t __attribute__((vector_size(8)));
  const auto channel = [color](int k) {
    return static_cast<std::uint16_t>((color >> (8 * k)) & 0xFF);
  };
  const Lanes s = {channel(0), channel(1), channel(2), 0, channel(0), channel(1), channel(2), 0};
  constexpr std::uint64_t kTop = 0xFF000000FF000000ull;
  int x = 0;
#if defined(__SSE2__)
  const __m128i solid =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color & 0xFFFFFF)), _mm_setzero_si128());
  for (std::uint32_t four; x + 4 <= count; x += 4) {
    std::memcpy(&four, covers + x, sizeof four);
    MixFour(pixels + x, four, solid);
  }
#endif
  for (; x + 2 <= count; x += 2) {
    Bytes bytes;
    std::memcpy(&bytes, pixels + x, sizeof bytes);
    const Lanes t = __builtin_convertvector(bytes, Lanes);
    const std::uint16_t a0 = covers[x], a1 = covers[x + 1];
    const Lanes a = {a0, a0, a0, a0, a1, a1, a1, a1};
    const Lanes sum = s * a + t * (255 - a) + 127;
    const Bytes mixed = __builtin_convertvector((sum + 1 + (sum >> 8)) >> 8, Bytes);
    std::uint64_t old, out;
    std::memcpy(&old, pixels + x, sizeof old);
    std::memcpy(&out, &mixed, sizeof out);
    out = (old & kTop) | (out & ~kTop);
    std::memcpy(pixels + x, &out, sizeof out);
  }
  if (x < count) {
    std::uint32_t& d = pixels[x];
    d = (d & 0xFF000000) | MixChannels(SpreadChannels(color), SpreadChannels(d), covers[x]);
  }
}

// The first inked byte of a row of `width` bytes (width when there is none), and one past the
// last: eight uncovered bytes are passed over with one test.
int FirstInked(const std::uint8_t* row, int width) {
  int x = 0;
  for (std::uint64_t eight; x + 8 <= width; x += 8) {
    std::memcpy(&eight, row + x, sizeof eight);
    if (eight != 0) break;
  }
  while (x < width && row[x] == 0) ++x;
  return x;
}
int PastLastInked(const std::uint8_t* row, int width) {
  int x = width;
  for (std::uint64_t eight; x >= 8; x -= 8) {
    std::memcpy(&eight, row + x - 8, sizeof eight);
    if (eight != 0) break;
  }
  while (x > 0 && row[x - 1] == 0) --x;
  return x;
}

std::shared_ptr<const TextMask> DrawMask(const MaskRequest& r) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, r.box.width);
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(stride) * static_cast<std::size_t>(r.box.height), 0);
  cairo_surface_t* mask =
      cairo_image_surface_create_for_data(canvas.data(), CAIRO_FORMAT_A8, r.box.width, r.box.height, stride);
  cairo_t* cr = cairo_create(mask);
  cairo_translate(cr, -r.box.x, -r.box.y);
  if (!r.clip.empty()) {
    for (const cairo_rectangle_int_t& c : r.clip) cairo_rectangle(cr, c.x + r.box.x, c.y + r.box.y, c.width, c.height);
    cairo_clip(cr);
  }
  cairo_set_scaled_font(cr, r.font.scaled());
  if (r.angle != 0) {
    // Rotated glyphs: each glyph drawn in a frame turned by the escapement.
    for (const cairo_glyph_t& g : r.glyphs) {
      cairo_save(cr);
      cairo_translate(cr, g.x, g.y);
      cairo_rotate(cr, -r.angle);
      cairo_glyph_t one{g.index, 0, 0};
      cairo_show_glyphs(cr, &one, 1);
      cairo_restore(cr);
    }
  } else {
    cairo_show_glyphs(cr, r.glyphs.data(), static_cast<int>(r.glyphs.size()));
  }
  // Underline and strike-out as bars along the baseline.
  const FontMetrics& m = r.font.metrics();
  auto bar = [&](double across, double thickness) {
    cairo_save(cr);
    cairo_translate(cr, r.ox, r.oy);
    cairo_rotate(cr, -r.angle);
    cairo_rectangle(cr, r.startX, across, r.width, thickness);
    cairo_fill(cr);
    cairo_restore(cr);
  };
  const double thickness = std::max(1.0, std::round((m.ascent + m.descent) / 14.0));
  if (m.underline) bar(r.baselineY + std::max(1.0, m.descent / 2.0), thickness);
  if (m.strikeOut) bar(r.baselineY - m.ascent / 3.0, thickness);
  cairo_destroy(cr);
  cairo_surface_finish(mask);
  cairo_surface_destroy(mask);
  // The box is padded a cell height to each side for overhanging glyphs; most of it stays
  // uncovered, and only the covered part is kept.
  std::vector<TextMask::Inked> inked(static_cast<std::size_t>(r.box.height), TextMask::Inked{0, 0});
  int x0 = r.box.width, y0 = r.box.height, x1 = 0, y1 = 0;
  for (int y = 0; y < r.box.height; ++y) {
    const std::uint8_t* row = canvas.data() + static_cast<std::ptrdiff_t>(y) * stride;
    const int first = FirstInked(row, r.box.width);
    if (first == r.box.width) continue;
    inked[static_cast<std::size_t>(y)] = {first, PastLastInked(row, r.box.width)};
    x0 = std::min(x0, first);
    x1 = std::max(x1, inked[static_cast<std::size_t>(y)].past);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  auto out = std::make_shared<TextMask>();
  if (x1 == 0) return out;
  out->x = x0;
  out->y = y0;
  out->width = x1 - x0;
  out->height = y1 - y0;
  out->bytes.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height));
  for (int y = y0; y < y1; ++y) {
    std::memcpy(out->bytes.data() + static_cast<std::ptrdiff_t>(y - y0) * out->width,
                canvas.data() + static_cast<std::ptrdiff_t>(y) * stride + x0, static_cast<std::size_t>(out->width));
    const TextMask::Inked at = inked[static_cast<std::size_t>(y)];
    out->rows.push_back(at.first == at.past ? at : TextMask::Inked{at.first - x0, at.past - x0});
  }
  return out;
}

// A hash of a mask's key a word of 8 bytes at a time: the keys are written of whole 8-byte
// values (the rest, if any, is taken byte by byte), and a label's key is some 90 bytes.
struct MaskKeyHash {
  std::size_t operator()(const std::string& key) const noexcept {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = key.size() * kMultiplier;
    std::size_t i = 0;
    for (std::uint64_t word; i + sizeof word <= key.size(); i += sizeof word) {
      std::memcpy(&word, key.data() + i, sizeof word);
      h = (h ^ word) * kMultiplier;
      h ^= h >> 32;
    }
    for (; i < key.size(); ++i) h = (h ^ static_cast<unsigned char>(key[i])) * kMultiplier;
    h ^= h >> 29;
    return static_cast<std::size_t>((h * kMultiplier) ^ (h >> 32));
  }
};

// Masks of unturned runs drawn before, by what they depend on. The same labels are painted
// again and again (cell captions, toolbar and status texts): each is drawn through Cairo once.
// The key holds positions relative to the box, which is what Cairo rasterises: a run drawn at
// another place of the surface with the same offsets within its box has the same coverage.
// The font is keyed by its instance's serial number, never reused: a mask of an instance that
// is gone can never be taken for another's, and nothing keeps a font alive for the store.
class MaskStore {
 public:
  std::mutex mutex;  // guards the store

  std::shared_ptr<const TextMask> Find(const std::string& key) const {
    const auto it = masks_.find(key);
    return it == masks_.end() ? nullptr : it->second;
  }
  void Add(std::string key, std::shared_ptr<const TextMask> mask) {
    // A bounded store: emptied when full, as the font instances are.
    if (masks_.size() >= kKept) masks_.clear();
    masks_.emplace(std::move(key), std::move(mask));
  }

 private:
  static constexpr std::size_t kKept = 1024;
  std::unordered_map<std::string, std::shared_ptr<const TextMask>, MaskKeyHash> masks_;
};

MaskStore& Masks() {
  static MaskStore store;
  return store;
}

// Writes values' bytes one after another into a key of the size worked out beforehand.
class KeyWriter {
 public:
  explicit KeyWriter(char* at) : at_(at) {}
  template <typename T>
  void Put(const T& value) {
    std::memcpy(at_, &value, sizeof value);
    at_ += sizeof value;
  }

 private:
  char* at_;
};

std::shared_ptr<const TextMask> CachedMask(const MaskRequest& r) {
  // The key is written into storage kept by the thread, sized once for the whole request:
  // looking a mask up makes no allocation, and only a mask drawn anew copies its key.
  constexpr std::size_t kFixed = sizeof r.font.serial() + sizeof r.box.width + sizeof r.box.height +
                                 5 * sizeof(double) + sizeof r.glyphs.size();
  constexpr std::size_t kPerGlyph = sizeof(cairo_glyph_t::index) + sizeof(cairo_glyph_t::x) + sizeof(cairo_glyph_t::y);
  static_assert(std::is_same_v<decltype(r.ox - r.box.x), double>);
  thread_local std::string key;
  key.resize(kFixed + r.glyphs.size() * kPerGlyph + r.clip.size() * sizeof(cairo_rectangle_int_t));
  KeyWriter put(key.data());
  put.Put(r.font.serial());
  put.Put(r.box.width);
  put.Put(r.box.height);
  // The instance fixes the glyphs' shapes and the metrics; underline and strike-out bars
  // follow the run's place within the box.
  put.Put(r.ox - r.box.x);
  put.Put(r.oy - r.box.y);
  put.Put(r.startX);
  put.Put(r.width);
  put.Put(r.baselineY);
  put.Put(r.glyphs.size());
  for (const cairo_glyph_t& g : r.glyphs) {
    put.Put(g.index);
    put.Put(g.x - r.box.x);
    put.Put(g.y - r.box.y);
  }
  for (const cairo_rectangle_int_t& c : r.clip) put.Put(c);
  MaskStore& store = Masks();
  {
    std::lock_guard lock(store.mutex);
    if (auto found = store.Find(key)) return found;
  }
  std::shared_ptr<const TextMask> drawn = DrawMask(r);
  std::lock_guard lock(store.mutex);
  store.Add(key, drawn);
  return drawn;
}

// Draws code points with their advances from a reference point (device coordinates), the
// context's alignment applied, onto the surface, monochrome or not.
void DrawRun(DeviceContext& dc, bool monochrome, FontInstance& font, POINT origin,
             const std::u32string& cps, const std::vector<int>& advances, const RECT* clipRect,
             const RECT* opaqueRect) {
  const FontMetrics& m = font.metrics();
  const int width = Sum(advances);
  const UINT align = dc.settings.textAlign;
  double startX = 0;  // along the baseline, from the reference point
  if ((align & TA_CENTER) == TA_CENTER) startX = -width / 2.0;
  else if (align & TA_RIGHT) startX = -width;
  double baselineY = m.ascent;  // below the reference point
  if ((align & TA_BASELINE) == TA_BASELINE) baselineY = 0;
  else if (align & TA_BOTTOM) baselineY = -m.descent;
  const double angle = font.escapement();
  // The baseline's direction: of level text (most of it) without working out its sine.
  const double ux = angle == 0 ? 1.0 : std::cos(angle), uy = angle == 0 ? -0.0 : -std::sin(angle);
  const double vx = -uy, vy = ux;                             // downwards across it
  const double ox = dc.origin.x + origin.x, oy = dc.origin.y + origin.y;
  auto at = [&](double along, double across, double* x, double* y) {
    *x = ox + along * ux + across * vx;
    *y = oy + along * uy + across * vy;
  };

  // The clip is usually one rectangle: it is then kept as a rectangle, without a region.
  cairo_rectangle_int_t clipBox{};
  cairo_region_t* clip = EffectiveClipBox(dc, &clipBox) ? nullptr : EffectiveClip(dc);
  cairo_rectangle_int_t runClip{};  // the run's own clip rectangle, surface coordinates
  if (clipRect != nullptr) {
    runClip = {clipRect->left + dc.origin.x, clipRect->top + dc.origin.y, clipRect->right - clipRect->left,
               clipRect->bottom - clipRect->top};
    if (clip != nullptr) cairo_region_intersect_rectangle(clip, &runClip);
    else clipBox = Intersect(clipBox, runClip);
  }
  // A background box is cut to the run's clip rectangle here and to the context's clip by FillBox.
  auto fillBox = [&](double x0, double y0, double x1, double y1) {
    cairo_rectangle_int_t r{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                            static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
    if (clipRect != nullptr) r = Intersect(r, runClip);
    FillBox(dc, r, SolidPaintOf(monochrome, dc.settings.bkColor), R2_COPYPEN);
  };
  if (opaqueRect != nullptr) {
    fillBox(opaqueRect->left + dc.origin.x, opaqueRect->top + dc.origin.y, opaqueRect->right + dc.origin.x,
            opaqueRect->bottom + dc.origin.y);
  }
  if (dc.settings.bkMode == OPAQUE && angle == 0 && !cps.empty()) {
    double x0, y0;
    at(startX, baselineY - m.ascent, &x0, &y0);
    fillBox(x0, y0, x0 + width, y0 + m.ascent + m.descent);
  }
  const Pixels px = PixelsOf(dc.surface);

  // Glyph coverage into a mask over the text's box (within the clip), then the text colour
  // blended through it. The box takes in overhanging glyphs: a cell height to each side.
  cairo_rectangle_int_t box;
  {
    const double pad = m.ascent + m.descent;
    double xs[4], ys[4];
    at(startX - pad, baselineY - m.ascent - pad, &xs[0], &ys[0]);
    at(startX + width + pad, baselineY - m.ascent - pad, &xs[1], &ys[1]);
    at(startX - pad, baselineY + m.descent + pad, &xs[2], &ys[2]);
    at(startX + width + pad, baselineY + m.descent + pad, &xs[3], &ys[3]);
    const double limit = 1 << 28;
    const int x0 = static_cast<int>(std::clamp(std::floor(*std::min_element(xs, xs + 4)), -limit, limit));
    const int y0 = static_cast<int>(std::clamp(std::floor(*std::min_element(ys, ys + 4)), -limit, limit));
    const int x1 = static_cast<int>(std::clamp(std::ceil(*std::max_element(xs, xs + 4)), -limit, limit));
    const int y1 = static_cast<int>(std::clamp(std::ceil(*std::max_element(ys, ys + 4)), -limit, limit));
    const cairo_rectangle_int_t textBox{x0, y0, x1 - x0, y1 - y0};
    if (clip == nullptr) {
      box = Intersect(clipBox, textBox);
    } else {
      // Only the clip's part within the text's box matters to the mask over that box.
      cairo_region_intersect_rectangle(clip, &textBox);
      cairo_region_get_extents(clip, &box);
    }
  }
  if (box.width > 0 && box.height > 0 && !cps.empty()) {
    // Kept by the thread from run to run: a run allocates no room for its glyphs.
    thread_local std::vector<cairo_glyph_t> glyphs;
    glyphs.clear();
    double along = startX;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      cairo_glyph_t g;
      g.index = font.Glyph(cps[i]).index;
      at(along, baselineY, &g.x, &g.y);
      glyphs.push_back(g);
      along += advances[i];
    }
    // The clip within the box, in the mask's coordinates; none when it is the whole box.
    std::vector<cairo_rectangle_int_t> clipParts;
    if (clip != nullptr && cairo_region_num_rectangles(clip) > 1) {
      for (int i = 0; i < cairo_region_num_rectangles(clip); ++i) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(clip, i, &c);
        clipParts.push_back(cairo_rectangle_int_t{c.x - box.x, c.y - box.y, c.width, c.height});
      }
    }
    const MaskRequest request{font, glyphs, box, clipParts, angle, ox, oy, startX, static_cast<double>(width), baselineY};
    std::shared_ptr<const TextMask> drawn = angle == 0 ? CachedMask(request) : DrawMask(request);
    const int left = box.x + drawn->x, top = box.y + drawn->y;
    const bool mono = monochrome || !font.antialias();
    const std::uint32_t color = SolidPaintOf(monochrome, dc.settings.textColor).color;
    const std::uint32_t solid = color & 0xFFFFFF;
    // Each row is blended between its first and last inked pixels.
    for (int y = 0; y < drawn->height; ++y) {
      const std::uint8_t* row = drawn->bytes.data() + static_cast<std::ptrdiff_t>(y) * drawn->width;
      const auto [first, past] = drawn->rows[static_cast<std::size_t>(y)];
      if (first == past) continue;
      std::uint32_t* pixels = &px.At(left + first, top + y);
      if (!mono) {
        MixRun(pixels, row + first, past - first, solid);
        continue;
      }
      // A monochrome surface takes the colour where the coverage is at least half.
      for (int x = first; x < past; ++x) {
        if (row[x] >= 0x80) pixels[x - first] = (pixels[x - first] & 0xFF000000) | solid;
      }
    }
    Done(dc.surface);
  }
  if (clip != nullptr) cairo_region_destroy(clip);
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (lf == nullptr) return nullptr;
  auto f = std::make_shared<Font>();
  f->logFont = *lf;
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return MakeHandle<HFONT>(AddObject(Kind::Font, f));
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (lf == nullptr) return nullptr;
  LOGFONTW w{};
  std::memcpy(&w, lf, offsetof(LOGFONTA, lfFaceName));
  const std::size_t n = strnlen(lf->lfFaceName, LF_FACESIZE);
  const std::u16string face = bytes::Utf8ToUtf16(std::string_view(lf->lfFaceName, n));
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), w.lfFaceName);
  return CreateFontIndirectW(&w);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  const std::u16string_view name = View(face, -1);
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  const std::u16string name = Widen(face, -1);
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, name.c_str());
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  auto dc = FindDC(hdc);
  if (!dc || tm == nullptr) return FALSE;
  const FontMetrics& m = SelectedFont(*dc).metrics();
  *tm = TEXTMETRICW{};
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmHeight = m.ascent + m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.averageWidth;
  tm->tmMaxCharWidth = m.maxWidth;
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  tm->tmItalic = m.italic;
  tm->tmUnderlined = m.underline;
  tm->tmStruckOut = m.strikeOut;
  tm->tmPitchAndFamily = 0x06;  // variable pitch, outline font
  tm->tmCharSet = DEFAULT_CHARSET;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* extents, SIZE* size) {
  auto dc = FindDC(hdc);
  if (!dc || count < 0 || (text == nullptr && count > 0)) return FALSE;
  const std::u16string_view units = View(text, count);
  FontInstance& font = SelectedFont(*dc);
  const FontMetrics& m = font.metrics();
  // Extents count UTF-16 units: the second unit of a pair repeats the first's extent.
  int total = 0, fitted = 0;
  bool fitting = true;
  for (std::size_t i = 0; i < units.size();) {
    const std::size_t start = i;
    const char32_t cp = bytes::DecodeUtf16(units, i);
    total += font.Glyph(cp).advance + dc->settings.textCharacterExtra;
    if (fitting && maxExtent >= 0 && total > maxExtent) fitting = false;
    for (std::size_t k = start; k < i; ++k) {
      if (extents != nullptr) extents[k] = total;
      if (fitting) ++fitted;
    }
  }
  if (fit != nullptr) *fit = maxExtent < 0 ? static_cast<int>(units.size()) : fitted;
  if (size != nullptr) *size = SIZE{total, m.ascent + m.descent};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  return GetTextExtentExPointW(hdc, text, count, -1, nullptr, nullptr, size);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  if (count < 0) return FALSE;
  const std::u16string wide = Widen(text, count);
  return GetTextExtentPoint32W(hdc, wide.c_str(), static_cast<int>(wide.size()), size);
}

BOOL GetCharWidth32W(HDC hdc, UINT first, UINT last, INT* widths) {
  auto dc = FindDC(hdc);
  if (!dc || widths == nullptr || last < first || last > 0x10FFFF) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = SelectedFont(*dc).Glyph(static_cast<char32_t>(c)).advance;
  return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, INT* widths) {
  // Single-byte codes are read as Latin-1.
  if (last > 0xFF) return FALSE;
  return GetCharWidth32W(hdc, first, last, widths);
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  auto dc = FindDC(hdc);
  if (!dc) return 0;
  auto f = FindObject<Font>(dc->settings.font, Kind::Font);
  if (!f) return 0;
  const std::u16string_view name = View(f->logFont.lfFaceName, -1);
  if (face == nullptr) return static_cast<int>(name.size() + 1);
  if (count <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(name.size(), static_cast<std::size_t>(count - 1));
  std::copy_n(name.begin(), n, face);
  face[n] = 0;
  return static_cast<int>(n);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  auto dc = FindDC(hdc);
  if (!dc || (text == nullptr && count > 0)) return FALSE;
  if (dc->surface == nullptr) return TRUE;
  DibSync sync(*dc);
  const std::u16string_view units(text != nullptr ? text : u"", count);
  const std::u32string cps = CodePoints(units);
  FontInstance& font = SelectedFont(*dc);
  // Kept by the thread from call to call, as the glyphs of the run are.
  thread_local std::vector<int> advances;
  Advances(*dc, font, cps, advances);
  if (dx != nullptr) {
    // Explicit advances are given per UTF-16 unit.
    std::size_t unit = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
      advances[i] = dx[unit];
      unit += cps[i] >= 0x10000 ? 2 : 1;
    }
  }
  POINT ref{x, y};
  if (dc->settings.textAlign & TA_UPDATECP) ref = dc->settings.current;
  POINT device;
  ToDeviceInto(*dc, &ref, 1, &device);
  RECT deviceRect{};
  if (rect != nullptr) {
    const POINT c[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    POINT d[2];
    ToDeviceInto(*dc, c, 2, d);
    deviceRect = RECT{std::min(d[0].x, d[1].x), std::min(d[0].y, d[1].y), std::max(d[0].x, d[1].x), std::max(d[0].y, d[1].y)};
  }
  const bool opaque = rect != nullptr && (options & ETO_OPAQUE);
  const bool clipped = rect != nullptr && (options & ETO_CLIPPED);
  DrawRun(*dc, sync.monochrome(), font, device, cps, advances, clipped ? &deviceRect : nullptr,
          opaque ? &deviceRect : nullptr);
  if (dc->settings.textAlign & TA_UPDATECP) {
    const int width = Sum(advances);
    if ((dc->settings.textAlign & TA_CENTER) != TA_CENTER) {
      dc->settings.current.x += (dc->settings.textAlign & TA_RIGHT) ? -width : width;
    }
  }
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  const std::u16string wide = Widen(text, static_cast<int>(count));
  // Byte advances cannot follow characters of several bytes; they apply only to ASCII text.
  const bool bytewise = wide.size() == count;
  return ExtTextOutW(hdc, x, y, options, rect, wide.c_str(), static_cast<UINT>(wide.size()), bytewise ? dx : nullptr);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
