/*
 * Builds the font window's toolbar out of link controls, keeps their labels, texts and widths up
 * to date, and takes readings of what it shows. No item is remembered by pointer here: its
 * position gives its role, so the order in which BuildFontWinToolbar adds the items is part of the
 * contract. An information item carries its mode as its control value, and the width functions
 * look the mode up again from there. A link is made with its sizing held, then filled, then
 * released, and whoever calls MakeLink must do the last two steps.
 */
#include "app/fontwindow/font_toolbar.h"

#include <algorithm>
#include <string_view>

#include "app/documents/command_texts.h"
#include "app/fontwindow/grid_geometry.h"
#include "app/fontwindow/label_modes.h"
#include "bytes/utf.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/link_control.h"
#include "ui/framework/controls/link_value.h"
#include "ui/framework/controls/toolbar.h"
#include "ui/framework/views/view.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;
namespace docs = app::documents;

constexpr uint16_t kToolbarAutosizing = fw::kSizeWidth | fw::kSizeBottomMargin;  // 18
constexpr uint32_t kViewByStyle = fw::kLinkValueMenuRadio | fw::kLinkValueAutosizeValue;     // 65
constexpr uint32_t kCounterStyle = fw::kLinkValueArrowCursor | fw::kLinkValueAutosizeValue;  // 66
constexpr uint32_t kInfoItemStyle = 0x80 | fw::kLinkValueMenuRadio;                          // 129
constexpr uint32_t kPlusStyle = fw::kLinkValueArrowCursor;                                   // 2
constexpr int kViewByValueWidth = 90;
constexpr int kCounterShownWidth = 200, kCounterHiddenWidth = 8;

// Where each kind of link sits in the toolbar and whom it tells.
struct LinkPlace {
  const char* menu;
  uint32_t style;
  MessageId action;  // 0: none
  int32_t priority;
  int x, y;  // the link part inside the container
};
constexpr LinkPlace kViewByPlace{"ViewByMenu", kViewByStyle, kMsgSetLabelMode, 2, 14, 14};
// Action 0 makes MakeLink skip both target and action, so the counter tells the window nothing.
constexpr LinkPlace kCounterPlace{nullptr, kCounterStyle, 0, 3, 7, 14};
constexpr LinkPlace kInfoItemPlace{"SelectionInfoMenu", kInfoItemStyle, kMsgSetSelectionInfoMode, 0, 7, 14};
constexpr LinkPlace kPlusPlace{"SelectionInfoPlusMenu", kPlusStyle, kMsgAddSelectionInfo, 1, 7, 16};

// Whole numbers to 16.16: 14 becomes 14 << 16 = 917504. It also serves for character counts, as in
// SetInfoItemMode.
Fixed Px(int pixels) { return Fixed(pixels) << 16; }

// A link of the kind made in the toolbar (before `sibling`, or last), its window made and its
// parts placed. Its sizing is held until the caller has filled it (fw::LinkValueReleaseSizing).
// A failure frees the link and goes on up.
ObjRef MakeLink(ObjRef window, ObjRef toolbar, const LinkPlace& place, int32_t value, ObjRef sibling = kNullObject) {
  const Rect frame{0, 0, 0, Px(kToolbarHeight)};
  const ObjRef link = fw::NewLinkValue(kClassMLinkValue, frame, place.menu, value, place.style);
  fw::LinkValueHoldSizing(link);
  WithCleanupOnFailure(
      [&] {
        fw::SetViewAutosizing(link, fw::kToolbarLeftGroup);
        Send(link, kMsgMViewSetPriority, place.priority);
        if (sibling != kNullObject) {
          fw::ViewAddSubviewBefore(toolbar, link, sibling);
        } else {
          fw::ViewAddSubview(toolbar, link);
        }
        if (place.action != 0) {
          Send(link, kMsgMCtrlSetTarget, window);
          Send(link, kMsgMCtrlSetAction, int32_t(place.action));
        }
        // Asked for only after the link has joined the toolbar, and before its parts are moved, so
        // that the part windows exist by then.
        Send(link, kMsgMCtrlGetHandle);
        fw::LinkValueMoveParts(link, Px(place.x), Px(place.y));
      },
      [&] {
        // The failure can come before or after the link joined the toolbar, so the superview is
        // checked. The creator's reference is still held here, which keeps the link alive through
        // the removal until it is freed.
        if (fw::ViewSuperview(link) != kNullObject) fw::ViewRemoveFromSuperview(link);
        SendFree(link);
      });
  Release(link);  // the toolbar keeps it
  return link;
}

