/*
 * Implements a Wayland compositor for tests on a private runtime folder. It offers a seat that
 * creates no devices and, when asked, an idle notifier that records each notification it hands
 * out. A thread dispatches the display's event loop. Run() queues work under a lock and wakes the
 * loop through an eventfd, and OnWork runs the queued work on that thread before flushing events
 * to clients. Idled() and Resumed() send the matching event to every live notification.
 */
#include "FakeCompositor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <future>

#include "ext-idle-notify-v1-server-protocol.h"

namespace {

void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
// Handles the seat's get_pointer, get_keyboard and get_touch requests by creating nothing.
void NoDevice(wl_client*, wl_resource*, std::uint32_t) {}

const struct wl_seat_interface kSeat = {NoDevice, NoDevice, NoDevice, DestroyResource};
const struct ext_idle_notification_v1_interface kNotification = {DestroyResource};

void BindSeat(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* seat = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(seat, &kSeat, nullptr, nullptr);
}

// Removes a destroyed notification from the list, so Idled() and Resumed() only send to live
// resources.
void ForgetNotification(wl_resource* resource) {
  auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(resource));
  std::erase(self->notificationResources, resource);
}

// Records each notification together with the timeout the client asked for, where the test can
// read them.
void GetNotification(wl_client* client, wl_resource* notifier, std::uint32_t id, std::uint32_t timeout, wl_resource*) {
  auto* self = static_cast<FakeCompositor*>(wl_resource_get_user_data(notifier));
  wl_resource* n = wl_resource_create(client, &ext_idle_notification_v1_interface, 1, id);
  wl_resource_set_implementation(n, &kNotification, self, ForgetNotification);
  self->notificationResources.push_back(n);
  self->askedTimeout = timeout;
  ++self->notifications;
}

const struct ext_idle_notifier_v1_interface kNotifier = {DestroyResource, GetNotification};

void BindNotifier(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
  wl_resource* notifier = wl_resource_create(client, &ext_idle_notifier_v1_interface, static_cast<int>(version), id);
  // The compositor is the notifier's user data, which is how GetNotification finds it.
  wl_resource_set_implementation(notifier, &kNotifier, data, nullptr);
}

}  // namespace

// Each early return leaves socket_ empty, so Up() reports false.
FakeCompositor::FakeCompositor(bool offersIdleNotifier) {
  char dir[] = "/tmp/fake-compositor-XXXXXX";
  if (!::mkdtemp(dir)) return;
  runtimeDir_ = dir;
  // Server and client libraries both look for the socket in XDG_RUNTIME_DIR;
  // the client under test runs in this process.
  if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntimeDir_ = old;
  ::setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
  display_ = wl_display_create();
  wl_global_create(display_, &wl_seat_interface, 1, this, BindSeat);
  if (offersIdleNotifier) wl_global_create(display_, &ext_idle_notifier_v1_interface, 1, this, BindNotifier);
  const char* name = wl_display_add_socket_auto(display_);
  if (!name) return;
  socket_ = name;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wl_event_loop_add_fd(wl_display_get_event_loop(display_), wakeFd_, WL_EVENT_READABLE, OnWork, this);
  thread_ = std::thread([this] {
    wl_event_loop* loop = wl_display_get_event_loop(display_);
    while (!stop_) {
      // The 20 ms dispatch timeout bounds how long the thread takes to see stop_ being set.
      wl_event_loop_dispatch(loop, 20);
      wl_display_flush_clients(display_);
    }
  });
}

FakeCompositor::~FakeCompositor() {
  // The thread is joined before the display is destroyed, because the thread still uses the
  // display.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) {
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (!runtimeDir_.empty()) ::rmdir(runtimeDir_.c_str());
  if (oldRuntimeDir_) ::setenv("XDG_RUNTIME_DIR", oldRuntimeDir_->c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

int FakeCompositor::OnWork(int fd, std::uint32_t, void* data) {
  auto* self = static_cast<FakeCompositor*>(data);
  std::uint64_t count = 0;
  (void)::read(fd, &count, sizeof count);
  std::vector<std::function<void()>> work;
  {
    const std::lock_guard<std::mutex> hold(self->lock_);
    // The work is swapped out under the lock and run outside it, so Run() on another thread can
    // queue more meanwhile.
    work.swap(self->work_);
  }
  for (auto& w : work) w();
  wl_display_flush_clients(self->display_);
  return 0;
}

// Blocks until the compositor thread has run the work. Capturing by reference holds only because
// of this wait, and Run() must not be called from the compositor thread itself.
void FakeCompositor::Run(std::function<void()> work) {
  std::promise<void> done;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    work_.push_back([&] {
      work();
      done.set_value();
    });
  }
  const std::uint64_t one = 1;
  (void)::write(wakeFd_, &one, sizeof one);
  done.get_future().wait();
}

void FakeCompositor::Idled() {
  Run([this] {
    for (wl_resource* n : notificationResources) ext_idle_notification_v1_send_idled(n);
  });
}

void FakeCompositor::Resumed() {
  Run([this] {
    for (wl_resource* n : notificationResources) ext_idle_notification_v1_send_resumed(n);
  });
}
