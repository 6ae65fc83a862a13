// Opening a font file: the database reader, then the font library through the bridge, then
// the PostScript reader; the first that gives a font wins.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "bytes/reader.h"
#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "bridge/library_open.h"
#include "fontlib/formats/font_file_kind.h"
#include "fontlib/formats/library_lookups.h"
#include "fontlib/formats/sfnt_problem.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/em_units.h"

namespace fontio {
namespace {

constexpr uint16_t kTagOpenedFile = 21;
constexpr int32_t kCurrentVersion = 2;
constexpr int16_t kErrResourceMemory = -1100;
constexpr Fixed kOpenUnits = 0x7D0000;  // 125 units per em, both ways: no conversion while reading
constexpr uint16_t kAlertInformation = 16;

// Failure for a path that names no plain file (a folder, a device, a pipe): "it is not the
// right kind of document". Reading a pipe or a device would never end.
constexpr int16_t kErrNotADocument = -20006;
// Failure for a file that begins as a font of a kind the library knows but that no reader
// could read: "of a problem reading font".
constexpr int16_t kErrDamagedFont = 5101;

bool IsCancel(int16_t code, int32_t extra) { return code == kErrNone && extra == kExtraCancel; }

// Failures every reader passes on rather than taking them to mean "not my format".
bool PassedOn(int16_t code, int32_t extra) {
  return IsCancel(code, extra) || code == kErrNotEnoughMemory || code == kErrResourceMemory ||
         code == kErrPendingService;
}

template <class Visit>
void ForEachCharacter(ObjRef font, Visit&& visit) {
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject) return;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) visit(static_cast<int32_t>(key), static_cast<ObjRef>(value));
  }
}

// The Unicode value of the glyph name at the character's code in the font's encoding, or -1.
int32_t UnicodeOfEncodedName(ObjRef font, int32_t code) {
  const ObjRef name = EncodingNameAt(TagObject(font, kTagEncoding), code);
  return name != kNullObject ? CharGetUnicode(name) : -1;
}

// A database of an older version: the encoding becomes the original encoding and characters
// without a Unicode value get that of their glyph name, unless another character has it.
void ConvertOlderDatabase(ObjRef document, ObjRef font) {
  if (const ObjRef encoding = TagObject(font, kTagEncoding))
    PutObject(font, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
  ForEachCharacter(font, [&](int32_t code, ObjRef character) {
    if (TagKnown(character, kTagUnicode)) return;
    const int32_t u = UnicodeOfEncodedName(font, code);
    if (u != -1 && FontCharNumOfUnicode(font, u) == -1) PutLong(character, kTagUnicode, 0, u);
  });
  PutLong(document, kTagVersion, 0, kCurrentVersion);
}

// The database reader. Answers the font (its document retained for the caller) or none
// when the file is no database.
ObjRef ReadDatabase(ObjRef document, ObjRef file) {
  ObjRef font = kNullObject;
  ObjRef root = kNullObject;
  TryWithFrame(
      [&] {
        auto stream = NewMFileStream(FileOfObject(file));
        stream->Open(0);
        root = FontRead(stream);
        stream->Close();
        if (root == kNullObject || !(IsKindOf(root, kClassQlmDoc) || IsKindOf(root, kClassOutlineFont)))
          Failure(kErrNone, 0);
        ObjRef read = kNullObject;
        bool convert = true;
        if (IsKindOf(root, kClassQlmDoc)) {
          QlmDocReplaceFont(document, kNullObject);
          read = root;
          font = TagObject(read, kTagFont);
          convert = !TagKnown(read, kTagVersion) || TagLong(read, kTagVersion) < kCurrentVersion;
        } else {
          // A bare font of the earliest versions moves into the new document.
          QlmDocReplaceFont(document, root);
          Release(root);
          read = Retain(document);
          font = root;
        }
        root = kNullObject;
        Send(read, kMsgDictInit);
        PutObject(read, kTagOpenedFile, kTagTransient, file);
        if (convert) {
          ConvertOlderDatabase(read, font);
        } else {
          DocMakeSaved(read);
        }
      },
      [&](int16_t code, int32_t extra) {
        if (root != kNullObject) SendFree(root);
        font = kNullObject;
        if (code == kErrFileAccessDenied || PassedOn(code, extra)) Failure(code, extra);
      });
  return font;
}

// A file no reader can take is reported as what it is before any reader tries it: missing
// (2), not readable by this user (5), or no plain file at all.
void CheckReadable(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) Failure(errno == EACCES ? kErrFileAccessDenied : kErrFileNotFound, kExtraReadingFile);
  if (!S_ISREG(info.st_mode)) Failure(kErrNotADocument, kExtraReadingFile);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Failure(errno == ENOENT ? kErrFileNotFound : kErrFileAccessDenied, kExtraReadingFile);
  ::close(fd);
}

