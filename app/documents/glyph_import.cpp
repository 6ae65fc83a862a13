#include "app/documents/glyph_import.h"

#include <algorithm>
#include <cstring>

#include "app/documents/document_view.h"
#include "model/paths/char_path_ops.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

namespace app::documents {
namespace fw = ui::framework;
namespace {

constexpr int kPrefCharacterChoice = 40;
constexpr size_t kNameOffset = 2, kNameSize = 260, kCodeOffset = 262, kAcceptedOffset = 264;

std::span<uint8_t> ChoiceRecord() {
  auto* bytes = static_cast<uint8_t*>(GetPrefPtr(kPrefCharacterChoice));
  return bytes != nullptr ? std::span<uint8_t>(bytes, kCharacterChoiceSize) : std::span<uint8_t>();
}

// Hands the first selected glyph to the reader class, then cleans its paths up: the reader's
// change is already on the undo stack, and the clean-up keeps the outline in the editor's form
// (typed points, whole triples) as every outline change does.
void ImportIntoFirstGlyph(ObjRef view, ClassId reader) {
  const ObjRef selection = CurrentSelection();
  if (selection == kNullObject || MListSize(selection) == 0) return;
  const ObjRef glyph = MListAt(selection, 0);
  if (glyph == kNullObject) return;
  // A view of whole glyphs (the glyph grid) replaces the outline; an outline view adds to it.
  const bool replace = (ViewUserFlags(view) & kViewWholeGlyphs) != 0;
  SendToClass(reader, kMsgCharRead, glyph, DVGetDocMan(view), int32_t(replace));
  CharRunPathOpResult(glyph);
}

intptr_t ImportTTCharMethod(uint32_t self, MessageArgs) {
  ImportIntoFirstGlyph(self, kClassTrueType);
  return 0;
}

// Import ▸ Graphic: EPS artwork into the first selected glyph (EPSRead reads the file).
intptr_t ImportGraphicMethod(uint32_t self, MessageArgs) {
  ImportIntoFirstGlyph(self, kClassEPSRead);
  return 0;
}


// TrueType::CharRead (class-level: character, document manager, replace): the installed-font
// dialog over the kept choice; on Import, the character read from that font.
intptr_t TrueTypeCharReadMethod(uint32_t, MessageArgs a) {
  const std::span<uint8_t> record = ChoiceRecord();
  fw::CharacterChoice choice = record.empty() ? fw::CharacterChoice{} : ReadCharacterChoice(record);
  const bool accepted = fw::ChooseTrueTypeCharacter(choice, GetPref(kPrefRememberValues) != 0);
  if (!record.empty()) WriteCharacterChoice(choice, record);
  if (!accepted) return 0;
  fw::ImportTrueTypeCharacter(a.Obj(0), a.Bool(2), a.Obj(1), choice);
  return 1;
}

}  // namespace

fw::CharacterChoice ReadCharacterChoice(std::span<const uint8_t> record) {
  fw::CharacterChoice choice;
  if (record.size() < kCharacterChoiceSize) return choice;
  std::memcpy(&choice.fontIndex, record.data(), sizeof choice.fontIndex);
  const auto* name = reinterpret_cast<const char*>(record.data() + kNameOffset);
  choice.familyName.assign(name, strnlen(name, kNameSize - 1));
  std::memcpy(&choice.code, record.data() + kCodeOffset, sizeof choice.code);
  choice.accepted = record[kAcceptedOffset];
  return choice;
}

void WriteCharacterChoice(const fw::CharacterChoice& choice, std::span<uint8_t> record) {
  if (record.size() < kCharacterChoiceSize) return;
  std::memcpy(record.data(), &choice.fontIndex, sizeof choice.fontIndex);
  const size_t length = std::min(choice.familyName.size(), kNameSize - 1);
  std::memset(record.data() + kNameOffset, 0, kNameSize);
  std::memcpy(record.data() + kNameOffset, choice.familyName.data(), length);
  std::memcpy(record.data() + kCodeOffset, &choice.code, sizeof choice.code);
  record[kAcceptedOffset] = choice.accepted;
}

void InstallGlyphImportMethods() {
  DefineMethod(kClassQKView, kMsgDoImportTTChar, ImportTTCharMethod);
  DefineMethod(kClassQKView, kMsgDoImportGraphic, ImportGraphicMethod);
  DefineMethod(kClassTrueType, kMsgCharRead, TrueTypeCharReadMethod);
}

}  // namespace app::documents
