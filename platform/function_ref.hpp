#pragma once
// A call-through reference to a callable that outlives the call it is passed to: no allocation,
// no exceptions, so that it serves the freestanding DOS build as well. Keep it as a parameter;
// stored, it would outlive the callable.
#include <type_traits>
#include <utility>

namespace quirn {

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f)  // NOLINT: implicit, as a lambda converts at the call
      : callable_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* c, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(c))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  R (*call_)(void*, Args...);
};

}  // namespace quirn
