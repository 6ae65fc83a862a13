// Mac font files (class MacFMRW): the TrueType fonts kept as 'sfnt' resources in a file's
// resource fork, listed by name, one chosen (without a dialog when there is only one) and
// read by the TrueType class.
//   FontOpen (document, file object): _FontOpen with the file and 0.
//   _FontOpen (document, file object, flag) → the font read, or none.
//   FMRead answers true.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mac/mac_stream.h"
#include "runtime/core/object.h"

namespace generate {

// A 'sfnt' resource: its name (empty without one) and the file offset of its data, which
// begins with its 32-bit length.
struct SfntResource {
  std::string name;
  uint32_t offset = 0;
};

// The 'sfnt' resources of a resource fork that fills the stream; none when it holds none or
// its map is refused.
std::vector<SfntResource> ListSfntResources(mac::MacStream& stream);
// The data of the resource at `offset`: its length read there and checked against the file;
// empty when it does not fit.
std::vector<uint8_t> SfntResourceData(const mac::MacStream& stream, uint32_t offset);

// The font of the file's chosen 'sfnt' resource, or none (no file, no 'sfnt' resource, data of
// 50 bytes or less). Cancel in the Choose Font list raises the user's Cancel.
ObjRef OpenMacFontFile(ObjRef file);

void InstallMacFontFileMethods();

}  // namespace generate
