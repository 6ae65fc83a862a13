// Registration of the framework's window classes (window_classes.def).
#include "runtime/core/pending_service.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/controls/link_value.h"
#include "ui/framework/controls/popup_control.h"
#include "ui/framework/controls/search_field.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/windows/document_window_proc.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/tool_window.h"
#include "winapi/resources.h"

namespace ui::framework {
namespace {

// The class procedure of a palette whose maker puts its own procedure in place: the messages
// that procedure passes on get the default handling.
LRESULT CALLBACK PaletteClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct ClassRow {
  LPCWSTR name;
  UINT style;
  int classExtra;
  int windowExtra;
  bool arrow;
  int background;
  WORD menu;
  WNDPROC proc;
  int group;
};

const ClassRow kClasses[] = {
#define WINDOW_CLASS(name, style, classExtra, windowExtra, arrow, background, menu, proc, group) \
  {name, style, classExtra, windowExtra, arrow, background, menu, proc, group},
#include "ui/framework/windows/window_classes.def"
#undef WINDOW_CLASS
};

bool Register(const ClassRow& row, HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = row.style;
  wc.lpfnWndProc = row.proc;
  wc.cbClsExtra = row.classExtra;
  wc.cbWndExtra = row.windowExtra;
  wc.hInstance = instance;
  wc.hCursor = row.arrow ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(row.background));
  wc.lpszMenuName = row.menu ? MAKEINTRESOURCEW(row.menu) : nullptr;
  wc.lpszClassName = row.name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace

bool RegisterWindowClasses(HINSTANCE instance) {
  // Each group stops at its first failure, and a failed group ends the registration.
  for (int group = 0; group <= 2; ++group) {
    for (const ClassRow& row : kClasses) {
      if (row.group == group && !Register(row, instance)) return false;
    }
    // The link control's own class comes with the framework's controls.
    if (group == 1 && RegisterLinkControlClass() == 0) return false;
  }
  return true;
}

}  // namespace ui::framework
