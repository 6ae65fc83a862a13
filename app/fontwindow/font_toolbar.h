// The font window's toolbar: an `MToolbar` whose items are found by their position. 0 is the
// View By link (the grid's label mode), 1 the selection counter, 2 up to count − 3 one
// selection-information item per mode of the document's list (each a link value whose label
// is the mode's menu text and whose value is the text for the single selected glyph), then
// the plus button that adds an item, and last the search field. The links send their actions
// to the window: `SetLabelMode`, `SetSelectionInfoMode`, `AddSelectionInfo`, `SetSearchFilter`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

namespace fontwindow {

inline constexpr int32_t kViewByPosition = 0;
inline constexpr int32_t kCounterPosition = 1;
inline constexpr int32_t kFirstInfoPosition = 2;

// A new toolbar over the frame (in the content view's coordinates), not yet in a view tree.
ObjRef NewFontWinToolbar(const Rect& frame);
// Fills a toolbar that is in the window's view tree: the View By link showing the label
// mode, the counter, one item per mode (entries of 0 or less skipped), the plus button and the
// search field (the toolbar keeps it). A failure frees the item being made and is raised again.
// The items are not laid out: the window lays the row out when it sets the toolbar's frame and
// again when it fills the items with the selection's texts, each of which places every item.
void BuildFontWinToolbar(ObjRef window, ObjRef toolbar, int32_t label_mode, const std::vector<int32_t>& modes,
                         ObjRef search_field);

int32_t ToolbarItemCount(ObjRef toolbar);
ObjRef ToolbarItemAt(ObjRef toolbar, int32_t position);
// The position of the last selection-information item (count − 3).
int32_t LastInfoPosition(ObjRef toolbar);
// The item's mode is its value.
int32_t InfoItemMode(ObjRef item);
// The modes of the items at positions 2 to count − 3, in order.
std::vector<int32_t> SelectionInfoModesOf(ObjRef toolbar);

// A new item for the mode, inserted just before the plus button; null for a value that is not
// a mode.
ObjRef AddSelectionInfoItem(ObjRef window, ObjRef toolbar, int32_t mode);
// Gives the item the mode's label, samples and widths; answers whether its width changed.
bool SetInfoItemMode(ObjRef item, int32_t mode);
// Hides the item, takes it out of the toolbar and frees it.
void RemoveInfoItem(ObjRef item);

// The View By link shows the label mode's menu text.
void ShowLabelMode(ObjRef view_by, int32_t mode);
// The counter shows the text (made visible, 200 pixels wide) or hides (nothing, 8 pixels).
void ShowCounter(ObjRef counter, const std::string& text);
void HideCounter(ObjRef counter);
// An item shows the text, or hides.
void ShowInfoText(ObjRef item, const std::string& text);
void HideInfoItem(ObjRef item);
// Whether the item's text fits its mode's normal width.
bool InfoTextFitsNormalWidth(ObjRef item);
// Every item wider than its normal width whose text fits it again shrinks back to it;
// answers whether any did.
bool FitSelectionInfoItems(ObjRef toolbar);

// What a fill of the toolbar and a layout of it read and change: the items in order, the
// toolbar's bounds and, per item, whether it shows, its frame and width limits, and the text
// and place of each window part. Two equal records show the same toolbar.
struct ToolbarRecord {
  struct Part {
    std::u16string text;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = false;
    bool operator==(const Part&) const = default;
  };
  struct Item {
    ObjRef item = kNullObject;
    bool visible = false;
    Rect frame{};
    int32_t max_width = 0, min_width = 0;
    Part link, value;
    bool operator==(const Item&) const = default;
  };
  Rect bounds{};
  std::vector<Item> items;
  bool operator==(const ToolbarRecord&) const = default;
};
ToolbarRecord RecordToolbar(ObjRef toolbar);

// What a person reads on the toolbar, left to right: the label and the value of every
// visible link that shows one.
std::vector<std::string> ToolbarShownTexts(ObjRef toolbar);
// The widths in pixels of the visible selection-information items' values, in order.
std::vector<int> InfoValueWidths(ObjRef toolbar);
// The normal width in pixels of an item's value for its mode.
int NormalInfoValueWidth(ObjRef item);

}  // namespace fontwindow