// How a file begins: as an sfnt font or collection, as a PostScript font (a binary Type 1
// segment or a PostScript comment), or as neither. A file that begins as a font and that no
// reader could read is a damaged font rather than a file of an unknown format.
enum class FontStart { kNone, kSfnt, kPostScript };

FontStart FontStartOf(const std::string& path) {
  // A file that cannot be read has no start: its head is empty.
  std::vector<uint8_t> head;
  bytes::ReadFileHead(path, &head, 4);
  bytes::Reader reader(head);
  const uint32_t first = reader.U32();
  if (!reader.ok()) return FontStart::kNone;
  for (uint32_t tag : {0x00010000u, bytes::Tag("OTTO"), bytes::Tag("true"), bytes::Tag("typ1"), bytes::Tag("ttcf")})
    if (first == tag) return FontStart::kSfnt;
  const bool postScript = (first >> 16) == 0x8001 || (first >> 16) == bytes::Tag('\0', '\0', '%', '!');
  return postScript ? FontStart::kPostScript : FontStart::kNone;
}

void ShowTooManyGlyphsAlert(const std::string& path) {
  ShowAlert(kAlertInformation, {"OK", "", ""}, "Cannot open the font \"%@\".",
            "We're sorry. This font has more than 32,767 glyphs, which is more than Quillamander can process. "
            "Please use a different application such as Glimbert to open this font.",
            {path});
}

// At most this many glyphs are named in the alert; the rest are counted.
constexpr size_t kNamedDamagedGlyphs = 20;

// The font opened, but the library read some of its glyphs empty because their outline data
// is damaged: the user learns which, before editing or saving over them.
void ShowDamagedGlyphsAlert(const std::string& path, const std::vector<std::string>& glyphs) {
  std::string names;
  for (size_t i = 0; i < glyphs.size() && i < kNamedDamagedGlyphs; ++i) names += (i == 0 ? "" : ", ") + glyphs[i];
  if (glyphs.size() > kNamedDamagedGlyphs) names += " and " + std::to_string(glyphs.size() - kNamedDamagedGlyphs) + " more";
  ShowAlert(kAlertInformation, {"OK", "", ""},
            "The outlines of these glyphs of the font \"%@\" are damaged and were opened empty: %@.", {},
            {path, names});
}

// Why a file that begins as an sfnt font could not be read, from its header and directory.
std::string SfntProblemOf(const std::string& path) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) return {};
  return fontlib::DescribeSfntProblem(file);
}

// The font library on the reader thread. Answers a font (its document retained for the
// caller), a list of fonts (each document retained), or none when the library did not read
// the file; `refused` says whether it knew the file's kind and still could not read it, and
// `damaged` names the glyphs it read empty because their outline data is damaged. The user's
// Stop and a font with too many glyphs raise Cancel.
ObjRef ReadThroughLibrary(const std::string& path, bool* refused, std::vector<std::string>* damaged) {
  *refused = false;
  if (fontlib::IsType3PostScriptFile(path.c_str())) return kNullObject;
  const int32_t kind = fontlib::DetectFontFileKind(path.c_str());
  if (kind == -1) return kNullObject;
  int32_t status = 0;
  ObjRef result = bridge::OpenFontThroughLibrary(path.c_str(), &status, kind);
  if (result == kNullObject) {
    if (status == 0) Failure(kErrNone, kExtraCancel);
    if (status == bridge::kOpenTooManyGlyphs) {
      ShowTooManyGlyphsAlert(path);
      Failure(kErrNone, kExtraCancel);
    }
    *refused = true;
    return kNullObject;
  }
  *damaged = bridge::DamagedGlyphsOfLastOpen();
  for (int32_t i = 0; i < ArrayGetCount(result); ++i) Retain(TagObject(OidArrayGet(result, static_cast<uint16_t>(i)), kTagDocument));
  if (ArrayGetCount(result) != 1) return result;
  const ObjRef font = OidArrayGet(result, 0);
  Release(result);  // the font's document holds it
  return font;
}

