// The service object through which the rest of the program reads, writes, validates and
// locks licence-metadata documents. Every failure is a result code or a false.
#pragma once

#include <cstdint>
#include <string>

#include "epar/document.h"
#include "epar/font.h"
#include "epar/io_stream.h"

namespace epar {

enum ResultCode : int {
  kOk = 0,
  kMissingInput = 1,        // no stream, document, path, data or output place
  kFontWithoutEpar = 2,     // a readable font without an "EPAR" table
  kNotFontNorTable = 3,     // neither a readable font nor a valid "EPAR" table
  kWrongPassword = 6,       // the password does not open the document's lock
  kInvalidDocument = 7,     // the document fails validation
  kFileFailure = 9,         // the file could not be opened, read or written, or is an unreadable font
};

class EPARManager {
 public:
  static EPARManager& instance();

  int createDocument(SmartPtr<Document>& holder);
  // Releases one reference the caller owns outside any holder, then empties the holder.
  int dropDocument(SmartPtr<Document>& holder);

  int importFromFile(UString* path, SmartPtr<Document>& holder);
  // False when importFromFile cannot find metadata in the file, told from its first bytes and
  // its table directory without reading the tables: a file read as a font must list an "EPAR"
  // table, one read as a bare table starts with the table's version and header size. True
  // leaves it to the import.
  bool fileMayHoldMetadata(const std::string& path);
  // The bytes are only ever read as a bare table, never as a font.
  int importFromMemory(const std::uint8_t* bytes, std::uint32_t size, SmartPtr<Document>& holder);
  int importFromStream(IOStream* stream, SmartPtr<Document>& holder, bool bareOnly);
  int readFont(IOStream* stream, SmartPtr<Font>& holder);

  // Writes the normalised document into the font at the path (its other tables unchanged)
  // or, for a path that is not a font, as a bare ".epar" file. The old file is replaced
  // only by a complete new one; a file that looks like a font but cannot be read is left
  // alone (9). `password` is what the user typed: it must open the document's lock.
  int exportToFile(UString* path, Document* document, UString* password);
  // The same for metadata written as it was stored with a font (no change is made to it, so
  // its lock is not asked for): what the font generators put into the fonts they write.
  int exportStoredToFile(UString* path, Document* document);
  // The bare table in a malloc'd buffer the caller frees (with `freeBuffer` or free()).
  int exportToMemory(std::uint8_t** bytes, Document* document, UString* password, std::uint32_t* size);
  int exportXml(UString* path, Document* document);
  int freeBuffer(std::uint8_t** bytes, std::uint32_t size);

  bool validate(Document* document);
  bool isValidPermission(const Section& section);
  bool isValidInformation(const Section& section);
  // Limits of the first rule of the id's category, kind and value1; both 0 when none.
  void valueRange(std::uint32_t id, std::uint16_t value1, std::uint32_t& minimum, std::uint32_t& maximum);

  SmartPtr<Section> effectiveSection(Document* document, std::uint32_t id, std::uint16_t value1);
  SmartPtr<Document> prepareForExport(Document* document);

  // The lock. It is advisory: it guards changes made through the program, not the file's
  // bytes (anyone can rewrite the table), and its digest is a short unsalted MD5 kept for the
  // format's sake. A document is locked when its first "PASSWORD" information has a non-empty
  // primary-language text: the digest text of the password. Passwords are passed as typed;
  // the stored digest itself never opens the lock.
  SmartPtr<UString> hashPassword(UString* password);
  bool isLocked(Document* document);
  bool checkPassword(Document* document, UString* password);
  // Sets (or, for no or an empty new password, removes) the lock. A locked document needs
  // its current password for this as for every other change.
  int setPassword(Document* document, UString* newPassword, UString* currentPassword);

 private:
  EPARManager() = default;
};

}  // namespace epar
