// The metrics window: a framework window of class MetricsWin (a QKWindow) over a "METRICWIN"
// MDI child, opened on the font window's selected glyphs. A text line at the top names the
// glyphs of the line, the glyph line below draws them spaced by their advances and, when shown,
// their kerning, with the selected glyph's metric lines. Tab and the arrow keys move the
// selection, Ctrl with the wheel magnifies, and the kerning toggle (DoKerningOnOff) switches
// the kerning display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "app/fontwindow/paint_surface.h"
#include "app/facts/fact_names.h"
#include "app/metrics/glyph_line_drawing.h"
#include "app/metrics/metrics_button_bar.h"
#include "app/metrics/metrics_info_view.h"
#include "app/metrics/glyph_line_tool.h"
#include "app/metrics/metrics_menus.h"
#include "app/metrics/metrics_table.h"
#include "app/metrics/win_table_view.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace app::metrics {

inline constexpr int kMetricsToolbarHeight = 59;  // the strip of the text line, in pixels
inline constexpr int kMetricsTableHeight = 110;   // the numeric table under the glyph line
inline constexpr int kMetricsMinClientWidth = 500, kMetricsMinClientHeight = 200;
// The low half of the "KernSelection" fact: the table row the selected glyph is edited in (1
// glyph, 2 advance, 3 first and 4 second sidebearing, 5 kerning), none when it was selected in
// the line, or "not taken for metric editing" (the glyph shows without its metric lines).
inline constexpr uint16_t kSelectedInLine = 0, kNotForMetricEditing = 0xFFFF;

class MetricsWindow {
 public:
  ~MetricsWindow();
  static MetricsWindow* FromObject(ObjRef window);
  static MetricsWindow* FromHandle(HWND hwnd);
  static int OpenCount();

  ObjRef Object() const { return object_; }
  HWND Handle() const { return hwnd_; }
  HWND TextLine() const { return text_line_; }
  ObjRef Font() const { return font_; }
  // The characters of the line (an MList the window keeps) and the selected one's index (-1:
  // none).
  ObjRef Characters() const { return characters_; }
  int32_t Selected() const { return selected_; }
  // The table row the selection is edited in (or kSelectedInLine, kNotForMetricEditing).
  uint16_t SelectedRow() const { return selected_row_; }
  bool UseKerning() const { return use_kerning_; }
  // Pixels per font unit of the glyph line.
  double Scale() const { return scale_; }
  std::string Title() const { return title_; }
  // The numeric table under the line (made again whenever the line changes).
  WinTableView* Table() const { return table_.get(); }
  MetricsTableSource& TableSource() { return *source_; }
  // The line and the table read the glyphs' metrics again after an edit (and the menus follow).
  void MetricsChanged();
  // Undoes (or redoes) the document's last command; the line and the table follow.
  void Revert(bool redo);
  bool Vertical() const { return vertical_; }

  // Replaces the line's characters (the list is retained); the selection stays on the same
  // index when it still exists, else the first glyph.
  void SetCharacters(ObjRef list);
  void Select(int32_t index);
  // Selects the glyph with the table row it is edited in.
  void SelectWithRow(int32_t index, uint16_t row);
  // The text line's text read into glyphs of the font: the line follows it.
  void SetLineText(std::string_view text);
  void SetUseKerning(bool on);
  // Vertical metrics: the glyphs advance by their vertical extent, the table and the edits
  // work on the vertical advance, sidebearings and kerning.
  void SetVertical(bool on);
  void SetScale(double scale);
  // The scale that shows the whole line in the glyph area.
  void FitLine();
  void SetParentTitle(std::string_view parent);
  // The origins of the line's glyphs as drawn.
  std::vector<Fixed> Origins() const;
  // The glyph whose cell (origin to advance) holds the window's x; -1 when none.
  int32_t GlyphAt(int x) const;
  // Draws the glyph line into a device context of the glyph area's size.
  void PaintLine(HDC dc, int width, int height) const;
  // The glyph line's geometry in the glyph area (below the text line's strip, above the table).
  LineView AreaView() const;
  // The metric tool in the glyph area (points in the area's pixels): a press selects and may
  // grab a line or a glyph (true), moves show the live values, the release records one command.
  bool PressLine(int x, int y);
  void DragLine(int x, int y, const LineMoveKeys& keys);
  void ReleaseLine();
  // The keys of a drag from the modifiers (bits as MAppGetModifiers) and the snap setting.
  LineMoveKeys MoveKeys(uint32_t modifiers) const;
  // The line's current tool (the "CurTool" fact while the window is in front): the tool of
  // the modifiers is made current when they change, and takes the presses in the line.
  ObjRef CurrentTool() const { return current_tool_; }
  void ModifiersChanged(uint32_t modifiers);
  // A press in the line goes to the current tool (true when it holds the mouse until the
  // release), the moves and the release to the tool that took the press.
  bool TrackBegin(int x, int y, int clicks);
  void TrackMoved(int x, int y);
  void TrackEnd();
  bool Tracking() const { return hand_x_.has_value() || tool_.Active(); }
  // Over the glyph line the pointer shows the current tool's cursor (false elsewhere).
  bool ShowToolCursor() const;
  // The line's horizontal scroll in pixels, kept between the line's start and its end at the
  // window's right edge.
  void ScrollTo(double pixels);
  double Scroll() const { return scroll_; }
  // The hand tool: the line follows the mouse from a press at x until the release.
  void HandPress(int x);
  bool HandMove(int x);  // false when the hand holds nothing
  void HandRelease();
  // A zoom that keeps the line's point under the window's x where it is.
  void ZoomAbout(double scale, int x);
  // A double click on the line opens the selected glyph's outline window from the font window.
  void OpenSelectedOutline();
  const GlyphLineTool& Tool() const { return tool_; }

