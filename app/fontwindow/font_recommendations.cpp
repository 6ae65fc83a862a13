/*
 * Moves licence metadata between a font, hexadecimal text and a document in memory, and reads and
 * edits the usage recommendations in that document. The sections of one kind share an id, and
 * their first value, the code, tells them apart; a kind without sections carries no
 * recommendation. To change a kind, call SetRecommendationState first, which clears it, and add
 * numbers and texts only when it answers true. The edits stay in the document until
 * StoreFontLicenceDocument hands it to the bridge.
 */
#include "app/fontwindow/font_recommendations.h"

#include <span>
#include <string_view>
#include <vector>

#include "bridge/licence_metadata.h"
#include "bytes/hex_text.h"
#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "epar/epar_table.h"
#include "epar/io_stream.h"
#include "epar/rules.h"
#include "epar/ustring.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"

namespace fontwindow {
namespace {

constexpr uint16_t kTagEpar = 123;
constexpr uint32_t kRecommendationBase = 0x20000;
constexpr size_t kTextByteLimit = 520;  // UTF-16 bytes of a stored text

uint32_t IdOf(int kind) { return kRecommendationBase + static_cast<uint32_t>(kind); }

// The table's bytes are kept as hexadecimal text: the document file keeps texts only up to
// their first zero byte, and the table starts with zeros.
std::string HexOf(std::span<const uint8_t> table) {
  std::string text;
  text.reserve(table.size() * 2);
  for (uint8_t b : table) bytes::AppendHexByte(text, b, bytes::HexCase::kUpper);
  return text;
}

// Empty when the text is not an even run of hexadecimal digits.
std::vector<uint8_t> BytesOfHex(std::string_view text) {
  std::vector<uint8_t> table;
  if (text.size() % 2 != 0) return table;
  table.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int32_t high = bytes::HexDigitValue(static_cast<uint8_t>(text[i]));
    const int32_t low = bytes::HexDigitValue(static_cast<uint8_t>(text[i + 1]));
    // One bad digit discards the whole table, so a caller sees either the complete bytes or none.
    // "4F" gives 4 << 4 | 15 = 79, while "4G" empties the result.
    if (high > 15 || low > 15) return {};
    table.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return table;
}

// The first section of the kind with this code, or null. A null document is accepted, so the
// getters need no check of their own.
epar::SmartPtr<epar::Section> ItemOf(const epar::Document* document, int kind, uint16_t code) {
  if (document == nullptr) return {};
  for (const auto& section : document->sectionList(IdOf(kind))) {
    if (section->value1() == code) return section;
  }
  return {};
}

}  // namespace

epar::SmartPtr<epar::Document> LicenceDocumentOfText(std::string_view text) {
  const std::vector<uint8_t> bytes = BytesOfHex(text);
  // No bytes can mean empty text, an odd length or a bad digit; these cases answer null without
  // reaching the parser.
  return bytes.empty() ? epar::SmartPtr<epar::Document>() : epar::EPARTable::parse(bytes);
}

std::optional<std::string> LicenceTextOfDocument(const epar::SmartPtr<epar::Document>& document) {
  auto stream = epar::IOMStream::newMemoryStream();
  auto table = epar::EPARTable::newEPARTable(document);
  if (!table->write(*stream)) return std::nullopt;
  return HexOf(std::span(stream->buffer(), stream->contentSize()));
}

epar::SmartPtr<epar::Document> LoadFontLicenceDocument(ObjRef font) {
  // The entry is the licence metadata's own dictionary (what the bridge reads from and writes
  // into font files); a hexadecimal text is the form the dialog once kept, still read.
  const ObjRef stored = TagObjectIfKnown(font, kTagEpar);
  // A text that does not parse is passed over, and loading goes on with a new document that the
  // bridge is asked to fill.
  if (stored != kNullObject && IsKindOf(stored, kClassMString)) {
    if (auto document = LicenceDocumentOfText(MStrView(stored))) return document;
  }
  epar::SmartPtr<epar::Document> document = epar::Document::newDocument(epar::EPARTable::kVersion);
  bridge::LoadFontEpar(document, font);
  return document;
}

bool StoreFontLicenceDocument(ObjRef font, const epar::SmartPtr<epar::Document>& document) {
  // A null document is the one case that answers false, before the font is touched.
  if (!document) return false;
  bridge::StoreFontEpar(document, font);
  return true;
}

int16_t RecommendationState(const epar::Document* document, int kind) {
  if (document == nullptr) return 1;
  const auto items = document->sectionList(IdOf(kind));
  if (items.empty()) return 1;
  // The first section decides. That is enough because SetRecommendationState clears the kind
  // before it adds the "not recommended" section, which then stands alone.
  return items.front()->value1() == kNotRecommendedCode ? 2 : 3;
}

RecommendationValue RecommendationRange(int kind, uint16_t code) {
  // The first matching rule with a range wins. The value starts at the minimum and found stays
  // false, so a control has a usable number when the document stores none.
  for (const epar::Rule& rule : epar::recommendationRules()) {
    if (rule.kind == kind && rule.value1 == code && rule.hasRange()) {
      return {static_cast<Fixed>(rule.minimum), static_cast<Fixed>(rule.minimum), static_cast<Fixed>(rule.maximum),
              false};
    }
  }
  return {};
}

RecommendationValue GetRecommendationValue(const epar::Document* document, int kind, uint16_t code) {
  RecommendationValue v = RecommendationRange(kind, code);
  if (const auto item = ItemOf(document, kind, code)) {
    // Only the value is replaced; the limits still come from the rule, and the stored number is
    // not clamped to them.
    v.value = static_cast<Fixed>(item->value2());
    v.found = true;
  }
  return v;
}

std::string GetRecommendationText(const epar::Document* document, int kind, uint16_t code) {
  const auto item = ItemOf(document, kind, code);
  if (!item) return {};
  const auto text = item->string(epar::kPrimaryLanguage);
  if (!text) return {};
  std::string utf8 = text->utf8() != nullptr ? text->utf8() : "";
  // The limit counts UTF-8 bytes, so the cut is made at a prefix length worked out from the text
  // and not at byte 259 itself.
  if (utf8.size() > kRecommendationTextLimit) utf8.resize(bytes::Utf8PrefixLength(utf8, kRecommendationTextLimit));
  return utf8;
}

bool SetRecommendationState(epar::Document* document, int kind, int16_t entry) {
  if (document == nullptr) return false;
  // Clearing comes first for any entry. Entry 1 therefore leaves nothing, entry 2 one section, and
  // entry 3 nothing yet: until the caller adds a value or text, RecommendationState still answers
  // 1.
  document->removeSections(IdOf(kind));
  if (entry == 2) {
    auto item = epar::Section::newSection(IdOf(kind));
    item->setValue1(kNotRecommendedCode);
    document->addSection(item);
  }
  return entry == 3;
}

// Appends without looking for a section with the same code, so the kind must have been cleared
// beforehand or the lookup may find the older number.
void SetRecommendationValue(epar::Document* document, int kind, uint16_t code, Fixed number) {
  if (document == nullptr) return;
  auto item = epar::Section::newSection(IdOf(kind));
  item->setValue1(code);
  // The cast keeps the bits of a negative number: -1.0 is stored as 0xFFFF0000 and
  // GetRecommendationValue casts it back to -1.0.
  item->setValue2(static_cast<uint32_t>(number));
  document->addSection(item);
}

void SetRecommendationText(epar::Document* document, int kind, uint16_t code, const std::string& text) {
  if (document == nullptr) return;
  std::u16string wide = bytes::Utf8ToWide(text);
  // The limit is in bytes and a UTF-16 unit takes two, so at most 520 / 2 = 260 units are kept.
  if (wide.size() * 2 > kTextByteLimit) wide.resize(kTextByteLimit / 2);
  auto item = epar::Section::newSection(IdOf(kind));
  item->setValue1(code);
  item->setString(epar::kPrimaryLanguage, epar::UString::newUString(wide.c_str(), false));
  document->addSection(item);
}

}  // namespace fontwindow
