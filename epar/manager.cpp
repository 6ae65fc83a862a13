/*
 * Loads licence metadata from fonts or bare tables, checks it, picks the section that applies, and
 * writes it back under an optional password lock. Imports try the stream as a font and then as a
 * bare table, and hand out the document found. The exports that take a password check it first,
 * then validate the document, and write a tidied clone so that the caller's document is unchanged.
 * The lock is itself an information section in the document, holding a digest of the password, so
 * it travels with the metadata.
 */
#include "epar/manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/whole_file.h"
#include "epar/epar_table.h"
#include "epar/md5.h"
#include "epar/rules.h"
#include "epar/safe_save.h"
#include "epar/vocabulary.h"
#include "epar/xml_export.h"
#include "sfnt/table_directory.h"

namespace epar {

namespace {

// How effectiveSection picks among several sections with one id: by conditional value, by the
// smallest count for a unit, or with no choice of its own. Ids absent from the table below count
// as kNone.
enum class Chooser { kNone, kCondition, kUnits };

struct Selection {
  std::uint32_t id;
  Chooser chooser;
};

constexpr Selection kSelections[] = {
    {sectionId(kPermission, kPermissionKind_Bundle), Chooser::kNone},
    {sectionId(kPermission, kPermissionKind_Compression), Chooser::kCondition},
    {sectionId(kPermission, kPermissionKind_Conversion), Chooser::kCondition},
    {sectionId(kPermission, kPermissionKind_Modifications), Chooser::kCondition},
    {sectionId(kPermission, kPermissionKind_LicenseTransfer), Chooser::kCondition},
    {sectionId(kPermission, kPermissionKind_Sharing), Chooser::kCondition},
    {sectionId(kPermission, kPermissionKind_LicensingUnits), Chooser::kUnits},
};

Chooser chooserOf(std::uint32_t id) {
  for (const Selection& s : kSelections)
    if (s.id == id) return s.chooser;
  return Chooser::kNone;
}

bool isCondition(std::uint16_t value1) {
  return value1 == kPermissionValue_ALLOWED_COND || value1 == kPermissionValue_DISALLOWED_COND;
}

// Two sections that both lack a primary text do not count as the same.
bool samePrimaryText(const Section& a, const Section& b) {
  UString* left = primaryText(a);
  UString* right = primaryText(b);
  return left && right && left->equals(right);
}

SmartPtr<Section> chooseCondition(const std::vector<SmartPtr<Section>>& sections) {
  if (sections.empty()) return SmartPtr<Section>();
  SmartPtr<Section> choice = sections.front();
  for (std::size_t i = 1; i < sections.size(); ++i) {
    const SmartPtr<Section>& s = sections[i];
    if (s->value1() == kPermissionValue_NONE) return s;
    if (!isCondition(s->value1())) continue;
    // A conditional section displaces an unconditional choice. Between two conditional ones the
    // earlier stays, except that DISALLOWED_COND displaces an ALLOWED_COND with the same primary
    // text, so the stricter reading of one condition wins.
    if (!isCondition(choice->value1()) ||
        (s->value1() == kPermissionValue_DISALLOWED_COND && choice->value1() == kPermissionValue_ALLOWED_COND &&
         samePrimaryText(*s, *choice)))
      choice = s;
  }
  return choice;
}

// Picks the smallest value2 among the sections for this unit, and the unlimited mark only when
// there is nothing else: 0xFFFFFFFF, 50 and 20 give 20. The result is null when no section has the
// unit.
SmartPtr<Section> chooseUnits(const std::vector<SmartPtr<Section>>& sections, std::uint16_t unit) {
  constexpr std::uint32_t kUnlimited = 0xFFFFFFFF;
  SmartPtr<Section> choice;
  for (const auto& s : sections) {
    if (s->value1() != unit) continue;
    if (!choice)
      choice = s;
    else if (s->value2() != kUnlimited && (choice->value2() == kUnlimited || s->value2() < choice->value2()))
      choice = s;
  }
  return choice;
}

bool hasNonEmptyText(UString* text) { return text && text->length() != 0; }

// Looks at the first four bytes only, and tells a font that could not be parsed from a file that
// is no font. The position is left after the signature.
bool looksLikeFont(IOStream& stream) {
  std::uint32_t signature = 0;
  if (!stream.seek(0) || !stream.readUInt32(signature)) return false;
  for (std::uint32_t known : {0x00010000u, makeTag('O', 'T', 'T', 'O'), makeTag('t', 'r', 'u', 'e'),
                              makeTag('t', 'y', 'p', '1'), makeTag('t', 't', 'c', 'f'), makeTag('w', 'O', 'F', 'F'),
                              makeTag('w', 'O', 'F', '2')})
    if (signature == known) return true;
  return false;
}

}  // namespace

EPARManager& EPARManager::instance() {
  // The object is never deleted, so it stays usable while other static objects are being destroyed
  // at exit.
  static EPARManager* manager = new EPARManager;
  return *manager;
}

int EPARManager::createDocument(SmartPtr<Document>& holder) {
  holder = Document::newDocument(1);
  return kOk;
}

int EPARManager::dropDocument(SmartPtr<Document>& holder) {
  if (!holder) return kMissingInput;
  holder->release();
  holder = nullptr;
  return kOk;
}

// ---- reading ----

int EPARManager::readFont(IOStream* stream, SmartPtr<Font>& holder) {
  if (!stream) return kMissingInput;
  SmartPtr<TableFactory> factory = TableFactory::GetEparTableFactory();
  factory->disableAllTables();
  factory->enableTable(kHeadTag);
  factory->enableTable(kEparTag);
  SmartPtr<Font> font = Font::newFont();
  if (!font->read(*stream)) return kFileFailure;
  holder = font;
  return kOk;
}

int EPARManager::importFromStream(IOStream* stream, SmartPtr<Document>& holder, bool bareOnly) {
  if (!stream) return kMissingInput;
  if (!bareOnly) {
    SmartPtr<Font> font;
    // A stream that reads as a font settles the matter: without the table the answer is
    // kFontWithoutEpar and no bare read is tried. Only a failed font read falls through.
    if (readFont(stream, font) == kOk) {
      auto* table = dynamic_cast<EPARTable*>(font->getTable(kEparTag).get());
      if (!table || !table->document()) return kFontWithoutEpar;
      holder = table->document();
      return kOk;
    }
  }
  // The font attempt may have moved the position, so the bare read starts over from the beginning.
  if (!stream->seek(0)) return kNotFontNorTable;
  SmartPtr<EPARTable> table = EPARTable::newEPARTable();
  if (!table->read(*stream) || !table->document()) return kNotFontNorTable;
  holder = table->document();
  return kOk;
}

int EPARManager::importFromFile(UString* path, SmartPtr<Document>& holder) {
  if (!path) return kMissingInput;
  SmartPtr<IOFStream> stream = IOFStream::newFileStream(path, IOFStream::kRead);
  if (!stream || !stream->open()) return kFileFailure;
  return importFromStream(stream.get(), holder, false);
}

// A cheap test that spares a full import. False means the directory is cut short or lists no such
// table; true means only that the file cannot be ruled out, so an unreadable or very short file
// also gives true. With the usual 12-byte header and 16-byte entries, 10 tables need the first 172
// bytes.
bool EPARManager::fileMayHoldMetadata(const std::string& path) {
  std::vector<std::uint8_t> head;
  if (!bytes::ReadFileHead(path, &head, sfnt::kOffsetTableSize) || head.size() < sfnt::kOffsetTableSize) return true;
  bytes::Reader start(head);
  if (start.U16() == EPARTable::kVersion && start.U16() == EPARTable::kHeaderSize) return true;
  const sfnt::OffsetTable header = sfnt::ParseOffsetTable(head);
  const std::uint64_t directoryEnd = sfnt::kOffsetTableSize + std::uint64_t{sfnt::kDirectoryEntrySize} * header.numTables;
  if (!bytes::ReadFileHead(path, &head, directoryEnd)) return true;
  // A directory the file cuts short is no font's.
  if (head.size() < directoryEnd) return false;
  const sfnt::TableDirectory directory = sfnt::ParseTableDirectory(
      header, std::span<const std::uint8_t>(head).subspan(sfnt::kOffsetTableSize), UINT64_MAX);
  return directory.Find(kEparTag) != nullptr;
}

int EPARManager::importFromMemory(const std::uint8_t* bytes, std::uint32_t size, SmartPtr<Document>& holder) {
  if (!bytes) return kMissingInput;
  SmartPtr<IOMStream> stream = IOMStream::newMemoryStream(const_cast<std::uint8_t*>(bytes), size);
  // Memory is taken as a bare table only, so a whole font passed here is not searched for one.
  return importFromStream(stream.get(), holder, true);
}

// ---- writing ----

int EPARManager::exportToFile(UString* path, Document* document, UString* password) {
  const char* target = path ? path->utf8() : nullptr;
  if (!target || !*target || !document) return kMissingInput;
  if (!checkPassword(document, password)) return kWrongPassword;
  return exportStoredToFile(path, document);
}

// Does no password check of its own; exportToFile makes it before coming here. A readable font at
// the path is rewritten with the table added, while a missing file or one that is no font ends up
// as a bare table.
int EPARManager::exportStoredToFile(UString* path, Document* document) {
  const char* target = path ? path->utf8() : nullptr;
  if (!target || !*target || !document) return kMissingInput;
  if (!validate(document)) return kInvalidDocument;
  SmartPtr<EPARTable> table = EPARTable::newEPARTable(prepareForExport(document));

  SmartPtr<Font> font;
  {
    SmartPtr<IOFStream> existing = IOFStream::newFileStream(path, IOFStream::kRead);
    if (existing && existing->open()) {
      if (readFont(existing.get(), font) != kOk) {
        font = nullptr;
        // A font this reader cannot handle is never replaced by a bare table.
        if (looksLikeFont(*existing)) return kFileFailure;
      }
      existing->close();
    } else {
      struct stat info;
      if (stat(target, &info) == 0) return kFileFailure;  // there, but not readable
    }
  }

  // The old file has been read and its stream closed by now, and commit() is reached only after
  // the whole write succeeded.
  SafeSave save(target);
  if (!save.stream()) return kFileFailure;
  bool written;
  if (font) {
    font->addTable(SmartPtr<FontTable>(table));
    written = font->write(*save.stream());
  } else {
    written = table->write(*save.stream());
  }
  if (!written) return kFileFailure;
  return save.commit() ? kOk : kFileFailure;
}

// On success the caller owns the buffer and gives it back through freeBuffer. The size must be
// taken before detach(), which resets it to 0, and detach() keeps the stream's destructor from
// freeing the bytes. The outputs are not touched on failure.
int EPARManager::exportToMemory(std::uint8_t** bytes, Document* document, UString* password, std::uint32_t* size) {
  if (!bytes || !size || !document) return kMissingInput;
  if (!checkPassword(document, password)) return kWrongPassword;
  if (!validate(document)) return kInvalidDocument;
  SmartPtr<EPARTable> table = EPARTable::newEPARTable(prepareForExport(document));
  SmartPtr<IOMStream> stream = IOMStream::newMemoryStream();
  if (!table->write(*stream)) return kFileFailure;
  *size = stream->contentSize();
  *bytes = stream->detach();
  return kOk;
}

int EPARManager::exportXml(UString* path, Document* document) { return epar::exportXml(path, document); }

int EPARManager::freeBuffer(std::uint8_t** bytes, std::uint32_t size) {
  // The size serves only as a check: with 0 nothing is freed.
  if (!bytes || !*bytes || size == 0) return kMissingInput;
  std::free(*bytes);
  *bytes = nullptr;
  return kOk;
}

// ---- validation and selection ----

bool EPARManager::isValidInformation(const Section& section) {
  return static_cast<bool>(section.string(kPrimaryLanguage));
}

// The first row that matches kind, value1 and value2 decides, and its text rule then requires a
// primary text or forbids one. A row with a range also takes its exact value: minimum 2, maximum 9
// and exact 0 accept 0, 2 and 9, while 10 fails at once without trying later rows. A section that
// no row matches is invalid.
bool EPARManager::isValidPermission(const Section& section) {
  const std::uint32_t value2 = section.value2();
  for (const Rule& rule : permissionRules()) {
    if (rule.kind != section.kind() || rule.value1 != section.value1()) continue;
    bool accepted;
    if (rule.hasRange()) {
      accepted = (value2 >= rule.minimum && value2 <= rule.maximum) || value2 == rule.exact;
      if (!accepted) return false;
    } else {
      accepted = value2 == rule.exact;
      if (!accepted) continue;  // a later row of the same kind and value may hold
    }
    const bool hasText = static_cast<bool>(section.string(kPrimaryLanguage));
    return rule.textRule == Rule::kTextRequired ? hasText : !hasText;
  }
  return false;
}

bool EPARManager::validate(Document* document) {
  if (!document) return false;
  for (const auto& s : document->categorySectionList(kPermission))
    if (!isValidPermission(*s)) return false;
  for (const auto& s : document->categorySectionList(kInformation))
    if (!isValidInformation(*s)) return false;
  return true;
}

void EPARManager::valueRange(std::uint32_t id, std::uint16_t value1, std::uint32_t& minimum,
                             std::uint32_t& maximum) {
  minimum = maximum = 0;
  // The id 0x00010002 splits into category 1 and kind 2. Other categories leave the rule span
  // empty, so both limits stay 0.
  const std::uint16_t category = static_cast<std::uint16_t>(id >> 16);
  const std::uint16_t kind = static_cast<std::uint16_t>(id & 0xFFFF);
  std::span<const Rule> rules;
  if (category == kPermission)
    rules = permissionRules();
  else if (category == kRecommendation)
    rules = recommendationRules();
  for (const Rule& rule : rules) {
    if (rule.kind == kind && rule.value1 == value1) {
      minimum = rule.minimum;
      maximum = rule.maximum;
      return;
    }
  }
}

SmartPtr<Section> EPARManager::effectiveSection(Document* document, std::uint32_t id, std::uint16_t value1) {
  if (!document) return SmartPtr<Section>();
  const auto sections = document->sectionList(id);
  SmartPtr<Section> choice;
  switch (chooserOf(id)) {
    case Chooser::kCondition: choice = chooseCondition(sections); break;
    case Chooser::kUnits: choice = chooseUnits(sections, value1); break;
    case Chooser::kNone: break;
  }
  // When the chooser finds nothing, document->section(id, 0) is the answer, so the section
  // returned may have another value1 than the one asked for.
  return choice ? choice : document->section(id, 0);
}

// Merges permission sections that share an id and a primary text. The first of them is kept, but
// DISALLOWED_COND replaces ALLOWED_COND. Texts "b", "a", "a" leave two sections, added back as
// "a", "b". Once a section of the id has a text, those without one are dropped; if none has, the
// id is left alone.
SmartPtr<Document> EPARManager::prepareForExport(Document* document) {
  if (!document) return SmartPtr<Document>();
  SmartPtr<Document> copy = document->clone();
  std::vector<std::uint32_t> ids;
  for (const auto& s : copy->categorySectionList(kPermission))
    if (std::find(ids.begin(), ids.end(), s->id()) == ids.end()) ids.push_back(s->id());

  for (std::uint32_t id : ids) {
    const auto sections = copy->sectionList(id);
    std::map<std::string, SmartPtr<Section>> kept;  // ascending byte order of the texts
    bool gathered = false;
    for (const auto& s : sections) {
      UString* text = primaryText(*s);
      if (!hasNonEmptyText(text)) continue;
      gathered = true;
      auto [it, inserted] = kept.emplace(text->utf8(), s);
      if (!inserted && it->second->value1() == kPermissionValue_ALLOWED_COND &&
          s->value1() == kPermissionValue_DISALLOWED_COND)
        it->second = s;
    }
    if (!gathered || kept.size() == sections.size()) continue;
    // The map holds references, so the kept sections outlive their removal from the document.
    copy->removeSections(id);
    for (const auto& [text, s] : kept) copy->addSection(s);
  }
  return copy;
}

// ---- the lock ----

SmartPtr<UString> EPARManager::hashPassword(UString* password) {
  if (!password || password->length() == 0) return SmartPtr<UString>();
  const char16_t* units = password->utf16();
  const std::uint32_t length = password->length();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t{length} * 2);
  for (std::uint32_t i = 0; i < length; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(units[i] & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(units[i] >> 8));
  }
  char16_t* text = CMD5Checksum::digestText(bytes.data(), bytes.size());
  if (!text) return SmartPtr<UString>();
  SmartPtr<UString> digest = UString::newUString(text, false);
  std::free(text);
  return digest;
}

