#include "ui/framework/services/installed_fonts.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/mfile.h"
#include "ui/framework/app/application.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/disclosure_access.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/services/truetype_reader.h"
#include "ui/platform/services/program_files.h"
#include "winapi/dialog.h"
#include "winapi/font_enumeration.h"
#include "winapi/registry.h"

namespace ui::framework {
namespace {

constexpr int16_t kErrAccess = 5;
constexpr int16_t kErrCannotOpen = -108;
constexpr size_t kMaxText = 259;

CharacterImportServices& Services() {
  static CharacterImportServices services;
  return services;
}

// ASCII letters compared ignoring case, as the registry and the font names are matched.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsCollection(std::string_view file) {
  return file.size() >= 4 && SameText(file.substr(file.size() - 4), ".ttc");
}

int CollectFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD fontType, LPARAM lParam) {
  auto* list = reinterpret_cast<std::string*>(lParam);
  if ((fontType & TRUETYPE_FONTTYPE) == 0 || font->lfFaceName[0] == '@') return 1;
  *list += font->lfFaceName;
  *list += '|';
  return 1;
}

std::vector<std::pair<std::string, std::string>> InstalledFontValues(HKEY key) {
  std::vector<std::pair<std::string, std::string>> values;
  for (DWORD index = 0;; ++index) {
    char name[16384];
    DWORD nameSize = sizeof name;
    DWORD dataSize = 0;
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, nullptr, &dataSize) != ERROR_SUCCESS) break;
    std::string data(dataSize, '\0');
    nameSize = sizeof name;
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                      &dataSize) != ERROR_SUCCESS) {
      break;
    }
    data.resize(strnlen(data.c_str(), data.size()));
    values.emplace_back(std::string(name, nameSize), std::move(data));
  }
  return values;
}

std::vector<uint8_t> ReadFontFile(const std::string& path) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) Failure(kErrCannotOpen, 0);
  return file;
}

// Collects the steps of a glyph walk into contours; a close adds the line back to the start
// when the walk ended elsewhere, and a contour of fewer than two points is dropped.
class ContourBuilder : public OutlineSteps {
 public:
  explicit ContourBuilder(std::vector<ImportedContour>* out) : out_(out) {}
  void MoveTo(Fixed x, Fixed y) override {
    current_ = ImportedContour{x, y, {}};
    x_ = x;
    y_ = y;
    open_ = true;
  }
  void LineTo(Fixed x, Fixed y) override { Add({false, 0, 0, 0, 0, x, y}); }
  void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) override {
    Add({true, x1, y1, x2, y2, x3, y3});
  }
  void ClosePath() override {
    if (!open_) return;
    if (x_ != current_.startX || y_ != current_.startY) Add({false, 0, 0, 0, 0, current_.startX, current_.startY});
    if (current_.segments.size() + 1 >= 2) out_->push_back(std::move(current_));
    current_ = {};
    open_ = false;
  }

 private:
  void Add(const ImportedSegment& segment) {
    if (!open_) return;
    current_.segments.push_back(segment);
    x_ = segment.x;
    y_ = segment.y;
  }
  std::vector<ImportedContour>* out_;
  ImportedContour current_;
  Fixed x_ = 0, y_ = 0;
  bool open_ = false;
};

// The name of the source font and its notice, from its name table (Mac Roman English first).
std::string NameOf(const TrueTypeReader& reader, int nameId) {
  std::string text = reader.NameRecord(1, 0, 0, nameId);
  if (text.empty()) text = reader.NameRecord(0x7FFF, 0x7FFF, 0x7FFF, nameId);
  return text;
}

void AddNotices(const TrueTypeReader& reader, ObjRef character) {
  CharacterImportServices& s = Services();
  NoticeSource source = s.identity ? s.identity() : NoticeSource{};
  source.fontName = NameOf(reader, 3);
  if (source.fontName.empty()) source.fontName = NameOf(reader, 4);
  source.notice = NameOf(reader, 0);
  std::vector<std::string> texts = ReadNoticeTrail(reader.TableBytes(bytes::Tag("cvt "))).value_or(
      std::vector<std::string>{});
  texts.push_back(BuildNoticeNote(source));
  s.addNotices(character, texts);
}

}  // namespace

void ResetCharacterChoice(CharacterChoice& choice) { choice = CharacterChoice{}; }

