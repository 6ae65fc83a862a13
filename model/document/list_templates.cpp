/*
 * Expands templates into a stream by fetching them item by item through ListItemText, copying the
 * literal runs and handing each "^" field to the caller's expander. The expander answers in two
 * ways: its result says how much of the following text it consumed, and a call to
 * SetListTemplateSeparator drops the next line end. That request travels through one shared flag,
 * which StreamWriteListTemplate reads and clears after each item it writes.
 */
#include "model/document/list_templates.h"

#include <algorithm>

#include "model/document/list_text.h"
#include "runtime/io/stream.h"
#include "runtime/io/text_stream.h"

namespace {

bool g_join = false;  // main thread only, as every template is written there

void WriteText(MStream& stream, std::string_view text) {
  if (text.empty()) return;
  auto count = static_cast<int32_t>(text.size());
  MStreamWrite(stream, &count, text.data());
}

}  // namespace

bool StreamWriteListItem(MStream& stream, void* context, std::string_view list, int32_t item,
                         ListExpander expander, void* user) {
  const std::string text = ListItemText(list, item);
  if (text.empty()) return false;
  size_t at = 0;
  for (size_t caret; (caret = text.find('^', at)) != std::string::npos;) {
    // A "^" that ends the item has no code character: it is written as it stands.
    if (caret + 1 >= text.size()) break;
    WriteText(stream, std::string_view(text).substr(at, caret - at));
    // For "a^1b" the caret is at 1, so "a" is written, the code is 1 and rest is "b". Codes are
    // offsets from "0", not just digits: "A" gives 17.
    const int32_t code = static_cast<unsigned char>(text[caret + 1]) - '0';
    const std::string_view rest = std::string_view(text).substr(caret + 2);
    const size_t used = expander != nullptr ? expander(stream, context, code, rest, user) : 0;
    // The clamp keeps the position within the text when an expander reports more than was left, as
    // substr throws on a start past the end.
    at = caret + 2 + std::min(used, rest.size());
  }
  WriteText(stream, std::string_view(text).substr(at));
  return true;
}

int32_t StreamWriteListTemplate(MStream& stream, void* context, std::string_view list, ListExpander expander,
                                void* user) {
  for (int32_t item = 1; item <= 31999; ++item) {
    if (!StreamWriteListItem(stream, context, list, item, expander, user)) return 0;
    if (!g_join) StreamWriteNewline(stream);
    // Cleared after each item, so a join request removes one line end and not the later ones.
    g_join = false;
  }
  return 0;
}

void StreamWriteListOfTemplates(MStream& stream, void* context, std::string_view list, ListExpander expander,
                                std::string* first, void* user) {
  if (first != nullptr) *first = ListItemText(list, 1);
  for (int32_t item = 2; item <= 999; ++item) {
    const std::string name = ListItemText(list, item);
    if (name.empty()) return;
    StreamWriteListTemplate(stream, context, name, expander, user);
  }
}

void StreamWriteListLines(MStream& stream, std::string_view list) {
  for (int32_t item = 1; item <= 31999; ++item) {
    const std::string text = ListItemText(list, item);
    if (text.empty()) return;
    StreamPrintf(stream, "%s\r", text.c_str());
  }
}

void SetListTemplateSeparator(bool join) { g_join = join; }
