// Modal windows (`ModalWindow`, class 129): windows whose content runs modally
// (app/modal_run.h). Each has a hidden top-level window of the class "MMODALWINDOW", owned by
// the main frame, with a client area of 345 × 260 pixels: the run shows it and closing it
// cancels the run. Becoming or resigning the key window is passed down to
// every view of the content view's tree that answers `MViewBecomeKey` or `MViewResignKey`, a
// view before its subviews, depth first.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

inline constexpr char16_t kModalWindowClass[] = u"MMODALWINDOW";
inline constexpr int kModalClientWidth = 345;
inline constexpr int kModalClientHeight = 260;

ObjRef NewModalWindow(ClassId cls);

void InstallModalWindowMethods();

}  // namespace ui::framework
