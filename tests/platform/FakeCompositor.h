#pragma once
// A Wayland compositor of the test's own, on a socket in a private runtime
// folder, offering a seat and, when asked, the idle notifier. It runs its
// event loop on a thread of its own (a client's round trip blocks until it
// answers); the test hands it work through Run().
#include <wayland-server.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FakeCompositor {
 public:
  explicit FakeCompositor(bool offersIdleNotifier);
  ~FakeCompositor();

  // The socket name a client connects to (WAYLAND_DISPLAY's form).
  const std::string& Socket() const { return socket_; }
  bool Up() const { return !socket_.empty(); }

  // The user stopped giving input / gave input again: every idle
  // notification hears of it.
  void Idled();
  void Resumed();

  // The timeout of the last idle notification asked for; 0 before any.
  std::atomic<std::uint32_t> askedTimeout{0};
  std::atomic<int> notifications{0};

 private:
  void Run(std::function<void()> work);  // on the compositor's thread, waits for it
  static int OnWork(int fd, std::uint32_t mask, void* data);

  wl_display* display_ = nullptr;
  std::string runtimeDir_;
  std::optional<std::string> oldRuntimeDir_;
  std::string socket_;
  int wakeFd_ = -1;
  std::mutex lock_;
  std::vector<std::function<void()>> work_;
  std::atomic<bool> stop_{false};
  std::thread thread_;

 public:
  std::vector<wl_resource*> notificationResources;  // compositor thread only
};
