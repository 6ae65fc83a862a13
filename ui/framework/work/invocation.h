// A target object and one of its methods (no arguments) added to a base class: the command
// centres and timers that call a method of their owner when they run.
#pragma once

namespace ui::framework::Utils {

template <class T, class Base>
class Invocation : public Base {
 public:
  using Method = void (T::*)();
  T* GetTarget() const { return target_; }
  Invocation& SetTarget(T* target) {
    target_ = target;
    return *this;
  }
  Method GetMethod() const { return method_; }
  Invocation& SetMethod(Method method) {
    method_ = method;
    return *this;
  }

 protected:
  // Calls the method on the target when both are set.
  void Call() {
    if (target_ != nullptr && method_ != nullptr) (target_->*method_)();
  }

 private:
  T* target_ = nullptr;
  Method method_ = nullptr;
};

}  // namespace ui::framework::Utils
