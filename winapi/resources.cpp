// Finding compiled resources and the loaders of accelerators, cursors, icons and bitmaps.
#include "winapi/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bytes/reader.h"
#include "winapi/detail/cursor.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"
#include "winapi/resource_module.h"

using namespace winapi::detail;
using winapi::resources::Entry;

namespace {

// 67,108,864 bytes. DecodePng holds the encoded data to this limit, not the decoded picture.
constexpr std::size_t kMaxImageBytes = 64u << 20;

// A local static is made on first use, so a module can register from a static initialiser that
// runs before this file's own. ModulesMutex guards the list, and positions in it must stay fixed
// because ModuleIndexes uses the same numbers.
std::vector<const winapi::resources::Module*>& Modules() {
  static std::vector<const winapi::resources::Module*> modules;
  return modules;
}
std::mutex& ModulesMutex() {
  static std::mutex m;
  return m;
}

// The object behind an HRSRC. It points into a module's entry table and does not own the entry.
struct ResourceRef : Object {
  const Entry* entry = nullptr;
};

// A resource name or type argument, made comparable.
struct Key {
  bool numeric = false;
  WORD number = 0;
  std::u16string folded;
};

// Turns an argument into a number or folded text. "#123" becomes the number 123, while "#", "#12a"
// and "#70000" stay texts, the last because it does not fit in a WORD.
Key KeyOf(LPCWSTR id) {
  Key k;
  if (IS_INTRESOURCE(id)) {
    k.numeric = true;
    // A numeric id is carried in the pointer value itself, so it must not be dereferenced as text.
    k.number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
    return k;
  }
  std::u16string text = id;
  if (text.size() > 1 && text[0] == u'#') {
    unsigned long n = 0;
    bool digits = true;
    for (std::size_t i = 1; i < text.size(); ++i) {
      // Stopping once n has passed 0xFFFF keeps a long row of digits from overflowing it; the
      // largest value reached is 655359.
      if (text[i] < u'0' || text[i] > u'9' || n > 0xFFFF) {
        digits = false;
        break;
      }
      n = n * 10 + (text[i] - u'0');
    }
    if (digits && n <= 0xFFFF) {
      k.numeric = true;
      k.number = static_cast<WORD>(n);
      return k;
    }
  }
  k.folded = FoldName(text);
  return k;
}

// The lookup text of a type or name: a number as a tag and its value, a text as a tag and
// its folded units ended by a zero unit, so that a type joined to a name reads one way only.
void AppendKeyPart(std::u16string* out, bool numeric, WORD number, std::u16string_view folded) {
  if (numeric) {
    out->push_back(u'\x01');
    out->push_back(static_cast<char16_t>(number));
    return;
  }
  out->push_back(u'\x02');
  out->append(folded);
  out->push_back(u'\0');
}

// The type goes first, then the name. Type 10 with a text name gives the units 1, 10, 2, the
// folded name, 0. FindEntry and IndexOf must both build keys here, or their lookups would not
// meet.
std::u16string LookupKey(const Key& type, const Key& name) {
  std::u16string key;
  AppendKeyPart(&key, type.numeric, type.number, type.folded);
  AppendKeyPart(&key, name.numeric, name.number, name.folded);
  return key;
}

// Each module's entries by lookup text, made on the module's first search: a search then
// folds only the names it is given instead of every entry's. The first entry of a key is
// the one kept, as a walk through the entries finds it.
using ModuleIndex = std::unordered_map<std::u16string, const Entry*>;

// Slot n belongs to Modules()[n]. Each index has its own allocation, so growing the vector does
// not move an index that a caller still refers to.
std::vector<std::unique_ptr<ModuleIndex>>& ModuleIndexes() {
  static std::vector<std::unique_ptr<ModuleIndex>> indexes;
  return indexes;
}

// The caller must hold ModulesMutex, since this reads the module list and may build the index. The
// index is built once, so a module's entries must not change after the first search; a module
// registered later gets its slot when the resize reaches it.
const ModuleIndex& IndexOf(std::size_t module) {
  std::vector<std::unique_ptr<ModuleIndex>>& indexes = ModuleIndexes();
  if (indexes.size() <= module) indexes.resize(module + 1);
  std::unique_ptr<ModuleIndex>& index = indexes[module];
  if (index == nullptr) {
    index = std::make_unique<ModuleIndex>();
    const winapi::resources::Module& m = *Modules()[module];
    index->reserve(m.count);
    for (std::size_t i = 0; i < m.count; ++i) {
      const Entry& e = m.entries[i];
      Key type, name;
      type.numeric = e.typeName == nullptr;
      type.number = e.typeId;
      if (e.typeName != nullptr) type.folded = FoldName(e.typeName);
      name.numeric = e.name == nullptr;
      name.number = e.nameId;
      if (e.name != nullptr) name.folded = FoldName(e.name);
      // emplace leaves an existing key alone, which is what makes the first of two duplicate
      // entries win.
      index->emplace(LookupKey(type, name), &e);
    }
  }
  return *index;
}

// Searches the modules in the order they registered, so the earliest one holding the key wins.
// Modules after the match are not indexed yet. The number 0 arrives as a null pointer and is
// therefore never found.
const Entry* FindEntry(LPCWSTR name, LPCWSTR type) {
  if (name == nullptr || type == nullptr) return nullptr;
  // The key needs no shared state, so the folding is done before the lock is taken.
  const std::u16string key = LookupKey(KeyOf(type), KeyOf(name));
  std::lock_guard lock(ModulesMutex());
  for (std::size_t m = 0; m < Modules().size(); ++m) {
    const ModuleIndex& index = IndexOf(m);
    if (const auto found = index.find(key); found != index.end()) return found->second;
  }
  return nullptr;
}

const Entry* EntryOf(HRSRC resource) {
  auto ref = FindObject<ResourceRef>(resource, Kind::Resource);
  return ref ? ref->entry : nullptr;
}

struct PngSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

// The read callback for cairo: it delivers the full length or fails without moving. `pos` never
// passes `size`, so the subtraction cannot wrap.
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* s = static_cast<PngSource*>(closure);
  if (length > s->size - s->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, s->data + s->pos, length);
  s->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Handles already made from compiled entries, keyed by entry and image type. ImageFromEntry reads
// and fills the map under ModulesMutex.
std::map<std::pair<const Entry*, UINT>, HANDLE>& SharedImages() {
  static std::map<std::pair<const Entry*, UINT>, HANDLE> images;
  return images;
}

// Makes one handle per system cursor on first use and returns the same one afterwards. The object
// gets only its number here, no image.
HCURSOR SystemCursor(WORD id) {
  static std::map<WORD, HCURSOR> cursors;
  // The state's own lock guards the cache: adding the cursor takes it anyway, and callers
  // that already hold it (class registration) then take no second lock in another order.
  std::lock_guard lock(GetState().mutex);
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second;
  auto c = std::make_shared<Cursor>();
  c->systemId = id;
  const HCURSOR h = MakeHandle<HCURSOR>(AddObject(Kind::Cursor, c));
  cursors[id] = h;
  return h;
}

// Decides which numbers LoadCursorW answers without a resource. A number left out, such as 32647,
// goes on to the search of the compiled cursors.
bool IsSystemCursorId(WORD id) {
  switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32642: case 32643: case 32644:
    case 32645: case 32646: case 32648: case 32649: case 32650: case 32651:
      return true;
    default:
      return false;
  }
}

