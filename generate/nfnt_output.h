// Mac bitmap font resources (class NFNT) are not written by this program: GenerateFont and
// FontWrite of NFNT raise failure -4 saying so.
#pragma once

namespace generate {

void InstallNFNTMethods();

}  // namespace generate
