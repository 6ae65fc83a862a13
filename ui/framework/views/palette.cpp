/*
 * Builds a grid of tool cells from a layout resource, draws it and turns mouse input into the
 * application's current tool. A palette owns the cells as subviews and remembers the highlighted
 * one; a cell holds a reference to its tool and two bitmaps. Mouse presses and drags move only the
 * highlight, and the release hands the highlighted cell's tool to the application. In the other
 * direction, changes of the facts "CurTool" and "ToolWin" reach the palette as messages and move
 * the highlight. Palette services must be set before a cell is built, and the methods installed
 * before messages are sent.
 */
#include "ui/framework/views/palette.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/shapes.h"
#include "bytes/text_conversion.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/palette_layout.h"
#include "ui/framework/views/view.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"

namespace ui::framework {
namespace {

constexpr int kPicturePixels = 26;
// Added to a tool number to get its highlighted bitmap, while the normal one is at number + 1:
// tool 4 uses bitmaps 5 and 105.
constexpr int16_t kHighlightedPicture = 101;
constexpr uint32_t kMenuKey = 0x02;  // MAppGetModifiers
constexpr char kProvider[] = "the application shell (app/shell)";

// A separator one unit wide, from (x0, y0) to (x1, y1) along an axis.
void StrokeLine(Fixed x0, Fixed y0, Fixed x1, Fixed y1) {
  // Only the axis on which both ends agree is widened. A vertical line at x = 26 from y = 0 to y =
  // 60 fills x 26 to 27 and y 0 to 60; without the widening the rectangle would have no area.
  const Fixed w = x0 == x1 ? kFixedOne : 0, h = y0 == y1 ? kFixedOne : 0;
  graphics::GFillRect(Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + w, std::max(y0, y1) + h});
}

// A function-local static, so the services exist from the first use, whatever the order in which
// other static objects are set up.
PaletteServices& Services() {
  static PaletteServices services;
  return services;
}

// Names made by FactKey, each held with one reference until ResetPalettes releases it. References
// to map entries stay good while others are inserted, which FactKey relies on.
std::map<std::string, ObjRef>& FactNames() {
  static std::map<std::string, ObjRef> names;
  return names;
}

// --- facts ---------------------------------------------------------------------------------

ObjRef App() { return TheApp(); }
bool AppHasFacts() { return App() && RespondsTo(App(), kMsgAAppGetBlackBoard); }

// Adds or removes the receiver's request for one fact on the application's blackboard; a change of
// the fact then arrives as kMsgToolChanged. Each add needs its remove before the receiver is
// freed, or the board would keep naming a dead object. Without an application or a board it does
// nothing.
void RequestOnOwnBoard(ObjRef receiver, const char* key, bool add) {
  if (!AppHasFacts()) return;
  const ObjRef board = ObjRef(Send(App(), kMsgAAppGetBlackBoard));
  if (!board) return;
  if (add) Send(board, kMsgBBRequestAdd, FactKey(key), receiver, int32_t(kMsgToolChanged));
  else Send(board, kMsgBBRequestRemove, FactKey(key), receiver);
}

// --- cells ---------------------------------------------------------------------------------

HBITMAP LoadPicture(int number) {
  // The caller owns the returned bitmap and must pass it to DeleteObject or hand it to SetPicture.
  HBITMAP b = LoadBitmapW(nullptr, MAKEINTRESOURCEW(WORD(number)));
  if (!b) Failure(kErrNotEnoughMemory, 0);
  return b;
}
HBITMAP Picture(ObjRef cell, int32_t offset) { return LoadPointerField<HBITMAP>(cell, offset); }
// Takes ownership of `b` and deletes the bitmap it replaces, so `b` must not be the handle already
// stored. Null just empties the field. The old bitmap must not be selected into a device context
// at this point, because GDI does not delete a selected bitmap.
void SetPicture(ObjRef cell, int32_t offset, HBITMAP b) {
  if (HBITMAP old = Picture(cell, offset)) DeleteObject(old);
  StorePointerField(cell, offset, b);
}
int16_t Number(ObjRef cell) { return int16_t(LoadU16Field(cell, kToolViewNumberOffset)); }

// The tool's display number, or the cell's own when the tool reports none.
int16_t DisplayNumber(ObjRef cell) {
  const ObjRef tool = ToolViewTool(cell);
  // Zero stands for "no number reported", so it can't serve as a display number of its own.
  const int16_t shown = tool && RespondsTo(tool, kMsgToolGetDisplayID) ? int16_t(Send(tool, kMsgToolGetDisplayID)) : 0;
  return shown != 0 ? shown : Number(cell);
}

// Both bitmaps are loaded before either is stored. If the second load fails, the first is deleted
// and the cell keeps its former pair.
void LoadPictures(ObjRef cell, int16_t number) {
  HBITMAP normal = LoadPicture(number + 1);
  HBITMAP highlighted = nullptr;
  WithCleanupOnFailure([&] { highlighted = LoadPicture(number + kHighlightedPicture); }, [&] { DeleteObject(normal); });
  SetPicture(cell, kToolViewPictureOffset, normal);
  SetPicture(cell, kToolViewHighlightPictureOffset, highlighted);
}

intptr_t NewToolViewMethod(uint32_t cls, MessageArgs a) {
  return NewToolView(ClassId(cls), *a.Ptr<const Rect>(0), int16_t(a.Int(1)));
}

intptr_t SetToolHilite(uint32_t self, MessageArgs a) {
  HandleData(self)[kToolViewHighlightedOffset] = a.Int(0) != 0 ? 1 : 0;
  ViewDisplay(self, nullptr, 0);
  ViewInvalidate(self, nullptr);
  return 0;
}

intptr_t GetTool(uint32_t self, MessageArgs) { return ToolViewTool(self); }

intptr_t DisplayHelp(uint32_t, MessageArgs) { return 0; }  // context help shows nothing here

intptr_t ToolHelpString(uint32_t self, MessageArgs) {
  const ObjRef tool = ToolViewTool(self);
  const bool reportsNumber = tool && RespondsTo(tool, kMsgToolGetDisplayID) && Send(tool, kMsgToolGetDisplayID) != 0;
  const std::u16string* cached = ViewHelpText(self);
  // Cached text is reused only for a tool without a display number of its own. A reported number
  // can change between calls, so its text is looked up again each time.
  if (cached && !reportsNumber) return reinterpret_cast<intptr_t>(cached->c_str());
  const std::string name = Services().toolName ? Services().toolName(DisplayNumber(self)) : std::string();
  std::u16string text;
  if (name.empty() || !platform::LookupCatalogText(text, u"Help", bytes::Utf8ToWide(name))) return 0;
  SetViewHelpText(self, text);
  // The pointer refers to the text held by the view, not to the local string, which is gone on
  // return. Setting the view's help text again may invalidate it.
  return reinterpret_cast<intptr_t>(ViewHelpText(self)->c_str());
}

// The picture, stretched from its 26 × 26 pixels over the cell's bounds on the screen.
intptr_t DrawCell(uint32_t self, MessageArgs) {
  const int16_t number = DisplayNumber(self);
  // The cell's number follows what was last drawn: if the tool later reports 0, DisplayNumber
  // falls back to this value, not to the number the cell was created with.
  StoreU16Field(self, kToolViewNumberOffset, uint16_t(number));
  LoadPictures(self, number);
  HBITMAP picture = Picture(self, ToolViewHighlighted(self) ? kToolViewHighlightPictureOffset : kToolViewPictureOffset);
  const ObjRef canvas = ViewCanvas(self);
  if (!canvas || !RespondsTo(canvas, kMsg_MCanvasGetDC)) return 0;
  // The bitmap goes straight to the device context, past the graphics calls, so those are
  // synchronised first.
  graphics::GForceSync();
  HDC dc = reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC));
  const Rect b = ViewBounds(self);
  FixedPoint p0{}, p1{};
  graphics::GTransformPoint(b.left, b.top, p0);
  graphics::GTransformPoint(b.right, b.bottom, p1);
  // The transform may flip an axis, so the corners are sorted; StretchBlt would mirror the picture
  // if given a negative width or height.
  const int x0 = FixedRound(std::min(p0.x, p1.x)), y0 = FixedRound(std::min(p0.y, p1.y));
  const int x1 = FixedRound(std::max(p0.x, p1.x)), y1 = FixedRound(std::max(p0.y, p1.y));
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture);
  // These colours matter for a monochrome bitmap: when GDI copies it to a colour surface, 1 bits
  // take the background colour and 0 bits the text colour.
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  StretchBlt(dc, x0, y0, x1 - x0, y1 - y0, source, 0, 0, kPicturePixels, kPicturePixels, SRCCOPY);
  // The picture has to be out of the context before the next draw, when LoadPictures deletes it.
  SelectObject(source, old);
  DeleteDC(source);
  return 0;
}

