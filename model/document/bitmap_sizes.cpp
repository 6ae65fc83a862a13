#include "model/document/bitmap_sizes.h"

#include <algorithm>
#include <charconv>

#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"

namespace {

constexpr int kAlertConfirm = 0x120;  // two buttons, the question icon

BitmapStrikeService& Strikes() {
  static BitmapStrikeService service;
  return service;
}

ObjRef BitmapFontList(ObjRef font) {
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  const ObjRef list = document != kNullObject ? TagObject(document, kTagBitmapFonts) : kNullObject;
  return list != kNullObject && IsKindOf(list, kClassMList) ? list : kNullObject;
}

std::vector<int16_t> ExistingSizes(ObjRef list) {
  std::vector<int16_t> sizes;
  for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) {
    if (const ObjRef f = MListAt(list, i)) sizes.push_back(static_cast<int16_t>(TagLong(f, kTagEm)));
  }
  return sizes;
}

bool HasSize(const std::vector<int16_t>& v, int16_t x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

bool AskToDelete() {
  WarningBeep();
  const int answer = ShowAlert(kAlertConfirm, {"Delete", "Cancel", ""},
                               "You are about to permanently delete certain bitmaps. Are you sure you wish to "
                               "delete these bitmaps?",
                               "Certain bitmaps will be permanently removed. This cannot be undone.", {});
  return AnsweredFirstButton(answer);
}

}  // namespace

bool ParseNumberRanges(std::string_view text, std::vector<int16_t>* values, int32_t capacity) {
  std::vector<int16_t> out;
  auto number = [](std::string_view t, int32_t* v) {
    if (t.empty() || t.size() > 5) return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), *v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && *v <= 0x7FFF;
  };
  size_t at = 0;
  while (at < text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, comma - at);
    const size_t dash = part.find('-');
    int32_t lo = 0, hi = 0;
    if (dash == std::string_view::npos) {
      if (!number(part, &lo)) return false;
      hi = lo;
    } else if (!number(part.substr(0, dash), &lo) || !number(part.substr(dash + 1), &hi) || hi < lo) {
      return false;
    }
    if (int64_t{hi} - lo + 1 + static_cast<int64_t>(out.size()) > capacity) return false;
    for (int32_t v = lo; v <= hi; ++v) out.push_back(static_cast<int16_t>(v));
    at = comma + 1;
    if (comma == text.size() - 1) return false;  // a trailing comma names nothing
  }
  *values = std::move(out);
  return true;
}

std::string FormatNumberList(const std::vector<int16_t>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text;
}

int16_t GetBitmapFontSizesText(ObjRef font, std::string* text) {
  const std::vector<int16_t> sizes = ExistingSizes(BitmapFontList(font));
  *text = FormatNumberList(sizes);
  return static_cast<int16_t>(sizes.size());
}

bool DocHasBitmapFonts(ObjRef font) {
  const ObjRef list = BitmapFontList(font);
  return list != kNullObject && MListSize(list) - MListHoleCount(list) > 0;
}

bool ValidateBitmapSizesText(std::string_view text) {
  std::vector<int16_t> sizes;
  if (text.empty() || ParseNumberRanges(text, &sizes, kMaxBitmapSizes)) return true;
  ShowAlert(kAlertError, {"", "", ""}, "Cannot use bitmap sizes",
            "An invalid bitmap size has been entered into the dialog. All sizes must be between 1 and 255, and "
            "each size must be separated by a comma.",
            {});
  return false;
}

void DocSetBitmapSizes(std::string_view text, ObjRef font, bool confirm_deletions) {
  std::vector<int16_t> requested;
  if (!ParseNumberRanges(text, &requested, kMaxBitmapSizes) && !text.empty()) return;
  const ObjRef document = TagObject(font, kTagDocument);
  const ObjRef list = BitmapFontList(font);
  if (document == kNullObject || list == kNullObject) return;
  const std::vector<int16_t> existing = ExistingSizes(list);
  std::vector<int16_t> fresh;
  for (int16_t size : requested) {
    if (!HasSize(existing, size) && !HasSize(fresh, size)) fresh.push_back(size);
  }
  if (confirm_deletions) {
    bool asked = false;
    for (int16_t size : existing) {
      if (HasSize(requested, size)) continue;
      if (!asked) {
        asked = true;
        if (!AskToDelete()) break;
      }
      const ObjRef strike = QlmDocGetBMFont(document, kTagBitmapFonts, size, false, kBMFontExact);
      if (strike == kNullObject) continue;
      if (Strikes().close_windows != nullptr) Strikes().close_windows(document, size);
      Retain(strike);
      MListDelItem(list, strike);
      PostDictChanged(strike);
      Release(strike);
    }
  }
  if (Strikes().generate == nullptr) {
    PendingService("GenerateFont of BMFontGenerator", "bitmap fonts (model/bitmaps)");
    return;
  }
  Strikes().generate(font, fresh, 0);
  Strikes().generate(font, requested, 0x24);
}

void (*&SizesDialogRunner())(ObjRef) {
  static void (*runner)(ObjRef) = nullptr;
  return runner;
}

void BitmapSizesDialog(ObjRef font) {
  if (SizesDialogRunner() == nullptr) {
    PendingService("dialog 171 \"Bitmap Information\"", "dialogs (ui/platform)");
    return;
  }
  SizesDialogRunner()(font);
}

void SetBitmapSizesDialogRunner(void (*runner)(ObjRef font)) { SizesDialogRunner() = runner; }

void SetBitmapStrikeService(const BitmapStrikeService& service) { Strikes() = service; }
