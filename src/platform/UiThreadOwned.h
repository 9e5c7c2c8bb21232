#pragma once
// A value whose last release belongs on the user-interface thread: a
// reference to a filter, whose destruction tears down GStreamer elements that
// a streaming thread must never dispose of itself. Dropped on another thread,
// the holder hands the value to the user-interface thread to be released
// there; so where it is dropped no longer matters.
#include <utility>

#include "platform/UiThread.h"

namespace platform {

template <class T>
class UiThreadOwned {
 public:
  UiThreadOwned() = default;
  explicit UiThreadOwned(T value) : value_(std::move(value)) {}
  UiThreadOwned(UiThreadOwned&& other) noexcept : value_(std::exchange(other.value_, T{})) {}
  UiThreadOwned& operator=(UiThreadOwned&& other) noexcept {
    if (this != &other) {
      Release();
      value_ = std::exchange(other.value_, T{});
    }
    return *this;
  }
  UiThreadOwned(const UiThreadOwned&) = delete;
  UiThreadOwned& operator=(const UiThreadOwned&) = delete;
  ~UiThreadOwned() { Release(); }

  const T& get() const { return value_; }
  explicit operator bool() const { return static_cast<bool>(value_); }

 private:
  void Release() {
    if (!value_) return;
    T value = std::exchange(value_, T{});
    if (UiThread::IsCurrent()) return;
    UiThread::Post([value = std::move(value)]() mutable { value = T{}; });
  }

  T value_{};
};

}  // namespace platform
