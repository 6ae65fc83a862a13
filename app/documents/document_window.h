// The document window base (`QKWindow`): every editor window that shows a document. Windows
// form a tree (a font window owns the glyph windows opened from it; closing a window closes
// its descendants), and the open document windows form one application-wide list, published
// as the fact "WindowList". Becoming and resigning key brackets the facts posted meanwhile;
// becoming main is announced as "MainWindow".
//
// The tree lives beside the windows (the framework lays out the windows' instance data), in
// this library's context.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// Makes a document window of the class (`kind` as for NewMWindow), detached (its own parent)
// and appended to the window list, which is posted. A failure frees what was made.
ObjRef NewDocumentWindow(ClassId cls, int16_t kind);

// The list of open document windows (element class `QKWindow`), made on first need.
ObjRef DocumentWindowList();

void WinSetParent(ObjRef window, ObjRef parent);
ObjRef WinGetParent(ObjRef window);
// From the window up: the first window of exactly that class; with class 0, or when none on
// the way has it, the topmost window.
ObjRef WinGetTopParent(ObjRef window, ClassId cls);
// Detaches and closes every child that is a kind of the class.
void WinCloseAllKind(ObjRef window, ClassId cls);
using WindowRoutine = void (*)(ObjRef window, void* data);
// The windows of the list that are a kind of the class, in list order.
void EachWindow(ClassId cls, WindowRoutine routine, void* data);
void WinEachChild(ObjRef window, WindowRoutine routine, void* data);

// Slots of the window placement record (preference 66), one per window class.
inline constexpr int kPlacementFontWindow = 1;
inline constexpr int kPlacementOutlineWindow = 2;
inline constexpr int kPlacementMetricsWindow = 3;
inline constexpr int kPlacementBitmapWindow = 4;
// Run by a window class's close: when the window is the last open one of its class and is not
// minimised, its restored rectangle (and whether it is maximised) goes into the slot.
void RememberWindowPlacement(ObjRef window, int slot);

std::string WindowTitle(ObjRef window);
void SetWindowTitle(ObjRef window, const std::string& title);

void InstallDocumentWindowMethods();
void ResetDocumentWindows();

}  // namespace app::documents
