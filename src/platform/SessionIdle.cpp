/*
 * Picks one source for the desktop's last-input time and turns its answer into a tick on the same
 * clock as TickCount(). Desktop() gathers what the running session offers. The constructor prefers
 * the X screen-saver extension outside Wayland, then a Wayland idle notifier when a display name
 * is set, then the D-Bus idle service on a connected bus. LastInputTick() asks the chosen source,
 * and TellNoSource() reports at most once why none can answer.
 */
#include "platform/SessionIdle.h"

#include <QLoggingCategory>
#include <ctime>

#include "platform/DBusIdle.h"
#include "platform/WaylandIdle.h"
#include "platform/X11Idle.h"

Q_LOGGING_CATEGORY(lcIdle, "quadrovia.idle", QtInfoMsg)

namespace platform {
namespace {

std::uint32_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds and nanoseconds are added up in 64 bits and the cast keeps the low 32 bits, so the
  // tick wraps like InputIdle's counter: 4,294,968 s becomes 704 ms.
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

bool WaylandSession() {
  return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

SessionIdle::Sources SessionIdle::Desktop() {
  Sources s;
  s.waylandSession = WaylandSession();
  if (s.waylandSession) s.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
  if (void* display = X11Idle::Display()) {
    s.xIdle = [display](std::uint32_t& ms) { return X11Idle::IdleMilliseconds(display, ms); };
  }
  s.bus = QDBusConnection::sessionBus();
  s.tick = MonotonicMs;
  s.noSource = [](const QString& why) {
    qCInfo(lcIdle).noquote() << "no desktop-wide idle time:" << why
                             << "- the idle watch leaves the window as it is";
  };
  return s;
}

SessionIdle::SessionIdle(Sources sources)
    : sources_(std::move(sources)), useX_(sources_.xIdle && !sources_.waylandSession) {
  if (!sources_.tick) sources_.tick = MonotonicMs;
  // Once X is chosen, neither Wayland nor D-Bus is opened, so LastInputTick() relies on xIdle
  // alone.
  if (useX_) return;
  // An unset waylandDisplay skips Wayland entirely, and a failed Wayland connection falls through
  // to the bus.
  if (sources_.waylandSession && sources_.waylandDisplay) {
    QString why;
    wayland_ = WaylandIdle::Connect(*sources_.waylandDisplay, sources_.tick, &why);
    if (wayland_) return;
    qCInfo(lcIdle).noquote() << why << "- asking the session bus instead";
  }
  if (sources_.bus.isConnected()) {
    dbus_ = std::make_unique<DBusIdle>(sources_.bus, sources_.tick, [this](const QString& why) {
      TellNoSource(QStringLiteral("no idle service answered on the session bus: ") + why);
    });
  } else {
    TellNoSource(sources_.waylandSession
                     ? QStringLiteral("a Wayland session without a session bus")
                     : QStringLiteral("the X server has no screen-saver extension and there is no session bus"));
  }
}

SessionIdle::~SessionIdle() = default;

std::uint32_t SessionIdle::TickCount() { return sources_.tick(); }

bool SessionIdle::LastInputTick(std::uint32_t& tick) {
  if (useX_) {
    std::uint32_t idleMs = 0;
    if (!sources_.xIdle(idleMs)) return false;
    // This is an unsigned subtraction. At tick 500 with 1,200 ms idle the result wraps to
    // 4,294,966,596, which callers' unsigned differences read back as 1,200 ms ago.
    tick = TickCount() - idleMs;
    return true;
  }
  if (wayland_) return wayland_->LastInputTick(tick);
  // With neither Wayland nor D-Bus open the answer is false, because the last input is unknown.
  return dbus_ && dbus_->LastInputTick(tick);
}

QString SessionIdle::Source() const {
  if (useX_) return QStringLiteral("X screen saver");
  if (wayland_) return QStringLiteral("ext-idle-notify-v1");
  return dbus_ ? dbus_->Service() : QString();
}

bool SessionIdle::Waiting() const { return dbus_ && dbus_->Asking(); }

void SessionIdle::TellNoSource(const QString& why) {
  // told_ limits the report to one call, whether it comes from the constructor or from a later
  // D-Bus failure.
  if (told_) return;
  told_ = true;
  if (sources_.noSource) sources_.noSource(why);
}

}  // namespace platform
