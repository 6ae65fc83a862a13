/*
 * Runs a window that shows a line of a font's glyphs, with a strip of buttons and a text line
 * above it and a table of metrics below. A window is a pair: a framework object, and a C++ state
 * reached through a pointer in the object's data or through a map keyed by window handle. Typed
 * text becomes a character list, from which SetCharacters derives picture, selection and table;
 * after a metric edit MetricsChanged measures the same list again. System messages come in through
 * MetricsWinProc, framework messages through MetricsWindowMethods. The font's blackboard is pushed
 * when the window becomes key and popped when it resigns or closes.
 */
#include "app/metrics/metrics_window.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>

#include "app/documents/document_window.h"
#include "app/documents/document_view.h"
#include "app/documents/documents.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/metrics/glyph_line_layout.h"
#include "app/metrics/line_edits.h"
#include "app/metrics/metric_tool.h"
#include "app/metrics/metrics_menus.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/metrics/text_line_spelling.h"
#include "bytes/utf.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/view.h"
#include "ui/framework/canvas/window_placement.h"
#include "winapi/controls/button.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listview.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace fw = ui::framework;
using app::facts::Fact;
using app::facts::FactName;

namespace app::metrics {

LRESULT CALLBACK MetricsWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr DWORD kMetricsWindowStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
// The state pointer lies directly after the framework's own window data. The class must therefore
// be registered with kMetricsWinSize, or StoreState would write past the end of the object.
constexpr int32_t kStateOffset = fw::kWindowSize;
constexpr int32_t kMetricsWinSize = kStateOffset + static_cast<int32_t>(sizeof(MetricsWindow*));
constexpr int kTextLineId = 1;
// The room left of the first glyph's origin when the line is not scrolled; FitLine leaves the same
// room at the right.
constexpr double kLineStartPixels = 20;
constexpr int kPrefGridStep = 3, kPrefVerticalMetrics = 25;

// The modifiers held now, as the tools read them.
uint32_t HeldModifiers() {
  // GetKeyState sets the high bit while a key is down. The low bit is the toggle state, which the
  // Caps Lock test in MetricsWinProc reads instead.
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return (down(VK_SHIFT) ? kToolShift : 0u) | (down(VK_MENU) ? kToolAlt : 0u) | (down(VK_SPACE) ? kToolSpace : 0u) |
         (down(VK_CONTROL) ? kToolControl : 0u);
}
// Shift is not in this list: pressing or releasing it alone asks for no new tool, though
// HeldModifiers still reports it when one of these keys changes.
bool ChoosesTool(WPARAM key) { return key == VK_SPACE || key == VK_CONTROL || key == VK_MENU; }

// State shared by the metrics windows. The map does not own the states: OpenMetricsWindow adds an
// entry, Free deletes the state, and the destructor takes the entry out again.
struct MetricsWindows {
  std::map<HWND, MetricsWindow*> open;
  fw::CascadeState cascade;
  WNDPROC previous = nullptr;  // the MDI child procedure under every metrics window
};
MetricsWindows& Windows() {
  static MetricsWindows windows;
  return windows;
}

// Copies the pointer as bytes, because the instance data is raw memory with no promise of pointer
// alignment. Storing null detaches the state, and FromObject then answers null.
void StoreState(ObjRef window, MetricsWindow* state) { std::memcpy(HandleData(window) + kStateOffset, &state, sizeof state); }

// The base window class's method for a message, so that an override here can run the base
// behaviour before or after its own steps.
Method Inherited(MessageId message) { return LookupMethod(kClassQKWindow, message); }

// The list comes back retained, so whoever calls this owes a Release: SetLineText pays it itself,
// SetCharacters when the list is replaced or the window's state is destroyed.
ObjRef NewList() { return Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew))); }

// Neither the view nor the window is retained by an entry. Free removes the entry before it frees
// the view, so a lookup cannot lead from a dead view to a window.
std::map<ObjRef, ObjRef>& LineViews() {
  static std::map<ObjRef, ObjRef> views;  // document view → metrics window
  return views;
}

// The glyph line's document view: the window's first responder, on the document's manager.
ObjRef MakeLineView(ObjRef window, ObjRef manager) {
  const Rect frame{0, 0, 1 << 16, 1 << 16};
  const ObjRef view = fw::NewView(kClassMetricsOutlineView, &frame);
  // The view is entered in the map before any message goes out about it, so code run by the calls
  // below can already find its window with MetricsWindowOfLineView.
  LineViews()[view] = window;
  app::documents::DVSetDocMan(view, manager);
  fw::RespondSetNext(view, window);
  Send(window, kMsgMWinSetFirstResponder, view);
  return view;
}

// One code for each list entry, with -1 for a missing character, so positions in the result match
// positions in the list. A null list gives an empty result.
std::vector<int32_t> CodesOf(ObjRef list) {
  std::vector<int32_t> codes;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    const ObjRef c = MListAt(list, i);
    codes.push_back(c != kNullObject ? TagLong(c, kTagCharNum) : -1);
  }
  return codes;
}

}  // namespace

// The map entry goes first, so that a late message for this handle finds no state and is passed
// on. The table is dropped explicitly because it holds a bare pointer to source_, which must
// outlive it whatever the order of the members.
MetricsWindow::~MetricsWindow() {
  if (hwnd_ != nullptr) Windows().open.erase(hwnd_);
  table_.reset();
  Release(characters_);
}

// Answers null for a view that is not a metrics line view, or whose window has already been freed.
ObjRef MetricsWindowOfLineView(ObjRef view) {
  const auto it = LineViews().find(view);
  return it == LineViews().end() ? kNullObject : it->second;
}

int MetricsWindow::OpenCount() { return static_cast<int>(Windows().open.size()); }

// Null before OpenMetricsWindow has entered the handle and after the state is destroyed;
// MetricsWinProc then only passes the message on.
MetricsWindow* MetricsWindow::FromHandle(HWND hwnd) {
  const auto it = Windows().open.find(hwnd);
  return it == Windows().open.end() ? nullptr : it->second;
}

// The class is checked before the data is read, since an object of another class has no state
// pointer at this offset. Callers must expect null, which is the answer once Free has detached the
// state.
MetricsWindow* MetricsWindow::FromObject(ObjRef window) {
  if (window == kNullObject || !IsKindOf(window, kClassMetricsWin)) return nullptr;
  MetricsWindow* state = nullptr;
  std::memcpy(&state, HandleData(window) + kStateOffset, sizeof state);
  return state;
}

