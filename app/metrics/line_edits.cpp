/*
 * The line functions leave the given line untouched: they check the arguments, work out the new
 * glyphs, then put them into a retained copy, and a none result means there is no new line to
 * show. The column functions follow the line index for index, so a live change can be spread over
 * the table without reading the font again. Equalizing differs in that it edits the glyph itself,
 * through a command performed with the manager.
 */
#include "app/metrics/line_edits.h"

#include "app/metrics/text_line_spelling.h"
#include "app/undo/commands.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::metrics {
namespace {

constexpr int16_t kCommandEqualize = 580;

ObjRef CopyOfLine(ObjRef line) {
  const ObjRef copy = static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew));
  for (int32_t i = 0; line != kNullObject && i < MListSize(line); ++i) MListInsLast(copy, MListAt(line, i));
  return Retain(copy);
}

int32_t CodeAt(ObjRef line, int32_t index) {
  const ObjRef glyph = MListAt(line, index);
  return glyph != kNullObject ? TagLong(glyph, kTagCharNum) : -1;
}

}  // namespace

ObjRef LineWithSteppedGlyph(ObjRef font, ObjRef line, int32_t index, int32_t delta) {
  if (font == kNullObject || line == kNullObject || index < 0 || index >= MListSize(line)) return kNullObject;
  const int32_t count = TagLong(font, kTagMaxChars);
  if (count <= 0) return kNullObject;
  // 64 bits keep a huge step from overflowing. With 256 codes, 250 + 10 gives 260 and wraps to 4,
  // and 3 - 5 gives -2 and wraps to 254; 250 + 600 is still 594 after one wrap and is refused.
  int64_t code = int64_t(CodeAt(line, index)) + delta;
  if (code >= count) code -= count;
  if (code < 0) code += count;
  if (code < 0 || code >= count) return kNullObject;  // a step of more than the whole font
  const ObjRef glyph = FontGetChar(font, int32_t(code), nullptr, true);
  const ObjRef copy = CopyOfLine(line);
  MListSetEntry(copy, index, glyph);
  return copy;
}

int32_t FirstGlyphOfText(ObjRef font, std::string_view text) {
  const std::vector<int32_t> glyphs = TextGlyphNumbers(text, FontTextLine(font));
  return glyphs.empty() ? -1 : glyphs.front();
}

ObjRef LineWithTypedGlyph(ObjRef font, ObjRef line, int32_t index, std::string_view text) {
  if (font == kNullObject || line == kNullObject || index < 0 || index >= MListSize(line)) return kNullObject;
  const int32_t code = FirstGlyphOfText(font, text);
  if (code < 0 || code == CodeAt(line, index)) return kNullObject;
  const ObjRef copy = CopyOfLine(line);
  MListSetEntry(copy, index, FontGetChar(font, code, nullptr, true));
  return copy;
}

PairStep KerningPairStep(ObjRef font, ObjRef line, int32_t selected, bool backward, bool vertical) {
  const ObjRef table = KerningDictionaryOf(font, vertical);
  if (table == kNullObject || line == kNullObject) return {};
  int16_t left = 0;
  uint16_t right = 0;
  bool found = false;
  // A pair needs a glyph before the selection. Without one the dictionary's first pair is taken,
  // whichever direction was asked for.
  if (selected >= 1 && selected < MListSize(line)) {
    left = int16_t(CodeAt(line, selected - 1));
    right = uint16_t(CodeAt(line, selected));
    found = backward ? GetPrevPair(table, &left, &right) : GetNextPair(table, &left, &right);
    if (!found) found = backward ? GetLastPair(table, &left, &right) : GetFirstPair(table, &left, &right);
  } else {
    found = GetFirstPair(table, &left, &right);
  }
  if (!found) return {};
  // Fetched before the copy is made, so a failure here leaves no retained line behind.
  const ObjRef left_glyph = FontGetChar(font, left, nullptr, true);
  const ObjRef right_glyph = FontGetChar(font, right, nullptr, true);
  const ObjRef copy = CopyOfLine(line);
  if (selected >= 1 && selected < MListSize(line)) {
    MListSetEntry(copy, selected - 1, left_glyph);
    MListSetEntry(copy, selected, right_glyph);
    return {copy, selected};
  }
  // From A B C with the pair T o, a selection of -1 gives T o A B C, while 0 gives T o B C, the
  // first glyph being replaced.
  if (selected < 0 || MListSize(copy) == 0) {
    MListInsFirst(copy, right_glyph);
  } else {
    MListSetEntry(copy, 0, right_glyph);
  }
  MListInsFirst(copy, left_glyph);
  return {copy, 1};
}

