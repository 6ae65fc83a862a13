/*
 * Keeps one cell per code of a font and applies searches, select commands, typing and re-encoding
 * to it. These operations meet in the shared GridSelection, where marks hold what a search found
 * and the selection holds what commands act on. Existing glyphs are taken from the font's
 * character dictionary, names from its encoding vector. The cell count is a copy of the font's
 * maximum, so SetCellCount has to run after that maximum changes.
 */
#include "app/fontwindow/glyph_grid.h"

#include <algorithm>
#include <cstdio>

#include "app/fontwindow/font_names.h"
#include "app/fontwindow/search_filter.h"
#include "app/fontwindow/type_ahead.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"

namespace fontwindow {
namespace {

constexpr int16_t kRecodeScratchSlot = 999;

// Strips spaces only, so tabs and line breaks remain. Text made of spaces alone becomes empty,
// which SetFilter takes as no search.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

int32_t MaxChars(ObjRef font) { return std::max(0, TagLong(font, kTagMaxChars)); }

}  // namespace

// The reference taken here is given back in the destructor; copying is deleted, so it cannot be
// released twice.
GlyphGrid::GlyphGrid(ObjRef font) : font_(Retain(font)), selection_(MaxChars(font)) {}

GlyphGrid::~GlyphGrid() { Release(font_); }

// Dictionary entries with a null character are left out. The result is sorted because SetCellCount
// takes its last element as the highest code.
std::vector<int32_t> GlyphGrid::ExistingCodes() const {
  std::vector<int32_t> codes;
  const ObjRef chars = TagObject(font_, kTagChars);
  if (chars == kNullObject) return codes;
  const int32_t n = DictGetCount(chars);
  codes.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) codes.push_back(static_cast<int32_t>(key));
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

int32_t GlyphGrid::Setup() {
  const int32_t first = FirstSelectedCell(count(), ExistingCodes());
  selection_.SelectOnly(first);
  return first;
}

bool GlyphGrid::SetCellCount(bool count_existing) {
  int32_t wanted = MaxChars(font_);
  if (count_existing) {
    const std::vector<int32_t> codes = ExistingCodes();
    // With a maximum of 256 and a highest code of 300, the grid gets 301 cells.
    if (!codes.empty()) wanted = std::max(wanted, codes.back() + 1);
  }
  if (wanted == count()) return false;
  selection_.Resize(wanted);
  return true;
}

// The character's own Unicode tag wins over the value derived from its encoding name. A result
// outside 0 to 0x10FFFF gives an empty subject.
std::string GlyphGrid::SearchSubjectOf(int32_t kind, int32_t code) const {
  const ObjRef vector = TagObject(font_, kTagEncoding);
  const ObjRef name = vector != kNullObject && code < EncodingVectorLength(vector) ? EncodingNameAt(vector, code) : kNullObject;
  if (kind == kSearchGlyphName) return name != kNullObject ? std::string(MStrView(name)) : std::string();
  int64_t unicode = -1;
  const ObjRef ch = FontGetChar(font_, code, nullptr, false);
  if (ch != kNullObject && TagKnown(ch, kTagUnicode)) {
    unicode = TagLong(ch, kTagUnicode);
  } else if (name != kNullObject) {
    unicode = CharGetUnicode(name);
  }
  if (unicode < 0 || unicode > 0x10FFFF) return {};
  if (kind == kSearchUnicodeValue) {
    char text[16];
    // At least four digits are written: 65 becomes "0041" and 0x1F600 becomes "1F600".
    std::snprintf(text, sizeof text, "%.4lX", static_cast<unsigned long>(unicode));
    return text;
  }
  std::string text = GetUnicodeCharName(unicode);
  if (text.size() > kSearchSubjectBytes - 1) text.resize(kSearchSubjectBytes - 1);
  return text;
}

GlyphGrid::SearchOutcome GlyphGrid::SetFilter(int32_t kind, std::string_view text) {
  SearchOutcome outcome;
  // Clearing comes before the early returns, so an empty, unknown or uncompilable search also
  // removes the earlier marks.
  selection_.MarkNone();
  if (kind == kSearchTextRanges) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return outcome;
    int32_t first = -1;
    ParseGlyphTextOfFont(trimmed, font_, [&](int32_t glyph, size_t start, size_t) {
      if (!selection_.InGrid(glyph)) return;
      // Counted before marking, so a glyph that occurs twice is one match: "AA" gives 1.
      if (!selection_.IsMarked(glyph)) ++outcome.matches;
      selection_.MarkRange(glyph, glyph, true);
      // Only a glyph that starts the trimmed text becomes the selection and scroll target. If the
      // first item names no cell of the grid, later hits are marked but the selection stays.
      if (start == 0) first = glyph;
    });
    if (first >= 0) {
      outcome.scroll_to = first;
      outcome.selected = true;
      selection_.SelectOnly(first);
    }
    return outcome;
  }
  // Maps the menu entry in the high bits to a subject counted from 0: 0x10000 gives 0 and 0x30000
  // gives 2. The kind is checked on the next line, before the subject is used.
  const auto subject = static_cast<SearchSubject>((kind >> 16) - 1);
  if (kind != kSearchGlyphName && kind != kSearchUnicodeValue && kind != kSearchUnicodeName) return outcome;
  SearchFilter filter;
  if (!filter.Compile(text, subject)) return outcome;
  int32_t first = -1;
  for (int32_t cell = 0; cell < count(); ++cell) {
    if (!filter.Matches(SearchSubjectOf(kind, cell))) continue;
    selection_.MarkRange(cell, cell, true);
    if (first < 0) first = cell;
    ++outcome.matches;
  }
  outcome.scroll_to = first;
  // A single hit is selected at once. Several hits leave the selection alone and only scroll to
  // the lowest cell.
  if (outcome.matches == 1) {
    selection_.SelectOnly(first);
    outcome.selected = true;
  }
  return outcome;
}

