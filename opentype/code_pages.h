// Conversion between the program's numbered text encodings (0 UTF-8, 1 Mac Roman,
// 2 Windows Latin 1, 3 to 11 the Asian, Middle-Eastern, Greek, Cyrillic and Thai code
// pages). This is the least the table library needs of the platform layer's code-page
// service; it goes there once that layer exists.
#pragma once

#include <string>
#include <string_view>

namespace otf {

// True with the converted text in `out`; false (out emptied) for an unknown encoding
// number or a text that does not convert completely.
bool ConvertCodePage(std::string_view text, std::string& out, int from, int to);

// The encoding number of a Macintosh script, -1 when the script has none.
int EncodingOfMacScript(unsigned encodingID);

}  // namespace otf