// The one place where the glyph line is replaced. Picture, scroll, selection, table and text line
// are all brought in step with the new list here, so no other method should assign characters_.
void MetricsWindow::SetCharacters(ObjRef list) {
  // The new list is retained before the old one is released, so passing the current list again
  // does not destroy it. Null becomes a new empty list, so characters_ is never null after this.
  const ObjRef kept = list != kNullObject ? Retain(list) : NewList();
  Release(characters_);
  characters_ = kept;
  picture_ = PictureOfList(font_, characters_, vertical_);
  ScrollTo(scroll_);  // a shorter line keeps its end at the right edge
  const int32_t count = MListSize(characters_);
  // With 3 glyphs a selection of 5 becomes 2 and a selection of -1 becomes 0; only an empty line
  // has -1.
  selected_ = count == 0 ? -1 : std::clamp(selected_, 0, count - 1);
  if (source_ != nullptr) MakeTable();
  if (text_line_ != nullptr && !setting_text_) {
    const std::u16string text = bytes::Utf8ToUtf16(TextFromGlyphs(CodesOf(characters_), FontTextLine(font_)));
    // Setting the text makes the edit control send EN_CHANGE, which would come back through
    // SetLineText and build the list again. The flag stops that. When the list came from typing,
    // SetLineText has already set it, so the user's text and caret are left alone.
    setting_text_ = true;
    SetWindowTextW(text_line_, text.c_str());
    setting_text_ = false;
  }
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
  PostLineFacts();
}

// Needs source_, which SetCharacters checks before the call. The C++ table is dropped before its
// list view is destroyed, and the source gets the new line before the new table reads from it.
void MetricsWindow::MakeTable() {
  // The columns follow the line: a new list and table for every new line.
  table_.reset();
  if (list_ != nullptr) DestroyWindow(list_);
  source_->SetLine(characters_);
  // The size of 10 by 10 is provisional; PlaceTable gives the list its real place at the end.
  list_ = CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                          0, 0, 10, 10, hwnd_, nullptr, nullptr, nullptr);
  table_ = std::make_unique<MetricsWinTable>(list_, MetricsTableColumns(MListSize(characters_)), source_.get(),
                                             [this](int32_t glyph, int32_t row) {
                                               // The table counts rows from 0 but the selection
                                               // stores them from 1, so a click in the table's row
                                               // 0 selects row 1.
                                               SelectWithRow(glyph, static_cast<uint16_t>(row + 1));
                                             });
  PlaceTable();
}

// Puts the info view and the list side by side at the bottom. In a window too short for both, the
// top stops at the strip's lower edge and the table runs out at the bottom instead of covering the
// buttons.
void MetricsWindow::PlaceTable() {
  // The info view's right edge overlaps the table's first pixel.
  const int top = std::max(height_ - kMetricsTableHeight, kMetricsToolbarHeight);
  if (list_ != nullptr) {
    MoveWindow(list_, kMetricsInfoWidth - 1, top, std::max(width_ - kMetricsInfoWidth + 1, 1), kMetricsTableHeight, TRUE);
  }
  if (info_.Handle() != nullptr) {
    MoveWindow(info_.Handle(), 0, top, kMetricsInfoWidth, kMetricsTableHeight, TRUE);
    InvalidateRect(info_.Handle(), nullptr, FALSE);
  }
}

// Tells the info view where the table's rows lie, so that its labels can line up with them.
// Without a list or a first item the rows keep their default values.
MetricsInfoState MetricsWindow::InfoState() const {
  MetricsInfoState state;
  state.vertical = vertical_;
  // LVM_GETITEMRECT takes the kind of rectangle wanted in the left field and then overwrites the
  // whole structure with the answer.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  if (list_ != nullptr && info_.Handle() != nullptr && SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) {
    POINT top{0, row.top};
    // The list and the info view are separate children with their own origins, so the row's top
    // has to be converted from one to the other.
    MapWindowPoints(list_, info_.Handle(), &top, 1);
    state.rows = {top.y, row.bottom - row.top};
  }
  return state;
}

// Refreshes what was derived from the font while the line itself stays the same. Unlike
// SetCharacters it keeps the table and its columns, the scroll and the selection. The source takes
// the line again before ReloadData, which would otherwise show the old numbers.
void MetricsWindow::MetricsChanged() {
  picture_ = PictureOfList(font_, characters_, vertical_);
  if (source_ != nullptr) source_->SetLine(characters_);
  if (table_ != nullptr) table_->ReloadData();
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
  if (info_.Handle() != nullptr) InvalidateRect(info_.Handle(), nullptr, FALSE);
  RefreshMenus(false);
}

MetricsMenuState MetricsWindow::MenuState() const {
  MetricsMenuState state;
  state.font = font_;
  state.manager = manager_;
  // The selected glyph stays at its default when nothing is selected, for instance on an empty
  // line.
  if (selected_ >= 0 && selected_ < MListSize(characters_)) state.selected_glyph = MListAt(characters_, selected_);
  state.vertical = vertical_;
  return state;
}

void MetricsWindow::RefreshMenus(bool becoming_key) {
  // Only the window in front owns the menu bar.
  if (font_bb_pushed_) UpdateMetricsMenus(MenuState(), becoming_key);
}

// The command changes the font through its manager; the picture and table were measured before
// that and have to be read again.
void MetricsWindow::Revert(bool redo) {
  if (manager_ == kNullObject) return;
  if (redo) {
    app::undo::DMCmdRedoIt(manager_);
  } else {
    app::undo::DMCmdUndoIt(manager_);
  }
  MetricsChanged();
}

void MetricsWindow::Select(int32_t index) { SelectWithRow(index, selected_row_); }

// Clamps the index instead of refusing it: with 4 glyphs, 9 selects glyph 3 and -1 selects glyph
// 0. The row says which metric is selected for editing, and Select passes the current one so that
// moving along the line keeps it.
void MetricsWindow::SelectWithRow(int32_t index, uint16_t row) {
  const int32_t count = MListSize(characters_);
  selected_ = count == 0 ? -1 : std::clamp(index, 0, count - 1);
  selected_row_ = row;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
  RefreshMenus(false);
  PostLineFacts();
}

// The path from typed text to glyphs: characters become glyph numbers, those become the font's
// characters in a new list, and SetCharacters takes the list over. A call made while the window
// itself is setting the text returns at once.
void MetricsWindow::SetLineText(std::string_view text) {
  if (setting_text_) return;
  const ObjRef list = NewList();
  WithCleanupOnFailure(
      [&] {
        for (const int32_t code : TextGlyphNumbers(text, FontTextLine(font_))) {
          MListInsLast(list, FontGetChar(font_, code, nullptr, true));
        }
        setting_text_ = true;
        SetCharacters(list);
        setting_text_ = false;
      },
      [&] {
        // The flag must be cleared on a failure too, or later typing would be ignored.
        setting_text_ = false;
        Release(list);
      });
  // SetCharacters has retained the list for itself; this gives back the reference from NewList.
  Release(list);
}

