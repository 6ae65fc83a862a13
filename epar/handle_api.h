// The handle interface to licence metadata, for code that edits a font's recommendations and
// embedding sections without holding SmartPtr objects itself. A handle is the address of a
// Document or Section. A handle answered by a "new" or "read" operation carries one reference
// that the caller gives back with the matching release; one answered by a "get", "find" or
// "select" operation is borrowed (valid while the document holds the section). Operations
// answer 0 done, 1 an argument missing, 4 no such section (or removal or replacement failed),
// 5 no text in that language, 8 the section is already in the document, or the code of the
// file service they forward to.
#pragma once

#include <cstdint>

namespace epar {

using DocumentHandle = void*;
using SectionHandle = void*;

enum HandleResult : int {
  kHandleOk = 0,
  kHandleMissing = 1,
  kHandleNoSection = 4,
  kHandleNoText = 5,
  kHandleAlreadyAdded = 8,
};

// Selectors: with low 16 bits a section id (category << 16 | kind), else the category in the
// high 16 bits (0 in EparForEachSection: every section).
int EparNewDocument(DocumentHandle* out);
int EparReleaseDocument(DocumentHandle* document);
int EparReadFile(const char* path, DocumentHandle* out);
int EparReadMemory(const std::uint8_t* data, std::uint32_t length, DocumentHandle* out);
int EparWriteFile(const char* path, DocumentHandle document, const char16_t* password);
int EparExportMemory(std::uint8_t** out, DocumentHandle document, const char16_t* password, std::uint32_t* length);
int EparExportXml(const char* path, DocumentHandle document);
int EparChangePassword(DocumentHandle document, const char16_t* newPassword, const char16_t* currentPassword);
int EparPasswordDigest(const char16_t* password, char16_t* buffer, std::uint32_t size);
int EparFreeBuffer(std::uint8_t** buffer, std::uint32_t size);

int EparCountSections(DocumentHandle document, std::uint32_t selector, std::uint32_t* count);
int EparGetSection(DocumentHandle document, SectionHandle* out, std::uint32_t selector, std::uint32_t index);
int EparFindSection(DocumentHandle document, SectionHandle* out, std::uint32_t id, std::uint16_t value1);
int EparSelectSection(DocumentHandle document, SectionHandle* out, std::uint32_t id, std::uint16_t value1);
using SectionProcedure = bool (*)(DocumentHandle document, SectionHandle section, void* data);
int EparForEachSection(DocumentHandle document, std::uint32_t selector, SectionProcedure procedure, void* data);

int EparNewSection(std::uint32_t id, SectionHandle* out);
int EparReleaseSection(SectionHandle* section);
int EparAddSection(DocumentHandle document, SectionHandle section);
int EparRemoveSection(DocumentHandle document, SectionHandle section);
int EparRemoveSections(DocumentHandle document, std::uint32_t id);
int EparReplaceSection(DocumentHandle document, SectionHandle section, bool byCategory, std::uint32_t index);

int EparGetSectionId(SectionHandle section, std::uint32_t* id);
int EparGetValue1(SectionHandle section, std::uint16_t* value);
int EparSetValue1(SectionHandle section, std::uint16_t value);
int EparGetValue2(SectionHandle section, std::uint32_t* value);
int EparSetValue2(SectionHandle section, std::uint32_t value);
// Copies the text, cut to fit the buffer (`size` code units with the terminating zero).
int EparGetText(SectionHandle section, char16_t* buffer, std::uint32_t size, std::uint16_t language);
int EparSetText(SectionHandle section, const char16_t* text, std::uint16_t language);
int EparRemoveText(SectionHandle section, std::uint16_t language);
using TextProcedure = bool (*)(SectionHandle section, std::uint16_t language, const char16_t* text, void* data);
int EparForEachText(SectionHandle section, TextProcedure procedure, void* data);

// The value2 range of the rule for a permission or recommendation id and value1; 0 and 0
// without a rule.
void GetEparValueRange(std::uint32_t id, std::uint16_t value1, std::uint32_t* minimum, std::uint32_t* maximum);

// The embedding popup's entries (1 preview and print, 2 editable, 3 installable, 4 no
// embedding) and the OS/2 fsType embedding bits.
std::uint16_t EmbeddingToFsType(int entry);
int FsTypeToEmbedding(std::uint16_t fsType);

}  // namespace epar
