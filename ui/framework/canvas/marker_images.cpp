/*
 * Draws small marker images centred on user points, loading each PNG from the resources when it is
 * first wanted. A kind number is forced into range, then picks both the resource name and a slot
 * in one static table; the slot keeps the image until the reset deletes it. The position goes
 * through the current matrix, but the image keeps its own size.
 */
#include "ui/framework/canvas/marker_images.h"

#include <algorithm>

#include "postscript/graphics/graphics_state.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/drawing_helpers.h"
#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/canvas/text_helpers.h"

namespace ui::framework {
namespace {

// Indexed by kind, so the order is fixed: Center must stay at 7 and Generic at 22, where the
// header's constants point.
constexpr const char16_t* kNames[kMarkerKinds] = {
    u"CornerSel", u"ConnectorSel", u"CurveSel",   u"Corner",      u"Connector",    u"Curve",
    u"BCP",       u"Center",       u"Basept",     u"AutoBCP",     u"ZoneMax",      u"ZoneMin",
    u"ZoneMaxSel", u"ZoneMinSel",  u"UpArrow",    u"UpArrowSel",  u"DownArrow",    u"DownArrowSel",
    u"LeftArrow", u"LeftArrowSel", u"RightArrow", u"RightArrowSel", u"Generic",    u"CurveSmall",
    u"ConnectorSmall"};

struct Entry {
  Gdiplus::Bitmap* plain = nullptr;
  Gdiplus::Bitmap* bordered = nullptr;
};
Entry (&Table())[kMarkerKinds] {
  static Entry table[kMarkerKinds];
  return table;
}

int16_t ValidKind(int16_t kind) { return kind < 0 || kind >= kMarkerKinds ? kMarkerGeneric : kind; }

}  // namespace

std::u16string MarkerName(int16_t kind) { return kNames[ValidKind(kind)]; }

Gdiplus::Bitmap* LoadPNGResource(std::u16string_view name) { return LoadResourceImageW(name, u"PNG"); }

int DrawImageCentred(Gdiplus::Bitmap* image, Fixed x, Fixed y) {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  if (!image || !canvas || !canvas->Dc()) return 0;
  FixedPoint p{};
  graphics::GTransformPoint(x, y, p);
  // Half the size is taken in whole pixels and moved into 16.16: an image 7 pixels wide shifts
  // left by 3.
  p.x -= Fixed(ImageWidth(image) / 2) << 16;
  p.y -= Fixed(ImageHeight(image) / 2) << 16;
  return DrawGdiplusImage(canvas->Dc(), image, float(FixedToDouble(p.x)), float(FixedToDouble(p.y))) == Gdiplus::Ok;
}

void GetBorderBitmap(int16_t kind, Fixed x, Fixed y, bool bordered) {
  const int16_t k = ValidKind(kind);
  Entry& e = Table()[k];
  Gdiplus::Bitmap*& image = bordered ? e.bordered : e.plain;
  if (!image) image = LoadPNGResource(std::u16string(kNames[k]) + (bordered ? u"Border" : u""));
  DrawImageCentred(image, x, y);
}

void DrawCenterMark(Rect& r) {
  const Fixed cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  DrawBegin();
  GetBorderBitmap(kMarkerCenter, cx, cy, true);
  DrawEnd();
  // Three device units in 16.16, turned into user units because `r` is in user space.
  const Fixed d = CanvasDeviceToUserWidth(3 << 16);
  r.left = std::min(r.left, cx - d);
  r.top = std::min(r.top, cy - d);
  r.right = std::max(r.right, cx + d);
  r.bottom = std::max(r.bottom, cy + d);
}

void ResetMarkerImages() {
  for (Entry& e : Table()) {
    DeleteGdiplusImage(e.plain);
    DeleteGdiplusImage(e.bordered);
    // Clearing the slots keeps later draws from using deleted images and makes them load afresh.
    e = Entry();
  }
}

}  // namespace ui::framework
