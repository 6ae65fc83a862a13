// The font library's growable array of equal-sized entries.
//
// An entry is itemsPerEntry items of T side by side (one per master for per-master lists).
// Reading past the end never fails: At() grows the array and the new entries hold the
// default item; a negative index yields the default item itself. Items are raw bytes to the
// array (block copies, no destructors), so T must be trivially copyable.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "fontlib/outline/library_error.h"

namespace fontlib {

template <typename T>
class ITEMARRAY {
  static_assert(std::is_trivially_copyable_v<T>, "ITEMARRAY moves its items as raw bytes");

 public:
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t itemsPerEntry = 1;
  int32_t growStep = 1;
  T defaultItem{};
  T* data = nullptr;
  int32_t entrySize = 0;

  ITEMARRAY() { Setup(true); }
  ITEMARRAY(int32_t items, bool grow) : itemsPerEntry(items < 1 ? 1 : items) { Setup(grow); }
  ITEMARRAY(const ITEMARRAY& other) : itemsPerEntry(other.itemsPerEntry) {
    Setup(true);
    growStep = other.growStep;
    CopyFrom(&other);
  }
  ITEMARRAY& operator=(const ITEMARRAY& other) {
    if (this != &other) CopyFrom(&other);
    return *this;
  }
  ~ITEMARRAY() { Clear(); }

  // Fixes the entry size and the growth step from it; forgets (does not free) any storage.
  void Setup(bool grow) {
    entrySize = itemsPerEntry * static_cast<int32_t>(sizeof(T));
    std::memset(static_cast<void*>(&defaultItem), 0, sizeof(T));
    if (!grow) {
      growStep = 1;
    } else if (entrySize <= 64) {
      growStep = 64 / entrySize;
      if (growStep < 1) growStep = 1;
    } else {
      growStep = 4;
    }
    count = capacity = 0;
    data = nullptr;
  }

  // Empties a heap-allocated array; bit 0 of the flags also frees the array object.
  ITEMARRAY* Delete(int flags) {
    Clear();
    if (flags & 1) {
      delete this;
      return nullptr;
    }
    return this;
  }

  void Clear() {
    count = 0;
    Compact(false);
  }

  void Compact(bool keepSlack) {
    if (count == 0) {
      std::free(data);
      data = nullptr;
      capacity = 0;
      return;
    }
    if (keepSlack) {
      if (capacity - count > growStep) Reallocate(RoundUp(count));
    } else if (capacity > count) {
      Reallocate(count);
    }
  }

  // Makes room for count + n entries; new slots hold the default item.
  void Grow(int32_t n) {
    if (n <= 0 || static_cast<int64_t>(count) + n <= capacity) return;
    int64_t wanted = static_cast<int64_t>(capacity) + n;
    int64_t newCapacity = (wanted + growStep - 1) / growStep * growStep;
    if (newCapacity > INT32_MAX / (entrySize > 0 ? entrySize : 1)) RaiseLibraryError(kLibraryErrorNoMemory);
    int32_t oldCapacity = capacity;
    T* grown;
    if (data == nullptr) {
      grown = static_cast<T*>(std::calloc(static_cast<size_t>(newCapacity), entrySize));
    } else {
      grown = static_cast<T*>(std::realloc(data, static_cast<size_t>(newCapacity) * entrySize));
    }
    if (grown == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
    data = grown;
    capacity = static_cast<int32_t>(newCapacity);
    FillRange(oldCapacity, capacity - 1, defaultItem);
  }

  void FillRange(int32_t first, int32_t last, const T& value) {
    if (last < first) return;
    T* p = data + static_cast<size_t>(first) * itemsPerEntry;
    T* end = data + (static_cast<size_t>(last) + 1) * itemsPerEntry;
    for (; p < end; ++p) *p = value;
  }

  void Reserve(int32_t n) {
    if (n >= count) Grow(n - count);
  }

  T* At(int32_t i) {
    if (i < 0) return &defaultItem;
    if (i >= count) {
      Grow(i - count + 1);
      count = i + 1;
    }
    return data + static_cast<size_t>(i) * itemsPerEntry;
  }

  // The last entry, or the default item of an empty array.
  T* Last() { return At(count - 1); }

  T* Append(const T* source, int32_t n) {
    Grow(n);
    T* first = data + static_cast<size_t>(count) * itemsPerEntry;
    if (n > 0) std::memcpy(static_cast<void*>(first), source, static_cast<size_t>(n) * entrySize);
    count += n;
    return first;
  }

  void Insert(const T* source, int32_t i, int32_t n) {
    if (i >= count) {
      Append(source, n);
      return;
    }
    if (n <= 0) return;
    Grow(n);
    T* at = data + static_cast<size_t>(i) * itemsPerEntry;
    std::memmove(static_cast<void*>(at + static_cast<size_t>(n) * itemsPerEntry), at,
                 static_cast<size_t>(count - i) * entrySize);
    std::memcpy(static_cast<void*>(at), source, static_cast<size_t>(n) * entrySize);
    count += n;
  }

  void Remove(int32_t i, int32_t n, bool compact) {
    if (n < 0) n = 0;
    if (static_cast<int64_t>(i) + n < count) {
      T* at = data + static_cast<size_t>(i) * itemsPerEntry;
      std::memmove(static_cast<void*>(at), at + static_cast<size_t>(n) * itemsPerEntry,
                   static_cast<size_t>(count - i - n) * entrySize);
    }
    count = count - n > i ? count - n : i;
    if (compact) Compact(true);
  }

  void Write(const T* source, int32_t i, int32_t n) {
    if (n <= 0) return;
    std::memcpy(static_cast<void*>(data + static_cast<size_t>(i) * itemsPerEntry), source,
                static_cast<size_t>(n) * entrySize);
  }

  void CopyFrom(const ITEMARRAY* other) {
    if (other == nullptr || other == this) return;
    if (other->entrySize == entrySize) {
      if (other->count > count) {
        Grow(other->count - count);
        count = other->count;
      } else {
        count = other->count;
        Compact(true);
      }
    } else {
      itemsPerEntry = other->itemsPerEntry;
      entrySize = other->entrySize;
      std::free(data);
      data = nullptr;
      capacity = count = 0;
      Reserve(other->count);
      count = other->count;
    }
    if (data != nullptr && count > 0) {
      std::memcpy(static_cast<void*>(data), other->data, static_cast<size_t>(count) * entrySize);
    }
  }

  // For arrays of pointers to owned objects: deletes the object of entry i (the entry stays).
  void DeleteEntry(int32_t i) {
    static_assert(std::is_pointer_v<T>, "DeleteEntry is for arrays of pointers");
    T object = *At(i);
    if (object != nullptr) delete object;
  }

 private:
  int32_t RoundUp(int32_t n) const { return (n + growStep - 1) / growStep * growStep; }

  void Reallocate(int32_t newCapacity) {
    T* moved = static_cast<T*>(std::realloc(data, static_cast<size_t>(newCapacity) * entrySize));
    if (moved == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
    data = moved;
    capacity = newCapacity;
  }
};

}  // namespace fontlib
