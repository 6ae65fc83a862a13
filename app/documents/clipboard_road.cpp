#include "app/documents/clipboard_road.h"

#include <string_view>

#include "app/documents/clipboard_bitmap.h"
#include "app/documents/edit_commands.h"
#include "bytes/utf.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "ui/framework/services/clipboard.h"

namespace app::documents {
namespace {

constexpr int kCategoryField = 1;

// Whether the character stands for itself in text.
bool Printable(int32_t unicode) {
  if (unicode <= 0 || unicode > 0x10FFFF || unicode == 0xFFFF) return false;
  if (unicode < 0x20 || (unicode >= 0x7F && unicode < 0xA0)) return false;
  const std::string_view category = UnicodeNameLookup(unicode, kCategoryField, false);
  if (category.empty()) return true;  // no database: only the controls are known
  if (category[0] == 'Z') return unicode == 0x20;
  for (std::string_view unusable : {"Cc", "Co", "Cs", "Cn", "Cf", "So", "Mn"}) {
    if (category == unusable) return false;
  }
  return true;
}

int32_t UnicodeOf(ObjRef glyph, ObjRef font, int32_t code) {
  if (TagKnown(glyph, kTagUnicode)) return TagLong(glyph, kTagUnicode);
  return font != kNullObject ? CharGetUnicode(FontGlyphNameOfCode(font, code)) : -1;
}

struct ClipboardEps {
  std::function<std::string(ObjRef)> write;
  std::function<ObjRef(ObjRef)> import;
};
ClipboardEps& Eps() {
  static ClipboardEps eps;
  return eps;
}

}  // namespace

bool CharacterText(ObjRef glyph, std::string& text) {
  text.clear();
  if (glyph == kNullObject) return false;
  const ObjRef font = TagObject(glyph, kTagFont);
  const int32_t code = TagLong(glyph, kTagCharNum);
  const int32_t unicode = UnicodeOf(glyph, font, code);
  if (Printable(unicode)) {
    if (unicode == 0x2044) text = "/";
    else if (unicode == '/' || unicode == '\\') text.assign(2, char(unicode));
    else bytes::AppendUtf8(text, char32_t(unicode));
    return true;
  }
  const std::string name = font != kNullObject ? CharNameOrCode(font, code, false) : std::string();
  if (name.empty()) return false;
  text = "/" + name;
  return true;
}

void ConnectFrameworkClipboard() {
  namespace fw = ui::framework;
  SetClipboardService({[](int32_t flags, ObjRef items) { fw::ExportToClipboard(uint16_t(flags), items); },
                       [](int32_t first, int32_t second, ObjRef* items, ObjRef view) {
                         return int32_t(fw::ImportFromClipboard(uint16_t(first), uint16_t(second), items, view));
                       }});
  fw::ClipboardServices services;
  services.importBitmap = &ImportBitmapFromClipboard;
  services.elementText = &CharacterText;
  services.writeEps = Eps().write;
  services.importEps = Eps().import;
  fw::SetClipboardServices(std::move(services));
}

void SetClipboardEps(std::function<std::string(ObjRef characters)> write, std::function<ObjRef(ObjRef view)> import) {
  Eps() = {std::move(write), std::move(import)};
}

void DisconnectFrameworkClipboard() {
  SetClipboardService({});
  ui::framework::SetClipboardServices({});
}

}  // namespace app::documents