// Also runs for a cell whose construction failed half way, so each field may still be null. The
// superclass method comes last, since the fields are read from the instance until then.
intptr_t FreeCell(uint32_t self, MessageArgs a) {
  SetPicture(self, kToolViewPictureOffset, nullptr);
  SetPicture(self, kToolViewHighlightPictureOffset, nullptr);
  if (const ObjRef tool = ToolViewTool(self)) {
    // Cleared before the release, so that nothing reached from it finds a tool this cell no longer
    // holds.
    StoreInstanceI32(self, kToolViewToolOffset, 0);
    Release(tool);
  }
  return LookupMethod(kClassMView, kMsgFree)(self, a);
}

// --- palettes ------------------------------------------------------------------------------

void Highlight(ObjRef palette, ObjRef cell) {
  // Moves the highlight, keeping at most one cell lit: the old cell is turned off before the new
  // one is turned on. A null cell leaves the old highlight in place, so callers can pass the
  // result of a missed hit test. The stored cell is not retained; the palette's subview list keeps
  // it alive.
  const ObjRef old = PaletteHighlighted(palette);
  if (!cell || cell == old) return;
  if (old) Send(old, kMsgSetToolHilite, 0);
  Send(cell, kMsgSetToolHilite, 1);
  StoreInstanceI32(palette, kPaletteHighlightOffset, int32_t(cell));
}