// The table source has to change direction before MetricsChanged reloads the table from it. The
// facts are posted last, from the new state.
void MetricsWindow::SetVertical(bool on) {
  vertical_ = on;
  if (source_ != nullptr) source_->SetVertical(on);
  MetricsChanged();
  PostLineFacts();
}

void MetricsWindow::ShowGuides(bool on) {
  guides_ = on;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

void MetricsWindow::ShowMetricLines(bool on) {
  metric_lines_ = on;
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

// A file that cannot be loaded returns before anything is posted, so the line on show stays as it
// was.
bool MetricsWindow::LoadTextFile(const std::string& path) {
  if (!bar_.LoadFile(path)) return false;
  PostKernString(bar_.Text().CurrentLine());
  return true;
}

void MetricsWindow::StepTextLine(int control) {
  if (const std::optional<std::string> line = bar_.StepLine(control)) PostKernString(*line);
}

// setting_text_ is not set here, unlike in SetCharacters: the edit control's EN_CHANGE is what
// carries the new text to SetLineText and so to the glyph line.
void MetricsWindow::ShowTextLine(const std::string& line) {
  // The text line shows it (and the glyph line follows); the glyph line takes the keys.
  if (text_line_ != nullptr) SetWindowTextW(text_line_, bytes::Utf8ToUtf16(line).c_str());
  if (hwnd_ != nullptr) SetFocus(hwnd_);
}

void MetricsWindow::ButtonPressed(int control) {
  switch (control) {
    case kTextFileButton:
      if (const FileRef file = fw::PromptOpenTextFile()) LoadTextFile(MFileGetPathname(*file));
      break;
    case kPreviousLineButton:
    case kNextLineButton: StepTextLine(control); break;
    // The box has already changed its tick when the click arrives, so its state is read, not
    // toggled. The menu command goes the other way, and SetUseKerning then sets the tick to match.
    case kKerningBox: SetUseKerning(bar_.KerningTicked()); break;
    default: break;
  }
}

void MetricsWindow::SetUseKerning(bool on) {
  use_kerning_ = on;
  bar_.SetKerningTicked(on);
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
  PostLineFacts();
}

// The scale is a plain number of pixels per unit of the line's measure, while both limits are
// 16.16 numbers and the lower one is also divided by 100. The scroll range depends on the scale,
// so FitLine and ZoomAbout call ScrollTo afterwards.
void MetricsWindow::SetScale(double scale) {
  scale_ = std::clamp(scale, kMinimumScale / 65536.0 / 100, kMaximumScale / 65536.0);
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Takes the smaller of two scales: the em filling 0.6 of the area's height, or the line filling
// the width less 20 pixels at each side. With an area 300 high, an em of 1000, a width of 640 and
// a length of 5000, the height gives 0.18 and the width 0.12, so 0.12 is used.
void MetricsWindow::FitLine() {
  const PairKerning kerning = FontPairKerning(font_, vertical_);
  const double length = LineLength(picture_.line, kerning, use_kerning_, 0) / 65536.0;
  const double em = (picture_.ascent + picture_.descent) / 65536.0;
  const int area = std::max(1, height_ - kMetricsToolbarHeight - kMetricsTableHeight);
  double scale = em > 0 ? area * 0.6 / em : 0.1;
  if (length > 0) scale = std::min(scale, (width_ - 2 * kLineStartPixels) / length);
  // A window narrower than both margins would give a negative scale; this floor keeps it positive.
  SetScale(std::max(scale, 0.005));
  ScrollTo(0);  // the whole line from its start
}

void MetricsWindow::SetParentTitle(std::string_view parent) {
  title_ = std::string(parent) + ": Metrics";
  if (object_ != kNullObject) app::documents::SetWindowTitle(object_, title_);
}

// Worked out afresh at each call, so there is no stored copy to go stale when a metric, the
// direction or the kerning setting changes. The values are 16.16 and not yet scaled to pixels.
std::vector<Fixed> MetricsWindow::Origins() const {
  return LineOrigins(picture_.line, FontPairKerning(font_, vertical_), use_kerning_, 0);
}

// Finds the glyph whose advance cell holds x. A cell includes its left edge but not its right:
// with the line starting at 20, a scale of 0.1 and advances of 500 and 600, the cells are 20 to 70
// and 70 to 130, so x = 70 hits the second glyph. Where kerning makes cells overlap the earlier
// glyph wins, and a glyph without advance is not hit.
int32_t MetricsWindow::GlyphAt(int x) const {
  const std::vector<Fixed> origins = Origins();
  const LineView view = View(width_, height_);
  for (size_t i = 0; i < origins.size(); ++i) {
    const double left = view.left + view.scale * origins[i] / 65536.0;
    const double right = left + view.scale * picture_.line[i].advance / 65536.0;
    if (x >= left && x < right) return static_cast<int32_t>(i);
  }
  return -1;
}

// Gathers what drawing and hit testing need to agree on. Painting and the metric tool must use the
// same height, since the baseline depends on it; GlyphAt reads only horizontal values and may pass
// any.
LineView MetricsWindow::View(int width, int height) const {
  LineView view;
  view.width = width;
  view.height = height;
  view.scale = scale_;
  view.left = kLineStartPixels - scroll_;
  // Centres the band from ascent to descent. With a height of 400, a scale of 0.2, an ascent of
  // 800 and a descent of 200 the baseline is 200 + 0.2 * 600 / 2 = 260, so the band runs from 100
  // to 300 around the middle at 200.
  view.baseline = height * 0.5 + scale_ * (picture_.ascent - picture_.descent) / 65536.0 / 2;
  view.selected = selected_;
  view.selected_for_editing = selected_row_ != kNotForMetricEditing;
  view.guides = guides_;
  view.metric_lines = metric_lines_;
  view.kerning_line = use_kerning_;
  view.vertical = vertical_;
  return view;
}

// Draws into a surface whose top is the lower edge of the strip, so no toolbar offset is added
// here.
void MetricsWindow::PaintLine(HDC dc, int width, int height) const {
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The walk already moves a first glyph whose ink starts left of its origin.
  std::vector<Fixed> origins = Origins();
  LineView view = View(width, height);
  // During a drag the live numbers are laid over a local copy of the origins. picture_ keeps the
  // measured line until ReleaseLine ends the drag.
  if (const std::optional<ColumnMetrics> live = tool_.Live()) {
    view.selected = tool_.Index();
    view.selected_shift = PreviewOrigins(origins, tool_.Index(), tool_.Drag().start, *live);
    view.selected_advance = live->advance;
  }
  DrawGlyphLine(dc, picture_, origins, view);
}

// The same height WM_PAINT gives to PaintLine. If the two differed, a press would be tested
// against lines drawn somewhere else.
LineView MetricsWindow::AreaView() const {
  return View(width_, std::max(height_ - kMetricsToolbarHeight - kMetricsTableHeight, 1));
}

// Takes y measured from the top of the glyph area, not of the window. A false answer means only
// that no drag began; the selection may have changed all the same.
bool MetricsWindow::PressLine(int x, int y) {
  const LinePress press = tool_.Begin(font_, characters_, picture_, Origins(), AreaView(), x, y, use_kerning_,
                                      vertical_, static_cast<int64_t>(std::time(nullptr)));
  // A press on a line or a glyph's ink selects that glyph for metric editing; a press on no
  // line and no ink still selects the glyph whose cell holds it (else keeps the selection),
  // but without its metric lines.
  if (press.select >= 0) {
    SelectWithRow(press.select, kSelectedInLine);
  } else if (selected_ >= 0 || GlyphAt(x) >= 0) {
    const int32_t cell = GlyphAt(x);
    SelectWithRow(cell >= 0 ? cell : selected_, kNotForMetricEditing);
  }
  if (press.dragging && hwnd_ != nullptr) SetCapture(hwnd_);
  return press.dragging;
}

// The table gets the live numbers through its source, and the glyph line gets them from the tool
// when it repaints. Nothing is redrawn when the tool reports no new values.
void MetricsWindow::DragLine(int x, int y, const LineMoveKeys& keys) {
  const std::optional<ColumnMetrics> live = tool_.Move(x, y, keys, static_cast<int64_t>(std::time(nullptr)));
  if (!live) return;
  if (source_ != nullptr) source_->ShowLive(tool_.Index(), *live);
  if (table_ != nullptr) table_->ReloadData();
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

void MetricsWindow::ReleaseLine() {
  if (!tool_.Active()) return;
  // Even if ending the drag fails, the window is measured again, so the table does not go on
  // showing the live numbers of an edit that did not go through.
  WithCleanupOnFailure([&] { tool_.End(manager_, font_); }, [&] { MetricsChanged(); });
  if (hwnd_ != nullptr && GetCapture() == hwnd_) ReleaseCapture();
  MetricsChanged();
}

LineMoveKeys MetricsWindow::MoveKeys(uint32_t modifiers) const {
  LineMoveKeys keys;
  keys.shift = (modifiers & kToolShift) != 0;
  keys.menu_key = (modifiers & kToolAlt) != 0;
  // A grid of 0 stands for no snapping; otherwise the preference is converted from internal to
  // font units, the measure the drag works in.
  keys.grid = snap_ ? InternalToFontUnits(static_cast<Fixed>(GetPref(kPrefGridStep))) : 0;
  return keys;
}

// Only asks the application to change the tool; current_tool_ is not assigned here. Nothing is
// sent when the tool is already current or when this window is not key, where the request would
// change the tool under another window.
void MetricsWindow::ModifiersChanged(uint32_t modifiers) {
  const ObjRef tool = LineToolInstance(LineToolForModifiers(modifiers));
  const ObjRef app = app::facts::FactApplication();
  if (tool == kNullObject || tool == current_tool_ || app == kNullObject || !font_bb_pushed_) return;
  Send(app, kMsgAAppSetTool, tool);
}

// Starts whatever the current tool does with a press and answers whether the mouse should be
// grabbed. The tool is remembered in tracking_tool_, so that the moves and the release go to the
// tool that took the press even if the modifiers change meanwhile.
bool MetricsWindow::TrackBegin(int x, int y, int clicks) {
  tracking_tool_ = current_tool_;
  switch (LineToolKindOf(current_tool_)) {
    case LineToolKind::kZoomIn:
    case LineToolKind::kZoomOut: {
      const int32_t step = LineToolKindOf(current_tool_) == LineToolKind::kZoomOut ? 11 : 10;
      // MagnifyScale works on 16.16 numbers, so the scale is converted there and back: 0.25 goes
      // in as 16384.
      ZoomAbout(MagnifyScale(step, static_cast<Fixed>(scale_ * 65536)) / 65536.0, x);
      // A zoom is complete with the press, so no tool is left to receive moves or the release.
      tracking_tool_ = kNullObject;
      return true;
    }
    case LineToolKind::kHand: HandPress(x); return true;
    case LineToolKind::kMetric:
      // Tools take positions as 16.16 numbers, hence the factor 65536. Whether a drag began is
      // read from tool_ once the message has returned.
      Send(current_tool_, kMsgToolBegin, x * 65536, y * 65536, manager_, clicks);
      return tool_.Active();
    case LineToolKind::kNone: break;
  }
  tracking_tool_ = kNullObject;
  return false;
}

void MetricsWindow::TrackMoved(int x, int y) {
  if (HandMove(x)) return;  // the hand scrolls the line
  if (tracking_tool_ != kNullObject && tool_.Active()) Send(tracking_tool_, kMsgToolMoved, x * 65536, y * 65536, manager_);
}

// tracking_tool_ is cleared before the message is sent, so a failure in the tool does not leave
// the window tracking. The cursor is set last, because the mouse may now be over another part of
// the window.
void MetricsWindow::TrackEnd() {
  HandRelease();
  const ObjRef tool = tracking_tool_;
  tracking_tool_ = kNullObject;
  if (tool != kNullObject && LineToolKindOf(tool) == LineToolKind::kMetric) Send(tool, kMsgToolEnd, manager_);
  ShowToolCursor();
}

// Answers false over the strip, over the table and outside the window, so that WM_SETCURSOR falls
// through to the default cursor there. The pointer is asked for directly because TrackEnd has no
// position to hand on.
bool MetricsWindow::ShowToolCursor() const {
  if (hwnd_ == nullptr || current_tool_ == kNullObject || ToolCursor(current_tool_) == kNullObject) return false;
  POINT pointer{};
  GetCursorPos(&pointer);
  ScreenToClient(hwnd_, &pointer);
  if (pointer.x < 0 || pointer.x >= width_ || pointer.y < kMetricsToolbarHeight || pointer.y >= height_ - kMetricsTableHeight) {
    return false;
  }
  ToolSetCursor(current_tool_);
  return true;
}

void MetricsWindow::ScrollTo(double pixels) {
  const double length = LineLength(picture_.line, FontPairKerning(font_, vertical_), use_kerning_, 0) / 65536.0;
  // The line's length holds its margin: scrolled to the end, the margin meets the right edge.
  const double end = std::max(0.0, kLineStartPixels + length * scale_ - width_);
  scroll_ = std::clamp(pixels, 0.0, end);
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

void MetricsWindow::HandPress(int x) {
  hand_x_ = x;
  if (hwnd_ != nullptr) SetCapture(hwnd_);
}

bool MetricsWindow::HandMove(int x) {
  if (!hand_x_) return false;
  // Moving the mouse right by 10 lowers the scroll by 10, which carries the line right with the
  // hand. hand_x_ follows the mouse even when the scroll is at its limit, so turning back moves
  // the line at once.
  ScrollTo(scroll_ - (x - *hand_x_));
  hand_x_ = x;
  return true;
}

// Does nothing without a hand drag, so TrackEnd can call it whichever tool was tracking.
void MetricsWindow::HandRelease() {
  if (!hand_x_) return;
  hand_x_.reset();
  if (hwnd_ != nullptr && GetCapture() == hwnd_) ReleaseCapture();
}

void MetricsWindow::ZoomAbout(double scale, int x) {
  // The place in the line under x has to be taken with the old scale and scroll, before SetScale.
  // At scale 0.5, scroll 0 and x = 120 it is 200; at the new scale 1 the scroll becomes 20 + 200 -
  // 120 = 100, and the place is drawn at 120 again.
  const double units = (x - (kLineStartPixels - scroll_)) / scale_;
  SetScale(scale);
  // Uses scale_, not the argument, because SetScale may have limited it. Near either end ScrollTo
  // clamps, and the place under the pointer then shifts.
  ScrollTo(kLineStartPixels + units * scale_ - x);
  ShowMagnification(false);
}

// Asks the parent font window to open the glyph's outline. Nothing happens without a selection,
// for a character numbered -1, or when the parent does not answer the message.
void MetricsWindow::OpenSelectedOutline() {
  if (selected_ < 0 || selected_ >= MListSize(characters_)) return;
  const int32_t code = TagLong(MListAt(characters_, selected_), kTagCharNum);
  const ObjRef parent = object_ != kNullObject ? app::documents::WinGetParent(object_) : kNullObject;
  if (code != -1 && parent != kNullObject && RespondsTo(parent, kMsgDoOpenOutlineChar)) {
    Send(parent, kMsgDoOpenOutlineChar, code);
  }
}

void MetricsWindow::Resized(int width, int height) {
  // A minimised window reports a size of zero; the minimum of 1 keeps widths and heights usable
  // for layout and drawing.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (text_line_ != nullptr) {
    MoveWindow(text_line_, kButtonBarWidth, 20, std::max(width_ - kButtonBarWidth - 20, 10), 22, TRUE);
  }
  PlaceTable();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The framework's way into a window: each function has the signature DefineMethod expects, and
// self is the receiving object. Those that need the state look it up at each call and test it for
// null, because messages can still arrive while the object is being freed.
struct MetricsWindowMethods {
  static intptr_t MakeWindow(uint32_t self, MessageArgs) {
    HWND client = fw::MDIClientWindowHandle();
    if (client == nullptr) Failure(kErrNotEnoughMemory, 0);
    // Counted before the new window is in the map, so the first window is placed as number 0.
    const int index = MetricsWindow::OpenCount();
    RECT main{};
    HWND frame = fw::MainFrameWindowHandle();
    GetClientRect(frame != nullptr ? frame : client, &main);
    // Half the main frame in each direction, but no less than the minimum. These are client sizes,
    // which AdjustWindowRect below turns into outer ones so that the minimum holds for the
    // contents.
    RECT outer{0, 0, std::max<int>(main.right / 2, kMetricsMinClientWidth), std::max<int>(main.bottom / 2, kMetricsMinClientHeight)};
    AdjustWindowRect(&outer, kMetricsWindowStyle, FALSE);
    HWND hwnd = fw::CreateDocumentChild(client, self, u"METRICWIN", 0, 0, outer.right - outer.left,
                                        outer.bottom - outer.top, kMetricsWindowStyle);
    fw::ArrangeMDIChild(hwnd, fw::WindowKind::kMetrics, index, Windows().cascade);
    return 0;
  }

  static intptr_t GetResizeLimits(uint32_t self, MessageArgs a) {
    HWND hwnd = reinterpret_cast<HWND>(Send(self, kMsg_MWinGetWindowHandle));
    if (auto* minimum = a.Ptr<FixedPoint>(0))
      *minimum = fw::OuterSizeOfClient(hwnd, kMetricsMinClientWidth, kMetricsMinClientHeight);
    if (auto* maximum = a.Ptr<FixedPoint>(1)) {
      RECT frame{};
      if (HWND main = fw::MainFrameWindowHandle()) GetWindowRect(main, &frame);
      // The result is a 16.16 number in 32 bits, and 32767 is the largest whole number that
      // survives the shift by 16. Without a main frame the rectangle stays empty and the screen
      // size decides.
      const int width = std::min(std::max<int>(frame.right - frame.left, GetSystemMetrics(SM_CXFULLSCREEN)), 32767);
      const int height = std::min(std::max<int>(frame.bottom - frame.top, GetSystemMetrics(SM_CYFULLSCREEN)), 32767);
      *maximum = {width << 16, height << 16};
    }
    return 0;
  }

  static intptr_t HasResized(uint32_t self, MessageArgs a) {
    Inherited(kMsgMWinHasResized)(self, a);
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) {
      RECT client{};
      GetClientRect(w->hwnd_, &client);
      w->Resized(client.right, client.bottom);
    }
    return 0;
  }

  // While key, the font's blackboard is on top of the application's, so that the edits of the
  // table go to the font's command stack and Undo finds them there.
  static intptr_t BecomeKey(uint32_t self, MessageArgs a) {
    const intptr_t result = Inherited(kMsgMWinBecomeKey)(self, a);
    MetricsWindow* w = MetricsWindow::FromObject(self);
    const ObjRef app = app::facts::FactApplication();
    // The flag pairs each push with one pop even if the window is told twice that it is key. It is
    // set before RefreshMenus runs below, since that does nothing for a window without it.
    if (w != nullptr && app != kNullObject && w->manager_ != kNullObject && !w->font_bb_pushed_) {
      app::facts::AAPushBB(app, DMAttachFontBB(w->manager_));
      w->font_bb_pushed_ = true;
    }
    if (w != nullptr) {
      w->FollowKeyFacts(true);
      app::facts::EnableAppFacts(true);
      // The document's commands convert the user's numbers with this font's units.
      if (TagKnown(w->font_, kTagUserEm)) SetInternalUnitsScale(TagReal(w->font_, kTagUserEm));
      if (TagKnown(w->font_, kTagEm)) SetFontUnitsScale(TagReal(w->font_, kTagEm));
      w->PostLineFacts();
      w->TakeTools(true);
      w->RefreshMenus(true);
      w->ShowMagnification(true);
      // The snap setting is read from the menu at every activation, so a change made while another
      // window was key takes effect here.
      if (const ObjRef menu = fw::MenuBar()) w->SetSnapToGrid(Send(menu, kMsgMMenuGetValue, int32_t(330)) != 0);
    }
    return result;
  }

  // Undoes BecomeKey. Both ResignKey and Close call it, and the flag makes the second call do
  // nothing. The selection and font facts are withdrawn before the blackboard is popped.
  static void PopFontBlackboard(MetricsWindow* w) {
    const ObjRef app = app::facts::FactApplication();
    if (w == nullptr || !w->font_bb_pushed_) return;
    w->FollowKeyFacts(false);
    w->TakeTools(false);
    if (app::facts::FactNamesReady()) {
      app::facts::PostCharSelection(kNullObject);
      app::facts::PostAppFactTop(FactName(Fact::kFont), kNullObject);
    }
    if (app != kNullObject) app::facts::AAPopBB(app);
    w->font_bb_pushed_ = false;
  }

  static intptr_t ResignKey(uint32_t self, MessageArgs a) {
    PopFontBlackboard(MetricsWindow::FromObject(self));
    return Inherited(kMsgMWinResignKey)(self, a);
  }

  static intptr_t Close(uint32_t self, MessageArgs a) {
    PopFontBlackboard(MetricsWindow::FromObject(self));
    // The placement is saved before the inherited Close, which may take away the window it is read
    // from.
    app::documents::RememberWindowPlacement(self, app::documents::kPlacementMetricsWindow);
    return Inherited(kMsgMWinClose)(self, a);
  }

  // Takes the pair apart in a fixed order: stop following facts, detach the state from the object,
  // free the line view, run the inherited Free, and delete the state last. The handle's map entry
  // lasts until that delete, so messages sent while the system window goes down still find a live
  // state.
  static intptr_t Free(uint32_t self, MessageArgs a) {
    MetricsWindow* w = MetricsWindow::FromObject(self);
    if (w != nullptr) {
      w->FollowKeyFacts(false);
      w->FollowDocument(false);
    }
    StoreState(self, nullptr);
    if (w != nullptr && w->line_view_ != kNullObject) {
      LineViews().erase(w->line_view_);
      const ObjRef view = w->line_view_;
      w->line_view_ = kNullObject;
      // A failure while freeing the view is dropped, so that the window and its state are still
      // freed.
      TryWithFrame([&] { Send(view, kMsgFree); }, [](int16_t, int32_t) {});
    }
    // On a failure the cleanup deletes the state and the failure goes on to the caller, so the
    // delete below is not reached and the state is not deleted twice.
    WithCleanupOnFailure([&] { Inherited(kMsgFree)(self, a); }, [&] { delete w; });
    delete w;
    return 0;
  }

  static intptr_t ParentTitle(uint32_t self, MessageArgs a) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->SetParentTitle(a.Ptr<const char>(0));
    return 0;
  }

  static intptr_t Invalidate(uint32_t self, MessageArgs) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) InvalidateRect(w->hwnd_, nullptr, FALSE);
    return 0;
  }

  static intptr_t KerningOnOff(uint32_t self, MessageArgs) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->SetUseKerning(!w->UseKerning());
    return 0;
  }

  static intptr_t VerticalModeOnOff(uint32_t self, MessageArgs) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->SetVertical(!w->Vertical());
    return 0;
  }

  // Undo and Redo of the Edit menu take back or do again the document's last metric edit.
  static intptr_t Undo(uint32_t self, MessageArgs) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->Revert(false);
    return 0;
  }
  static intptr_t Redo(uint32_t self, MessageArgs) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->Revert(true);
    return 0;
  }

  // The window's views are drawn by the window itself: there are no view objects to hand out.
  static intptr_t GetAView(uint32_t, MessageArgs) { return 0; }

  static intptr_t NewWin(uint32_t, MessageArgs a) {
    const MetricsWindow* w = OpenMetricsWindow(a.Obj(0), a.Obj(1));
    return w != nullptr ? static_cast<intptr_t>(w->Object()) : 0;
  }

  // `New` names no font window, and a metrics window cannot be made without one.
  static intptr_t New(uint32_t, MessageArgs) {
    // Without a font window no font is found, so this ends in a failure before any window is made.
    OpenMetricsWindow(kNullObject, kNullObject);
    return 0;
  }

  // Takes the place of the inherited answer to the edge messages, so that they have no effect on
  // this window.
  static intptr_t Nothing(uint32_t, MessageArgs) { return 0; }

  static intptr_t Receiver(uint32_t self, MessageArgs a) {
    if (MetricsWindow* w = MetricsWindow::FromObject(self)) w->ReceiveFact(a.Obj(0), a.Obj(1));
    return 0;
  }
};

