#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QDBusPendingCallWatcher;

namespace platform {

// The session's idle time as a desktop's D-Bus idle service reports it: the
// compositor's idle monitor where it runs (org.gnome.Mutter.IdleMonitor), else
// the screen-saver service other desktops offer (org.freedesktop.ScreenSaver).
// Both answer in milliseconds.
//
// Questions are asynchronous so that a slow or hung service never stalls the
// user-interface thread: each LastInputTick() answers from the last reply and
// sends the next question when none is out. A reply is stored as the tick of
// the last input (tick at reply minus idle time), so it stays right between
// replies whatever their latency. Lives on, and is called from, one thread.
class DBusIdle {
 public:
  using Tick = std::function<std::uint32_t()>;
  // Called each time every service has failed, with the reasons the bus gave.
  using GiveUp = std::function<void(const QString& why)>;

  DBusIdle(QDBusConnection bus, Tick tick, GiveUp giveUp = {});
  ~DBusIdle();
  DBusIdle(const DBusIdle&) = delete;
  DBusIdle& operator=(const DBusIdle&) = delete;

  // False until a service has answered, and while none answers.
  bool LastInputTick(std::uint32_t& tick);

  bool Asking() const { return pending_ != nullptr; }
  // The D-Bus service that answered last, empty before the first answer.
  QString Service() const;

 private:
  void Ask();
  void Answered(QDBusPendingCallWatcher* call);
  void Failed(const QString& why);

  QDBusConnection bus_;
  Tick tick_;
  GiveUp giveUp_;
  std::unique_ptr<QObject> context_;  // owns the watchers of questions still out
  QDBusPendingCallWatcher* pending_ = nullptr;
  std::size_t service_ = 0;           // index of the service asked next
  std::optional<std::uint32_t> lastInput_;
  bool gaveUp_ = false;
  unsigned callsSinceGiveUp_ = 0;
  QString reasons_;
};

}  // namespace platform
