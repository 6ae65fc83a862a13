/*
 * Turns sections of a licence document into English sentences. Numeric codes become words through
 * small tables and the catalogue, while the sentence frames are literals here. The font text
 * starts with AppendLicensedFor, and both warning texts end with AppendEulaLinks. A missing
 * permission section drops its sentence, so callers test for the section before asking for its
 * phrase.
 */
#include "app/licence/eula_texts.h"

#include <strings.h>

#include <array>

#include "bytes/utf.h"
#include "epar/vocabulary.h"
#include "ui/platform/services/string_catalog.h"

namespace licence {

namespace {

constexpr std::uint16_t kEulaLanguage = 1033;
constexpr std::uint32_t Permission(std::uint16_t kind) { return epar::sectionId(epar::kPermission, kind); }
constexpr std::uint32_t Information(std::uint16_t kind) { return epar::sectionId(epar::kInformation, kind); }

constexpr std::uint32_t kConversion = Permission(3), kLicensingUnits = Permission(4), kSite = Permission(6);
constexpr std::uint32_t kModifications = Permission(11), kTransfer = Permission(12), kSharing = Permission(13);
constexpr std::uint16_t kSiteAddress = 18, kSiteOrganization = 22;
constexpr std::uint32_t kFullEulaUrl = Information(1), kUpgradeUrl = Information(3);
// A unit section with this value2 gives no count and is skipped; printed through the signed cast
// below it would read -1.
constexpr std::uint32_t kNoUnits = 0xFFFFFFFF;

// The catalogue's text of the key, or the key itself when the catalogue has none.
std::string EulaWord(std::string_view key) {
  std::u16string found;
  // An entry that exists but is empty counts as missing too, so a sentence does not lose its word.
  if (ui::platform::LookupCatalogText(found, u"Localizable", bytes::Utf8ToUtf16(key)) && !found.empty())
    return bytes::Utf16ToUtf8(found);
  return std::string(key);
}

// The key is a catalogue key, not finished text; NameOf passes it through EulaWord.
struct Named {
  std::uint16_t code;
  const char* key;
};
constexpr Named kEmbeddingKinds[] = {{8, "Document"}, {9, "Video"}, {10, "Application"}};
constexpr Named kEmbeddingValues[] = {{2, "No"},        {5, "Displayable"},   {6, "Editable"},
                                      {7, "Installable"}, {8, "Print/Display"}, {9, "Print/Preview"}};
constexpr Named kUnits[] = {{25, "device"}, {26, "printer"}, {27, "server"}, {28, "user"}, {29, "workstation"}};

// An unknown code gives an empty string, which BuildFontWarningText takes as a reason to leave the
// line out.
template <std::size_t N>
std::string NameOf(const Named (&table)[N], std::uint16_t code) {
  for (const Named& n : table)
    if (n.code == code) return EulaWord(n.key);
  return {};
}

// The primary-language text of the first section of the id (with that value1, any when 0).
std::string SectionText(const epar::Document& document, std::uint32_t id,
                        std::uint16_t value1 = 0) {
  epar::SmartPtr<epar::Section> s = document.findSection(id, value1, nullptr);
  if (!s) return {};
  epar::SmartPtr<epar::UString> text = s->string(kEulaLanguage);
  // Either the string object or its UTF-8 pointer may be null, and both cases end as an empty
  // string. The characters are copied into the result before the smart pointers let go.
  const char* utf8 = text ? text->utf8() : nullptr;
  return utf8 != nullptr ? utf8 : "";
}

// The phrase of the first section of the id, when there is one.
std::optional<std::string> FirstPhrase(const epar::Document& document, std::uint32_t id) {
  epar::SmartPtr<epar::Section> s = document.section(id, 0);
  // No section must stay distinct from a section with an ordinary code: PermissionPhrase would
  // answer "may" for a code of 0 and so state a permission the metadata does not give.
  if (!s) return std::nullopt;
  return PermissionPhrase(s->value1());
}

}  // namespace

std::string PermissionPhrase(std::uint16_t value1) {
  switch (value1) {
    case 2:
      return EulaWord("may not");
    case 3:
      return EulaWord("may with conditions");
    case 4:
      return EulaWord("may not with conditions");
    default:
      return EulaWord("may");
  }
}

std::string EmbeddingKindName(std::uint16_t kind) { return NameOf(kEmbeddingKinds, kind); }
std::string EmbeddingValueName(std::uint16_t value1) { return NameOf(kEmbeddingValues, value1); }
std::string LicensingUnitName(std::uint16_t value1) { return NameOf(kUnits, value1); }

// Units follow the order of kUnits, not that of the document, with one section taken per unit
// kind. With code 26 counting 3 and code 27 counting 1, and no translations, units becomes "3
// printers, 1 server". A site alone follows "licensed for" directly; "at" appears only between
// units and site.
bool AppendLicensedFor(std::string& text, const epar::Document& document) {
  std::string units;
  for (const Named& unit : kUnits) {
    epar::SmartPtr<epar::Section> s = document.findSection(kLicensingUnits, unit.code, nullptr);
    if (!s || s->value2() == kNoUnits) continue;
    if (!units.empty()) units += ", ";
    units += std::to_string(std::int32_t(s->value2())) + " " + LicensingUnitName(unit.code);
    // The English plural is added to whatever word the catalogue gave; counts of 0 and 1 stay
    // singular.
    if (s->value2() > 1) units += "s";
  }
  std::string site = SectionText(document, kSite, kSiteOrganization);
  // The address stands in only when the organization has no text.
  if (site.empty()) site = SectionText(document, kSite, kSiteAddress);
  if (units.empty() && site.empty()) return false;
  text += "This font is licensed for";
  if (!units.empty()) text += " " + units;
  if (!units.empty() && !site.empty()) text += " at";
  if (!site.empty()) text += " " + site;
  text += ".\n\n";
  // Differs from whether text was appended: a site without units adds a sentence yet answers
  // false.
  return !units.empty();
}

// The first sentence is appended even when no address is known, so neither warning text can come
// out empty.
void AppendEulaLinks(std::string& text, const epar::Document& document) {
  const std::string full = SectionText(document, kFullEulaUrl);
  const std::string upgrade = SectionText(document, kUpgradeUrl);
  text += "Please consult the full EULA " + (full.empty() ? std::string() : "(" + full + ")") + " for details";
  if (!upgrade.empty()) text += " and (" + upgrade + ") for license upgrade information";
  text += ".\n";
}

std::string BuildFontWarningText(const epar::Document& document) {
  std::string text;
  AppendLicensedFor(text, document);
  // Each kind serves twice, as the permission's section number and as the code looked up in
  // kEmbeddingKinds. Kind 9 with value1 2 gives "No embedding is allowed for Video.", so the same
  // frame also carries a prohibition.
  for (std::uint16_t kind : {8, 9, 10}) {
    epar::SmartPtr<epar::Section> s = document.section(Permission(kind), 0);
    if (!s) continue;
    const std::string value = EmbeddingValueName(s->value1());
    if (!value.empty()) text += value + " embedding is allowed for " + EmbeddingKindName(kind) + ".\n";
  }
  text += "\n";
  if (document.sectionCount(kConversion) > 0) {
    for (std::uint32_t i = 0; i < document.sectionCount(kConversion); ++i) {
      epar::SmartPtr<epar::Section> s = document.section(kConversion, i);
      epar::SmartPtr<epar::UString> target = s->string(kEulaLanguage);
      const char* utf8 = target ? target->utf8() : nullptr;
      // A conversion without target text ends the list; those after it are not printed.
      if (utf8 == nullptr) break;
      text += "This font " + PermissionPhrase(s->value1()) + " be converted to " + utf8 + ".\n";
    }
    text += "\n";
  }
  const std::pair<std::uint32_t, const char*> lines[] = {
      {kModifications, "This font %s be modified.\n"},
      {kSharing, "This font %s be shared.\n"},
      {kTransfer, "The license for this font %s be transferred.\n"},
  };
  // The form is split around its "%s", and at + 2 skips those two characters, so every form in the
  // table must contain it. A sharing section with value1 2 gives "This font may not be shared."
  for (const auto& [id, form] : lines) {
    const std::optional<std::string> phrase = FirstPhrase(document, id);
    if (!phrase) continue;
    const std::string_view f(form);
    const std::size_t at = f.find("%s");
    text += std::string(f.substr(0, at)) + *phrase + std::string(f.substr(at + 2));
  }
  text += "\n";
  AppendEulaLinks(text, document);
  return text;
}

std::string BuildGlyphWarningText(const epar::Document& document) {
  std::string text;
  if (const std::optional<std::string> phrase = FirstPhrase(document, kModifications))
    text += "This font " + *phrase + " be edited.\n";
  text += "\n";
  AppendEulaLinks(text, document);
  return text;
}

std::string BuildFontWarningTitle(const std::string& name, const std::string& notice) {
  std::string title = name;
  if (notice.empty()) return title;
  std::string word = EulaWord("copyright");
  if (notice.size() >= word.size() && strncasecmp(notice.c_str(), word.c_str(), word.size()) == 0) word.clear();
  return title + ", " + word + " " + notice;
}

}  // namespace licence
