/*
 * Parses rows of typed glyph text into glyph codes with their source text, and builds class
 * objects or file rows from them. ClassGlyphs is the shared filter: both table walks call it to
 * decide whether a row is usable, number the usable rows only and pass each to a procedure that
 * can stop the walk. The file writers use the walks with make_classes off, so no class objects are
 * created. The list helpers serve document lists whose entries belong together by index.
 */
#include "app/metrics/equivalence_tables.h"

#include <cerrno>
#include <vector>

#include "app/fontwindow/font_names.h"
#include "bytes/utf.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {
namespace {

struct ParsedGlyph {
  int32_t code;
  std::string source;  // the glyph's text as it was typed (UTF-8)
};

// The glyphs of a text that can be in a class: code above 0 and not the space.
std::vector<ParsedGlyph> ClassGlyphs(ObjRef font, const std::string& text) {
  std::vector<ParsedGlyph> out;
  // The parser's start and length are applied to UTF-16 units, so the source is cut from this
  // copy; in UTF-8 an "é" takes two bytes and later offsets would be off.
  const std::u16string wide = bytes::Utf8ToUtf16(text);
  fontwindow::ParseGlyphTextOfFont(text, font, [&](int32_t glyph, size_t start, size_t length) {
    // Classes store 16-bit codes, hence the upper bound. The start test matters because substr
    // throws for a position beyond the end.
    if (glyph <= 0 || glyph == 32 || glyph > 0xFFFF || start > wide.size()) return;
    std::string source = bytes::Utf16ToUtf8(std::u16string_view(wide).substr(start, length));
    std::erase(source, ' ');
    out.push_back({glyph, std::move(source)});
  });
  return out;
}

std::string Joined(const std::vector<ParsedGlyph>& glyphs) {
  std::string out;
  for (const ParsedGlyph& g : glyphs) out += g.source;
  return out;
}

ObjRef ClassOf(uint16_t base, Fixed offset, int32_t flags, const std::vector<ParsedGlyph>& members) {
  const ObjRef item = NewMetricEqu(kClassMEItem, base, offset, flags);
  // The cast loses nothing, as ClassGlyphs has dropped codes above 0xFFFF. Members are added in
  // the order of the text.
  for (const ParsedGlyph& g : members) MEAddChar(item, static_cast<uint16_t>(g.code));
  return item;
}

}  // namespace

std::string ClassGlyphText(ObjRef font, const std::string& text) { return Joined(ClassGlyphs(font, text)); }

std::string ClassMembersText(ObjRef item, const GlyphCodeText& code_text) {
  struct Walk {
    const GlyphCodeText* code_text;
    std::string text;
  } walk{&code_text, {}};
  MEEachEquChar(
      item,
      [](uint16_t start, uint16_t end, void* data, ObjRef) {
        auto& w = *static_cast<Walk*>(data);
        // A code without text adds nothing, so the result can name fewer glyphs than the class
        // holds. The wide counter lets a range end at 0xFFFF.
        for (uint32_t c = start; c <= end; ++c) w.text += (*w.code_text)(int32_t(c));
      },
      &walk);
  return walk.text;
}

// An index beyond the end appends to the next free slot, not to `index`: with 2 entries, index 5
// fills entry 2. Lists kept side by side therefore have to be filled in ascending order.
void PutListEntry(ObjRef list, int32_t index, ObjRef value) {
  if (index < MListSize(list)) {
    MListSetEntry(list, index, value);
  } else {
    MListInsLast(list, value);
  }
}

void PutListText(ObjRef list, int32_t index, const std::string& text) {
  // An existing string object is changed in place and keeps its identity; a new one is made only
  // where there is none.
  if (const ObjRef kept = MListAt(list, index)) return MStrSet(kept, text);
  PutListEntry(list, index, NewMString(kClassMString, text));
}

ObjRef DocumentList(ObjRef document, uint16_t tag) {
  const ObjRef list = document != kNullObject ? TagObjectIfKnown(document, tag) : kNullObject;
  return list != kNullObject && IsKindOf(list, kClassMList) ? list : kNullObject;
}

ObjRef MadeDocumentList(ObjRef document, uint16_t tag, ClassId element) {
  // Something other than a list under the tag counts as no list, so a new list is then put under
  // that tag.
  if (const ObjRef list = DocumentList(document, tag)) return list;
  const ObjRef list = NewMList(kClassMList, element);
  PutObject(document, tag, kTagHandOver, list);
  return list;
}