bool EPARManager::isLocked(Document* document) {
  if (!document) return false;
  SmartPtr<Section> lock = document->section(kPasswordId, 0);
  return lock && hasNonEmptyText(primaryText(*lock));
}

// An unlocked document accepts any password, even none. A locked one refuses a null or empty
// password, because that has no digest to compare.
bool EPARManager::checkPassword(Document* document, UString* password) {
  if (!document) return false;
  if (!isLocked(document)) return true;
  SmartPtr<UString> digest = hashPassword(password);
  return digest && digest->equals(primaryText(*document->section(kPasswordId, 0)));
}

int EPARManager::setPassword(Document* document, UString* newPassword, UString* currentPassword) {
  if (!document) return kMissingInput;
  // The current password must match even when the new one is empty, since an empty one removes the
  // lock.
  if (!checkPassword(document, currentPassword)) return kWrongPassword;
  SmartPtr<UString> digest = hashPassword(newPassword);
  if (!digest) {
    // An information without a text fails validation, so the unlocked document drops the
    // "PASSWORD" information altogether.
    document->removeSections(kPasswordId);
    return kOk;
  }
  SmartPtr<Section> lock = document->section(kPasswordId, 0);
  if (!lock) {
    lock = Section::newSection(kPasswordId);
    document->addSection(lock);
  }
  lock->setString(kPrimaryLanguage, digest);
  return kOk;
}

}  // namespace epar
