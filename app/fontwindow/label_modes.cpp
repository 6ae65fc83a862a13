/*
 * Answers lookups of label and information modes from two constant tables filled by including .def
 * lists, and builds the short texts of toolbar items. An unknown mode yields an empty text or
 * null, which IsLabelMode relies on. Both label builders end in Capped, which limits their length.
 */
#include "app/fontwindow/label_modes.h"

#include <iterator>

namespace fontwindow {
namespace {

struct LabelModeRow {
  int32_t mode;
  std::string_view text;
};
constexpr LabelModeRow kLabelModes[] = {
#define LABEL_MODE(number, text) {number, text},
#include "app/fontwindow/label_modes.def"
#undef LABEL_MODE
};

constexpr SelectionInfoModeInfo kInfoModes[] = {
#define SELECTION_INFO_MODE(number, text, normal, widest) {number, text, normal, widest},
#include "app/fontwindow/selection_info_modes.def"
#undef SELECTION_INFO_MODE
};

std::u16string Capped(std::u16string text) {
  if (text.size() > kLabelBufferUnits - 1) text.resize(kLabelBufferUnits - 1);
  return text;
}

// Covers ASCII and the Latin-1 capitals; 0xD7 inside that block is the multiplication sign, not a
// letter.
bool IsCapital(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }

}  // namespace

bool IsLabelMode(int32_t value) { return !LabelModeText(value).empty(); }

std::string_view LabelModeText(int32_t mode) {
  for (const LabelModeRow& row : kLabelModes) {
    if (row.mode == mode) return row.text;
  }
  return {};
}

int32_t CorrectLabelMode(int32_t value) {
  if (IsLabelMode(value)) return value;
  if (value > kLastLabelMode) return kLabelCharacter;
  // Takes the first larger number in table order, so the rows must ascend for 5 to become 6 and 13
  // to become 14.
  for (const LabelModeRow& row : kLabelModes) {
    if (row.mode > value) return row.mode;
  }
  return kLabelCharacter;
}

const SelectionInfoModeInfo* FindSelectionInfoMode(int32_t mode) {
  for (const SelectionInfoModeInfo& row : kInfoModes) {
    if (row.mode == mode) return &row;
  }
  return nullptr;
}

std::u16string LabelWithColon(std::u16string_view text, std::u16string_view colon) {
  std::u16string out(text);
  if (!colon.empty() && !text.ends_with(colon)) out += colon;
  return Capped(std::move(out));
}

std::u16string AbbreviateLabel(std::u16string_view text, std::u16string_view dot) {
  std::u16string out;
  bool any_capital = false;
  for (const char16_t c : text) {
    if (IsCapital(c)) {
      out += c;
      out += dot;
      any_capital = true;
    } else if (c == u' ') {
      out += c;
    }
  }
  // Spaces gathered so far are discarded here: "left side" gives "l.", whereas "Left Side" gives
  // "L. S.".
  if (!any_capital) {
    out.clear();
    if (!text.empty()) {
      out += text.front();
      out += dot;
    }
  }
  return Capped(std::move(out));
}

}  // namespace fontwindow