// Asks the application to switch tools and leaves the highlight alone. A null tool is ignored, so
// releasing the mouse on an empty cell keeps the current tool.
void SetCurrentTool(ObjRef tool) {
  if (tool && App() && RespondsTo(App(), kMsgAAppSetTool)) Send(App(), kMsgAAppSetTool, tool);
}

// The palette's window is the tool window now.
bool WindowIsToolWindow(ObjRef palette) {
  const ObjRef window = ViewWindow(palette);
  return window && PeekFact("ToolWin") == window;
}

intptr_t NewPaletteMethod(uint32_t cls, MessageArgs a) {
  const auto* data = a.Ptr<const uint8_t>(1);
  return NewPalette(ClassId(cls), *a.Ptr<const Rect>(0), std::span<const uint8_t>(data, size_t(a.Int(2))));
}

intptr_t HiliteTool(uint32_t self, MessageArgs a) {
  Highlight(self, a.Obj(0));
  return 0;
}
intptr_t GetColumns(uint32_t self, MessageArgs) { return LoadU16Field(self, kPaletteColumnsOffset); }
intptr_t GetRows(uint32_t self, MessageArgs) { return LoadU16Field(self, kPaletteRowsOffset); }

// The palette's cell of the tool; null when the palette has none.
ObjRef CellOfTool(ObjRef palette, ObjRef tool) {
  const ObjRef cells = ViewSubviews(palette);
  // A null tool ends the loop at once; otherwise it would match the first cell that has no tool.
  for (int32_t i = 0; tool && cells && i < MListSize(cells); ++i) {
    if (ToolViewTool(MListAt(cells, i)) == tool) return MListAt(cells, i);
  }
  return kNullObject;
}

