// The item kinds of the dialog manager: defining items, and what each kind does when the dialog
// opens (init), when its control is read or written, when it is hit and when the dialog is torn
// down; plus the operations that apply to some kinds only (numbers, popups, radio groups,
// sliders, tabs, check lists, dates, list tables).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/numeric/fixed.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/controls/notify.h"

namespace ui::framework {

// Defines an item; an item already defined keeps its first definition (true either way).
// The meaning of p1..p4 and `text` depends on the kind; pointers travel in the intptr_t slots.
bool DefineDialogItem(int16_t item, int32_t kind, uint16_t flags, intptr_t p1, intptr_t p2, intptr_t p3,
                      intptr_t p4, const char* text, ItemProc procedure);

void DefineSpinButtons(int16_t item, int16_t numberItem);
void DefineCheckBox(int16_t item, bool checked);
// Token texts: one entry per line (null: none).
void DefineComboFromObject(int16_t item, const char* tokenText, int16_t selection, const char* text);
void DefineComboFromObjectAlt(int16_t item, const char* tokenText, int16_t selection, const char* text);
void DefineFixedField(int16_t item, Fixed value, Fixed min, Fixed max, int32_t decimals);
void DefineFixedField2(int16_t item, Fixed value, Fixed min, Fixed max);
void DefineHeaderItem(int16_t item, const char* titlesListName, int32_t third);
void DefineHexField(int16_t item, int32_t value, int32_t min, int32_t max);
void DefinePictureItem(int16_t item, int32_t resourceId);
void DefineIntegerField(int16_t item, int32_t value, int32_t min, int32_t max);
void DefineListBoxFromList(int16_t item, int16_t selectedRow, const char* listName);
// A resource above 0xFFFF is the address of a resource name.
void DefinePane(int16_t item, intptr_t resource, int16_t placeholderItem);
void DefineButton(int16_t item);
void DefineStaticItem(int16_t item);
void DefinePopupFromObject(int16_t item, const char* tokenText, int16_t selection, const char* text);
void DefinePopupObject(int16_t item, const char* tokenText, int16_t selection);
void DefinePopupFromList(int16_t item, int16_t listId, int16_t selection, const char* text);
void DefinePopupList(int16_t item, int16_t listId, int16_t selection);
void DefineRadioGroup(int16_t first, int16_t last, int16_t checked);
void DefineSlider(int16_t item, int16_t position, int16_t min, int16_t max, int16_t page);
void DefineTextItem(int16_t item, const char* text);
void DefineTextItemMaxLen(int16_t item, const char* text, int32_t maxLength);
void DefineTabControl(int16_t item, int16_t selectedPage, const char* titlesListName, const int16_t* pageIds,
                      int32_t count);
void DefineValueLabel(int16_t item);
void DefineCheckList(int16_t item, bool multiple);
void DefineDateItem(int16_t item, uint32_t dateHigh, uint32_t dateLow);
void DefineLinkItem(int16_t item);
void DefineListTable(int16_t item, int32_t rowCount, const int32_t* rows, int32_t dataSource);

// Per-kind steps, called by the manager.
bool InitDialogItemControl(DialogItem& record);
void WriteDialogItemControl(DialogItem& record);
DialogMessage ReadDialogItemControl(DialogItem& record);
DialogMessage ClampDialogItemValue(DialogItem& record);
// Step 3 of a hit: false when the kind stops the hit before the notification.
bool DialogItemKindHit(DialogItem& record, int16_t item);
bool FreeDialogItemData(DialogItem& record);
bool NotifyItemOpened(DialogItem& record);
bool NotifyItemClosing(DialogItem& record);
int32_t DialogItemRecordValue(const DialogItem& record);
void SetDialogItemRecordValue(DialogItem& record, int32_t value);
int32_t DialogItemNumberValue(const DialogItem& record);
bool IsNumberItem(const DialogItem& record);  // kinds 5, 7, 9 and number combos

// Number items.
void SetDialogItemNumber(int16_t item, int32_t value);
void SetDialogItemValue(int16_t item, int32_t value);
void SetDialogItemValues(int16_t item, int32_t min, int32_t max);
void SetFixedItemRange(int16_t item, Fixed min, Fixed max);
int32_t GetItemMinimum(int16_t item);
int32_t GetItemMaximum(int16_t item);
Fixed GetNumberItemMin(int16_t item);
Fixed GetNumberItemMax(int16_t item);
intptr_t DialogItemObject(int16_t item);
int16_t DialogItemValue16(int16_t item);
void SetDialogItemSuffix(int16_t item, const char16_t* suffix);
void SetComboNumberFormat(int16_t item, int32_t value, int32_t min, int32_t max, int32_t decimals,
                          const char16_t* suffix);
void SetComboSubKind(int16_t item, int32_t subKind);
bool ReadIntegerFieldText(int16_t item, int32_t* value);
void CopyNumberItem(int16_t fromItem, int16_t toItem, bool selectText);
// Rewrites a number item's control text while it is typed.
void ReformatNumberItem(const DialogItem& record);

// Radio groups and popups.
void SetRadioGroup(int16_t item, int16_t button);
void SetSelectionPopupValue(int16_t item, int16_t value);
void SetPopupSelection(int16_t item, int16_t entry);
int16_t GetPopupSelection(int16_t item);
inline int16_t PopupSelectionOf(int16_t item) { return GetPopupSelection(item); }
int GetPopupCount(int16_t item);
// Entry -1 is the stored selection; the buffer holds 260 bytes (null: the length only).
int GetPopupEntryText(int16_t item, int16_t entry, char* buffer);
void SelectPopupEntryAndText(int16_t item, const char* text, int16_t entry);
void InsertPopupEntry(int16_t item, const char* text, int position, int32_t value);
void AppendPopupEntry(int16_t item, const char* text, int position);
void DeletePopupEntry(int16_t item, int16_t entry);
void EnablePopupEntry(int16_t item, int16_t entry, bool enable);
int32_t GetPopupEntryValue(int16_t item, int16_t entry);
int16_t FindPopupEntryByValue(int16_t item, int32_t value);
int SetComboTokenText(int16_t item, const char* tokenText);
int FillComboEntries(DialogItem& record);
int FillPopupEntries(DialogItem& record);

// Sliders: a trackbar ("msctls_trackbar32") or a scroll bar.
void SetSliderPage(int16_t item, int32_t page);
void SetSliderMin(int16_t item, int32_t min);
void SetSliderMax(int16_t item, int32_t max);
void SetSliderValue(int16_t item, int32_t position);
int32_t GetSliderMax(int16_t item);
int32_t GetSliderValue(int16_t item);

// Spin buttons.
bool SpinNotify(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
LRESULT SpinNumberField(HWND dialog, const NMHDR* header);

// Tabs.
void SelectDialogTab(int16_t item, int16_t page);
int TabPageCount(int16_t item);
int16_t GetSelectedTab(int16_t item);
void SetTabPageCount(int16_t item, int count);

// Check lists: names of at most 259 bytes.
void SetCheckListItems(int16_t item, const char* const* names, const int32_t* states, int count);
int GetCheckListStates(int16_t item, const char* const* names, int count, int32_t* states);

// Dates as two halves.
void SetDateItem(int16_t item, uint32_t dateHigh, uint32_t dateLow);
bool GetDateItemValue(int16_t item, uint32_t* dateHigh, uint32_t* dateLow);
bool ReadDateItem(int16_t item, uint32_t* dateHigh, uint32_t* dateLow);

// List tables.
void SetListTableSource(int16_t item, int32_t source);
int32_t ListTableSelection(int16_t item);
void SelectListTableRow(int16_t item, int32_t row);

}  // namespace ui::framework

namespace ui::framework {

// Set-up steps of the kinds that fill their controls from resources or make sub-dialogs.
void SetupHeaderColumns(DialogItem& record);
void FillListBoxFromList(DialogItem& record);
void SetupPaneItem(DialogItem& record);
void SetupTabControl(DialogItem& record);

}  // namespace ui::framework
