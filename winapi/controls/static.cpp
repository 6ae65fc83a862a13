// The STATIC class: a label, a picture (icon or bitmap), a filled rectangle, a frame or an
// etched line, or an owner-drawn area. Statics take no input; with SS_NOTIFY they report
// clicks to their parent, otherwise the mouse passes through them.
#include "winapi/controls/static.h"

#include "winapi/controls/control_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/owner_draw.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

// Runs a control that shows text, a picture, a simple shape or whatever its parent draws, chosen
// by the type bits of its style, which are read again at each use. StaticProc allocates a
// StaticData at WM_NCCREATE, keeps it in the window's first slot and frees it at WM_NCDESTROY.
// Pictures arrive through SetPicture, whether loaded at creation or sent by message, and Paint
// draws what is stored. The ownsPicture flag goes with the handle and decides who deletes it.
struct StaticData {
  HANDLE picture = nullptr;
  bool ownsPicture = false;  // a bitmap the control loaded itself from its resource name
};

StaticData* DataOf(HWND hwnd) { return reinterpret_cast<StaticData*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
// The kinds are numbers within the mask and not separate flags, so they must be compared for
// equality.
DWORD KindOf(HWND hwnd) { return StyleOf(hwnd) & SS_TYPEMASK; }

// The picture type a kind shows; false for kinds without a picture.
bool PictureTypeOf(DWORD kind, UINT* type) {
  // On false, type is left unwritten, which is why callers set it to 0 first.
  if (kind != SS_ICON && kind != SS_BITMAP) return false;
  *type = kind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
  return true;
}

// Icon statics take cursors too.
bool TakesPicture(HWND hwnd, WPARAM type) {
  UINT kindType = 0;
  if (!PictureTypeOf(KindOf(hwnd), &kindType)) return false;
  return type == kindType || (kindType == IMAGE_ICON && type == IMAGE_CURSOR);
}

bool IsTextKind(DWORD kind) {
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

// A picture control takes the size of its picture, unless it centres or stretches it; with
// SS_RIGHTJUST its bottom-right corner stays where it was.
void FitToPicture(HWND hwnd, UINT type, HANDLE picture) {
  const DWORD style = StyleOf(hwnd);
  if (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  const SIZE size = PictureSize(type, picture);
  // Without a usable picture size the control keeps its own, where it would otherwise shrink to
  // nothing.
  if (size.cx == 0 || size.cy == 0) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  POINT corner{r.left, r.top};
  // In screen coordinates: a control ending at 300,200 with a 32 by 32 picture gets its new corner
  // at 268,168.
  if (style & SS_RIGHTJUST) corner = POINT{r.right - size.cx, r.bottom - size.cy};
  // SetWindowPos wants a child's position in its parent's client coordinates. For a popup
  // GetParent returns the owner, and the position stays a screen one, hence the WS_CHILD test.
  if (HWND parent = GetParent(hwnd); parent != nullptr && (style & WS_CHILD)) ScreenToClient(parent, &corner);
  SetWindowPos(hwnd, nullptr, corner.x, corner.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ReleasePicture(StaticData* d) {
  if (d->ownsPicture && d->picture != nullptr) DeleteObject(d->picture);
  d->picture = nullptr;
  d->ownsPicture = false;
}

HANDLE SetPicture(HWND hwnd, UINT type, HANDLE picture, bool owned) {
  StaticData* d = DataOf(hwnd);
  UINT kindType = 0;
  if (!TakesPicture(hwnd, type) || !PictureTypeOf(KindOf(hwnd), &kindType)) return nullptr;
  // Read before ReleasePicture clears it. The caller gets back a handle it supplied itself; a
  // bitmap the control owns is deleted on the next line, so null is returned in its place. Null
  // also means that this kind of static refused the picture.
  const HANDLE previous = d->ownsPicture ? nullptr : d->picture;
  ReleasePicture(d);
  d->picture = picture;
  d->ownsPicture = owned;
  FitToPicture(hwnd, kindType, picture);
  InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

// Icon and bitmap statics name their picture by the window text (a name or a number).
void LoadNamedPicture(HWND hwnd, const CREATESTRUCTW* cs) {
  UINT type = 0;
  if (!PictureTypeOf(KindOf(hwnd), &type) || cs == nullptr || cs->lpszName == nullptr) return;
  // The number test comes first because a numeric name is not a pointer and must not be read
  // through. Empty text means there is nothing to load.
  if (!IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == u'\0') return;
  HANDLE picture = LoadImageW(cs->hInstance, cs->lpszName, type, 0, 0, 0);
  if (picture != nullptr) SetPicture(hwnd, type, picture, type == IMAGE_BITMAP);
}

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    // Assigns where the other kinds add, so simple text also loses DT_EXPANDTABS.
    case SS_SIMPLE: format = DT_SINGLELINE | DT_LEFT; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  // DT_VCENTER works on a single line only, so word wrap has to go: SS_LEFT with this style ends
  // as expand tabs, left, single line and vertically centred. The ellipsis styles below drop
  // wrapping for the same reason, so they must come after the kind has been handled.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_WORD_ELLIPSIS; break;
    default: break;
  }
  return format;
}

void PaintPicture(HWND hwnd, HDC dc, const RECT& area, DWORD style) {
  const StaticData* d = DataOf(hwnd);
  UINT type = 0;
  if (d->picture == nullptr || !PictureTypeOf(style & SS_TYPEMASK, &type)) return;
  RECT where = area;
  // Stretching wins over centring: with SS_REALSIZECONTROL the picture fills the whole area and
  // PlaceBox is not called.
  if (!(style & SS_REALSIZECONTROL)) {
    const Place place = (style & SS_CENTERIMAGE) ? Place::Middle : Place::Start;
    where = PlaceBox(area, PictureSize(type, d->picture), place, place);
  }
  DrawPicture(dc, type, d->picture, where);
}

// Rectangles and frames in the colours of window frames, the desktop and window backgrounds.
int FillColorOf(DWORD kind) {
  switch (kind) {
    case SS_BLACKRECT: case SS_BLACKFRAME: return COLOR_WINDOWFRAME;
    case SS_GRAYRECT: case SS_GRAYFRAME: return COLOR_BACKGROUND;
    default: return COLOR_WINDOW;
  }
}

void Paint(HWND hwnd, HDC dc) {
  const DWORD style = StyleOf(hwnd);
  const DWORD kind = style & SS_TYPEMASK;
  RECT r;
  GetClientRect(hwnd, &r);
  // The parent may change colours and other DC settings while it handles the colour and draw
  // messages; restoring this level undoes that and the font selection together.
  const int saved = SaveDC(dc);
  SelectObject(dc, ControlFont(hwnd));
  switch (kind) {
    case SS_BLACKRECT: case SS_GRAYRECT: case SS_WHITERECT:
      FillRect(dc, &r, GetSysColorBrush(FillColorOf(kind)));
      break;
    case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME:
      FrameRect(dc, &r, GetSysColorBrush(FillColorOf(kind)));
      break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_STATIC;
      item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
      item.hwndItem = hwnd;
      item.hDC = dc;
      item.rcItem = r;
      // The returned brush is not used: nothing here fills the area, so the parent's WM_DRAWITEM
      // handler has to paint all of it. The item can live on the stack because SendMessageW
      // returns after the parent has finished.
      PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
      SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
      break;
    }
    default: {
      const HBRUSH brush = PrepareControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &r, brush);
      if (style & SS_SUNKEN) {
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        // Keeps the text or picture off the edge just drawn.
        InflateRect(&r, -1, -1);
      }
      if (IsTextKind(kind)) {
        DrawControlText(dc, ControlText(hwnd), r, TextFormat(style), IsWindowEnabled(hwnd) != FALSE);
      } else {
        PaintPicture(hwnd, dc, r, style);
      }
      break;
    }
  }
  RestoreDC(dc, saved);
}

bool Notifies(HWND hwnd) { return (StyleOf(hwnd) & SS_NOTIFY) != 0; }

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticData* d = DataOf(hwnd);
  // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no data to work
  // on.
  if (d == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new StaticData));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: LoadNamedPicture(hwnd, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_NCDESTROY:
      ReleasePicture(d);
      // Cleared before the delete so that a later message finds null and takes the default path
      // above.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete d;
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return Notifies(hwnd) ? HTCLIENT : HTTRANSPARENT;
    // Suppresses the default erase to avoid flicker. Paint fills the background for text and
    // picture kinds, but frames and etched lines leave their inside as it was.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (Notifies(hwnd)) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the new text first, so the repaint shows it. A picture is not
      // reloaded from the new name.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT: SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam), LOWORD(static_cast<ULONG_PTR>(lParam))); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_LBUTTONDOWN:
      if (Notifies(hwnd)) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Notifies(hwnd)) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
      // Passing false leaves the picture with the sender, who must keep it alive while it is shown
      // and gets it back as the result of the next change.
      return reinterpret_cast<LRESULT>(SetPicture(hwnd, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam), false));
    case STM_GETIMAGE: return TakesPicture(hwnd, wParam) ? reinterpret_cast<LRESULT>(d->picture) : 0;
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetPicture(hwnd, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam), false));
    case STM_GETICON: return KindOf(hwnd) == SS_ICON ? reinterpret_cast<LRESULT>(d->picture) : 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void RegisterStaticClass() { RegisterControlClass(u"STATIC", StaticProc); }

}  // namespace winapi::detail
