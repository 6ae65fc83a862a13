// Window > Open bitmap window and Open metrics window from a document view: a bitmap window
// per selected glyph (offering to create bitmaps for a font that has none), and a metrics
// window on the selected glyphs (at most the first 100) brought to the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

namespace app::documents {

inline constexpr int32_t kMetricsWindowGlyphLimit = 100;
inline constexpr std::size_t kWindowsWithoutAsking = 10;

// True when `count` glyph windows may open: above ten the user is asked first (OK or Cancel).
bool ConfirmManyWindows(std::size_t count);

// A stand-in for the bitmap information dialog on a font (its strikes); without one, Create
// runs the document model's "Bitmap Information" dialog (`BitmapSizesDialog`).
void SetBitmapSizesDialog(std::function<void(ObjRef font)> dialog);

// `DoNewBitmap`: nothing when the view's own window is a bitmap window or there is no font.
void DoNewBitmap(ObjRef view);

// `DoNewMetrics`: nothing when the view's own window is a metrics window.
void DoNewMetrics(ObjRef view);
void InstallWindowCommandMethods();

}  // namespace app::documents