std::string Utf8(const std::u16string& text) { return bytes::Utf16ToUtf8(text); }

std::string WindowText(HWND hwnd) {
  // Holds 511 units and the terminator; GetWindowTextW cuts a longer text. A null window gives an
  // empty string.
  char16_t text[512] = {};
  const int n = hwnd != nullptr ? GetWindowTextW(hwnd, text, 512) : 0;
  return Utf8(std::u16string(text, size_t(n > 0 ? n : 0)));
}

int WindowWidth(HWND hwnd) {
  RECT r{};
  if (hwnd != nullptr) GetWindowRect(hwnd, &r);
  return r.right - r.left;
}

// Equal upper and lower limits pin the view to one width.
void SetWidthLimits(ObjRef view, int pixels) {
  StoreInstanceI32(view, fw::kViewMaxWidthOffset, Px(pixels));
  StoreInstanceI32(view, fw::kViewMinWidthOffset, Px(pixels));
}

}  // namespace

ObjRef NewFontWinToolbar(const Rect& frame) {
  const auto toolbar = static_cast<ObjRef>(SendToClass(kClassMToolbar, kMsgNewMView, &frame));
  fw::SetViewAutosizing(toolbar, kToolbarAutosizing);
  Send(toolbar, kMsgMViewSetAutosizeSubviews, int32_t(1));
  return toolbar;
}

void BuildFontWinToolbar(ObjRef window, ObjRef toolbar, int32_t label_mode, const std::vector<int32_t>& modes,
                         ObjRef search_field) {
  // The toolbar's own window is asked for first, since the links made below get their windows
  // inside it.
  Send(toolbar, kMsgMCtrlGetHandle);
  const ObjRef view_by = MakeLink(window, toolbar, kViewByPlace, label_mode);
  const std::string label = docs::Localized("View By:");
  fw::LinkValueSetSampleTexts(view_by, label.c_str(), label.c_str());
  fw::LinkValueSetWidth(view_by, Px(kViewByValueWidth));
  ShowLabelMode(view_by, label_mode);
  fw::LinkValueReleaseSizing(view_by);

  const ObjRef counter = MakeLink(window, toolbar, kCounterPlace, 0);
  // A single space stands for "nothing to show"; ToolbarShownTexts skips it for that reason.
  fw::LinkValueSetValueText(counter, " ");
  fw::LinkValueSetWidth(counter, 0);
  fw::LinkValueReleaseSizing(counter);

  // Information items go in before the plus button exists, so each is appended and the list's
  // order becomes the order on the toolbar. A positive number that is not a mode adds nothing.
  for (const int32_t mode : modes) {
    if (mode > 0) AddSelectionInfoItem(window, toolbar, mode);
  }
  const ObjRef plus = MakeLink(window, toolbar, kPlusPlace, ToolbarItemCount(toolbar));
  fw::LinkValueSetImages(plus, "PNG", "SelectionInfoPlusBitmapNormal", "SelectionInfoPlusBitmapHovered",
                         "SelectionInfoPlusBitmapPressed");
  fw::LinkValueSetWidth(plus, 0);
  fw::LinkValueReleaseSizing(plus);

  if (search_field != kNullObject) {
    fw::SetViewAutosizing(search_field, fw::kToolbarRightGroup);
    Send(search_field, kMsgMViewSetPriority, int32_t(4));
    fw::ViewAddSubview(toolbar, search_field);
    Send(search_field, kMsgMCtrlGetHandle);
  }
}

