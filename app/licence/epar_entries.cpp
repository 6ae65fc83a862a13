#include "app/licence/epar_entries.h"

#include "epar/handle_api.h"

namespace licence {

void SetEparEntry(epar::Document& document, std::uint32_t id, std::uint16_t value, std::uint32_t value2,
                  const std::string& text) {
  epar::SmartPtr<epar::Section> section = document.findSection(id, value, nullptr);
  if (!section) {
    section = epar::Section::newSection(id);
    document.addSection(section);
  }
  if (value != 0) section->setValue1(value);
  section->setValue2(value2);
  if (text.empty()) {
    section->removeString(epar::kPrimaryLanguage);
  } else {
    section->setString(epar::kPrimaryLanguage, epar::UString::newUString(text.c_str(), false));
  }
}

void RemoveEparEntry(epar::Document& document, std::uint32_t id, std::uint16_t value) {
  if (epar::SmartPtr<epar::Section> section = document.findSection(id, value, nullptr)) document.removeSection(section);
}

EparEntry GetEparEntry(const epar::Document& document, std::uint32_t id, std::uint16_t value, bool withRange) {
  EparEntry entry;
  if (withRange) epar::GetEparValueRange(id, value, &entry.minimum, &entry.maximum);
  epar::SmartPtr<epar::Section> section = document.findSection(id, value, nullptr);
  if (!section) return entry;
  entry.found = true;
  entry.value1 = section->value1();
  entry.value2 = section->value2();
  if (epar::UString* text = epar::primaryText(*section)) {
    if (const char* utf8 = text->utf8()) entry.text = utf8;
    // Cut on a character boundary, never inside one.
    if (entry.text.size() > kEntryTextLimit) {
      std::size_t end = kEntryTextLimit;
      while (end > 0 && (static_cast<unsigned char>(entry.text[end]) & 0xC0) == 0x80) --end;
      entry.text.resize(end);
    }
  }
  return entry;
}

}  // namespace licence