void GlyphGrid::SelectAll(bool menu_key, ObjRef background) {
  if (menu_key) {
    selection_.SelectNone(true);
    return;
  }
  for (const int32_t code : ExistingCodes()) selection_.SetSelected(code, true);
  if (background != kNullObject) {
    const ObjRef chars = TagObject(background, kTagChars);
    for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(chars, i, &key, &value);
      selection_.SetSelected(static_cast<int32_t>(key), true);
    }
  }
}

// Looking up with creation on adds missing characters to the font, so this changes the document.
// The list runs parallel to the selected cells, and `created` may be null.
std::vector<ObjRef> GlyphGrid::SelectionList(std::vector<int32_t>* created) {
  std::vector<ObjRef> list;
  for (const int32_t code : selection_.SelectedCells()) {
    bool made = false;
    list.push_back(FontGetChar(font_, code, &made, true));
    if (made && created != nullptr) created->push_back(code);
  }
  return list;
}

int32_t GlyphGrid::TypeGlyph(char32_t character, uintptr_t typer) {
  // The provider lives on the stack and is lent by pointer, so the type-ahead font is valid only
  // during this call.
  const FontNameProvider names(font_);
  TypeAheadFont font;
  font.names = &names;
  font.glyph_of_unicode = [this](char32_t c) { return FontGetCharNumByUnicode(font_, static_cast<int32_t>(c)); };
  const int32_t glyph = GlyphIndexFromToken(typer, character, font);
  if (!selection_.InGrid(glyph)) return -1;
  selection_.SelectOnly(glyph);
  return glyph;
}

// The font's present encoding occupies the scratch slot for the length of the call, giving
// RecodeCharByName a slot to map into. A cell whose mapped code is 0 or less drops out of the
// selection or marks.
void GlyphGrid::RecodeSelection(int16_t old_slot) {
  const EncodingSlotScope scratch(TagObject(font_, kTagEncoding), kRecodeScratchSlot);
  // Both sets are copied before anything is cleared. Moving cells in place could move one twice,
  // for example when 65 maps to 66 and 66 to 67.
  const std::vector<int32_t> selected = selection_.SelectedCells(), marked = selection_.MarkedCells();
  selection_.SelectNone();
  selection_.MarkNone();
  selection_.Resize(MaxChars(font_));
  for (const int32_t cell : selected) {
    const int32_t code = RecodeCharByName(old_slot, kRecodeScratchSlot, cell);
    if (code > 0) selection_.SetSelected(code, true);
  }
  for (const int32_t cell : marked) {
    const int32_t code = RecodeCharByName(old_slot, kRecodeScratchSlot, cell);
    if (code > 0) selection_.MarkRange(code, code, true);
  }
}

}  // namespace fontwindow