int32_t ToolbarItemCount(ObjRef toolbar) {
  const ObjRef items = toolbar != kNullObject ? fw::ViewSubviews(toolbar) : kNullObject;
  return items != kNullObject ? MListSize(items) : 0;
}

ObjRef ToolbarItemAt(ObjRef toolbar, int32_t position) {
  const ObjRef items = toolbar != kNullObject ? fw::ViewSubviews(toolbar) : kNullObject;
  return items != kNullObject ? MListAt(items, position) : kNullObject;
}

// Holds once the plus button and the search field are both in. With two modes there are 6 items
// and the answer is 3, so the items are at 2 and 3; with none, 4 - 3 = 1 lies below
// kFirstInfoPosition and the loops over the items do not run.
int32_t LastInfoPosition(ObjRef toolbar) { return ToolbarItemCount(toolbar) - 3; }

int32_t InfoItemMode(ObjRef item) { return static_cast<int32_t>(Send(item, kMsgMCtrlGetValue)); }

std::vector<int32_t> SelectionInfoModesOf(ObjRef toolbar) {
  std::vector<int32_t> modes;
  for (int32_t p = kFirstInfoPosition; p <= LastInfoPosition(toolbar); ++p) {
    modes.push_back(InfoItemMode(ToolbarItemAt(toolbar, p)));
  }
  return modes;
}

ObjRef AddSelectionInfoItem(ObjRef window, ObjRef toolbar, int32_t mode) {
  // Tested before a control is made, so an unknown mode leaves the toolbar as it was.
  if (FindSelectionInfoMode(mode) == nullptr) return kNullObject;
  // Just before the plus button once the toolbar has one (while it is being built, last).
  ObjRef plus = ToolbarItemAt(toolbar, ToolbarItemCount(toolbar) - 2);
  // The action identifies the plus button, because the position alone misleads during the build:
  // with only View By and the counter present, 2 - 2 = 0 is the View By link, whose action
  // differs, and the new item goes last.
  if (plus == kNullObject || LoadInstanceI32(plus, fw::kControlActionOffset) != int32_t(kMsgAddSelectionInfo)) {
    plus = kNullObject;
  }
  const ObjRef item = MakeLink(window, toolbar, kInfoItemPlace, mode, plus);
  // The cleanup inside MakeLink ended when it returned, so a failure while filling the item has to
  // take it out of the toolbar here.
  WithCleanupOnFailure(
      [&] {
        SetInfoItemMode(item, mode);
        fw::LinkValueReleaseSizing(item);
      },
      [&] { RemoveInfoItem(item); });
  return item;
}

bool SetInfoItemMode(ObjRef item, int32_t mode) {
  const SelectionInfoModeInfo* info = FindSelectionInfoMode(mode);
  // An unknown mode answers false with the item unchanged, the same answer as a known mode that
  // leaves the width alone.
  if (info == nullptr) return false;
  // The widths set below belong to this mode, and later calls find them through the control's
  // value, so the value and the widths must change together.
  Send(item, kMsgMCtrlSetValue, mode);
  const std::u16string text = bytes::Utf8ToUtf16(info->text);
  const std::string long_label = Utf8(LabelWithColon(text, bytes::Utf8ToUtf16(docs::Localized(":"))));
  const std::string short_label = Utf8(AbbreviateLabel(text, bytes::Utf8ToUtf16(docs::Localized("."))));
  fw::LinkValueSetSampleTexts(item, long_label.c_str(), short_label.c_str());
  // Measured before the width calls so that the answer compares real window widths; the two counts
  // that follow are in characters, not pixels.
  const int before = WindowWidth(fw::LinkValueValuePart(item));
  fw::LinkValueSetMaxChars(item, Px(info->widest_ws));
  fw::LinkValueSetWidthChars(item, Px(info->normal_ws));
  return WindowWidth(fw::LinkValueValuePart(item)) != before;
}

