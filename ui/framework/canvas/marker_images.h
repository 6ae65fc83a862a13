// The marker images of the outline view (point kinds, handles, zones, arrows): 25 kinds, each
// a plain and a bordered PNG image in the resources (type "PNG", the bordered one named with
// "Border" after the kind's name), loaded on first use and kept for the run. An image that
// cannot be loaded is not drawn and is looked for again next time.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdiplus.h"

namespace ui::framework {

inline constexpr int kMarkerKinds = 25;
inline constexpr int16_t kMarkerGeneric = 22;
inline constexpr int16_t kMarkerCenter = 7;

// The kind's name ("CornerSel" … "ConnectorSmall"); a kind outside 0..24 is Generic.
std::u16string MarkerName(int16_t kind);
Gdiplus::Bitmap* LoadPNGResource(std::u16string_view name);
// Draws the image centred on the user point (mapped by the current matrix, not enlarged by
// the canvas scale); 0 without an image.
int DrawImageCentred(Gdiplus::Bitmap* image, Fixed x, Fixed y);
void GetBorderBitmap(int16_t kind, Fixed x, Fixed y, bool bordered);
// The centre-point image at the rectangle's centre; the rectangle grows to include the centre
// ± 3 device units.
void DrawCenterMark(Rect& r);
void ResetMarkerImages();

}  // namespace ui::framework
