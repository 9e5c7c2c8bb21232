#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;

namespace platform {

// The session's idle time from a Wayland compositor that offers the
// ext-idle-notify-v1 protocol, on a connection of its own (the toolkit's may
// be X11 or not exist). The compositor says when the seat has been idle for
// kTimeoutMs and when input resumes; between the two the last input was
// kTimeoutMs before "idled", otherwise it is now (less than kTimeoutMs ago).
// Events are read as they arrive through the event loop, so their time is
// the time they were sent. UI thread only.
class WaylandIdle {
 public:
  using Tick = std::function<std::uint32_t()>;
  static constexpr std::uint32_t kTimeoutMs = 1000;

  // `display`: a socket name as in WAYLAND_DISPLAY; empty for the session's.
  // Null when the compositor cannot be reached or offers no idle notifier or
  // no seat; `why` then says which.
  static std::unique_ptr<WaylandIdle> Connect(const std::string& display, Tick tick, QString* why);
  ~WaylandIdle();
  WaylandIdle(const WaylandIdle&) = delete;
  WaylandIdle& operator=(const WaylandIdle&) = delete;

  // False once the connection to the compositor is lost.
  bool LastInputTick(std::uint32_t& tick);

  // For the protocol's listeners.
  struct Listeners;

 private:
  WaylandIdle(wl_display* display, Tick tick);
  bool Bind(QString* why);
  void Pump();

  wl_display* display_;
  Tick tick_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  std::unique_ptr<QSocketNotifier> readable_;
  bool idle_ = false;
  std::uint32_t idledAt_ = 0;
};

}  // namespace platform