// Receives the fact's key and new value. Keys are interned names, so comparing references is
// enough. A new "CurTool" counts only while this palette's window is the tool window, and a tool
// without a cell here leaves the highlight unchanged.
intptr_t ToolChanged(uint32_t self, MessageArgs a) {
  const ObjRef key = a.Obj(0), value = a.Obj(1);
  if (key == FactKey("CurTool")) {
    if (!WindowIsToolWindow(self)) return 0;
    if (const ObjRef cell = CellOfTool(self, value)) Highlight(self, cell);
  } else if (key == FactKey("ToolWin")) {
    // Another palette's window became the tool window, or none did; this palette then stays as it
    // is.
    if (!value || value != ViewWindow(self)) return 0;
    ObjRef cell = PaletteHighlighted(self);
    // Shown for the first time: the current tool's cell, or else the first cell, is the
    // selected one, so that the palette shows its tool from the start.
    if (!cell) cell = CellOfTool(self, PeekFact("CurTool"));
    const ObjRef cells = ViewSubviews(self);
    if (!cell && cells && MListSize(cells) > 0) cell = MListAt(cells, 0);
    if (!cell) return 0;
    Highlight(self, cell);
    // Becoming the tool window also makes this palette's highlighted tool the current one, even if
    // another tool was current before.
    SetCurrentTool(ToolViewTool(cell));
  }
  return 0;
}

intptr_t PaletteHelpString(uint32_t self, MessageArgs a) {
  const ObjRef cell = PaletteCellAt(self, a.Int(0), a.Int(1));
  return cell ? Send(cell, kMsgGetHelpString, a.Int(0), a.Int(1)) : 0;
}

// A point on the palette or any of its cells is the palette's.
intptr_t HitSelf(uint32_t self, MessageArgs a) {
  // Returning the palette in place of the cell that was hit brings mouse events to the palette's
  // own handlers, which find the cell again through PaletteCellAt. That lets one drag cross
  // several cells.
  return LookupMethod(kClassMView, kMsgMViewHitTest)(self, a) != 0 ? intptr_t(self) : 0;
}

intptr_t MouseDown(uint32_t self, MessageArgs a) {
  const MouseEvent* e = a.Ptr<MouseEvent>(0);
  const ObjRef cell = e ? PaletteCellAt(self, e->x, e->y) : kNullObject;
  if (!cell) return self;
  Highlight(self, cell);
  const bool menuKey = App() && (Send(App(), kMsgMAppGetModifiers) & kMenuKey);
  // A double click opens the tool's parameters whether or not the menu key is down; the key
  // matters only for a single click. The cell is displayed again afterwards because the tool may
  // now report another display number.
  if (e->clicks == 2) {
    Send(ToolViewTool(cell), kMsgToolEditParms);
    ViewDisplay(cell, nullptr, 0);
  } else if (e->clicks == 1 && menuKey) {
    Send(ToolViewTool(cell), kMsgToolToggleParms);
    ViewDisplay(cell, nullptr, 0);
  }
  return self;
}

intptr_t MouseMoved(uint32_t self, MessageArgs a) {
  // Off the cells PaletteCellAt gives null, so the last highlighted cell stays lit during the
  // drag.
  if (a.Int(0) == 1) Highlight(self, PaletteCellAt(self, a.Int(1), a.Int(2)));
  return 0;
}

// The tool changes only here, so a drag across five cells sets one tool, not five. Releasing
// outside the palette's cells picks the one highlighted last.
intptr_t MouseUp(uint32_t self, MessageArgs) {
  if (const ObjRef cell = PaletteHighlighted(self)) SetCurrentTool(ToolViewTool(cell));
  return 0;
}