// The PostScript reader: characters get the Unicode values of their glyph names.
ObjRef ReadPostScript(ObjRef file) {
  ObjRef font = kNullObject;
  TryWithFrame(
      [&] {
        auto stream = NewMFileStream(FileOfObject(file));
        stream->Open(0);
        // The stream's object lives as long as the read, however the read ends.
        struct Held {
          ObjRef object;
          ~Held() { Release(object); }
        } held{Retain(ObjectOfStream(stream))};
        font = static_cast<ObjRef>(SendToClass(kClassPSFontRead, kMsgFontRead, held.object));
        stream->Close();
      },
      [&](int16_t code, int32_t extra) {
        font = kNullObject;
        if (PassedOn(code, extra)) Failure(code, extra);
      });
  if (font == kNullObject) return kNullObject;
  ForEachCharacter(font, [&](int32_t code, ObjRef character) {
    const int32_t u = UnicodeOfEncodedName(font, code);
    if (u != -1) {
      PutLong(character, kTagUnicode, 0, u);
    } else if (TagKnown(character, kTagUnicode)) {
      RemoveTag(character, kTagUnicode);
    }
  });
  PutLong(font, kTagHintingOptions, 0, 3);
  return font;
}

}  // namespace

ObjRef FontOpen(ObjRef document, ObjRef file) {
  ObjRef chosen = kNullObject;
  if (file == kNullObject) {
    const FileRef picked = MFilePromptOpen(nullptr);
    if (!picked) return kNullObject;
    chosen = Retain(NewFileObject(picked));
    file = chosen;
  }
  ObjRef font = kNullObject;
  std::string path;
  std::vector<std::string> damaged;
  WithCleanupOnFailure(
      [&] {
        if (FindOpenDocumentForFile(file, kNullObject) != kNullObject) Failure(kErrFileBusy, 0);
        bool fromPostScript = false;
        {
          path = MFileGetPathname(*FileOfObject(file));
          CheckReadable(path);
          EmUnitScope units(kOpenUnits, kOpenUnits);
          bool refused = false;
          font = ReadDatabase(document, file);
          if (font == kNullObject) font = ReadThroughLibrary(path, &refused, &damaged);
          const FontStart start = font == kNullObject ? FontStartOf(path) : FontStart::kNone;
          // An sfnt font the library refused holds no PostScript program to run.
          if (font == kNullObject && !(refused && start == FontStart::kSfnt)) {
            font = ReadPostScript(file);
            fromPostScript = font != kNullObject;
          }
          if (font == kNullObject && refused && start == FontStart::kSfnt)
            FailWithExplanation(kErrDamagedFont, kExtraReadingFile, SfntProblemOf(path));
          if (font == kNullObject)
            Failure(refused && start != FontStart::kNone ? kErrDamagedFont : kErrUnknownFormat, kExtraReadingFile);
          if (!IsKindOf(font, kClassOidArray) && TagObject(font, kTagDocument) == kNullObject) {
            QlmDocReplaceFont(document, font);
            Retain(document);
          }
        }
        if (!IsKindOf(font, kClassOidArray)) {
          if (TagReal(font, kTagEm) != kInternalEm) {
            NormalizeFontEm(font, kInternalEm);
            PutReal(font, kTagEm, 0, kInternalEm);
          }
          if (fromPostScript) {
            FontUpdateGlyphHints(font, 0);
            DocMakeDirty(TagObject(font, kTagDocument), false);
          }
        }
        ProgressSetMax(0, 0, true);
      },
      [&] { Release(chosen); });
  Release(chosen);
  if (!damaged.empty()) ShowDamagedGlyphsAlert(path, damaged);
  return font;
}

ObjRef OpenFontIntoDocument(ObjRef document, const std::string& path) {
  const ObjRef file = Retain(NewFileObject(NewMFile(path, nullptr)));
  ObjRef result = kNullObject;
  WithCleanupOnFailure([&] { result = FontOpen(document, file); }, [&] { Release(file); });
  Release(file);
  if (result == kNullObject) return kNullObject;
  if (IsKindOf(result, kClassOidArray)) {
    const ObjRef list = NewMList(kClassMList, kClassOutlineFont);
    for (int32_t i = 0; i < ArrayGetCount(result); ++i) MListInsLast(list, OidArrayGet(result, static_cast<uint16_t>(i)));
    Release(result);
    return list;
  }
  const ObjRef own = TagObject(result, kTagDocument);
  if (own == document) {
    Release(own);  // the caller holds it already
    return result;
  }
  // The font and what its document keeps of the file move over; the emptied document goes.
  for (uint16_t tag : {kTagBackground, kTagBitmapFonts})
    if (TagKnown(own, tag)) PutObject(document, tag, 0, TagObject(own, tag));
  QlmDocReplaceFont(document, result);
  PutObject(own, kTagFont, 0, kNullObject);
  Release(own);
  return result;
}

}  // namespace fontio
