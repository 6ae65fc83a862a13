// The Macintosh scripts of the name table's platform 1 (its encoding IDs), as the program's
// text encoding numbers that convert them.
#pragma once

namespace otf {

// The encoding number of a Macintosh script, -1 when the script has none.
int EncodingOfMacScript(unsigned encodingID);

}  // namespace otf