// Builds the framework window first, then the state, joins the two, and only then makes the
// children. Fails before creating anything when the font window has no document or the document no
// font.
MetricsWindow* OpenMetricsWindow(ObjRef font_window, ObjRef characters) {
  const ObjRef document = font_window != kNullObject ? app::documents::DocumentOfWindow(font_window) : kNullObject;
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  if (font == kNullObject) Failure(kErrNone, 0);
  const ObjRef window = app::documents::NewDocumentWindow(kClassMetricsWin, 0);
  auto* w = new MetricsWindow();
  w->object_ = window;
  w->hwnd_ = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  w->font_ = font;
  w->manager_ = QlmDocDM(document);
  // The callback holds a bare pointer to the state, which is sound because the state owns the
  // source.
  w->source_ = std::make_unique<MetricsTableSource>(font, w->manager_, [w] { w->MetricsChanged(); });
  // Vertical metrics from the start when the preferences ask for them.
  w->vertical_ = GetPref(kPrefVerticalMetrics) != 0;
  w->source_->SetVertical(w->vertical_);
  // Both ways to the state are set up before the children are created, because creating and
  // filling them sends messages. From here on a failure closes the window instead of leaving it
  // half built.
  StoreState(window, w);
  Windows().open[w->hwnd_] = w;
  WithCleanupOnFailure(
      [&] {
        w->text_line_ = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 60, 18, 400,
                                        22, w->hwnd_, reinterpret_cast<HMENU>(kTextLineId), nullptr, nullptr);
        w->bar_.Create(w->hwnd_);
        w->info_.Create(w->hwnd_, [w] { return w->InfoState(); });
        RECT client{};
        GetClientRect(w->hwnd_, &client);
        // The size is needed before SetCharacters, which limits the scroll by the width; FitLine
        // in turn needs the picture SetCharacters makes.
        w->width_ = std::max<int>(client.right, 1);
        w->height_ = std::max<int>(client.bottom, 1);
        w->SetCharacters(characters);
        w->Select(MListSize(w->characters_) > 0 ? 0 : -1);
        w->FollowDocument(true);
        w->line_view_ = MakeLineView(window, w->manager_);
        w->FitLine();
        app::documents::WinSetParent(window, font_window);
        w->SetParentTitle(app::documents::WindowTitle(font_window));
        // The window's messages reach MetricsWinProc only from here on. The procedure it replaces
        // is kept for the messages passed on, and the test below keeps MetricsWinProc from being
        // stored as its own predecessor, which would call itself without end.
        WNDPROC previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(w->hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MetricsWinProc)));
        if (previous != MetricsWinProc) Windows().previous = previous;
        Send(window, kMsgMWinOrderFront);
        SendMessageW(GetParent(w->hwnd_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w->hwnd_), 0);
        // The sizes sent during creation came before the procedure was installed, so one is sent
        // by hand to lay out the text line, table and info view.
        SendMessageW(w->hwnd_, WM_SIZE, 0, MAKELPARAM(w->width_, w->height_));
        // The text line takes the keys first, its text selected so that typing replaces it.
        SetFocus(w->text_line_);
        SendMessageW(w->text_line_, EM_SETSEL, 0, -1);
      },
      [&] { Send(window, kMsgMWinClose); });
  InvalidateRect(w->hwnd_, nullptr, FALSE);
  return w;
}

