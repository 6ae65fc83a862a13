// The controls of the current dialog's items: finding them (in the dialog, its shown page or
// its sub-dialogs), focus, selection, showing, enabling, moving, texts and values. Operations on
// an item without a control do nothing; lookups of unknown items give empty or zero results.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/dialogs/dialog_manager.h"

namespace ui::framework {

HWND DialogItemWindow(int16_t item);
HWND DialogItemParent(int16_t item);
HWND CurrentDialogWindow();
void BringDialogToTop();
int16_t FocusedDialogItem();
void FocusDialogItem(int16_t item);
void SelectAllItemText(int16_t item);
void SelectItemTextRange(int16_t item, int from, int to);
void SelectFocusedItemText();
void FocusAndSelectItem(int16_t item);
void ShowDialogItem(int16_t item, bool show);
void ShowDialogItemRange(bool show, int16_t first, int16_t last);
bool DialogItemVisible(int16_t item);
void ShowDialogPane(int16_t pane, bool show);
void PaneRangeShow(bool show, int16_t first, int16_t last);
void EnableDialogItem(int16_t item, bool enable);
void EnableDialogItemRange(bool enable, int16_t first, int16_t last);
void RedrawDialogItem(int16_t item);
void GetDialogItemRect(int16_t item, RECT* rect);
struct DialogFixedRect {
  Fixed left, top, right, bottom;
};
void GetDialogItemFixedRect(int16_t item, DialogFixedRect* rect);
void MoveDialogItemBy(int16_t item, int dx, int dy);
void GrowDialogBy(int dx, int dy);
void CollapseDialogAt(int16_t item);
void SetButtonIcon(int16_t item, const char16_t* iconName);
void SetCheckBoxTriState(int16_t item, bool on);
void SetCheckBox(int16_t item, int32_t state);
int32_t GetCheckBox(int16_t item);

// Texts (UTF-8).
void SetDialogItemText(int16_t item, const std::string& text);
inline void SetDialogItemTextUTF8(int16_t item, const std::string& text) { SetDialogItemText(item, text); }
int ReadDialogItemText(int16_t item, char* buffer, int size);
std::string ReadDialogItemText(int16_t item);
void GetDialogItemTextShort(int16_t item, char* buffer);  // 259 characters and the terminator
int DialogItemTextLength(int16_t item);
// The text kept in the record: combos and popups their text, text items their text.
int GetDialogItemText(int16_t item, char* buffer, int size);
std::string GetDialogItemRecordText(int16_t item);
// The same texts into a string object (MString), sized to the text.
void GetDialogItemTextObject(int16_t item, ObjRef string);
void GetDialogItemRecordTextObject(int16_t item, ObjRef string);
void SetWindowTextUTF8(HWND window, const std::string& text);
std::string GetWindowTextUTF8(HWND window, int size = 0x7FFFFFFF);

// Values.
int32_t GetDialogItemValue(int16_t item);
bool ReadDialogItemNumber(int16_t item, int32_t* value);
bool ReadDialogItemValue(int16_t item, int32_t* value);
int32_t GetDialogItemNumber(int16_t item);
int32_t GetDialogItemValueRead(int16_t item);
int32_t ReadDialogItemUnchecked(int16_t item);
int32_t ReadDialogItemUncheckedRecord(int16_t item);
void GetDialogItemTextValidated(int16_t item, char* buffer, int size);

}  // namespace ui::framework