// Not a modulo: overshooting by any amount lands on the opposite end. With 5 glyphs, 4 + 1 gives
// 0, and 1 - 3 gives 4, not 3.
int32_t WrappedSelection(int32_t selected, int32_t step, int32_t count) {
  if (count <= 0) return -1;
  const int32_t moved = selected + step;
  if (moved >= count) return 0;
  if (moved < 0) return count - 1;
  return moved;
}

std::vector<ColumnMetrics> LineColumns(ObjRef font, ObjRef line, bool vertical) {
  std::vector<ColumnMetrics> columns;
  for (int32_t i = 0; line != kNullObject && i < MListSize(line); ++i) {
    columns.push_back(ReadColumnMetrics(font, MListAt(line, i), i > 0 ? MListAt(line, i - 1) : kNullObject, vertical));
  }
  return columns;
}

void SetColumnData(std::vector<ColumnMetrics>& columns, int32_t index, const ColumnMetrics& data) {
  if (index < 0 || size_t(index) >= columns.size()) return;
  const int32_t previous_code = index > 0 ? columns[size_t(index) - 1].code : -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    ColumnMetrics& c = columns[i];
    if (c.code != data.code && int32_t(i) != index) continue;
    c.glyph = data.glyph;
    c.code = data.code;
    c.advance = data.advance;
    c.first = data.first;
    c.second = data.second;
    // Kerning belongs to a pair, so both glyphs have to match. In A V T V, editing the V at 1
    // updates the advance at 1 and 3 but the kerning at 1 alone.
    if (index > 0 && i > 0 && columns[i - 1].code == previous_code) c.kern = data.kern;
  }
}

bool EqualizeGlyph(ObjRef manager, ObjRef glyph, bool move_width) {
  if (glyph == kNullObject) return false;
  Rect box;
  CharGetBBox(glyph, &box);
  if (RectNormaliseEmpty(box)) return false;  // no contours: nothing to centre
  // For a box from 100 to 500 and an advance of 700, moving the outline gives 350 - 300 = 50 and
  // sidebearings of 150 each; moving the width gives 600 - 700 = -100, an advance of 600 and
  // sidebearings of 100.
  const Fixed advance = TagReal(glyph, kTagWidth);
  // Centres as halves of each coordinate, so that no sum overflows.
  const Fixed shift = move_width ? box.left + box.right - advance : advance / 2 - (box.left / 2 + box.right / 2);
  if (shift == 0) return false;
  XformRecord move{};
  XformSetTranslate(move, shift, 0);
  EditRequest request;
  request.character = glyph;
  request.kind = ElementKind(move_width ? kTagWidth : kTagPath);
  request.code = move_width ? 0 : kCodeWholeOutline;
  request.transform = &move;
  request.join_tolerance = 0;
  request.target = manager;
  request.number = kCommandEqualize;
  const ObjRef command = CharEditPoints(request);
  // The command is freed here when performing it fails, and left alone otherwise.
  WithCleanupOnFailure([&] { app::undo::DMPerformCommand(manager, command); }, [&] { SendFree(command); });
  return true;
}

}  // namespace app::metrics
