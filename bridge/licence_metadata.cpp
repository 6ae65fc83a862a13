/*
 * Moves licence metadata between an epar::Document and a tree of dictionaries kept on the font.
 * Import parses a file into a document, which StoreFontEpar flattens into parallel dictionaries
 * joined by a section key; export has LoadFontEpar rebuild the sections from them into a new
 * document and passes that to the manager to write. The two functions mirror each other, so a
 * change of layout in one needs the same change in the other. OpenedFileLicence keeps one parsed
 * document, from which each opened font gets dictionaries of its own.
 */
#include "bridge/licence_metadata.h"

#include <cstring>
#include <vector>

#include "epar/manager.h"
#include "fontlib/formats/font_file_kind.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "epar/ustring.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace bridge {

namespace {

// These numbers are saved with the document as keys of the entry, so renumbering them would make
// entries already stored unreadable.
enum EntryKey : int32_t { kIds = 1, kValues1 = 2, kValues2 = 3, kTexts = 4 };
constexpr std::uint32_t kRemoteEparUrl = 0x00030002;
constexpr std::uint16_t kPrimaryLanguage = 1033;

// The member of the entry under the key, or none.
ObjRef Member(ObjRef entry, int32_t key) {
  // A null entry answers none before its kind is asked for, so lookups can be chained over parts
  // an entry lacks.
  uint32_t value = 0;
  return entry != kNullObject && FlatDictFind(entry, DictKindOf(entry), uint32_t(key), &value) ? ObjRef(value)
                                                                                                  : kNullObject;
}

epar::SmartPtr<epar::UString> Path(const std::string& path) { return epar::UString::newUString(path.c_str(), false); }

std::vector<std::pair<uint32_t, uint32_t>> Entries(ObjRef dict) {
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  // No dictionary counts as an empty one: an entry without ids gives no sections, and a section
  // without texts gives no strings.
  if (dict == kNullObject) return entries;
  FlatDictForAll(
      dict, DictKindOf(dict),
      [](uint32_t key, uint32_t value, void* out, ObjRef) -> intptr_t {
        static_cast<std::vector<std::pair<uint32_t, uint32_t>>*>(out)->emplace_back(key, value);
        return 0;
      },
      &entries, true, dict);
  return entries;
}

}  // namespace

void StoreFontEpar(const epar::SmartPtr<epar::Document>& document, ObjRef font) {
  if (font == kNullObject) return;
  // The old entry goes before the document is looked at, so a null document or one without
  // sections clears the font's metadata.
  if (TagKnown(font, kTagEpar)) RemoveTag(font, kTagEpar);
  if (!document || document->sectionTotal() == 0) return;
  const ObjRef entry = NewDict(kClassLODict, 0);
  const ObjRef ids = NewDict(kClassLLDict, 0), values1 = NewDict(kClassLLDict, 0), values2 = NewDict(kClassLLDict, 0);
  const ObjRef texts = NewDict(kClassLODict, 0);
  Send(entry, kMsgLODictPut, int32_t(kIds), ids);
  Send(entry, kMsgLODictPut, int32_t(kValues1), values1);
  Send(entry, kMsgLODictPut, int32_t(kValues2), values2);
  Send(entry, kMsgLODictPut, int32_t(kTexts), texts);
  PutObject(font, kTagEpar, kTagHandOver, entry);

  // Section keys are the sections' places in the document's insertion order.
  epar::SmartPtr<epar::Document::SectionEnumerator> sections = document->allSections();
  // Keying by place rather than by id keeps sections that share an id apart: two with the same id
  // get keys 0 and 1, and both stay.
  int32_t key = 0;
  for (epar::SmartPtr<epar::Section> section = sections->next(); section; section = sections->next(), ++key) {
    Send(ids, kMsgLLDictPut, key, int32_t(section->id()));
    Send(values1, kMsgLLDictPut, key, int32_t(section->value1()));
    Send(values2, kMsgLLDictPut, key, int32_t(section->value2()));
    ObjRef sectionTexts = kNullObject;
    for (const auto& [language, text] : section->stringMap()) {
      const char* utf8 = text ? text->utf8() : nullptr;
      if (utf8 == nullptr || *utf8 == '\0') continue;
      // The section's dictionary is made at its first non-empty text; a section without one has no
      // key in texts, which LoadFontEpar reads as no strings.
      if (sectionTexts == kNullObject) {
        sectionTexts = NewDict(kClassLODict, 0);
        Send(texts, kMsgLODictPut, key, sectionTexts);
      }
      Send(sectionTexts, kMsgLODictPut, int32_t(language), NewMString(kClassMString, utf8));
    }
  }
}

