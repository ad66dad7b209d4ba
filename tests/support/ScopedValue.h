#pragma once
#include <type_traits>

// Sets a variable (a hook, a switch) for one scope and puts back what it held:
//   ScopedValue maker(WorldRoot::make, nullptr);
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& slot, std::type_identity_t<T> value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~ScopedValue() { slot_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& slot_;
  T saved_;
};
