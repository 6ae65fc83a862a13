// The records of the dialog manager: one `DialogItem` per declared item and one
// `DialogRecord` per open dialog, with the item kinds, item flags and procedure events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "winapi/gdi_types.h"
#include "winapi/owner_draw.h"
#include "winapi/win_types.h"

namespace Gdiplus {
class Bitmap;
}

namespace ui::framework {

struct TextListNode;
class Observer;
class WinTableView;

enum DialogItemKind : int32_t {
  kItemUnknown = -1,
  kItemPair = 0,
  kItemSpin = 1,
  kItemCheckBox = 2,
  kItemCombo = 3,
  kItemPlain = 4,
  kItemFixed = 5,
  kItemHeader = 6,
  kItemHex = 7,
  kItemPicture = 8,
  kItemInteger = 9,
  kItemListBox = 10,
  kItemPane = 11,
  kItemButton = 12,
  kItemStatic = 13,
  kItemPopup = 14,
  kItemRadioGroup = 15,
  kItemPlainPopup = 16,
  kItemSlider = 17,
  kItemSelectionPopup = 18,
  kItemText = 19,
  kItemTab = 20,
  kItemValueLabel = 21,
  kItemDialogText = 22,
  kItemCheckList = 23,
  kItemDate = 24,
  kItemLink = 25,
  kItemListTable = 26,
};

// Flags of an item.
inline constexpr uint16_t kItemHoldsValue = 0x01;   // values stored, written at opening, hits notify
inline constexpr uint16_t kItemClamped = 0x02;      // number items: read values clamped to the bounds
inline constexpr uint16_t kItemDisabled = 0x04;     // disabled when the dialog opens
inline constexpr uint16_t kItemOpenEvent = 0x08;    // the procedure hears event 0 at opening
inline constexpr uint16_t kItemProcedureSet = 0x10;
inline constexpr uint16_t kItemLiveFilter = 0x20;   // number items: text limited and filtered while typed
inline constexpr uint16_t kItemCloseEvent = 0x40;   // the procedure hears event 2 at destruction

// Events of an item procedure.
inline constexpr int16_t kEventOpened = 0;
inline constexpr int16_t kEventHit = 1;
inline constexpr int16_t kEventClosing = 2;
inline constexpr int16_t kEventRevealed = 16;

// Sub-kinds of a combo.
inline constexpr int32_t kComboFixed = 5, kComboHex = 7, kComboInteger = 9, kComboText = 19;

inline constexpr int kMaxLinks = 5;
inline constexpr int kMaxRevealPairs = 5;
inline constexpr int kMaxDependants = 100;
inline constexpr int kMaxTabPages = 7;
inline constexpr std::size_t kItemTextCapacity = 4096;  // combo and popup texts, terminator included

using ItemProc = void (*)(int16_t event, int16_t item);
// A text item's live filter: may rewrite the text; answers whether it did. `caret` is the start
// of the selection on entry.
using TextFilterProc = bool (*)(std::u16string& text, int caret);
// Per-kind WM_NOTIFY handler; true when it handled the notification (its result in *result).
using ItemNotifyHandler = bool (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct DialogItem {
  int16_t number = 0;
  int32_t kind = kItemUnknown;
  uint16_t flags = 0;
  ItemProc procedure = nullptr;
  TextFilterProc textFilter = nullptr;
  int16_t linkCount = 0;
  int16_t links[kMaxLinks] = {};
  int16_t revealCount = 0;
  int16_t revealItems[kMaxRevealPairs] = {};
  int16_t revealValues[kMaxRevealPairs] = {};
  int16_t dependantCount = 0;
  int16_t dependants[kMaxDependants] = {};
  WNDPROC oldProc = nullptr;
  ItemNotifyHandler notifyHandler = nullptr;

  // Value area; each kind uses the fields its comment names.
  int16_t first = 0;       // 0 first, 1 number item, 10 selected row, 15 checked button,
                           // 18 value, 20 selected page (1-based)
  int16_t second = 0;      // 0 second, 15 first button, 18 second
  int16_t third16 = 0;     // 0 result, 15 last button
  int16_t state = 0;       // 0 state
  int32_t value = 0;       // 2 checked, 3/5/7/9 value, 17 position
  int32_t minimum = 0;     // 3/5/7/9/17
  int32_t maximum = 0;     // 3/5/7/9/17
  int32_t decimals = 0;    // 3/5
  int32_t subKind = 0;     // 3
  int32_t page = 0;        // 17
  int32_t third = 0;       // 0; 6 the header's text alignment
  int32_t fourth = 0;      // 0
  const char* pairText = nullptr;  // 0: the caller's text
  std::u16string suffix;   // 3/5/7/9 unit text (empty: none)
  int16_t selection = 0;   // 3/14/16: 1-based, 0 none
  int16_t listId = 0;      // 3/14: "STR" list of the entries
  std::string listName;    // 6/20 titles LIST, 10 entries LIST
  int16_t rowHeight = 0;   // 10
  int32_t resource = 0;    // 8 PNG resource, 11 dialog resource number
  std::string resourceName;  // 11 when the resource is named
  int16_t subDialogIndex = -1;  // 11
  int16_t placeholder = 0;      // 11
  uint8_t pageCount = 0;        // 20
  int16_t pages[kMaxTabPages] = {};  // 20: resource numbers, sub-dialog indexes once open
  Gdiplus::Bitmap* image = nullptr;  // 8
  HBRUSH fillBrush = nullptr;   // 6
  HBRUSH frameBrush = nullptr;  // 6
  int32_t maxLength = 0;        // 19
  bool hasText = false;         // 19: whether `itemText` holds a text
  std::string itemText;         // 19
  ObjRef states = kNullObject;  // 23: OLDict of names to check states, retained
  uint8_t multiple = 0;         // 23
  uint32_t dateHigh = 0, dateLow = 0;  // 24
  HFONT previousFont = nullptr;        // 25
  HFONT linkFont = nullptr;            // 25: the underlined font made for it
  WinTableView* table = nullptr;       // 26
  int32_t rowCount = 0;                // 26
  int32_t* rows = nullptr;             // 26: owned copy of the caller's rows
  int32_t dataSource = 0;              // 26
  int32_t selectedRow = -1;            // 26
  Observer* observer = nullptr;        // 26

  // Combos and popups.
  std::string text;             // at most kItemTextCapacity - 1 bytes
  bool hasTokenText = false;
  std::string tokenText;
  TextListNode* entries = nullptr;
  bool subclass = false;
};

struct DialogRecord;
using ValidateProc = bool (*)(DialogRecord* record);
using DialogDrawProc = void (*)(const DRAWITEMSTRUCT* draw);
using DialogTimerCallback = void (*)(DialogRecord* record);

enum DialogState : int32_t {
  kDialogFree = 0,
  kDialogBeginning = 1,
  kDialogBegun = 2,
  kDialogRunning = 3,
  kDialogEnded = 4,
  kDialogTearingDown = 5,
};

struct DialogRecord {
  int32_t state = kDialogFree;
  HWND window = nullptr;
  int32_t resourceId = 0;
  std::vector<DialogItem> items;  // declaration order; capacity grows by 20
  uint32_t currentCommand = 0;
  HACCEL accelerators = nullptr;
  std::vector<HWND> subDialogs;  // panes and tab pages; capacity grows by 4
  HWND shownPage = nullptr;
  int32_t ready = 0;
  int16_t defaultItem = 1;
  int16_t cancelItem = 2;
  int16_t selectItem = 0;
  int16_t startFocus = 0;
  int16_t endItem = -1;
  ValidateProc validate = nullptr;
  DialogDrawProc draw = nullptr;
  uint8_t options[3] = {};
  int16_t kind22Value = 0;
  DialogTimerCallback timer = nullptr;
  uint8_t suppressCommands = 0;
  uint8_t spareFlag = 0;
};

inline constexpr int kDialogStackDepth = 6;

}  // namespace ui::framework