// A cursor or icon from a compiled entry: cursors carry their hot spot before the PNG.
HICON ImageFromEntry(const Entry* e, bool cursor) {
  // The lock is held through decoding, so two threads asking for the same entry cannot make two
  // handles. It is not recursive: FindEntry must have returned before this runs. AddObject is
  // called with it held, so nothing reached from there may take it again.
  std::lock_guard lock(ModulesMutex());
  auto& shared = SharedImages();
  auto it = shared.find({e, cursor ? IMAGE_CURSOR : IMAGE_ICON});
  if (it != shared.end()) return static_cast<HICON>(it->second);
  POINT hot{};
  const unsigned char* png = e->data;
  std::size_t size = e->size;
  // The hot spot is two 16-bit values, so the PNG starts 4 bytes in: a 104-byte entry leaves 100
  // bytes of picture. The ok() check proves that at least 4 bytes exist before `size` is reduced.
  if (cursor) {
    bytes::Reader r(e->data, e->size);
    hot.x = r.U16LE();
    hot.y = r.U16LE();
    if (!r.ok()) return nullptr;
    png += 4;
    size -= 4;
  }
  cairo_surface_t* image = DecodePng(png, size);
  if (image == nullptr) return nullptr;
  auto c = std::make_shared<Cursor>();
  c->image = image;
  c->hotspot = hot;
  const HICON h = MakeHandle<HICON>(AddObject(Kind::Cursor, c));
  // Only successes are remembered; an entry that fails to decode is tried again on the next load.
  shared[{e, cursor ? IMAGE_CURSOR : IMAGE_ICON}] = h;
  return h;
}

