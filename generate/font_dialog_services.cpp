#include "generate/font_dialog_services.h"

#include <algorithm>

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"

namespace generate {
namespace {

FontDialogServices& Services() {
  static FontDialogServices services;
  return services;
}

}  // namespace

void SetFontDialogServices(FontDialogServices services) { Services() = std::move(services); }
const FontDialogServices& GetFontDialogServices() { return Services(); }

std::vector<NamedFont> SortedFontsOfDocuments(ObjRef documents) {
  std::vector<NamedFont> out;
  for (int32_t i = 0, n = documents != kNullObject ? MListSize(documents) : 0; i < n; ++i) {
    const ObjRef item = MListAt(documents, i);
    const ObjRef font = IsKindOf(item, kClassOutlineFont) ? item : TagObjectIfKnown(item, kTagFont);
    if (font == kNullObject) continue;
    const ObjRef name = TagObjectIfKnown(font, kTagName);
    out.push_back({name != kNullObject ? std::string(MStrView(name)) : std::string(), font});
  }
  std::stable_sort(out.begin(), out.end(), [](const NamedFont& a, const NamedFont& b) { return a.name < b.name; });
  return out;
}

}  // namespace generate