void CloseAllMetricsWindows() {
  while (!Windows().open.empty()) {
    // The pair is copied, since closing the window erases the map entry it came from.
    const auto [hwnd, w] = *Windows().open.begin();
    const ObjRef window = w->Object();
    TryWithFrame([&] { Send(window, kMsgMWinClose); }, [](int16_t, int32_t) {});
    // If the window's state survived the close, the object is freed directly. That erases the
    // entry, and without it this loop would meet the same window again and never end.
    if (MetricsWindow::FromHandle(hwnd) == w) Send(window, kMsgFree);
  }
}

// Has to run before the first metrics window is made: the instance size set here reserves the room
// for the state pointer, and the window itself is created by the MakeWindow method registered
// below.
void InstallMetricsWindowMethods() {
  fw::SetFrameworkInstanceSize(kClassMetricsWin, kMetricsWinSize);
  DefineMethod(kClassMetricsWin, kMsg_MWinMakeWindow, MetricsWindowMethods::MakeWindow);
  DefineMethod(kClassMetricsWin, kMsgMWinGetResizeLimits, MetricsWindowMethods::GetResizeLimits);
  DefineMethod(kClassMetricsWin, kMsgMWinHasResized, MetricsWindowMethods::HasResized);
  DefineMethod(kClassMetricsWin, kMsgMWinClose, MetricsWindowMethods::Close);
  DefineMethod(kClassMetricsWin, kMsgMWinBecomeKey, MetricsWindowMethods::BecomeKey);
  DefineMethod(kClassMetricsWin, kMsgMWinResignKey, MetricsWindowMethods::ResignKey);
  DefineMethod(kClassMetricsWin, kMsgFree, MetricsWindowMethods::Free);
  DefineMethod(kClassMetricsWin, kMsgWinParentTitle, MetricsWindowMethods::ParentTitle);
  DefineMethod(kClassMetricsWin, kMsgWinInvalidate, MetricsWindowMethods::Invalidate);
  DefineMethod(kClassMetricsWin, kMsgDoKerningOnOff, MetricsWindowMethods::KerningOnOff);
  DefineMethod(kClassMetricsWin, kMsgDoVerticalModeOnOff, MetricsWindowMethods::VerticalModeOnOff);
  DefineMethod(kClassMetricsWin, kMsgDoUndo, MetricsWindowMethods::Undo);
  DefineMethod(kClassMetricsWin, kMsgDoRedo, MetricsWindowMethods::Redo);
  DefineMethod(kClassMetricsWin, kMsgMetricsWinGetAView, MetricsWindowMethods::GetAView);
  DefineMethod(kClassMetricsWin, kMsgNewMetricsWin, MetricsWindowMethods::NewWin);
  DefineMethod(kClassMetricsWin, kMsgNew, MetricsWindowMethods::New);
  DefineMethod(kClassMetricsWin, kMsgEdgeBecomeKey, MetricsWindowMethods::Nothing);
  DefineMethod(kClassMetricsWin, kMsgEdgeResignKey, MetricsWindowMethods::Nothing);
  DefineMethod(kClassMetricsWin, kMsgBBReceiver, MetricsWindowMethods::Receiver);
  InstallMetricsWindowCommands();
  InstallMetricToolMethods();
}

