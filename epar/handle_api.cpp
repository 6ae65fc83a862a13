/*
 * Offers documents and sections to callers as plain handles with integer results, passing the work
 * on to the manager and the objects themselves. A handle is the object's own address. Handles from
 * the New and Read functions carry a reference that the caller gives back through the matching
 * Release function, whereas section handles from Get, Find and Select are borrowed and carry none.
 * Null arguments are mostly answered with kHandleMissing before anything is touched, and manager
 * calls return the manager's own code unchanged.
 */
#include "epar/handle_api.h"

#include <algorithm>
#include <vector>

#include "epar/manager.h"

namespace epar {

namespace {

// Undoes the conversion to a bare pointer made when the handle was given out, so a handle must
// come from a pointer of exactly this type. Nothing here can detect a section passed as a
// document.
Document* AsDocument(DocumentHandle handle) { return static_cast<Document*>(handle); }
Section* AsSection(SectionHandle handle) { return static_cast<Section*>(handle); }

// Hands a held object to the caller with one reference of its own.
template <class T>
void* Give(const SmartPtr<T>& held) {
  if (!held) return nullptr;
  // The caller's SmartPtr drops its reference when it goes out of scope; this extra one keeps the
  // object alive until the handle is released.
  held->addRef();
  return held.get();
}

SmartPtr<UString> Text(const char16_t* text) {
  // Null stays a null pointer instead of becoming an empty string, so the manager can tell "no
  // password" from an empty one.
  return text != nullptr ? UString::newUString(text, false) : SmartPtr<UString>();
}

// A selector has the category in its high 16 bits and the rest of a section id in its low 16.
// 0x00030002 names one id, while 0x00030000 names the whole of category 3.
std::uint16_t CategoryOf(std::uint32_t selector) { return std::uint16_t(selector >> 16); }
bool IsId(std::uint32_t selector) { return (selector & 0xFFFF) != 0; }

// The sections the selector names, in the document's order.
std::vector<SmartPtr<Section>> Selected(const Document& document, std::uint32_t selector, bool zeroIsAll) {
  // Zero means every section only when zeroIsAll is set; otherwise it falls through to category 0.
  SmartPtr<Document::SectionEnumerator> all = selector == 0 && zeroIsAll ? document.allSections()
                                              : IsId(selector)          ? document.sections(selector)
                                                                        : document.categorySections(CategoryOf(selector));
  std::vector<SmartPtr<Section>> out;
  for (SmartPtr<Section> s = all->next(); s; s = all->next()) out.push_back(s);
  return out;
}

EPARManager& Manager() { return EPARManager::instance(); }

}  // namespace

int EparNewDocument(DocumentHandle* out) {
  if (out == nullptr) return kHandleMissing;
  SmartPtr<Document> held;
  const int code = Manager().createDocument(held);
  // The handle is set on success alone; after a failure the caller's variable keeps its old value.
  if (code == kOk) *out = Give(held);
  return code;
}

int EparReleaseDocument(DocumentHandle* document) {
  if (document == nullptr || *document == nullptr) return kHandleMissing;
  // Gives back one reference, so the document lives on if something else still holds it. Clearing
  // the variable makes a second call with it return kHandleMissing.
  AsDocument(*document)->release();
  *document = nullptr;
  return kHandleOk;
}

int EparReadFile(const char* path, DocumentHandle* out) {
  if (path == nullptr || out == nullptr) return kHandleMissing;
  SmartPtr<Document> held;
  SmartPtr<UString> file = UString::newUString(path, false);
  const int code = Manager().importFromFile(file.get(), held);
  if (code == kOk) *out = Give(held);
  return code;
}

int EparReadMemory(const std::uint8_t* data, std::uint32_t length, DocumentHandle* out) {
  if (data == nullptr || out == nullptr) return kHandleMissing;
  SmartPtr<Document> held;
  const int code = Manager().importFromMemory(data, length, held);
  if (code == kOk) *out = Give(held);
  return code;
}

int EparWriteFile(const char* path, DocumentHandle document, const char16_t* password) {
  if (path == nullptr || document == nullptr) return kHandleMissing;
  // Holds a reference of its own for the length of the call, on top of the caller's.
  SmartPtr<Document> held(AsDocument(document));
  SmartPtr<UString> file = UString::newUString(path, false);
  SmartPtr<UString> typed = Text(password);
  return Manager().exportToFile(file.get(), held.get(), typed.get());
}

int EparExportMemory(std::uint8_t** out, DocumentHandle document, const char16_t* password, std::uint32_t* length) {
  if (out == nullptr || document == nullptr || length == nullptr) return kHandleMissing;
  SmartPtr<Document> held(AsDocument(document));
  SmartPtr<UString> typed = Text(password);
  // The manager sets both the buffer and its length; the caller needs the two again for
  // EparFreeBuffer().
  return Manager().exportToMemory(out, held.get(), typed.get(), length);
}

int EparExportXml(const char* path, DocumentHandle document) {
  if (path == nullptr || document == nullptr) return kHandleMissing;
  SmartPtr<Document> held(AsDocument(document));
  SmartPtr<UString> file = UString::newUString(path, false);
  return Manager().exportXml(file.get(), held.get());
}

int EparChangePassword(DocumentHandle document, const char16_t* newPassword, const char16_t* currentPassword) {
  if (document == nullptr) return kHandleMissing;
  SmartPtr<Document> held(AsDocument(document));
  // Either password may be null and is then passed on as null; the manager decides what that
  // means.
  SmartPtr<UString> next = Text(newPassword), current = Text(currentPassword);
  return Manager().setPassword(held.get(), next.get(), current.get());
}

int EparPasswordDigest(const char16_t* password, char16_t* buffer, std::uint32_t size) {
  if (buffer == nullptr || size == 0) return kHandleMissing;
  SmartPtr<UString> typed = Text(password);
  SmartPtr<UString> digest = Manager().hashPassword(typed.get());
  const char16_t* text = digest ? digest->utf16() : nullptr;
  // An empty digest counts as a failure too, and the buffer is then left untouched.
  if (text == nullptr || *text == 0) return kHandleMissing;
  std::uint32_t n = 0;
  // Stops one short of the size to leave room for the closing zero: size 5 takes at most 4 units.
  // A longer digest is cut and the result is still kHandleOk.
  for (; text[n] != 0 && n + 1 < size; ++n) buffer[n] = text[n];
  buffer[n] = 0;
  return kHandleOk;
}

int EparFreeBuffer(std::uint8_t** buffer, std::uint32_t size) { return Manager().freeBuffer(buffer, size); }

int EparCountSections(DocumentHandle document, std::uint32_t selector, std::uint32_t* count) {
  if (document == nullptr || count == nullptr) return kHandleMissing;
  // Selector 0 counts the sections of category 0 here, unlike in EparForEachSection(), where it
  // stands for all sections.
  const Document& d = *AsDocument(document);
  *count = IsId(selector) ? d.sectionCount(selector) : d.categorySectionCount(CategoryOf(selector));
  return kHandleOk;
}

int EparGetSection(DocumentHandle document, SectionHandle* out, std::uint32_t selector, std::uint32_t index) {
  if (document == nullptr || out == nullptr) return kHandleMissing;
  const Document& d = *AsDocument(document);
  // The index counts among the matching sections, not through the whole document. The handle is
  // borrowed: releasing it would take away a reference the caller does not own.
  SmartPtr<Section> s = IsId(selector) ? d.section(selector, index) : d.categorySection(CategoryOf(selector), index);
  if (!s) return kHandleNoSection;
  *out = s.get();
  return kHandleOk;
}

int EparFindSection(DocumentHandle document, SectionHandle* out, std::uint32_t id, std::uint16_t value1) {
  if (document == nullptr || out == nullptr) return kHandleMissing;
  SmartPtr<Section> s = AsDocument(document)->findSection(id, value1, nullptr);
  if (!s) return kHandleNoSection;
  *out = s.get();
  return kHandleOk;
}

int EparSelectSection(DocumentHandle document, SectionHandle* out, std::uint32_t id, std::uint16_t value1) {
  if (document == nullptr || out == nullptr) return kHandleMissing;
  // Finding no section is not an error: the result is kHandleOk and the caller's variable stays as
  // it was, so it should be set to null beforehand.
  SmartPtr<Section> s = Manager().effectiveSection(AsDocument(document), id, value1);
  if (s) *out = s.get();
  return kHandleOk;
}

int EparForEachSection(DocumentHandle document, std::uint32_t selector, SectionProcedure procedure, void* data) {
  if (document == nullptr || procedure == nullptr) return kHandleMissing;
  SmartPtr<Document> held(AsDocument(document));
  // Walks a list collected in advance, with a reference to each section, so the procedure may add
  // or remove sections, or release its document handle, without upsetting the loop. A section
  // added meanwhile is not visited. Returning false ends the walk early, still with kHandleOk.
  for (const SmartPtr<Section>& s : Selected(*held, selector, true))
    if (!procedure(document, s.get(), data)) break;
  return kHandleOk;
}

int EparNewSection(std::uint32_t id, SectionHandle* out) {
  if (out == nullptr) return kHandleMissing;
  *out = Give(Section::newSection(id));
  return kHandleOk;
}

int EparReleaseSection(SectionHandle* section) {
  if (section == nullptr || *section == nullptr) return kHandleMissing;
  // Meant for handles from EparNewSection(), which own a reference.
  AsSection(*section)->release();
  *section = nullptr;
  return kHandleOk;
}

int EparAddSection(DocumentHandle document, SectionHandle section) {
  if (document == nullptr || section == nullptr) return kHandleMissing;
  // Adding does not use up the caller's reference: a section from EparNewSection() must still be
  // released afterwards.
  return AsDocument(document)->addSection(SmartPtr<Section>(AsSection(section))) ? kHandleOk : kHandleAlreadyAdded;
}

int EparRemoveSection(DocumentHandle document, SectionHandle section) {
  if (document == nullptr || section == nullptr) return kHandleMissing;
  // The temporary SmartPtr keeps the section alive during the removal. A borrowed handle may be
  // dead afterwards, if the document held the last reference.
  return AsDocument(document)->removeSection(SmartPtr<Section>(AsSection(section))) ? kHandleOk : kHandleNoSection;
}

int EparRemoveSections(DocumentHandle document, std::uint32_t id) {
  if (document == nullptr) return kHandleMissing;
  // Succeeds whether or not the document had sections with this id.
  AsDocument(document)->removeSections(id);
  return kHandleOk;
}

int EparReplaceSection(DocumentHandle document, SectionHandle section, bool byCategory, std::uint32_t index) {
  if (document == nullptr || section == nullptr) return kHandleMissing;
  SmartPtr<Section> held(AsSection(section));
  // The flag decides whether the index counts sections by category or by id.
  const bool done = byCategory ? AsDocument(document)->replaceCategorySectionAt(held, index)
                               : AsDocument(document)->replaceSectionAt(held, index);
  return done ? kHandleOk : kHandleNoSection;
}

int EparGetSectionId(SectionHandle section, std::uint32_t* id) {
  if (section == nullptr || id == nullptr) return kHandleMissing;
  *id = AsSection(section)->id();
  return kHandleOk;
}

int EparGetValue1(SectionHandle section, std::uint16_t* value) {
  if (section == nullptr || value == nullptr) return kHandleMissing;
  *value = AsSection(section)->value1();
  return kHandleOk;
}

int EparSetValue1(SectionHandle section, std::uint16_t value) {
  if (section == nullptr) return kHandleMissing;
  // Stored without a range check; GetEparValueRange() tells which limits apply to value2 for a
  // given id and value1.
  AsSection(section)->setValue1(value);
  return kHandleOk;
}

int EparGetValue2(SectionHandle section, std::uint32_t* value) {
  if (section == nullptr || value == nullptr) return kHandleMissing;
  *value = AsSection(section)->value2();
  return kHandleOk;
}

int EparSetValue2(SectionHandle section, std::uint32_t value) {
  if (section == nullptr) return kHandleMissing;
  AsSection(section)->setValue2(value);
  return kHandleOk;
}

int EparGetText(SectionHandle section, char16_t* buffer, std::uint32_t size, std::uint16_t language) {
  if (section == nullptr || buffer == nullptr || size == 0) return kHandleMissing;
  SmartPtr<UString> text = AsSection(section)->string(language);
  const char16_t* units = text ? text->utf16() : nullptr;
  // A missing text gives the same code as a missing argument. An empty text is fine and yields
  // just the closing zero.
  if (units == nullptr) return kHandleMissing;
  std::uint32_t n = 0;
  // Cuts a text that does not fit, in the same way as EparPasswordDigest(), without reporting it.
  for (; units[n] != 0 && n + 1 < size; ++n) buffer[n] = units[n];
  buffer[n] = 0;
  return kHandleOk;
}

int EparSetText(SectionHandle section, const char16_t* text, std::uint16_t language) {
  if (section == nullptr || text == nullptr) return kHandleMissing;
  AsSection(section)->setString(language, UString::newUString(text, false));
  return kHandleOk;
}

int EparRemoveText(SectionHandle section, std::uint16_t language) {
  if (section == nullptr) return kHandleMissing;
  return AsSection(section)->removeString(language) ? kHandleOk : kHandleNoText;
}

int EparForEachText(SectionHandle section, TextProcedure procedure, void* data) {
  if (section == nullptr || procedure == nullptr) return kHandleMissing;
  SmartPtr<Section> held(AsSection(section));
  // A copy of the map, so the procedure may set or remove texts of this section while the loop
  // runs. Null texts are skipped and do not end it.
  const StringMap texts = held->stringMap();
  for (const auto& [language, text] : texts)
    if (text && !procedure(section, language, text->utf16(), data)) break;
  return kHandleOk;
}

void GetEparValueRange(std::uint32_t id, std::uint16_t value1, std::uint32_t* minimum, std::uint32_t* maximum) {
  // The zeros are what the caller gets if the manager leaves the limits unset. Either output
  // pointer may be null when just one limit is wanted.
  std::uint32_t low = 0, high = 0;
  Manager().valueRange(id, value1, low, high);
  if (minimum != nullptr) *minimum = low;
  if (maximum != nullptr) *maximum = high;
}

std::uint16_t EmbeddingToFsType(int entry) {
  // The results are OpenType fsType bits: 0x0002 restricted, 0x0004 preview and print, 0x0008
  // editable. Entry 3, like unknown entries, gives 0, which is installable.
  switch (entry) {
    case 1: return 0x0004;
    case 2: return 0x0008;
    case 4: return 0x0002;
    default: return 0;
  }
}

int FsTypeToEmbedding(std::uint16_t fsType) {
  // Tested from the strictest bit down, so with several bits set the strictest wins: 0x000A gives
  // 4 and 0x000C gives 1.
  if (fsType & 0x0002) return 4;
  if (fsType & 0x0004) return 1;
  if (fsType & 0x0008) return 2;
  // Zero gives 3, the reverse of EmbeddingToFsType(). A value with other bits alone, such as
  // 0x0100, is treated as preview and print, not as installable.
  return fsType != 0 ? 1 : 3;
}

}  // namespace epar
