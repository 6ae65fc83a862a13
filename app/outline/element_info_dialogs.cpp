/*
 * Hands the point, composite and glyph dialog functions to the documents layer in one record, so
 * that it can open them without naming them itself.
 */
#include "app/outline/element_info_dialogs.h"

#include "app/documents/element_info.h"
#include "app/outline/composite_info_dialog.h"
#include "app/outline/glyph_info_dialog.h"
#include "app/outline/point_info_dialog.h"

namespace app::outline {

void InstallElementInfoDialogs() {
  app::documents::ElementInfoDialogs dialogs;
  dialogs.point = PointInfoDialog;
  dialogs.composite = CompositeInfoDialog;
  dialogs.glyph = GlyphInfoDialog;
  app::documents::SetElementInfoDialogs(std::move(dialogs));
}

}  // namespace app::outline
