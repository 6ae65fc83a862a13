#include "opentype/mac_scripts.h"

namespace otf {

namespace {

struct MacScript {
  unsigned script;
  int encoding;
};

constexpr MacScript kMacScripts[] = {
#define OTF_MAC_SCRIPT(script, encoding) {script, encoding},
#include "opentype/mac_scripts.def"
#undef OTF_MAC_SCRIPT
};

}  // namespace

int EncodingOfMacScript(unsigned encodingID) {
  for (const MacScript& s : kMacScripts) {
    if (s.script == encodingID) return s.encoding;
  }
  return -1;
}

}  // namespace otf
