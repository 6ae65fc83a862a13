// The program's resources as the rest of the program reads them: loading by type and name,
// STR string lists, LIST line lists and dialog templates. Nothing here raises: every call
// clears the resource error code first and sets it (2: the data could not be locked, 3: no
// such resource, or it is empty) when it answers nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::platform {

inline constexpr int16_t kResourceNoError = 0;
inline constexpr int16_t kResourceNotLocked = 2;
inline constexpr int16_t kResourceNotFound = 3;

int16_t ResourceError();
void ClearResourceError();

// The data of the resource of a type and a text name; blanks of the name are looked up as
// "_". Empty (error 3) when there is none.
std::span<const std::uint8_t> LoadNamedResource(std::u16string_view type, std::u16string_view name);
// The resource of a type (its first four letters) and a number; null (error 3) for number 0
// or a missing resource.
HRSRC FindResourceByType(std::string_view type, int id);
// Size in bytes; 0 (error 3) when missing or empty.
std::uint32_t ResourceSize(std::string_view type, int id);
// The data of a found resource; empty (error 2) when it cannot be had.
std::span<const std::uint8_t> LockResourceData(HRSRC resource);
// Clears the error; the data of compiled resources need no release.
void ReleaseResourceData(HRSRC resource);

// The bytes of dialog template `id`; empty when there is none.
std::span<const std::uint8_t> LoadDialogTemplate(int id);

// String n (from 1) of STR list `id` into `out` (emptied first); error 3 when the list or
// the string does not exist. Reading one list string by string continues where the last
// call stopped instead of rescanning.
bool GetIndexedString(std::string& out, int id, int n);

// A new bare object holding the whole text of LIST resource `name`, zero-terminated; null
// (error 3) when there is none.
ObjRef ListResourceToObject(std::u16string_view name);
// A new list of text objects, one a line (lines end with CR, LF or both; reading stops at
// the first empty line); null (error 3) when the resource is missing.
ObjRef LoadListResourceStrings(std::u16string_view name);

}  // namespace ui::platform