void RemoveInfoItem(ObjRef item) {
  fw::ViewSetVisible(item, false);
  if (fw::ViewSuperview(item) != kNullObject) {
    // MakeLink gave up its reference, so the toolbar's may be the last one. Without this extra one
    // the removal could destroy the item before SendFree reaches it.
    Retain(item);
    fw::ViewRemoveFromSuperview(item);
  }
  SendFree(item);
}

void ShowLabelMode(ObjRef view_by, int32_t mode) {
  Send(view_by, kMsgMCtrlSetValue, mode);
  // The menu text is a view without a promised terminator, so it is copied into a string that
  // lives until the call ends.
  fw::LinkValueSetValueText(view_by, std::string(LabelModeText(mode)).c_str());
}

void ShowCounter(ObjRef counter, const std::string& text) {
  // The width is set only on the change from hidden to visible; further texts go into the same 200
  // pixels without resizing the item.
  if (!fw::ViewIsVisible(counter)) {
    fw::ViewSetVisible(counter, true);
    fw::LinkValueSetWidth(counter, Px(kCounterShownWidth));
  }
  fw::LinkValueSetValueText(counter, text.c_str());
}

void HideCounter(ObjRef counter) {
  if (!fw::ViewIsVisible(counter)) return;
  fw::ViewSetVisible(counter, false);
  fw::LinkValueSetValueText(counter, " ");
  fw::LinkValueSetWidth(counter, 0);
  // Hidden, the counter is pinned at 8 pixels (8 << 16 = 524288 in both limits), which leaves a
  // narrow gap in the row where an information item leaves none.
  SetWidthLimits(counter, kCounterHiddenWidth);
}

void ShowInfoText(ObjRef item, const std::string& text) {
  if (!fw::ViewIsVisible(item)) fw::ViewSetVisible(item, true);
  fw::LinkValueSetValueText(item, text.c_str());
}

void HideInfoItem(ObjRef item) {
  if (fw::ViewIsVisible(item)) fw::ViewSetVisible(item, false);
  // Stored even when the item was hidden already, unlike in HideCounter, which returns early.
  SetWidthLimits(item, 0);  // a hidden item takes no room in the row
}

bool InfoTextFitsNormalWidth(ObjRef item) {
  const SelectionInfoModeInfo* info = FindSelectionInfoMode(InfoItemMode(item));
  // An item with an unknown mode has no normal width to exceed and counts as fitting.
  return info == nullptr || fw::LinkValueTextFits(item, Px(info->normal_ws), nullptr);
}

bool FitSelectionInfoItems(ObjRef toolbar) {
  bool changed = false;
  for (int32_t p = kFirstInfoPosition; p <= LastInfoPosition(toolbar); ++p) {
    const ObjRef item = ToolbarItemAt(toolbar, p);
    const SelectionInfoModeInfo* info = FindSelectionInfoMode(InfoItemMode(item));
    // The loop does not stop at the first change, since later items may need to shrink too. An
    // item whose mode is unknown keeps its width.
    if (info != nullptr && fw::LinkValueShrinkToChars(item, Px(info->normal_ws))) changed = true;
  }
  return changed;
}