uint16_t ParseCharacterCode(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxText));
  if (text.empty()) return 0;
  const bool allDigits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (allDigits && (text.size() == 2 || text.size() == 3)) {
    int value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return static_cast<uint16_t>(value);
  }
  std::string_view hex = text;
  if (!hex.empty() && hex.front() == '$') hex.remove_prefix(1);
  if (hex.size() >= 4 && std::all_of(hex.begin(), hex.begin() + 4, [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return static_cast<uint16_t>(std::stoul(std::string(hex.substr(0, 4)), nullptr, 16));
  }
  const std::u16string units = bytes::Utf8ToUtf16(text);
  return units.empty() ? static_cast<uint16_t>(static_cast<unsigned char>(text.front())) : units.front();
}

std::optional<std::string> TrueTypeFamilyList() {
  LOGFONTA lf{};
  lf.lfCharSet = ANSI_CHARSET;
  std::string list;
  EnumFontFamiliesExA(nullptr, &lf, CollectFamily, reinterpret_cast<LPARAM>(&list), 0);
  if (list.empty()) return std::nullopt;
  return list;
}

std::optional<std::string> FindFontValue(const std::vector<std::pair<std::string, std::string>>& values,
                                         std::string_view name) {
  for (const std::string& wanted : {std::string(name), std::string(name) + " (TrueType)"}) {
    for (const auto& [valueName, data] : values) {
      if (SameText(valueName, wanted)) return data;
    }
  }
  for (const auto& [valueName, data] : values) {
    if (valueName.find(name) != std::string::npos && IsCollection(data)) return data;
  }
  return std::nullopt;
}

bool FindInstalledFontFile(const char* name, std::string* path) {
  if (name == nullptr || path == nullptr) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstalledFontsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const std::optional<std::string> data = FindFontValue(InstalledFontValues(key), name);
  RegCloseKey(key);
  if (!data || data->empty()) return false;
  if (data->find('/') == std::string::npos) {
    const std::optional<std::string> fonts = ui::platform::GetSpecialFolder(ui::platform::kFolderFonts);
    if (!fonts) return false;
    *path = *fonts + "/" + *data;
  } else {
    *path = *data;
  }
  return path->size() < 260;
}

bool ChooseTrueTypeCharacter(CharacterChoice& choice, bool keep) {
  BeginDialog(1, 2, 0, 0);
  if (!keep) ResetCharacterChoice(choice);
  const std::optional<std::string> families = TrueTypeFamilyList();
  const std::string familyText = families.value_or(std::string());
  const std::string codeText = bytes::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(choice.code)));
  DefineTextItem(kImportCodeItem, choice.code == 0 ? "" : codeText.c_str());
  DefinePopupFromList(kImportFamilyItem, 0, static_cast<int16_t>(choice.fontIndex), familyText.c_str());
  static CharacterChoice* reading = nullptr;
  reading = &choice;
  int16_t result = 0;
  // The dialog is torn down also when a failure passes; the failure goes on.
  const auto run = [&] {
    result = RunModalDialog(kImportCharacterDialog, [](DialogRecord*) {
    CharacterChoice& c = *reading;
    c.fontIndex = static_cast<uint16_t>(GetPopupSelection(kImportFamilyItem));
    char name[260] = {};
    GetPopupEntryText(kImportFamilyItem, static_cast<int16_t>(c.fontIndex), name);
    c.familyName = name;
    c.code = ParseCharacterCode(ReadDialogItemText(kImportCodeItem));
    return true;
  });
  };
  TryWithFrame(run, [](int16_t code, int32_t extra) {
    reading = nullptr;
    TearDownDialog();
    Failure(code, extra);
  });
  TearDownDialog();
  reading = nullptr;
  choice.accepted = result == 1 ? 1 : 0;
  return choice.accepted != 0;
}

bool ReadImportedGlyph(const TrueTypeReader& reader, uint32_t code, std::vector<ImportedContour>* contours) {
  ContourBuilder builder(contours);
  return reader.GlyphOutline(code, builder) && !contours->empty();
}

void SetCharacterImportServices(CharacterImportServices services) { Services() = std::move(services); }

void ImportTrueTypeCharacter(ObjRef character, bool replace, ObjRef documentManager, const CharacterChoice& choice) {
  const auto notFound = [] {
    MessageBoxA(MainFrameWindowHandle(), "File of the imported font not found", "Error", MB_ICONSTOP);
  };
  std::string path;
  if (!FindInstalledFontFile(choice.familyName.c_str(), &path)) return notFound();
  // A collection without a member of the chosen name is reported like a missing file.
  TryWithFrame([&] { ImportCharacterFromFile(path, character, replace, documentManager, choice.code, choice.familyName); },
               [&](int16_t code, int32_t extra) {
                 if (code != kErrFileNotFound) Failure(code, extra);
                 notFound();
               });
}

void ImportCharacterFromFile(const std::string& path, ObjRef character, bool replace, ObjRef documentManager,
                             uint16_t code, const std::string& wantedName) {
  CharacterImportServices& s = Services();
  if (!s.fontEm || !s.perform || !s.hasFont || !s.addNotices) {
    PendingService("the document side of the character import (SetCharacterImportServices)", "app/");
  }
  if (!HasFolderAccess(path.c_str(), 1)) Failure(kErrAccess, 0);
  const TrueTypeReader reader(ReadFontFile(path), s.fontEm(character), wantedName);
  std::vector<ImportedContour> contours;
  if (!ReadImportedGlyph(reader, code, &contours)) return;
  s.perform(character, replace, documentManager, contours, reader.AdvanceWidth(code));
  if (!s.hasFont(character)) return;
  // A notice that cannot be recorded leaves the imported outline standing.
  TryWithFrame([&] { AddNotices(reader, character); }, [](int16_t, int32_t) {});
}

void ResetCharacterImport() { Services() = CharacterImportServices{}; }

}  // namespace ui::framework
