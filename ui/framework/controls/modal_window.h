// Modal windows (`ModalWindow`, class 129): windows whose content runs modally without a
// window-layer window of their own. Becoming or resigning the key window is passed down to
// every view of the content view's tree that answers `MViewBecomeKey` or `MViewResignKey`, a
// view before its subviews, depth first.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

ObjRef NewModalWindow(ClassId cls);

void InstallModalWindowMethods();

}  // namespace ui::framework
