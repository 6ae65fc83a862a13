// Reference-counted base of every licence-metadata class and the smart pointer that holds
// them. Counts are plain integers: the model is used by one thread at a time.
#pragma once

#include <cstdint>
#include <type_traits>

namespace epar {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  virtual const char* className() const { return "Object"; }

  Object* addRef() {
    ++refCount_;
    return this;
  }

  // Lowers the count; the object is destroyed when the count reaches 0 or was already 0
  // (an object nobody ever referenced goes with a single release).
  void release() {
    if (refCount_ != 0 && --refCount_ != 0) return;
    delete this;
  }

  std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(this); }
  std::uint32_t refCount() const { return refCount_; }

 private:
  std::uint32_t refCount_ = 0;
};

template <class T>
class SmartPtr {
 public:
  SmartPtr() = default;
  SmartPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, like a raw pointer
    if (p_) p_->addRef();
  }
  SmartPtr(const SmartPtr& other) : SmartPtr(other.p_) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  SmartPtr(const SmartPtr<U>& other) : SmartPtr(static_cast<T*>(other.get())) {}
  ~SmartPtr() {
    if (p_) p_->release();
  }

  SmartPtr& operator=(T* p) {
    if (p == p_) return *this;
    T* old = p_;
    p_ = p;
    if (p_) p_->addRef();
    if (old) old->release();
    return *this;
  }
  SmartPtr& operator=(const SmartPtr& other) { return *this = other.p_; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace epar
