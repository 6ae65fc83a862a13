// Text templates kept as LIST resources: one item per output line, "^" plus one code
// character marking a field that the caller's expander writes. Items are written until the
// first empty one, each followed by a line end unless the expander asked to join lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MStream;

// Writes field `code` ("^1" is code 1) and answers how many characters of `rest` (the text
// after the code character) it used; literal output resumes after them.
using ListExpander = size_t (*)(MStream& stream, void* context, int32_t code, std::string_view rest, void* user);

// False when the item is empty; else writes it with its fields expanded.
bool StreamWriteListItem(MStream& stream, void* context, std::string_view list, int32_t item,
                         ListExpander expander, void* user);
// 0 once the list is exhausted.
int32_t StreamWriteListTemplate(MStream& stream, void* context, std::string_view list, ListExpander expander,
                                void* user);
// Item 1 of the list goes to `first`; items 2 on name the templates written.
void StreamWriteListOfTemplates(MStream& stream, void* context, std::string_view list, ListExpander expander,
                                std::string* first, void* user);
void StreamWriteListLines(MStream& stream, std::string_view list);
// Set by an expander: the line end after the current item is left out.
void SetListTemplateSeparator(bool join);