// Sections are added to what the document already holds, so a caller wanting only the font's own
// passes a new document, as ExportEPAR does.
void LoadFontEpar(const epar::SmartPtr<epar::Document>& document, ObjRef font) {
  if (!document || font == kNullObject || !TagKnown(font, kTagEpar)) return;
  const ObjRef entry = TagObject(font, kTagEpar);
  if (entry == kNullObject || !IsKindOf(entry, kClassDict)) return;
  const ObjRef ids = Member(entry, kIds), values1 = Member(entry, kValues1), values2 = Member(entry, kValues2);
  const ObjRef texts = Member(entry, kTexts);
  // The ids decide which sections exist; a key found only in the other dictionaries is never
  // visited.
  for (const auto& [key, id] : Entries(ids)) {
    epar::SmartPtr<epar::Section> section = epar::Section::newSection(id);
    uint32_t value = 0;
    // The setters run only after a successful find, so a section missing one value does not take
    // over the other's number. The first value is cut to 16 bits: a stored 0x12345 would be set as
    // 0x2345.
    if (values1 != kNullObject && FlatDictFind(values1, DictKindOf(values1), key, &value))
      section->setValue1(std::uint16_t(value));
    if (values2 != kNullObject && FlatDictFind(values2, DictKindOf(values2), key, &value)) section->setValue2(value);
    const ObjRef sectionTexts = Member(texts, int32_t(key));
    for (const auto& [language, string] : Entries(sectionTexts)) {
      if (string == 0 || !IsKindOf(ObjRef(string), kClassMString)) continue;
      const std::string_view utf8 = MStrView(ObjRef(string));
      if (utf8.empty()) continue;
      // The view need not end in a null character, so it is copied into a std::string to get a
      // terminated one.
      epar::SmartPtr<epar::UString> text = epar::UString::newUString(std::string(utf8).c_str(), false);
      if (text->length() > 0) section->setString(std::uint16_t(language), text);
    }
    document->addSection(section);
  }
}

void StoreFontEparHandle(void* document, ObjRef font) {
  if (document != nullptr) StoreFontEpar(epar::SmartPtr<epar::Document>(static_cast<epar::Document*>(document)), font);
}

void LoadFontEparHandle(ObjRef font, void* document) {
  if (document != nullptr) LoadFontEpar(epar::SmartPtr<epar::Document>(static_cast<epar::Document*>(document)), font);
}

std::string RemoteEparAddress(const epar::Document& document) {
  epar::SmartPtr<epar::Section> remote = document.section(kRemoteEparUrl, 0);
  if (!remote) return {};
  epar::SmartPtr<epar::UString> text = remote->string(kPrimaryLanguage);
  const char* utf8 = text ? text->utf8() : nullptr;
  return utf8 != nullptr ? utf8 : "";
}

int ImportEPAR(ObjRef font, const std::string& path) {
  epar::SmartPtr<epar::Document> document;
  epar::SmartPtr<epar::UString> file = Path(path);
  const int code = epar::EPARManager::instance().importFromFile(file.get(), document);
  // Returning here, before StoreFontEpar removes the old entry, is what preserves the font's
  // metadata on failure.
  if (code != epar::kOk) return code;
  StoreFontEpar(document, font);
  return epar::kOk;
}

const epar::SmartPtr<epar::Document>& OpenedFileLicence::Metadata() {
  if (!read_) {
    // Set before the attempt, so a failed read is remembered too and the file is not tried again.
    read_ = true;
    epar::EPARManager& manager = epar::EPARManager::instance();
    // Qualified because plain Path would name the class's own accessor here.
    epar::SmartPtr<epar::UString> file = bridge::Path(path_);
    if (!manager.fileMayHoldMetadata(path_) || manager.importFromFile(file.get(), document_) != epar::kOk)
      document_ = nullptr;
  }
  return document_;
}

void ImportEparOfOpenedFonts(ObjRef fonts, OpenedFileLicence& licence) {
  const int32_t kind = fontlib::DetectFontFileKind(licence.Path().c_str());
  if (fonts == kNullObject || (kind != fontlib::kFileKindTrueType && kind != fontlib::kFileKindOpenType &&
                               kind != fontlib::kFileKindCollection)) {
    return;
  }
  // A file without metadata leaves each font as it was.
  const epar::SmartPtr<epar::Document>& document = licence.Metadata();
  // StoreFontEpar would take a null document as an order to remove the entry.
  if (!document) return;
  if (!IsKindOf(fonts, kClassOidArray)) {
    StoreFontEpar(document, fonts);
    return;
  }
  for (int32_t i = 0; i < ArrayGetCount(fonts); ++i) StoreFontEpar(document, OidArrayGet(fonts, std::uint16_t(i)));
}

int ExportEPAR(ObjRef font, const std::string& path) {
  if (font == kNullObject || !TagKnown(font, kTagEpar)) return epar::kOk;
  epar::SmartPtr<epar::Document> document;
  const int made = epar::EPARManager::instance().createDocument(document);
  if (made != epar::kOk) return made;
  LoadFontEpar(document, font);
  epar::SmartPtr<epar::UString> file = Path(path);
  return epar::EPARManager::instance().exportStoredToFile(file.get(), document.get());
}

}  // namespace bridge
