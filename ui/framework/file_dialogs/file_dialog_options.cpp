/*
 * Puts the option records back to their defaults by assigning a fresh value, so the defaults are
 * kept in the structs' member initialisers; the graphic export record also gets its sample text
 * looked up at run time.
 */
#include "ui/framework/file_dialogs/file_dialog_options.h"

#include <algorithm>
#include <string>

#include "ui/framework/file_dialogs/file_name_rules.h"

namespace ui::framework {

void ResetFontOpenOptions(FontOpenOptions& options) { options = FontOpenOptions{}; }
void ResetMetricsImportOptions(MetricsImportOptions& options) { options = MetricsImportOptions{}; }
void ResetMetricsExportOptions(MetricsExportOptions& options) { options = MetricsExportOptions{}; }

void ResetGraphicExportOptions(GraphicExportOptions& options) {
  options = GraphicExportOptions{};
  const std::string text = LocalizableText("The quick brown fox jumps over the lazy dog.");
  // At most 259 bytes are copied, so the last zero of the freshly cleared array stays and ends the
  // text; a longer translation is cut there.
  const std::size_t n = std::min(text.size(), kSampleTextBytes - 1);
  std::copy_n(text.begin(), n, options.sampleText.begin());
}

}  // namespace ui::framework