// The separators: 50 % grey lines between the columns and between the rows.
intptr_t DrawPalette(uint32_t self, MessageArgs) {
  const Rect b = ViewBounds(self);
  const int columns = LoadU16Field(self, kPaletteColumnsOffset), rows = LoadU16Field(self, kPaletteRowsOffset);
  WithCleanupOnFailure(
      [&] {
        graphics::GSetGray(0x8000);
        graphics::GSetLineWidth(0);
        graphics::GSetDrawMode(0);
        // Lines lie only between neighbours: three columns give k = 0 and 1, and a single column
        // gives none.
        for (int k = 0; k + 1 < columns; ++k) {
          const Fixed x = (kPaletteCell + kPalettePitch * k) << 16;
          StrokeLine(x, b.bottom, x, b.top);
        }
        for (int k = 0; k + 1 < rows; ++k) {
          // Rows are measured from `b.bottom` toward smaller y, in fixed point; the shift by 16
          // turns whole units into that form.
          const Fixed y = b.bottom - ((kPaletteCell + kPalettePitch * k) << 16);
          StrokeLine(b.left, y, b.right, y);
        }
      },
      [] {
        graphics::GRestore();
        PostFact("ToolWinVisible", FactKey("No"));
      });
  return 0;
}

// The requests are withdrawn while the palette is still a whole object, before the superclass
// method frees it.
intptr_t FreePalette(uint32_t self, MessageArgs a) {
  RequestOnOwnBoard(self, "CurTool", false);
  RequestOnOwnBoard(self, "ToolWin", false);
  return LookupMethod(kClassMView, kMsgFree)(self, a);
}

struct Row {
  ClassId cls;
  MessageId message;
  Method method;
};
// Sends to both classes are routed through this table; a handler has to be listed here to be
// reached by its message.
constexpr Row kMethods[] = {
    {kClassPalette, kMsgNewPalette, NewPaletteMethod},
    {kClassPalette, kMsgHiliteTool, HiliteTool},
    {kClassPalette, kMsgPaletteGetColumns, GetColumns},
    {kClassPalette, kMsgPaletteGetRows, GetRows},
    {kClassPalette, kMsgToolChanged, ToolChanged},
    {kClassPalette, kMsgGetHelpString, PaletteHelpString},
    {kClassPalette, kMsgMViewHitTest, HitSelf},
    {kClassPalette, kMsgMRespMouseDown, MouseDown},
    {kClassPalette, kMsgMRespMouseMoved, MouseMoved},
    {kClassPalette, kMsgMRespMouseUp, MouseUp},
    {kClassPalette, kMsgMViewDraw, DrawPalette},
    {kClassPalette, kMsgFree, FreePalette},
    {kClassToolView, kMsgNewToolView, NewToolViewMethod},
    {kClassToolView, kMsgSetToolHilite, SetToolHilite},
    {kClassToolView, kMsgGetTool, GetTool},
    {kClassToolView, kMsgDisplayHelp, DisplayHelp},
    {kClassToolView, kMsgGetHelpString, ToolHelpString},
    {kClassToolView, kMsgMViewDraw, DrawCell},
    {kClassToolView, kMsgFree, FreeCell},
};

}  // namespace

void SetPaletteServices(PaletteServices services) { Services() = std::move(services); }

// The result is borrowed: a caller that keeps the tool must retain it, as NewToolView does.
ObjRef ToolForNumber(int16_t number) {
  if (!Services().toolForNumber) PendingService("tools by number (the tool instances)", kProvider);
  return Services().toolForNumber(number);
}

