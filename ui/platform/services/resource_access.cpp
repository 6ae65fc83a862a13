/*
 * Finds the program's resources and hands out their bytes as spans, or builds runtime objects from
 * them. Named resources, dialog templates and STR lists go through DataOf, while the functions for
 * types and numbers work with resource handles: find first, then lock. The calls share one error
 * code in the platform state, so a caller must read it before making another call.
 * GetIndexedString also keeps a cursor there for callers that read a list in order.
 */
#include "ui/platform/services/resource_access.h"

#include <cstring>

#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "ui/platform/services/platform_state.h"
#include "winapi/resources.h"

namespace ui::platform {
namespace {

int16_t& Error() { return State().resourceError; }

std::u16string ResourceName(std::u16string_view name) {
  // Names are cut to 255 units before the lookup, and "Main List" is searched as "Main_List".
  std::u16string out(name.substr(0, 255));
  for (char16_t& c : out) {
    if (c == u' ') c = u'_';
  }
  return out;
}

std::u16string TypeName(std::string_view type) {
  std::u16string out;
  // The cast through unsigned char keeps a byte above 0x7F from being sign-extended into a
  // different character.
  for (char c : type.substr(0, 4)) out.push_back(char16_t(static_cast<unsigned char>(c)));
  // Four-letter types are padded with blanks ("STR "); the program's resource types are not.
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

std::span<const std::uint8_t> DataOf(LPCWSTR type, LPCWSTR name) {
  std::size_t size = 0;
  const BYTE* data = winapi::resources::FindResourceData(name, type, &size);
  // An empty resource counts as missing, so callers need only test for an empty span.
  if (!data || size == 0) {
    Error() = kResourceNotFound;
    return {};
  }
  return {data, size};
}

// The bytes of a resource as lines: every CR or LF ends a line.
template <class Each>
void EachLine(std::span<const std::uint8_t> data, Each&& each) {
  // The callback returns false to stop. The step at data.size() delivers what follows the last
  // line end, so "a", CR LF, "b" arrives as "a", an empty piece and "b".
  std::size_t start = 0;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (i == data.size() || data[i] == '\r' || data[i] == '\n') {
      if (!each(std::string_view(reinterpret_cast<const char*>(data.data()) + start, i - start))) return;
      start = i + 1;
    }
  }
}

}  // namespace

int16_t ResourceError() { return Error(); }
void ClearResourceError() { Error() = kResourceNoError; }

std::span<const std::uint8_t> LoadNamedResource(std::u16string_view type, std::u16string_view name) {
  ClearResourceError();
  const std::u16string resource = ResourceName(name);
  const std::u16string typeName(type);
  return DataOf(typeName.c_str(), resource.c_str());
}

HRSRC FindResourceByType(std::string_view type, int id) {
  ClearResourceError();
  // Resource numbers have 16 bits; without this test the cast to WORD would turn 0x10001 into 1
  // and find another resource.
  if (id <= 0 || id > 0xFFFF) {
    Error() = kResourceNotFound;
    return nullptr;
  }
  const std::u16string typeName = TypeName(type);
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(WORD(id)), typeName.c_str());
  if (!found) Error() = kResourceNotFound;
  return found;
}

std::uint32_t ResourceSize(std::string_view type, int id) {
  HRSRC found = FindResourceByType(type, id);
  const std::uint32_t size = found ? SizeofResource(nullptr, found) : 0;
  if (size == 0) Error() = kResourceNotFound;
  return size;
}

std::span<const std::uint8_t> LockResourceData(HRSRC resource) {
  ClearResourceError();
  HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    Error() = kResourceNotLocked;
    return {};
  }
  return {static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, resource)};
}

void ReleaseResourceData(HRSRC) { ClearResourceError(); }

std::span<const std::uint8_t> LoadDialogTemplate(int id) {
  ClearResourceError();
  if (id <= 0 || id > 0xFFFF) return {};
  return DataOf(MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(WORD(id)));
}

bool GetIndexedString(std::string& out, int id, int n) {
  out.clear();
  ClearResourceError();
  std::span<const std::uint8_t> data;
  if (id > 0 && id <= 0xFFFF) data = DataOf(u"STR", MAKEINTRESOURCEW(WORD(id)));
  if (data.empty() || n < 1) {
    Error() = kResourceNotFound;
    return false;
  }
  // Continue from the last string read of the same list when the caller reads on.
  StrCursor& cursor = State().strCursor;
  std::size_t pos = 0;
  int number = 1;
  // The cursor only helps going forward: after string 3, a request for 4 starts right at it, one
  // for 5 steps over one string, and one for 2 rescans from the start. The initial id 0 cannot
  // match, since such an id has already failed above.
  if (cursor.id == id && n >= cursor.nextNumber && cursor.position <= data.size()) {
    pos = cursor.position;
    number = cursor.nextNumber;
  }
  while (pos < data.size()) {
    const auto* start = data.data() + pos;
    const void* zero = std::memchr(start, 0, data.size() - pos);
    // A last string without a terminator runs to the end of the data. The position stored for it
    // then lies past the data, and the test above makes the next call rescan.
    const std::size_t length = zero ? static_cast<const std::uint8_t*>(zero) - start : data.size() - pos;
    if (length == 0) break;  // the empty string ends the list
    if (number == n) {
      out.assign(reinterpret_cast<const char*>(start), length);
      // Set only on success, so a failed request leaves the earlier reading position in place.
      cursor = {id, number + 1, pos + length + 1};
      return true;
    }
    pos += length + 1;
    ++number;
  }
  Error() = kResourceNotFound;
  return false;
}

ObjRef ListResourceToObject(std::u16string_view name) {
  const std::span<const std::uint8_t> data = LoadNamedResource(u"LIST", name);
  if (data.empty()) return kNullObject;
  // One byte more than the data, for the terminating zero.
  const ObjRef text = NewHandle(int32_t(data.size() + 1));
  if (text == kNullObject) return text;
  std::memcpy(HandleData(text), data.data(), data.size());
  HandleData(text)[data.size()] = 0;
  return text;
}

ObjRef LoadListResourceStrings(std::u16string_view name) {
  const std::span<const std::uint8_t> data = LoadNamedResource(u"LIST", name);
  if (data.empty()) return kNullObject;
  const ObjRef list = NewMList(kClassMList, kClassMString);
  bool previousWasCr = false;
  EachLine(data, [&](std::string_view line) {
    // CR LF is one line end: the empty piece between them is not an empty line.
    const bool crlfGap = line.empty() && previousWasCr;
    // The index of the byte that ended this piece, or data.size() for the last piece.
    const std::size_t end = line.data() + line.size() - reinterpret_cast<const char*>(data.data());
    // Must be updated before the gap returns. In "a", CR LF, CR LF, "b" the first gap clears the
    // flag, so the next empty piece is seen as an empty line and ends the list after "a".
    previousWasCr = end < data.size() && data[end] == '\r';
    if (crlfGap) return true;
    if (line.empty()) return false;
    MListInsLast(list, NewMString(kClassMString, line));
    return true;
  });
  return list;
}

}  // namespace ui::platform
