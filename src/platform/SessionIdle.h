#pragma once
#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/InputIdle.h"

namespace platform {

class DBusIdle;
class WaylandIdle;

// The user's last input anywhere on the desktop, from the one source the
// session trusts: the X server's screen-saver extension in an X11 session; in
// a Wayland session (where the X extension, under Xwayland, sees only input to
// X clients) the compositor's ext-idle-notify-v1 where it offers it, else the
// desktop's D-Bus idle service. With no such source the last
// input is unknown and LastInputTick() says so: the program's own input is
// never taken for the desktop's, because the user may be working elsewhere.
class SessionIdle : public InputIdle {
 public:
  struct Sources {
    bool waylandSession = false;
    // The X server's idle milliseconds; empty when the server has no
    // screen-saver extension or the program is not on X11.
    std::function<bool(std::uint32_t& ms)> xIdle;
    // The Wayland display to ask for ext-idle-notify-v1 in a Wayland session
    // (a socket name; empty for the session's own); unset: do not ask.
    std::optional<std::string> waylandDisplay;
    // The session bus; a disconnected one when there is none.
    QDBusConnection bus{QString()};
    std::function<std::uint32_t()> tick;
    // Told once why no source gives the desktop's idle time.
    std::function<void(const QString& why)> noSource;
  };

  // The running desktop's sources and the monotonic millisecond clock.
  static Sources Desktop();

  explicit SessionIdle(Sources sources);
  ~SessionIdle() override;

  std::uint32_t TickCount() override;
  bool LastInputTick(std::uint32_t& tick) override;

  // "X screen saver", a D-Bus service name, or empty while none is known.
  QString Source() const;
  // A question to the D-Bus idle service is out; its answer arrives through
  // the event loop.
  bool Waiting() const;

 private:
  void TellNoSource(const QString& why);

  Sources sources_;
  const bool useX_;  // an X11 session with the screen-saver extension
  std::unique_ptr<WaylandIdle> wayland_;
  std::unique_ptr<DBusIdle> dbus_;
  bool told_ = false;
};

}  // namespace platform
