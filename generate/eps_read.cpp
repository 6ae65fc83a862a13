#include "generate/eps_read.h"

#include <filesystem>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "app/undo/dict_commands.h"
#include "postscript/eps/eps_executive.h"
#include "postscript/executive.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/mfile.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

// The menu item's number names the command in the Undo and Redo items.
constexpr int16_t kImportGraphicCommand = 660;
// 1.05 in 16.16: the width of a glyph that receives artwork.
constexpr Fixed kWidthOfAscent = 68812;
// The progress window's dialog and its counting bar.
constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;

// The style of imported artwork: a plain black non-zero fill.
void MakePlainFill(ObjRef style) {
  PutLong(style, kTagFlags, 0, 0);
  PutReal(style, kTagFillGray, 0, 0);
  PutReal(style, kTagLineGray, 0, 0);
  PutReal(style, kTagStrokeWidth, 0, 0);
}

// Drops the subpaths with fewer than two point triples, from the end of the list.
void DropPoints(ObjRef path) {
  const ObjRef list = CompPathList(path);
  for (int32_t i = MListSize(list) - 1; i >= 0; --i) {
    const ObjRef sub = MListAt(list, i);
    if (sub == kNullObject) continue;
    PathCleanup(sub);
    if (PathCountTriples(sub) < 2) MListDelIndex(list, i);
  }
  if (PathCountTriples(path) < 2) {
    FailWithExplanation(kErrEpsNoPath, 0, "The artwork has no path of two points or more.");
  }
}

Fixed AscentOf(ObjRef character) {
  const ObjRef font = CharFont(character);
  return font != kNullObject && TagKnown(font, kTagAscent) ? TagReal(font, kTagAscent) : 750 << 16;
}

// The failure again, the file named in its explanation when the reader could not follow it.
void RaiseNamingTheFile(int16_t code, int32_t extra, const std::string& name) {
  if (code == kErrEpsUnknownFormat || code == kErrEpsNoPath) {
    FailWithExplanation(code, extra,
                        "The file \"" + name + "\" holds no artwork that can become an outline.");
  }
  Failure(code, extra);
}

intptr_t CharReadMethod(uint32_t, MessageArgs a) {
  EPSCharRead(a.Obj(0), a.Obj(1), a.Bool(2));
  return 0;
}

}  // namespace

ObjRef EPSReadOutline(const StreamRef& stream, Fixed ascent, ObjRef* style) {
  OwnedRef executive(Retain(NewEPSExecutive()));
  Rect target{0, 0, ascent, ascent};
  ObjRef path = kNullObject;
  WithCleanupOnFailure(
      [&] {
        path = XReadEPS(executive, stream, style, target, kEpsImportPointLimit);
        MakePlainFill(*style);
        DropPoints(path);
      },
      [&] {
        if (path != kNullObject) SendFree(path);
        if (*style != kNullObject) SendFree(*style);
        *style = kNullObject;
        XecutiveTearDown(executive);
      });
  XecutiveTearDown(executive);
  return path;
}

void EPSImportStream(ObjRef character, ObjRef manager, bool replace, const StreamRef& stream,
                     const std::string& name) {
  ObjRef style = kNullObject;
  ObjRef imported = kNullObject;
  TryWithFrame([&] { imported = EPSReadOutline(stream, AscentOf(character), &style); },
               [&](int16_t code, int32_t extra) { RaiseNamingTheFile(code, extra, name); });
  // Held here; the command holds it too when it goes to the glyph.
  Retain(style);

  const ObjRef old_outline = replace ? kNullObject : TagObjectIfKnown(character, kTagPath);
  ObjRef outline = kNullObject;
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        outline = Retain(old_outline != kNullObject ? static_cast<ObjRef>(Send(old_outline, kMsgClone)) : NewCompPath());
        const bool empty = PathCountTriples(outline) == 0;
        command = static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, kImportGraphicCommand));
        if (empty) {
          Send(command, kMsgTDCPutObj, character, int32_t(kTagStyle), 0, style);
          Send(command, kMsgTDCDictChanged, character, int32_t(kTagStyle));
          Send(command, kMsgTDCPutMReal, character, int32_t(kTagWidth), 0,
               FixedMultiply(AscentOf(character), kWidthOfAscent));
          Send(command, kMsgTDCDictChanged, character, int32_t(kTagWidth));
        }
        const ObjRef from = CompPathList(imported);
        while (MListSize(from) > 0) {
          const ObjRef sub = Retain(MListAt(from, 0));
          MListDelIndex(from, 0);
          MListInsLast(CompPathList(outline), sub);
          Release(sub);
        }
        Send(command, kMsgTDCPutObj, character, int32_t(kTagPath), 0, outline);
        Send(command, kMsgTDCDictChanged, character, int32_t(kTagPath));
        app::undo::PerformForCharacter(manager, character, command);
        command = kNullObject;
      },
      [&] {
        if (command != kNullObject) SendFree(command);
        Release(outline);
        SendFree(imported);
        Release(style);
      });
  Release(outline);
  SendFree(imported);
  Release(style);
}

void EPSCharRead(ObjRef character, ObjRef manager, bool replace) {
  const FileRef file = ui::framework::PromptOpenEPSFile();
  if (file == nullptr) return;
  ui::framework::SetBusyCursor(true);
  const std::string path = MFileGetPathname(*file);
  auto source = std::make_shared<MFileStream>(file);
  auto progress = std::make_shared<ProgressStream>(source);
  auto finish = [&] {
    ui::framework::ProgressClose();
    ui::framework::SetBusyCursor(false);
  };
  WithCleanupOnFailure(
      [&] {
        MStreamOpen(*progress, kStreamRead);
        ui::framework::ProgressOpen(kProgressDialog, kProgressCountMode, MStreamGetEnd(*source), 0, 0, false, false);
        ui::framework::ProgressSetText("Reading Encapsulated PostScript...");
        EPSImportStream(character, manager, replace, progress, std::filesystem::path(path).filename().string());
        progress->Close();
      },
      [&] {
        progress->Close();
        finish();
      });
  finish();
}

void InstallEPSReadMethods() { DefineMethod(kClassEPSRead, kMsgCharRead, CharReadMethod); }

}  // namespace generate
