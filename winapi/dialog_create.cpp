// Making dialogs from templates: the dialog class, the template's font and its dialog units,
// the dialog window with its controls, WM_SETFONT and WM_INITDIALOG, and the first focus.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "winapi/controls/button.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/resources.h"

using namespace winapi::detail;
using winapi::resources::DialogItemTemplate;
using winapi::resources::DialogTemplate;

namespace {

// Turns a parsed template into a live dialog window. The CreateDialog entry points obtain a
// DialogTemplate from a resource or from memory and hand it to CreateDialogFromTemplate, which
// picks the font, measures it into base units, creates the hidden window and its controls, and
// sends WM_INITDIALOG. The base units have to come before the rectangles, because template
// coordinates are scaled by them. State per dialog lives in one map keyed by window handle, where
// the modal loop, EndDialog and MapDialogRect find it later.
constexpr char16_t kDialogClass[] = u"#32770";
// A template font of this size asks for the font message boxes use.
constexpr WORD kMessageBoxFontSize = 0x7FFF;

// The predefined control classes a template may name by number.
struct PredefinedClass {
  std::u16string_view ordinal;
  const char16_t* name;
};
constexpr PredefinedClass kPredefinedClasses[] = {
    {u"#128", u"BUTTON"}, {u"#129", u"EDIT"},      {u"#130", u"STATIC"},
    {u"#131", u"LISTBOX"}, {u"#132", u"SCROLLBAR"}, {u"#133", u"COMBOBOX"},
};

// References into a std::map stay valid while other dialogs come and go, so a DialogData& can be
// held until that dialog's own entry is erased.
std::map<HWND, DialogData>& Dialogs() {
  static std::map<HWND, DialogData> dialogs;
  return dialogs;
}

// Multiplies in 64 bits so the product can't overflow, then rounds to nearest with halves away
// from zero; half takes the product's sign because the division truncates. Scale(5, 7, 4) is (35 +
// 2) / 4 = 9 and Scale(-5, 7, 4) is -9. The denominator must be positive.
int Scale(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

void Offset(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// Size is rounded apart from position, so equal sizes give equal pixels wherever an item stands.
// With a base width of 7, x = 5 and cx = 50 give left 9 and right 9 + 88 = 97.
RECT ToPixels(SIZE base, int x, int y, int cx, int cy) {
  const int left = Scale(x, base.cx, 4);
  const int top = Scale(y, base.cy, 8);
  return RECT{left, top, left + Scale(cx, base.cx, 4), top + Scale(cy, base.cy, 8)};
}

// "#n" as a number; -1 when the text is no ordinal.
int Ordinal(const std::u16string& text) {
  if (text.size() < 2 || text[0] != u'#') return -1;
  int n = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    // The bound is tested before another digit goes in, so n can't overflow however long the text
    // is; the test after the loop then rejects values such as 65536.
    if (text[i] < u'0' || text[i] > u'9' || n > 0xFFFF) return -1;
    n = n * 10 + (text[i] - u'0');
  }
  return n <= 0xFFFF ? n : -1;
}

// A name outside the table, an unknown ordinal included, passes through unchanged for
// CreateWindowExW to resolve.
std::u16string ControlClassName(const std::u16string& name) {
  for (const PredefinedClass& c : kPredefinedClasses) {
    if (name == c.ordinal) return c.name;
  }
  return name;
}

// The flag tells the caller whether it has to delete the font: the stock font and a null result
// leave it false. With null the dialog is measured in the system font and no WM_SETFONT is sent.
HFONT TemplateFont(const DialogTemplate& t, bool* owned) {
  *owned = false;
  if (!(t.style & DS_SETFONT)) return nullptr;
  if (t.pointSize == kMessageBoxFontSize) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  // A negative height asks for character height instead of cell height. Points are 1/72 inch and
  // the screen is taken as 96 dpi, so 8 points become -11.
  lf.lfHeight = -Scale(t.pointSize, 96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The last place stays free for the terminator, which the zeroed LOGFONTW already holds; a
  // longer face name is cut.
  const std::size_t n = std::min<std::size_t>(t.faceName.size(), LF_FACESIZE - 1);
  std::copy_n(t.faceName.begin(), n, lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  *owned = font != nullptr;
  return font;
}

// The dialog window's rectangle: the template places the client area, in dialog units,
// relative to the parent's client area (child dialogs), the owner's, or the screen.
RECT DialogWindowRect(const DialogTemplate& t, DWORD style, DWORD exStyle, bool menu, HWND parent, SIZE base) {
  RECT client = ToPixels(base, t.x, t.y, t.cx, t.cy);
  RECT r{0, 0, client.right - client.left, client.bottom - client.top};
  // The client area sits at 0,0 here, so the frame pushes r.left and r.top below zero. Adding the
  // origin later therefore puts the client area, not the frame, at the template's position.
  AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, exStyle);
  const bool child = (style & WS_CHILD) != 0;
  POINT origin{client.left, client.top};
  if (!child && parent != nullptr && !(style & DS_ABSALIGN)) ClientToScreen(parent, &origin);
  if (!child && (style & (DS_CENTER | DS_CENTERMOUSE))) {
    origin.x = (GetSystemMetrics(SM_CXSCREEN) - (client.right - client.left)) / 2;
    origin.y = (GetSystemMetrics(SM_CYSCREEN) - (client.bottom - client.top)) / 2;
  }
  Offset(r, origin.x, origin.y);
  if (!child) {
    // A top-level dialog stays on the screen.
    const int dx = std::max<LONG>(0, r.right - GetSystemMetrics(SM_CXSCREEN));
    const int dy = std::max<LONG>(0, r.bottom - GetSystemMetrics(SM_CYSCREEN));
    Offset(r, -dx, -dy);
    // This has to follow the shift left and up, so that an oversized dialog keeps its top left
    // corner in view. On a screen 800 wide, 100..1100 first becomes -200..800 and then 0..1000.
    Offset(r, std::max<LONG>(0, -r.left), std::max<LONG>(0, -r.top));
  }
  return r;
}

bool CreateControl(HWND dialog, const DialogItemTemplate& item, HINSTANCE instance, const DialogData& data) {
  const RECT r = ToPixels(data.baseUnits, item.x, item.y, item.cx, item.cy);
  const std::u16string cls = ControlClassName(item.className);
  // A resource number as text (a static control's icon, for one) travels as MAKEINTRESOURCE.
  const int ordinal = Ordinal(item.text);
  const LPCWSTR text = ordinal >= 0 ? MAKEINTRESOURCEW(static_cast<WORD>(ordinal)) : item.text.c_str();
  // The control's creation data reaches WM_CREATE as it does in a template: its size first.
  std::vector<BYTE> creation;
  if (!item.creationData.empty()) {
    // The size word counts itself and goes low byte first: three bytes of data are preceded by 5,
    // 0.
    const auto size = static_cast<WORD>(item.creationData.size() + sizeof(WORD));
    creation.push_back(static_cast<BYTE>(size & 0xFF));
    creation.push_back(static_cast<BYTE>(size >> 8));
    creation.insert(creation.end(), item.creationData.begin(), item.creationData.end());
  }
  // WS_CHILD is forced because only for a child window is the menu argument taken as the control's
  // identifier.
  const HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), text,
                                       item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                       dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                       creation.empty() ? nullptr : creation.data());
  if (control == nullptr) return false;
  if (data.font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(data.font), FALSE);
  return true;
}

}  // namespace