void RaiseEquFileWriteFailure(int error) {
  // Relies on Failure not returning; otherwise an access error would run on into the second call.
  if (error == EACCES || error == EPERM || error == EROFS) Failure(kErrFileAccessDenied, 0);
  Failure(error == ENOENT ? kErrFileNotFound : kErrNotEnoughMemory, 0);
}

int32_t MetricEquTableForEach(ObjRef font, std::span<const MetricEquRow> rows, const MetricEquRowProc& procedure,
                              bool make_classes) {
  int32_t usable = 0;
  for (const MetricEquRow& row : rows) {
    if (row.base.empty() || row.members.empty()) continue;
    const std::vector<ParsedGlyph> bases = ClassGlyphs(font, row.base);
    if (bases.empty()) continue;
    const std::vector<ParsedGlyph> members = ClassGlyphs(font, row.members);
    if (members.empty()) continue;
    // Only unit offsets depend on the em scale, so percentages are stored as given. The procedure
    // below still receives row.offset as shown in the table.
    Fixed offset = DoubleToFixed(row.offset);
    if (row.flags & kMetEquUnits) offset = InternalToFontUnits(offset);
    const ObjRef item = make_classes ? ClassOf(static_cast<uint16_t>(bases[0].code), offset, row.flags, members)
                                     : kNullObject;
    const bool go_on = !procedure || procedure(usable, item, bases[0].source, bases[0].code, row.offset, row.flags,
                                               Joined(members));
    // Counted before the stop is honoured, so the row that ended the walk is included: a procedure
    // answering false at index 2 yields 3.
    ++usable;
    if (!go_on) break;
  }
  return usable;
}

int32_t KernEquTableForEach(ObjRef font, std::span<const KernEquRow> rows, const KernEquRowProc& procedure,
                            bool make_classes) {
  int32_t usable = 0;
  for (const KernEquRow& row : rows) {
    if (row.first.empty() || row.second.empty()) continue;
    const std::vector<ParsedGlyph> firsts = ClassGlyphs(font, row.first);
    const std::vector<ParsedGlyph> seconds = ClassGlyphs(font, row.second);
    if (firsts.empty() || seconds.empty()) continue;
    const ObjRef first = make_classes ? ClassOf(0, 0, row.first_flags, firsts) : kNullObject;
    const ObjRef second = make_classes ? ClassOf(0, 0, row.second_flags, seconds) : kNullObject;
    // The procedure gets both texts as typed, unlike the metric walk, which passes on the joined
    // sources of the recognised glyphs.
    const bool go_on = !procedure || procedure(usable, first, second, row.first, row.second);
    ++usable;
    if (!go_on) break;
  }
  return usable;
}

GlyphCodeText FontGlyphCodeText(ObjRef font) {
  // The function keeps the font reference, so it may be used only while the font exists. The last
  // argument of FontGetChar is false here, so a lookup adds no glyph to the font.
  return [font](int32_t code) {
    bool created = false;
    const ObjRef glyph = code >= 0 && code <= 0xFFFF ? FontGetChar(font, code, &created, false) : kNullObject;
    int32_t unicode = 0;
    std::string text;
    if (glyph != kNullObject && CharFindUnicode(glyph, &unicode) && unicode > 0 && unicode <= 0x10FFFF) {
      bytes::AppendUtf8(text, char32_t(unicode));
    }
    return text;
  };
}

bool WriteMetricEquFile(const std::string& path, std::span<const MetricEquRow> rows, ObjRef font, int* error) {
  std::vector<MetricEquRow> usable;
  MetricEquTableForEach(
      font, rows,
      [&](int32_t, ObjRef, const std::string& base, int32_t, double offset, int32_t flags, const std::string& members) {
        // The row is rebuilt from what the walk recognised: a base text naming two glyphs is
        // written with the first one only.
        usable.push_back({flags, base, members, offset});
        return true;
      },
      false);
  return WriteEquFile(path, MetricEquFileText(usable), error);
}

bool WriteKernEquFile(const std::string& path, std::span<const KernEquRow> rows, ObjRef font, int* error) {
  std::vector<KernEquRow> usable;
  for (const KernEquRow& row : rows) {
    // The walk's procedure receives neither the side flags nor the row's own index, so each row is
    // tested alone and then copied whole.
    if (KernEquTableForEach(font, std::span<const KernEquRow>(&row, 1), nullptr, false) == 1) usable.push_back(row);
  }
  return WriteEquFile(path, KernEquFileText(usable), error);
}

}  // namespace app::metrics