namespace {

ToolbarRecord::Part RecordPart(HWND part) {
  ToolbarRecord::Part out;
  if (part == nullptr) return out;
  // Sized from the window's own text length, so long texts are not cut as in WindowText. Five
  // characters need a buffer of 6 with the terminator, and the resize below brings it back to the
  // 5 copied.
  out.text.resize(size_t(std::max<LRESULT>(SendMessageW(part, WM_GETTEXTLENGTH, 0, 0), 0)) + 1);
  const int n = GetWindowTextW(part, out.text.data(), int(out.text.size()));
  out.text.resize(size_t(std::max(n, 0)));
  // In its parent's client coordinates: the record holds while the window moves on the screen.
  RECT r{};
  GetWindowRect(part, &r);
  // The null source window means screen coordinates, and the count of 2 converts both corners of
  // the rectangle.
  MapWindowPoints(nullptr, GetParent(part), reinterpret_cast<POINT*>(&r), 2);
  out.left = r.left, out.top = r.top, out.right = r.right, out.bottom = r.bottom;
  out.visible = (GetWindowLongW(part, GWL_STYLE) & WS_VISIBLE) != 0;  // its own flag, not its window's
  return out;
}

}  // namespace

// Takes a snapshot to be compared with another one. It does not retain the items, so their
// references serve for comparison and not for later use. A null toolbar gives an empty record.
ToolbarRecord RecordToolbar(ObjRef toolbar) {
  ToolbarRecord record;
  if (toolbar == kNullObject) return record;
  record.bounds = fw::ViewBounds(toolbar);
  const int32_t count = ToolbarItemCount(toolbar);
  record.items.reserve(size_t(std::max(count, 0)));
  for (int32_t p = 0; p < count; ++p) {
    const ObjRef item = ToolbarItemAt(toolbar, p);
    ToolbarRecord::Item& r = record.items.emplace_back();
    r.item = item;
    r.visible = fw::ViewIsVisible(item);
    r.frame = fw::ViewFrame(item);
    r.max_width = LoadInstanceI32(item, fw::kViewMaxWidthOffset);
    r.min_width = LoadInstanceI32(item, fw::kViewMinWidthOffset);
    // Other kinds of item have no link and value parts; theirs stay at the defaults, and equality
    // then rests on the item, its visibility, frame and limits.
    if (IsKindOf(item, kClassMLinkValue)) {
      r.link = RecordPart(fw::LinkValueLinkPart(item));
      r.value = RecordPart(fw::LinkValueValuePart(item));
    }
  }
  return record;
}

std::vector<std::string> ToolbarShownTexts(ObjRef toolbar) {
  std::vector<std::string> texts;
  for (int32_t p = 0; p < ToolbarItemCount(toolbar); ++p) {
    const ObjRef item = ToolbarItemAt(toolbar, p);
    // A hidden link is passed over even though its parts may still hold text.
    if (!IsKindOf(item, kClassMLinkValue) || !fw::ViewIsVisible(item)) continue;
    for (HWND part : {fw::LinkValueLinkPart(item), fw::LinkValueValuePart(item)}) {
      const std::string text = WindowText(part);
      if (!text.empty() && text != " ") texts.push_back(text);
    }
  }
  return texts;
}

std::vector<int> InfoValueWidths(ObjRef toolbar) {
  std::vector<int> widths;
  for (int32_t p = kFirstInfoPosition; p <= LastInfoPosition(toolbar); ++p) {
    const ObjRef item = ToolbarItemAt(toolbar, p);
    // Hidden items are left out, so an index here is not a position: with items at 2, 3 and 4 and
    // the one at 3 hidden, the second width belongs to position 4.
    if (fw::ViewIsVisible(item)) widths.push_back(WindowWidth(fw::LinkValueValuePart(item)));
  }
  return widths;
}

int NormalInfoValueWidth(ObjRef item) {
  const SelectionInfoModeInfo* info = FindSelectionInfoMode(InfoItemMode(item));
  HWND value = fw::LinkValueValuePart(item);
  if (info == nullptr || value == nullptr) return 0;
  // The normal width is a count of W's measured by the value part itself: a count of 5 measures
  // "WWWWW". An unknown mode or a missing value part has already answered 0.
  const std::u16string ws(size_t(info->normal_ws), u'W');
  return LOWORD(SendMessageW(value, fw::LCM_MEASURE, WPARAM(-1), reinterpret_cast<LPARAM>(ws.c_str())));
}

}  // namespace fontwindow