std::u16string Widen(LPCSTR text) { return Utf8ToUtf16(text); }

}  // namespace

namespace winapi::detail {

// Returns an ARGB32 surface that the caller owns, or null. The lower limit of 8 bytes is the
// length of the PNG signature.
cairo_surface_t* DecodePng(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size < 8 || size > kMaxImageBytes) return nullptr;
  PngSource source{data, size, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&ReadPng, &source);
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked and the surface still released.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // An opaque PNG comes back from cairo in another format. Painting it onto a new ARGB32 surface
  // lets callers rely on one pixel layout.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                       cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = argb;
  }
  return s;
}

}  // namespace winapi::detail

namespace winapi::resources {

// Keeps the pointer without copying, so the module and its entries must live as long as the
// program searches them. The order of calls decides which module wins for a key that several hold.
void RegisterModule(const Module* module) {
  std::lock_guard lock(ModulesMutex());
  Modules().push_back(module);
}

const BYTE* FindResourceData(LPCWSTR name, LPCWSTR type, std::size_t* size) {
  const Entry* e = FindEntry(name, type);
  if (size != nullptr) *size = e != nullptr ? e->size : 0;
  return e != nullptr ? e->data : nullptr;
}

// Walks all entries, comparing addresses as integers because pointers into unrelated arrays have
// no defined order. For 100 bytes starting at address 1000, 1030 answers 70, and 1100 is already
// outside.
std::size_t ResourceBytesFrom(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  std::lock_guard lock(ModulesMutex());
  for (const auto* m : Modules()) {
    for (std::size_t i = 0; i < m->count; ++i) {
      const Entry& e = m->entries[i];
      const auto start = reinterpret_cast<std::uintptr_t>(e.data);
      if (address >= start && address < start + e.size) return e.size - (address - start);
    }
  }
  return 0;
}

}  // namespace winapi::resources

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
  const Entry* e = FindEntry(name, type);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto ref = std::make_shared<ResourceRef>();
  ref->entry = e;
  // One handle per resource, as the program's lifetime: the same resource gives the same handle.
  static std::map<const Entry*, HRSRC> handles;
  static std::mutex m;
  std::lock_guard lock(m);
  auto it = handles.find(e);
  // The stored handle is reused only while it still leads to this entry; otherwise a new one
  // replaces it. When it is reused, the `ref` made above is simply dropped.
  if (it != handles.end() && EntryOf(it->second) == e) return it->second;
  const HRSRC h = MakeHandle<HRSRC>(AddObject(Kind::Resource, ref));
  handles[e] = h;
  return h;
}

// Numbers pass through as pointer values and only texts are widened. `n` and `t` are declared
// outside the conditions because the arguments point into them until the call returns.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  std::u16string n;
  std::u16string t;
  LPCWSTR nameArg = reinterpret_cast<LPCWSTR>(name);
  LPCWSTR typeArg = reinterpret_cast<LPCWSTR>(type);
  if (name != nullptr && !IS_INTRESOURCE(name)) n = Widen(name), nameArg = n.c_str();
  if (type != nullptr && !IS_INTRESOURCE(type)) t = Widen(type), typeArg = t.c_str();
  return FindResourceW(module, nameArg, typeArg);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  // The data is part of the program: the resource handle serves as the data handle.
  if (EntryOf(resource) == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return resource;
}