namespace winapi::detail {

void RegisterDialogClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProcW;
  // Reserves the window bytes behind DWLP_DLGPROC, which CreateDialogFromTemplate writes. A class
  // named by a template has to reserve them too.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kDialogClass;
  RegisterClassExW(&wc);
}

// Indexing adds an empty entry for an unknown handle. Creation relies on that; code that may hold
// a stale or foreign handle has to ask HasDialogData first.
DialogData& DialogDataOf(HWND dialog) { return Dialogs()[dialog]; }
void ForgetDialogData(HWND dialog) { Dialogs().erase(dialog); }
bool HasDialogData(HWND dialog) { return Dialogs().count(dialog) != 0; }

SIZE FontBaseUnits(HFONT font) {
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  SIZE extent{};
  TEXTMETRICW tm{};
  GetTextExtentPoint32W(dc, kLetters, 52, &extent);
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Dividing the width of 52 letters by 26 gives twice the average, which (x + 1) / 2 then rounds.
  // An extent of 338 gives 13 and then 7, for an average of 6.5.
  SIZE base{(extent.cx / 26 + 1) / 2, tm.tmHeight};
  // Both structures start zeroed, so a failed measurement arrives as 0; a unit of 1 keeps scaled
  // sizes from collapsing to nothing.
  if (base.cx <= 0) base.cx = 1;
  if (base.cy <= 0) base.cy = 1;
  return base;
}

