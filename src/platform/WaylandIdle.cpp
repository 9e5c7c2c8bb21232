/*
 * Keeps its own Wayland connection, binds the first seat and idle notifier the registry announces,
 * and asks for one idle notification with a kTimeoutMs timeout. The functions in Listeners write
 * straight into this object's fields. Global() fills seat_ and notifier_ during Bind()'s
 * roundtrip, and Idled()/Resumed() set idle_ and stamp idledAt_. Pump() dispatches whatever has
 * arrived, both from the socket notifier and at the start of each LastInputTick().
 */
#include "platform/WaylandIdle.h"

#include <QSocketNotifier>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"

namespace platform {

struct WaylandIdle::Listeners {
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* self = static_cast<WaylandIdle*>(data);
    // Only the first announcement of each global is bound and later ones are ignored; version 1 of
    // each interface is requested.
    if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0)
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!self->notifier_ && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
      self->notifier_ =
          static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  }
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

  static void Idled(void* data, ext_idle_notification_v1*) {
    auto* self = static_cast<WaylandIdle*>(data);
    self->idle_ = true;
    // The stamp is taken when the event is dispatched, not when it was sent, so reading the socket
    // as it becomes readable keeps the two close.
    self->idledAt_ = self->tick_();
  }
  static void Resumed(void* data, ext_idle_notification_v1*) { static_cast<WaylandIdle*>(data)->idle_ = false; }

  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
  static constexpr ext_idle_notification_v1_listener kNotification{Idled, Resumed};
};

std::unique_ptr<WaylandIdle> WaylandIdle::Connect(const std::string& display, Tick tick, QString* why) {
  wl_display* connection = wl_display_connect(display.empty() ? nullptr : display.c_str());
  if (!connection) {
    if (why) *why = QStringLiteral("the Wayland compositor cannot be reached");
    return nullptr;
  }
  // The private constructor only stores the connection; if Bind fails, the unique_ptr's destructor
  // disconnects it.
  std::unique_ptr<WaylandIdle> idle(new WaylandIdle(connection, std::move(tick)));
  if (!idle->Bind(why)) return nullptr;
  return idle;
}

WaylandIdle::WaylandIdle(wl_display* display, Tick tick) : display_(display), tick_(std::move(tick)) {}

WaylandIdle::~WaylandIdle() {
  readable_.reset();
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

bool WaylandIdle::Bind(QString* why) {
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &Listeners::kRegistry, this);
  // One roundtrip makes the compositor announce its globals and runs Global() for each. The bind
  // fails without either the seat or the notifier, and why names the missing notifier first when
  // both are absent.
  if (wl_display_roundtrip(display_) < 0 || !seat_ || !notifier_) {
    if (why)
      *why = !notifier_ ? QStringLiteral("the Wayland compositor offers no ext-idle-notify-v1")
                        : QStringLiteral("the Wayland compositor offers no seat");
    return false;
  }
  notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, kTimeoutMs, seat_);
  ext_idle_notification_v1_add_listener(notification_, &Listeners::kNotification, this);
  wl_display_flush(display_);
  readable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
  QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { Pump(); });
  return true;
}

// Reads what the compositor sent without blocking, the way the client
// library asks a program with its own event loop to.
void WaylandIdle::Pump() {
  // prepare_read fails while events are already queued, so those must be dispatched before a read
  // may begin.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return;
  }
  wl_display_flush(display_);
  pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
  // A zero poll timeout never blocks; when there is nothing to read, the prepared read must be
  // cancelled to release it.
  if (::poll(&fd, 1, 0) > 0) wl_display_read_events(display_);
  else wl_display_cancel_read(display_);
  wl_display_dispatch_pending(display_);
  // A lost compositor keeps the socket readable: stop listening to it.
  if (wl_display_get_error(display_) != 0 && readable_) readable_->setEnabled(false);
}

bool WaylandIdle::LastInputTick(std::uint32_t& tick) {
  Pump();
  if (wl_display_get_error(display_) != 0) return false;
  // If the seat went idle at tick 20,000, the last input is 19,000; while not idle, the answer is
  // the current tick.
  tick = idle_ ? idledAt_ - kTimeoutMs : tick_();
  return true;
}

}  // namespace platform
