// What the open font information dialog works on (one set: the dialog is modal) and the item
// numbers of its pages, shared by the files of the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/fontwindow/font_info_dialog.h"
#include "epar/document.h"
#include "model/document/font_info.h"
#include "runtime/core/object.h"

namespace fontwindow::font_info {

// The dialog.
inline constexpr int32_t kDialog = 2000, kEasyPaneDialog = 2001, kFirstPageDialog = 2002;
inline constexpr int16_t kOk = 1, kCancel = 2, kTabs = 4, kEasyPane = 7, kAdvancedMarker = 8;
inline constexpr int16_t kEasyRadio = 6005, kAdvancedRadio = 6006;
// Easy pane.
inline constexpr int16_t kEasyFamily = 100, kEasyVendor = 101, kEasyDesigner = 102, kEasyWidth = 103,
                         kEasyWeight = 104, kEasySlope = 105, kEasyOther = 106, kEasyEncoding = 107, kEasyAuto = 108;
// Names page.
inline constexpr int16_t kFamily = 6200, kStyle = 6201, kStyleAuto = 6202, kWidth = 6203, kWeight = 6204,
                         kSlope = 6205, kOther = 6206, kOtherAuto = 6207, kBuildNames = 6208, kGroupName = 6209,
                         kStyleLink = 6210, kFullName = 6211, kPostScriptName = 6212;
// Dimensions page.
inline constexpr int16_t kUpm = 300, kCalcAllBox = 302, kCalcAll = 303, kAscender = 304, kAscenderCalc = 305,
                         kDescender = 306, kDescenderCalc = 307, kLineGap = 308, kLineGapCalc = 309,
                         kSafeTop = 310, kSafeTopCalc = 311, kSafeBottom = 312, kSafeBottomCalc = 313,
                         kCapsHeight = 314, kCapsCalc = 315, kXHeight = 316, kXCalc = 317, kItalicAngle = 318,
                         kItalicCalc = 319, kUnderlinePosition = 320, kUnderlineCalc = 321,
                         kUnderlineWidth = 322, kRetain = 323, kScale = 324, kUpmWarning = 325, kLineHeight = 326;
// Encoding page.
inline constexpr int16_t kRepertoire = 400, kRepertoireArrows = 401, kEncoding = 402, kGlyphNames = 403,
                         kUseFeatureFile = 405, kNoFeatureFile = 406, kFeatureFile = 407, kBrowse = 408;
// Credits page.
inline constexpr int16_t kVendorName = 500, kVendorCode = 501, kVendorUrl = 502, kDesigner = 503,
                         kDesignerUrl = 504, kCreationDate = 505, kVersionMajor = 506, kMajorArrows = 507,
                         kVersionMinor = 508, kMinorArrows = 509, kBuildCredits = 510, kVersionRecord = 511,
                         kCopyright = 512, kTrademark = 513, kDescription = 514, kCreditsAuto = 516;
// Licensing page.
inline constexpr int16_t kLicence = 600, kLicenceUrl = 601, kEmbedding = 602, kAllowSubsetting = 603,
                         kBitmapOnly = 604, kAdvancedLicensing = 605;

// Credit keys of the font's `Copyright` dictionary.
enum CreditKey : int32_t {
  kCreditVendorName = 0, kCreditCopyright = 2, kCreditTrademark = 3, kCreditDesigner = 4, kCreditDesignerUrl = 5,
  kCreditVendorUrl = 6, kCreditLicence = 7, kCreditLicenceUrl = 8,
};

struct Working {
  ObjRef font = kNullObject;
  ObjRef document = kNullObject;
  FontInfoState* state = nullptr;
  FontInfoRecord before;  // as loaded
  FontInfoRecord after;   // read from the fields when OK is accepted
  int32_t auto_state = 0;
  FontDimensions calc_all, calc_one;
  std::string vendor_name_stored, vendor_code_stored;
  int16_t encoding_slot = 1000;
  bool has_original_encoding = false;
  std::string feature_file;
  epar::SmartPtr<epar::Document> recommendations;  // read from the panes when OK is accepted
  // A failure of a service an item called: the dialog is cancelled and the failure raised
  // again once the dialog is gone.
  int16_t failure_code = 0;
  int32_t failure_extra = 0;
};
Working& Run();

bool EasyMode();
// Family, width, weight, slope and Other of the current mode.
int16_t FamilyItem();
std::string FieldText(int16_t item);
void SetFieldText(int16_t item, const std::string& text);
bool Checked(int16_t item);
int32_t FieldNumber(int16_t item);
// The font version the major and minor fields show, as 16.16.
int32_t FieldVersion();
int32_t PopupRow(int16_t item);  // the table row of a design popup (entry − 1)

// Item procedures of the pages.
void NamesItemChanged(int16_t event, int16_t item);
void DimensionsItemChanged(int16_t event, int16_t item);
void EncodingItemChanged(int16_t event, int16_t item);
void CreditsItemChanged(int16_t event, int16_t item);
void LicensingItemChanged(int16_t event, int16_t item);
void FontInfoSwitchMode(bool at_opening);
bool FontInfoCheckFamilyName();
void FontInfoGoToItem(int16_t item);

// Item definitions of each page, from the loaded values.
void DefineNameItems(const FontInfoRecord& r);
void DefineDimensionItems(const FontInfoRecord& r);
void DefineEncodingItems(const FontInfoRecord& r);
void DefineCreditItems(const FontInfoRecord& r);
void DefineLicensingItems(const FontInfoRecord& r);
void DefineRecommendationItems();
// The panes' recommendations read into the licence metadata when OK is accepted, and that
// metadata written into the font.
void ReadRecommendations();
void ApplyRecommendations();

// Runs a service for an item; a failure cancels the dialog and is kept to be raised again.
void RunItemService(const std::function<void()>& service);
// The feature-file chooser of the services; false when none chose a file.
bool ChooseFeatureFile(std::string& path, const std::string& folder);

// Popup entries of the encoding popups against encoding slots.
int16_t EncodingSlotOfEntry(int16_t entry);
int16_t EncodingEntryOfSlot(int16_t slot);
// The glyph-names popup entry of a stored mode (2 keeps names, anything else makes them).
inline int16_t GlyphNamesEntry(int32_t mode) { return mode == 2 ? 2 : 1; }
// The encoding slot of the font's own encoding (1000 when none matches).
int16_t FontEncodingSlot(ObjRef font);

}  // namespace fontwindow::font_info