// Gives the compiled bytes themselves, not a copy. The const is cast away only to fit the Windows
// signature, so callers must not write through the pointer.
LPVOID LockResource(HGLOBAL data) {
  const Entry* e = EntryOf(static_cast<HRSRC>(data));
  return e != nullptr ? const_cast<unsigned char*>(e->data) : nullptr;
}

// 0 stands both for a handle that is no resource and for an entry without data.
DWORD SizeofResource(HMODULE, HRSRC resource) {
  const Entry* e = EntryOf(resource);
  return e != nullptr ? static_cast<DWORD>(e->size) : 0;
}

// LoadResource allocates nothing, so there is nothing to release; on Windows, FALSE is this call's
// answer for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

// Reads 8-byte records of flags, key, command and two unused bytes until a record carries the end
// mark 0x80. Data that stops before that mark gives null, without setting a last error.
HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR name) {
  const Entry* e = FindEntry(name, RT_ACCELERATOR);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  std::vector<ACCEL> entries;
  bytes::Reader r(e->data, e->size);
  for (;;) {
    const WORD flags = r.U16LE();
    const WORD key = r.U16LE();
    const WORD cmd = r.U16LE();
    r.U16LE();
    if (!r.ok()) return nullptr;
    // The mask keeps the end mark out of the table: flags 0x91 are stored as 0x11, and the test
    // below then ends the loop.
    entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), key, cmd});
    if (flags & 0x80) break;
  }
  return MakeAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

// System cursors are considered only for a null instance and a numeric name. With an instance,
// even 32512 is looked up among the compiled cursors.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  if (instance == nullptr && IS_INTRESOURCE(name)) {
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    if (IsSystemCursorId(id)) return SystemCursor(id);
  }
  const Entry* e = FindEntry(name, RT_CURSOR);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return ImageFromEntry(e, true);
}

// The null test comes first, but a null name would also count as a number; both go on unchanged,
// and LoadCursorW answers null for null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return LoadCursorW(instance, reinterpret_cast<LPCWSTR>(name));
  const std::u16string n = Widen(name);
  return LoadCursorW(instance, n.c_str());
}

namespace {

HICON LoadIconImage(LPCWSTR name) {
  const Entry* e = FindEntry(name, RT_ICON);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return ImageFromEntry(e, false);
}

}  // namespace

// Decodes anew on every call, so two loads of one name give separate surfaces and handles, unlike
// the icons and cursors shared by ImageFromEntry.
HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name) {
  const Entry* e = FindEntry(name, RT_BITMAP);
  if (e == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  cairo_surface_t* image = DecodePng(e->data, e->size);
  if (image == nullptr) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->surface = image;
  return MakeHandle<HBITMAP>(AddObject(Kind::Bitmap, b));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT) {
  // Pictures are used at their own size and shared; the load flags change nothing here.
  switch (type) {
    case IMAGE_BITMAP: return LoadBitmapW(instance, name);
    case IMAGE_ICON: return LoadIconImage(name);
    case IMAGE_CURSOR: return LoadCursorW(instance, name);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (name == nullptr || IS_INTRESOURCE(name)) {
    return LoadImageW(instance, reinterpret_cast<LPCWSTR>(name), type, cx, cy, flags);
  }
  const std::u16string n = Widen(name);
  return LoadImageW(instance, n.c_str(), type, cx, cy, flags);
}

// Only checks that the handle is a cursor or icon. Removing the object would leave dead handles in
// SharedImages and in SystemCursor's cache, which go on handing them out.
BOOL DestroyIcon(HICON icon) {
  auto c = FindObject<Cursor>(icon, Kind::Cursor);
  if (!c) return FALSE;
  return TRUE;  // loaded pictures are shared for the program's lifetime
}

