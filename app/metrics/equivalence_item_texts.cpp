/*
 * Finds a class object in the current document's class lists and reads or writes the text at the
 * same index of the list beside it. Both accessors go through PlaceOf, and the index is the only
 * link between class and text, so whatever reorders a class list has to reorder its text list as
 * well. InstallEquivalenceItemTexts hands the functions to the class model.
 */
#include "app/metrics/equivalence_item_texts.h"

#include "app/documents/document_view.h"
#include "app/metrics/equivalence_tables.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"

namespace app::metrics {
namespace {

// Document tags: each class list and the list of texts beside it.
struct TextTable {
  uint16_t classes, texts;
};
constexpr TextTable kTables[] = {{43, 120}, {33, 118}, {34, 119}};

struct Place {
  ObjRef document = kNullObject;
  uint16_t texts = 0;
  int32_t index = -1;
};

// Compares object references, so a class with equal content but another identity is not found. The
// null document of the empty Place is what both callers test.
Place PlaceOf(ObjRef item) {
  const ObjRef font = documents::CurrentFont();
  const ObjRef document = font != kNullObject ? TagObjectIfKnown(font, kTagDocument) : kNullObject;
  if (document == kNullObject || item == kNullObject) return {};
  for (const TextTable& table : kTables) {
    const ObjRef classes = TagObjectIfKnown(document, table.classes);
    if (classes == kNullObject || !IsKindOf(classes, kClassMList)) continue;
    for (int32_t i = 0; i < MListSize(classes); ++i) {
      if (MListAt(classes, i) == item) return {document, table.texts, i};
    }
  }
  return {};
}

}  // namespace

std::string MetricEquItemText(ObjRef item) {
  const Place place = PlaceOf(item);
  if (place.document == kNullObject) return {};
  const ObjRef texts = TagObjectIfKnown(place.document, place.texts);
  const ObjRef text = texts != kNullObject ? MListAt(texts, place.index) : kNullObject;
  return text != kNullObject ? std::string(MStrView(text)) : std::string();
}

void MetricEquSetItemText(ObjRef item, const std::string& text) {
  const Place place = PlaceOf(item);
  if (place.document == kNullObject) return;
  ObjRef texts = TagObjectIfKnown(place.document, place.texts);
  if (texts == kNullObject) {
    texts = NewMList(kClassMList, kClassMString);
    PutObject(place.document, place.texts, kTagHandOver, texts);
  }
  while (MListSize(texts) <= place.index) MListInsLast(texts, NewMString(kClassMString, ""));
  // The loop above leaves at least index + 1 entries: with one entry and index 3 it adds three.
  // The entry can still be null, and then a new string takes its slot.
  if (const ObjRef kept = MListAt(texts, place.index)) {
    MStrSet(kept, text);
  } else {
    MListSetEntry(texts, place.index, NewMString(kClassMString, text));
  }
}

std::string NormaliseEquivalenceText(const std::string& text) {
  return ClassGlyphText(documents::CurrentFont(), text);
}

void InstallEquivalenceItemTexts() {
  SetMetricEquTextService({MetricEquItemText, NormaliseEquivalenceText, MetricEquSetItemText});
}

}  // namespace app::metrics
