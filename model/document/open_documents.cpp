/*
 * Visits open documents through one replaceable walker function and builds two searches on that
 * visit. Each search passes a struct on its own stack as the untyped data pointer, so the walker
 * has to make its calls before it returns. With no walker set, the visit goes to PendingService
 * and runs no routine, which leaves a search with its starting answer.
 */
#include "model/document/open_documents.h"

#include <string>

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/pending_service.h"

namespace {

constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagImportedFile = 116;

OpenDocumentWalker g_walker = nullptr;  // installed by the font windows

}  // namespace

void SetOpenDocumentWalker(OpenDocumentWalker walker) { g_walker = walker; }

void ForEachOpenDocument(OpenDocumentRoutine routine, void* data) {
  if (g_walker == nullptr) {
    PendingService("EachWindow of FontWin with FontWinDoc", "font window (app/fontwindow)");
    return;
  }
  g_walker(routine, data);
}

ObjRef FindOpenDocumentForFile(ObjRef file, ObjRef ignored) {
  struct Search {
    ObjRef file, ignored, found;
  } search{file, ignored, kNullObject};
  ForEachOpenDocument(
      [](ObjRef document, void* data) {
        auto& s = *static_cast<Search*>(data);
        if (document == s.ignored) return;
        ObjRef f = TagObject(document, kTagFile);
        if (f == kNullObject && TagKnown(document, kTagImportedFile)) f = TagObject(document, kTagImportedFile);
        if (f == kNullObject) return;
        // The routine has no way to stop the walk, so a later match overwrites an earlier one.
        if (CompareObjects(s.file, f) == 0) s.found = document;
      },
      &search);
  return search.found;
}

bool IsFontFamilyOpen(std::string_view family) {
  struct Search {
    std::string_view family;
    bool found;
  } search{family, false};
  ForEachOpenDocument(
      [](ObjRef document, void* data) {
        auto& s = *static_cast<Search*>(data);
        const ObjRef font = TagObject(document, kTagFont);
        const ObjRef name = font != kNullObject ? TagObject(font, kTagFamilyName) : kNullObject;
        if (name == kNullObject || !IsKindOf(name, kClassMString)) return;
        // Compared as zero-ended texts.
        const std::string_view text = MStrView(name);
        // When a text has no zero, find gives npos and substr keeps it whole; otherwise bytes
        // after the first zero are ignored.
        if (text.substr(0, text.find('\0')) == s.family.substr(0, s.family.find('\0'))) s.found = true;
      },
      &search);
  return search.found;
}