// Messages that concern the line are handled here; the rest go to the procedure that was installed
// before. A case clears handled to let that procedure see the message as well, even after acting
// on it.
LRESULT CALLBACK MetricsWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MetricsWindow* w = MetricsWindow::FromHandle(hwnd);
  const WNDPROC previous = Windows().previous;
  const auto pass = [&] {
    return previous != nullptr ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                               : DefWindowProcW(hwnd, message, wParam, lParam);
  };
  if (w == nullptr) return pass();
  LRESULT result = 0;
  bool handled = true;
  // A failure must not unwind through the system's call into this procedure. It is caught and
  // reported here, and the message is then passed on as if it had not been handled.
  const bool ok = TryWithFrame(
      [&] {
        switch (message) {
          case WM_PAINT: {
            // The line is drawn off screen below the text line's strip, then shown at once.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT client{};
            GetClientRect(hwnd, &client);
            const RECT strip{0, 0, client.right, kMetricsToolbarHeight};
            FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
            const int width = std::max<int>(client.right, 1);
            const int height = std::max<int>(client.bottom - kMetricsToolbarHeight - kMetricsTableHeight, 1);
            HDC buffer = w->Surface().Ensure(width, height);
            w->PaintLine(buffer, width, height);
            BitBlt(dc, 0, kMetricsToolbarHeight, width, height, buffer, 0, 0, SRCCOPY);
            EndPaint(hwnd, &ps);
            break;
          }
          // Claims the background is already erased. WM_PAINT covers the strip and the glyph area
          // itself, and a separate erase would flicker.
          case WM_ERASEBKGND: result = 1; break;
          // The default may stand among the cases, because a switch compares all its labels before
          // it falls back here.
          default:
            if (message == MetricsRefreshMessage()) {
              w->MetricsChanged();
            } else {
              handled = false;
            }
            break;
          case WM_NOTIFY: {
            // The table's list tells its painting to the table and its changes to the flags the
            // table posts.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (w->Table() == nullptr || header == nullptr || header->hwndFrom != w->Table()->List()) {
              handled = false;
            } else if (header->code == NM_CUSTOMDRAW) {
              // The answer has to go back to the list view, which learns from it which further
              // drawing stages to report.
              result = w->Table()->CustomDraw(header->hwndFrom, reinterpret_cast<NMCUSTOMDRAW*>(lParam));
            } else {
              fw::ListItemNotify(hwnd, message, wParam, lParam, nullptr);
            }
            break;
          }
          case WM_LBUTTONDOWN: {
            // A press in the glyph line goes to the tool of the modifiers held: with Space the
            // hand (the line follows the mouse), with Control and Space the magnifier (out with
            // the menu key), else the metric tool, and gives the line the keys. A grab keeps
            // the press from the window's own tracking of the mouse, which would take the moves.
            const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam) - kMetricsToolbarHeight;
            bool grabbed = false;
            // A negative y is a press in the strip above the line, which no tool takes.
            if (y >= 0) {
              // Comes before TrackBegin, which acts with whatever tool is current at that moment.
              w->ModifiersChanged(HeldModifiers());
              grabbed = w->TrackBegin(x, y, 1);
              if (grabbed) SetCapture(hwnd);
            }
            SetFocus(hwnd);
            handled = grabbed;
            break;
          }
          case WM_SETCURSOR:
            // Only the client area gets the tool's cursor; over the frame the system shows its
            // sizing arrows. TRUE stops it from setting another cursor afterwards.
            handled = LOWORD(lParam) == HTCLIENT && w->ShowToolCursor();
            if (handled) result = TRUE;
            break;
          case WM_KEYUP:
          case WM_SYSKEYUP:
            if (ChoosesTool(wParam)) w->ModifiersChanged(HeldModifiers());
            handled = false;
            break;
          case WM_LBUTTONDBLCLK:
            if (GET_Y_LPARAM(lParam) >= kMetricsToolbarHeight) w->OpenSelectedOutline();
            break;
          case WM_MOUSEMOVE:
            handled = w->Tracking();
            if (handled) w->TrackMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) - kMetricsToolbarHeight);
            break;
          case WM_LBUTTONUP:
            w->TrackEnd();
            if (GetCapture() == hwnd) ReleaseCapture();
            handled = false;
            break;
          case WM_COMMAND:
            // Relies on the button numbers lying in one run between these two; ButtonPressed
            // ignores a number it does not know.
            if (LOWORD(wParam) >= kPreviousLineButton && LOWORD(wParam) <= kKerningBox && HIWORD(wParam) == BN_CLICKED) {
              w->ButtonPressed(LOWORD(wParam));
            } else if (LOWORD(wParam) == kTextLineId && HIWORD(wParam) == EN_CHANGE) {
              // Holds 2047 characters and the closing zero, so a longer text gives a glyph line
              // only for its beginning.
              char16_t text[2048] = {};
              GetWindowTextW(w->TextLine(), text, 2048);
              w->SetLineText(bytes::Utf16ToUtf8(text));
            } else {
              handled = false;
            }
            break;
          case WM_KEYDOWN: {
            if (ChoosesTool(wParam)) w->ModifiersChanged(HeldModifiers());
            const int32_t count = MListSize(w->Characters());
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            // Tab and Right step forward, Shift-Tab and Left step back. On an empty line these
            // keys fall through to the last branch and are passed on.
            const int32_t step = wParam == VK_TAB ? (shift ? -1 : 1) : wParam == VK_LEFT ? -1 : wParam == VK_RIGHT ? 1 : 0;
            const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
            if (caps && (wParam == 'G' || wParam == 'H')) {
              // With Caps Lock on, G and H switch the guides and the metric lines.
              if (wParam == 'G') w->ShowGuides(!w->GuidesShown());
              if (wParam == 'H') w->ShowMetricLines(!w->MetricLinesShown());
            } else if (step != 0 && count > 0) {
              w->Select(WrappedSelection(w->Selected(), step, count));
              // Paint messages wait until the queue is empty, so with a key held down the
              // selection would seem to stand still; this draws it now.
              UpdateWindow(hwnd);
            } else if (wParam != VK_UP && wParam != VK_DOWN) {  // up and down are swallowed
              handled = false;
            }
            break;
          }
          case WM_SYSKEYDOWN: {
            if (ChoosesTool(wParam)) w->ModifiersChanged(HeldModifiers());
            // With the menu key the arrows nudge the kerning with the glyph before, by 10 with
            // Shift.
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            const int32_t step = wParam == VK_LEFT || wParam == VK_DOWN ? -1 : wParam == VK_RIGHT || wParam == VK_UP ? 1 : 0;
            if (wParam == 'G' || wParam == 'H') {
              if (wParam == 'G') w->ShowGuides(!w->GuidesShown());
              if (wParam == 'H') w->ShowMetricLines(!w->MetricLinesShown());
            } else if (step != 0) {
              // Left and Down count down, Right and Up count up: with Shift held, Left nudges by
              // -10.
              w->NudgeKerning(shift ? step * 10 : step);
            } else {
              handled = false;
            }
            break;
          }
          case WM_CHAR:
            // A typed character replaces the selected glyph by the glyph it names. Space types
            // nothing: held, it makes the hand the line's tool.
            if (wParam == u' ') break;
            // Codes below 0x20 are control characters such as Tab, Enter and Backspace, and 0x7F
            // is what Control with Backspace sends; none of them names a glyph.
            if (wParam >= 0x20 && wParam != 0x7F) {
              const char16_t typed[2] = {static_cast<char16_t>(wParam), 0};
              w->TypeSelectedGlyph(bytes::Utf16ToUtf8(typed));
            } else {
              handled = false;
            }
            break;
          case WM_MOUSEWHEEL: {
            // Control with the wheel zooms about the pointer; the wheel alone scrolls the line
            // by an eighth of the window's width a notch.
            const int notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
            POINT pointer{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Unlike the button messages, the wheel message gives the pointer in screen
            // coordinates.
            ScreenToClient(hwnd, &pointer);
            if (LOWORD(wParam) & MK_CONTROL) {
              const Fixed scale = WheelZoomScale(static_cast<Fixed>(w->Scale() * 65536), notches);
              w->ZoomAbout(scale / 65536.0, pointer.x);
            } else {
              RECT client{};
              GetClientRect(hwnd, &client);
              // Turning the wheel forward goes back towards the start: one notch in a window 800
              // wide lowers the scroll by 100.
              w->ScrollTo(w->Scroll() - notches * client.right / 8.0);
            }
            break;
          }
          case WM_SIZE:
            w->Resized(LOWORD(lParam), HIWORD(lParam));
            // The MDI child procedure needs to see the size as well, for instance when a child is
            // maximised.
            handled = false;
            break;
        }
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  if (ok && handled) return result;
  return pass();
}

}  // namespace app::metrics
