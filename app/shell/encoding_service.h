// The encoding slots and recoding the OpenType tables ask for, answered from the document
// model's table of encodings (installed at start-up, once the encoding lists are loaded).
#pragma once

namespace app::shell {

void InstallEncodingService();
void RemoveEncodingService();

}  // namespace app::shell