// Messages sent from here run the dialog's own code, which may destroy the window, hence the
// repeated IsWindow tests. A null result thus also covers a dialog that was created and then
// destroyed during its setup.
HWND CreateDialogFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND parent, DLGPROC proc, LPARAM param,
                              bool modal) {
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // A page inside another dialog loses its caption, and WS_EX_CONTROLPARENT lets keyboard
  // navigation look into it for controls.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
  if ((style & WS_CHILD) && parent == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HMENU menu = nullptr;
  // For a child window CreateWindowExW would read the menu argument as an identifier, so the
  // template's menu is passed over.
  if (!t.menu.empty() && !(style & WS_CHILD)) {
    const int n = Ordinal(t.menu);
    menu = LoadMenuW(instance, n >= 0 ? MAKEINTRESOURCEW(static_cast<WORD>(n)) : t.menu.c_str());
  }
  bool ownsFont = false;
  HFONT font = TemplateFont(t, &ownsFont);
  const SIZE base = FontBaseUnits(font);
  const RECT r = DialogWindowRect(t, style, exStyle, menu != nullptr, parent, base);
  const std::u16string cls = t.className.empty() ? std::u16string(kDialogClass) : t.className;
  // WS_VISIBLE is held back until the controls and WM_INITDIALOG are done; the local style keeps
  // the bit for the end. The dialog procedure is attached only after this call, so it doesn't see
  // WM_CREATE.
  const HWND dialog = CreateWindowExW(exStyle, cls.c_str(), t.title.c_str(), style & ~WS_VISIBLE, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, parent, menu, instance, nullptr);
  // Without a window nothing else has taken over the font and the menu, so they are released here;
  // the stock font is spared by ownsFont.
  if (dialog == nullptr) {
    if (ownsFont) DeleteObject(font);
    if (menu != nullptr) DestroyMenu(menu);
    return nullptr;
  }
  DialogData& data = DialogDataOf(dialog);
  data.font = font;
  data.ownsFont = ownsFont;
  data.baseUnits = base;
  data.modal = modal;
  if (modal) data.owner = parent;  // EndDialog may come as early as WM_INITDIALOG
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const DialogItemTemplate& item : t.items) {
    // With DS_NOFAILCREATE a control that can't be created is left out and the rest go on.
    // Otherwise one failure takes down the dialog and the controls already made.
    if (!CreateControl(dialog, item, instance, DialogDataOf(dialog)) && !(style & DS_NOFAILCREATE)) {
      DestroyWindow(dialog);
      return nullptr;
    }
    if (!IsWindow(dialog)) return nullptr;
  }

  // Enter presses the template's default push button until DM_SETDEFID names another.
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
      DialogDataOf(dialog).defaultId = static_cast<WORD>(GetDlgCtrlID(child));
      break;
    }
  }
  // Found before WM_INITDIALOG because it travels as its wParam. A procedure that sets the focus
  // itself returns FALSE, and the focus is then left alone.
  const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT setFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  // A page inside another dialog takes the focus only when it comes up visible.
  if (setFocus != 0 && first != nullptr && IsWindow(first) && (!(style & DS_CONTROL) || (style & WS_VISIBLE))) {
    FocusDialogControl(dialog, first);
  }
  // A dialog ended during WM_INITDIALOG is returned without being shown; RunModalDialog sees the
  // same flag and skips its loop.
  if ((style & WS_VISIBLE) && !DialogDataOf(dialog).ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return IsWindow(dialog) ? dialog : nullptr;
}

WideTemplateName::WideTemplateName(LPCSTR name) {
  // Such a value is a resource number in pointer form, so it is kept as it is and must not be read
  // as text.
  if (IS_INTRESOURCE(name)) {
    number_ = reinterpret_cast<LPCWSTR>(name);
  } else {
    text_ = Utf8ToUtf16(name);
  }
}

std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, MAKEINTRESOURCEW(5));
  if (resource == nullptr) return std::nullopt;
  const void* bytes = LockResource(LoadResource(instance, resource));
  auto t = winapi::resources::ParseDialogTemplate(bytes, SizeofResource(instance, resource));
  // Set only for bytes that don't parse; a resource that isn't found returns earlier without an
  // error being set here.
  if (!t) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return t;
}

std::optional<DialogTemplate> DialogTemplateAt(LPCDLGTEMPLATEW dialogTemplate) {
  // The pointer carries no length, so the number of bytes available from it is looked up to bound
  // the parser; zero refuses the template unparsed.
  const std::size_t size = winapi::resources::ResourceBytesFrom(dialogTemplate);
  auto t = size == 0 ? std::nullopt : winapi::resources::ParseDialogTemplate(dialogTemplate, size);
  if (!t) SetLastError(ERROR_INVALID_PARAMETER);
  return t;
}

}  // namespace winapi::detail

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  auto t = LoadDialogTemplate(instance, templateName);
  return t ? CreateDialogFromTemplate(*t, instance, parent, proc, param, false) : nullptr;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  // The temporary lives to the end of the full expression, so the converted name stays valid
  // throughout the call.
  return CreateDialogParamW(instance, WideTemplateName(templateName).get(), parent, proc, param);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param) {
  auto t = DialogTemplateAt(dialogTemplate);
  return t ? CreateDialogFromTemplate(*t, instance, parent, proc, param, false) : nullptr;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (rect == nullptr || !IsWindow(dialog) || !HasDialogData(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Edges are scaled one by one, unlike in ToPixels, so a width can differ by a pixel. With a base
  // width of 7, 1..3 maps to 2..5, 3 wide, while an item with cx = 2 gets 4.
  const SIZE base = DialogDataOf(dialog).baseUnits;
  *rect = RECT{Scale(rect->left, base.cx, 4), Scale(rect->top, base.cy, 8), Scale(rect->right, base.cx, 4),
               Scale(rect->bottom, base.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  // These are the system font's units; a dialog with a template font has its own, which
  // MapDialogRect uses.
  const SIZE base = FontBaseUnits(nullptr);
  return MAKELONG(static_cast<WORD>(base.cx), static_cast<WORD>(base.cy));
}
