// Fuzz entry point: the loaders of compiled resources that decode their bytes, fed through a
// module of our own whose entries all hold the input: a bitmap (PNG), a cursor (hot spot,
// then PNG), an accelerator table and a sound (RIFF WAVE, played by the silent headless back
// end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "winapi/gdi.h"
#include "winapi/resource_module.h"
#include "winapi/resources.h"
#include "winapi/sound.h"
#include "winapi/win_constants.h"

namespace {

// Resource number 601 is used by nothing else of the program.
constexpr WORD kName = 601;

winapi::resources::Entry g_entries[] = {
    {nullptr, 2, nullptr, kName, nullptr, 0},  // RT_BITMAP
    {nullptr, 1, nullptr, kName, nullptr, 0},  // RT_CURSOR
    {nullptr, 9, nullptr, kName, nullptr, 0},  // RT_ACCELERATOR
    {u"WAVE", 0, nullptr, kName, nullptr, 0},
};
const winapi::resources::Module kModule{"fuzz", g_entries, 4};
const winapi::resources::Registration kRegistration(&kModule);
// Sounds stay silent even when a display is present.
const int kHeadless = setenv("QUILL_WINAPI_BACKEND", "headless", 1);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (auto& entry : g_entries) {
    entry.data = data;
    entry.size = size;
  }
  if (HANDLE bitmap = LoadImageW(nullptr, MAKEINTRESOURCEW(kName), IMAGE_BITMAP, 0, 0, 0))
    DeleteObject(bitmap);
  if (HCURSOR cursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(kName))) DestroyIcon(cursor);
  if (HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(kName)))
    DestroyAcceleratorTable(table);
  PlaySoundA(MAKEINTRESOURCEA(kName), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
  return 0;
}
