#include "app/shell/character_import.h"

#include <cstring>
#include <string>
#include <vector>

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/services/installed_fonts.h"

namespace app::shell {
namespace {

namespace fw = ui::framework;

// The menu item's number names the command in the Undo and Redo items.
constexpr int32_t kImportCommandNumber = 680;
constexpr size_t kIdentityLimit = 259;
// The em of a character outside any font.
constexpr Fixed kDefaultEm = 1000 * 65536;

ObjRef NewContour(const fw::ImportedContour& contour) {
  const ObjRef path = ObjectNew(kClassCubicPath);
  WithCleanupOnFailure(
      [&] {
        PathMoveto(path, contour.startX, contour.startY);
        for (const fw::ImportedSegment& s : contour.segments) {
          if (s.curve) PathCurveto(path, s.x1, s.y1, s.x2, s.y2, s.x, s.y);
          else PathLineto(path, s.x, s.y);
        }
        PathClose(path);
        PathCleanup(path);
      },
      [&] { SendFree(path); });
  return path;
}

// The contours as cubic paths, cleaned up; those left with fewer than two triples are dropped.
std::vector<ObjRef> CleanContours(const std::vector<fw::ImportedContour>& contours) {
  std::vector<ObjRef> paths;
  WithCleanupOnFailure(
      [&] {
        for (const fw::ImportedContour& contour : contours) {
          const ObjRef path = NewContour(contour);
          if (PathCountTriples(path) < 2) SendFree(path);
          else paths.push_back(path);
        }
      },
      [&] {
        for (ObjRef path : paths) SendFree(path);
      });
  return paths;
}

// The character's outline with the imported contours added (a new outline when `replace`),
// put into the character by one command of the document manager; an outline that was empty
// takes the glyph's advance as the character's width.
void PerformImport(ObjRef character, bool replace, ObjRef manager, const std::vector<fw::ImportedContour>& contours,
                   Fixed advance) {
  std::vector<ObjRef> paths = CleanContours(contours);
  if (paths.empty()) return;
  const ObjRef old_outline = replace ? kNullObject : TagObjectIfKnown(character, kTagPath);
  ObjRef outline = kNullObject;
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        outline = Retain(old_outline != kNullObject ? static_cast<ObjRef>(Send(old_outline, kMsgClone)) : NewCompPath());
        const bool empty = PathCountTriples(outline) == 0;
        while (!paths.empty()) {
          MListInsLast(CompPathList(outline), paths.front());
          paths.erase(paths.begin());
        }
        command = static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, kImportCommandNumber));
        if (empty) {
          Send(command, kMsgTDCPutMReal, character, int32_t(kTagWidth), 0, advance);
          Send(command, kMsgTDCDictChanged, character, int32_t(kTagWidth));
        }
        Send(command, kMsgTDCPutObj, character, int32_t(kTagPath), 0, outline);
        Send(command, kMsgTDCDictChanged, character, int32_t(kTagPath));
        DMPerformCommand(manager, command);
        command = kNullObject;
      },
      [&] {
        if (command != kNullObject) SendFree(command);
        if (outline != kNullObject) Release(outline);
        for (ObjRef path : paths) SendFree(path);
      });
  Release(outline);
}

void AddNotices(ObjRef character, const std::vector<std::string>& texts) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject) return;
  for (const std::string& text : texts) FontMergeNoticeTrail(font, kNullObject, text.c_str());
}

// The user's name of the preferences opens the note; the program keeps no owner or
// organisation texts, so those stay empty.
fw::NoticeSource Identity() {
  fw::NoticeSource source;
  if (const char* name = static_cast<const char*>(GetPrefPtr(kPrefUserName))) {
    source.name.assign(name, strnlen(name, kIdentityLimit));
  }
  return source;
}

}  // namespace

void InstallCharacterImportServices() {
  fw::CharacterImportServices services;
  services.fontEm = [](ObjRef character) {
    const ObjRef font = CharFont(character);
    return font != kNullObject && TagKnown(font, kTagEm) ? TagReal(font, kTagEm) : kDefaultEm;
  };
  services.perform = &PerformImport;
  services.hasFont = [](ObjRef character) { return CharFont(character) != kNullObject; };
  services.addNotices = &AddNotices;
  services.identity = &Identity;
  fw::SetCharacterImportServices(std::move(services));
}

}  // namespace app::shell
