// The layers palette (`LayerWindow`, class 250, window class "LAYERWIN"): a small floating
// window holding one list control (`LayerView`, class 251) with a row per drawing layer of the
// key outline view ("Outline", "Template", "Guides", "Hints"), a check box for the layer's
// visibility and the selection for the layer being edited. It shows only while the fact
// "LayerWinVisible" is "Yes" and the key view is an outline view; it follows "LayerList",
// "SelectedLayer" and "LayerInfoChanged", and reports clicks as layer flags and the facts
// "SelectedLayer" and "LayerInfoChanged". Closing it only hides it. The keyboard focus always
// goes back to the main frame.
//
// Instance layout: LayerWindow after the window's: 42 layer view (retained), size 46.
// LayerView after the list control's: 138 layer list (retained), 142 spare (cleared), size 146.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace fontwindow {

inline constexpr int32_t kLayerWindowViewOffset = 42;
inline constexpr int32_t kLayerWindowSize = 46;
inline constexpr int32_t kLayerViewListOffset = 138;
inline constexpr int32_t kLayerViewSpareOffset = 142;
inline constexpr int32_t kLayerViewSize = 146;
inline constexpr int kLayerListControlId = 200;
inline constexpr int kLayerRowPixels = 17;
inline constexpr int kLayerWindowWidth = 90;

// A palette height in pixels rounded to whole rows (to the nearest, halves up).
int SnapLayerWindowHeight(int height);

// `NewMWindow` of LayerWindow: the palette with the default layers, hidden.
ObjRef NewLayerWindow();
ObjRef LayerWindowView(ObjRef window);
// `NewLayerView`: the list control over `frame` showing `layers` (retained).
ObjRef NewLayerView(const Rect& frame, ObjRef layers);

// The layer at `index` of the view's layer list; none for index -1 (the list is not touched)
// or when the view has no list.
ObjRef LayerViewLayerAt(ObjRef view, int32_t index);

// The palette made once at start-up: made, "LayerWinVisible" = "Yes" and "LayerWin" posted.
// FreeLayerPalette lets it go at the program's end.
void NewLayerPalette();
void FreeLayerPalette();

LRESULT CALLBACK LayerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void InstallLayerWindowMethods();

}  // namespace fontwindow