  // The button bar: a text file's lines shown in the text line one at a time (false when the
  // file cannot be read), the arrows' steps through them, the kerning box.
  bool LoadTextFile(const std::string& path);
  void StepTextLine(int control);
  // Hands a text to the text line through the "KernString" fact (at once when the window is
  // not in front, where nobody follows the fact for it).
  void PostKernString(const std::string& text);
  void ButtonPressed(int control);
  const MetricsButtonBar& ButtonBar() const { return bar_; }
  // The row labels left of the table.
  const MetricsInfoView& InfoView() const { return info_; }

  // The blackboards: the facts of the line posted while the window is in front, the facts it
  // follows then (the line's glyphs, selection and kerning display) and for its whole life
  // (the font's changes).
  void PostLineFacts();
  void ReceiveFact(ObjRef key, ObjRef value);
  void FollowDocument(bool on);
  void FollowKeyFacts(bool on);
  // In front, the glyph line is the key view and follows the current tool, the metric tool
  // first; behind, neither.
  void TakeTools(bool on);

  // The glyph line's keys and commands. The selected glyph becomes the one `delta` codes on;
  // a typed text's first glyph replaces it.
  void StepSelectedGlyph(int32_t delta);
  void TypeSelectedGlyph(std::string_view text);
  // Shows the next (or previous) kerning pair of the font as the selected glyph and the one
  // before it.
  void StepKerningPair(bool backward);
  // The kerning of the selected glyph with the one before it changes by `step` user units.
  void NudgeKerning(int32_t step);
  // The selected glyph's outline is centred in its advance, or (move_width) its advance
  // moves to give it equal sidebearings.
  void EqualizeSelected(bool move_width);
  // The magnification menu's value: a step, or 10 zoom in, 11 zoom out.
  void Magnify(int32_t menu_value);
  // The magnification menu shows the window's levels with the current one ticked.
  void ShowMagnification(bool fill) const;
  // Snapping of the tool's drags to the grid (the View menu's Snap to grid).
  void SetSnapToGrid(bool on) { snap_ = on; }
  // The guides and the metric lines of the line, shown or hidden (the G and H keys with Caps
  // Lock or the menu key).
  void ShowGuides(bool on);
  void ShowMetricLines(bool on);
  bool GuidesShown() const { return guides_; }
  bool MetricLinesShown() const { return metric_lines_; }
  bool SnapToGrid() const { return snap_; }
  void Resized(int width, int height);
  ObjRef Manager() const { return manager_; }
  // The bitmap the line is drawn in before it is shown, kept between repaints.
  fontwindow::PaintSurface& Surface() { return surface_; }

 private:
  friend MetricsWindow* OpenMetricsWindow(ObjRef font_window, ObjRef characters);
  friend struct MetricsWindowMethods;
  LineView View(int width, int height) const;
  MetricsMenuState MenuState() const;
  void RefreshMenus(bool becoming_key);
  void MakeTable();
  void PlaceTable();

  ObjRef object_ = kNullObject;
  HWND hwnd_ = nullptr;
  HWND text_line_ = nullptr;
  ObjRef font_ = kNullObject;
  ObjRef characters_ = kNullObject;
  ObjRef manager_ = kNullObject;
  ObjRef line_view_ = kNullObject;  // the first responder: the glyph line's document view
  HWND list_ = nullptr;
  std::unique_ptr<MetricsTableSource> source_;
  std::unique_ptr<WinTableView> table_;
  LinePicture picture_;
  fontwindow::PaintSurface surface_;
  int32_t selected_ = -1;
  uint16_t selected_row_ = kSelectedInLine;
  bool use_kerning_ = true;
  bool vertical_ = false;
  bool snap_ = false;
  bool guides_ = true, metric_lines_ = true;
  bool posting_ = false;
  // The facts followed on the font's blackboard: while in front, and for the window's life.
  struct FollowedFacts {
    ObjRef board = kNullObject;
    std::vector<ObjRef> keys;
  };
  void Follow(FollowedFacts& followed, std::span<const app::facts::Fact> facts, bool on);
  FollowedFacts key_facts_, document_facts_;
  GlyphLineTool tool_;
  ObjRef current_tool_ = kNullObject;   // the start-up instances live for the whole run
  ObjRef tracking_tool_ = kNullObject;  // the tool that took the last press
  MetricsButtonBar bar_;
  MetricsInfoView info_;
  MetricsInfoState InfoState() const;
  void ShowTextLine(const std::string& line);
  bool setting_text_ = false;
  bool font_bb_pushed_ = false;  // the font's blackboard is on the application's
  double scale_ = 0.1;
  double scroll_ = 0;  // device x of line x 0 is 20 pixels minus this
  std::optional<int> hand_x_;  // the hand tool's last x while Space drags the line
  int width_ = 1, height_ = 1;
  std::string title_;
};

// Opens a metrics window (NewMetricsWin) on the characters (an MList, may be empty) of the font
// window's document. Without a font window nothing can be shown: failure -50.
MetricsWindow* OpenMetricsWindow(ObjRef font_window, ObjRef characters);
void CloseAllMetricsWindows();
void InstallMetricsWindowMethods();
// The message a metrics window posts itself to read its glyphs' metrics again after a change.
UINT MetricsRefreshMessage();
// The metrics window whose glyph line the document view is; none for another view.
ObjRef MetricsWindowOfLineView(ObjRef view);
// The glyph line's menu commands (installed with the window's methods).
void InstallMetricsWindowCommands();

}  // namespace app::metrics