ObjRef NewPalette(ClassId cls, const Rect& frame, std::span<const uint8_t> tpal) {
  PaletteLayout layout;
  // The layout is checked before the view exists, so bad data leaves nothing to free.
  if (!ReadPaletteLayout(tpal, layout)) Failure(-1, 0);
  const ObjRef palette = NewView(cls, &frame);
  WithCleanupOnFailure(
      [&] {
        StoreU16Field(palette, kPaletteColumnsOffset, layout.columns);
        StoreU16Field(palette, kPaletteRowsOffset, layout.rows);
        // Null until the first highlight; ToolChanged takes this as the sign that the palette has
        // not yet been shown as the tool window.
        StoreInstanceI32(palette, kPaletteHighlightOffset, 0);
        for (int row = 0; row < layout.rows; ++row) {
          for (int column = 0; column < layout.columns; ++column) {
            const Rect cell = PaletteCellRect(frame, row, column);
            // Tools are stored row by row: with 3 columns, row 1, column 2 is entry 1 * 3 + 2 = 5.
            const ObjRef view = NewToolView(kClassToolView, cell, layout.tools[size_t(row * layout.columns + column)]);
            ViewAddSubview(palette, view);
            // Drops the creator's reference, leaving the cell to the palette's subview list.
            Release(view);
          }
        }
        // Requested last, so a change notice finds the cells already in place. If a step fails,
        // freeing the palette also withdraws its requests.
        RequestOnOwnBoard(palette, "CurTool", true);
        RequestOnOwnBoard(palette, "ToolWin", true);
      },
      [&] { SendFree(palette); });
  return palette;
}

ObjRef NewToolView(ClassId cls, const Rect& cell, int16_t number) {
  const ObjRef view = NewView(cls, &cell);
  WithCleanupOnFailure(
      [&] {
        // Must come before anything that can fail: on failure the cell is freed, and FreeCell
        // would otherwise delete and release whatever the fields happened to contain.
        std::memset(HandleData(view) + kToolViewToolOffset, 0, kToolViewSize - kToolViewToolOffset);
        const ObjRef tool = ToolForNumber(number);
        StoreInstanceI32(view, kToolViewToolOffset, int32_t(tool ? Retain(tool) : kNullObject));
        StoreU16Field(view, kToolViewNumberOffset, uint16_t(number));
        LoadPictures(view, number);
      },
      [&] { SendFree(view); });
  return view;
}

ObjRef PaletteHighlighted(ObjRef palette) { return ObjRef(LoadInstanceI32(palette, kPaletteHighlightOffset)); }

ObjRef PaletteCellAt(ObjRef palette, Fixed x, Fixed y) {
  const ObjRef cells = ViewSubviews(palette);
  ObjRef found = kNullObject;
  for (int32_t i = 0; cells && i < MListSize(cells); ++i) {
    const ObjRef cell = MListAt(cells, i);
    // The search goes on after a hit, so where cells overlap the last one in the list wins.
    if (Send(cell, kMsgMViewHitTest, x, y)) found = cell;
  }
  return found;
}

ObjRef ToolViewTool(ObjRef cell) { return ObjRef(LoadInstanceI32(cell, kToolViewToolOffset)); }
bool ToolViewHighlighted(ObjRef cell) { return HandleData(cell)[kToolViewHighlightedOffset] != 0; }

ObjRef FactKey(const char* name) {
  ObjRef& held = FactNames()[name];
  if (!held) held = MakeName(name);  // interned, held once until the palettes are reset
  return held;
}

// Gives null both when the application keeps no facts and when the call leaves the value unset.
ObjRef PeekFact(const char* name) {
  ObjRef value = kNullObject;
  if (AppHasFacts()) Send(App(), kMsgAAPeekFact, FactKey(name), &value);
  return value;
}

void PostFact(const char* name, ObjRef value) {
  if (AppHasFacts()) Send(App(), kMsgAAPostFact, FactKey(name), value);
}

// Instance sizes are registered along with the methods, since both classes keep fields beyond
// those of a plain view.
void InstallPaletteMethods() {
  SetFrameworkInstanceSize(kClassPalette, kPaletteSize);
  SetFrameworkInstanceSize(kClassToolView, kToolViewSize);
  for (const Row& r : kMethods) DefineMethod(r.cls, r.message, r.method);
}

// Drops the services and the held names. SetPaletteServices must run again before new cells are
// built, while FactKey simply makes its names anew.
void ResetPalettes() {
  Services() = PaletteServices();
  for (auto& [text, name] : FactNames()) Release(name);
  FactNames().clear();
}

}  // namespace ui::framework
