// The usage recommendations a font's licence metadata carries: for each of eighteen kinds of
// treatment, nothing, "not recommended", or recommended within limits given as value codes
// with a 16.16 number or a text. The metadata document is read from the font's `EPAR` entry
// (the binary licence-metadata table as hexadecimal text) and written back there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "epar/document.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace fontwindow {

inline constexpr uint16_t kNotRecommendedCode = 1;
inline constexpr uint16_t kUnkernBelowCode = 31;
inline constexpr size_t kRecommendationTextLimit = 259;

// The stored text of a licence-metadata table and back: null when the text is not an even run
// of hexadecimal digits holding a readable table; none when the document does not fit the
// table's format.
epar::SmartPtr<epar::Document> LicenceDocumentOfText(std::string_view text);
std::optional<std::string> LicenceTextOfDocument(const epar::SmartPtr<epar::Document>& document);

// The font's licence metadata, an empty document when it has none or its bytes are not a
// readable table.
epar::SmartPtr<epar::Document> LoadFontLicenceDocument(ObjRef font);
// Writes the document into the font's `EPAR` entry; false (the font untouched) when the
// document does not fit the table's format.
bool StoreFontLicenceDocument(ObjRef font, const epar::SmartPtr<epar::Document>& document);

// Popup entries: 1 no recommendation, 2 not recommended, 3 recommended.
int16_t RecommendationState(const epar::Document* document, int kind);
struct RecommendationValue {
  Fixed value = 0, minimum = 0, maximum = 0;
  bool found = false;
};
// The number stored under the code with the code's range; the minimum when absent.
RecommendationValue GetRecommendationValue(const epar::Document* document, int kind, uint16_t code);
// The range of a value code in the metadata's range table ({0, 0} when it has none).
RecommendationValue RecommendationRange(int kind, uint16_t code);
std::string GetRecommendationText(const epar::Document* document, int kind, uint16_t code);
// Removes the kind's items; "not recommended" adds its one item. True only for entry 3.
bool SetRecommendationState(epar::Document* document, int kind, int16_t entry);
void SetRecommendationValue(epar::Document* document, int kind, uint16_t code, Fixed number);
void SetRecommendationText(epar::Document* document, int kind, uint16_t code, const std::string& text);

}  // namespace fontwindow
