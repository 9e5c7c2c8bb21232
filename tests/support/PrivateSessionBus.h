#pragma once
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

// A dbus-daemon of the test's own, so a test can offer or withhold desktop
// services without touching the session it runs in. Two connections: one for
// the services the test offers, one for the code under test.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    static int serial = 0;
    const QString tag = QStringLiteral("private-bus-%1").arg(++serial);
    services_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, tag + QStringLiteral("-s")));
    client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, tag + QStringLiteral("-c")));
  }
  ~PrivateSessionBus() {
    if (services_) QDBusConnection::disconnectFromBus(services_->name());
    if (client_) QDBusConnection::disconnectFromBus(client_->name());
    daemon_.kill();
    daemon_.waitForFinished(2000);
  }
  bool Up() const { return services_ && services_->isConnected() && client_ && client_->isConnected(); }
  QDBusConnection& Services() { return *services_; }
  QDBusConnection& Client() { return *client_; }

 private:
  QProcess daemon_;
  QString address_;
  std::unique_ptr<QDBusConnection> services_;
  std::unique_ptr<QDBusConnection> client_;
};

// A desktop idle service answering its one method with the idle time the test
// sets (milliseconds), or with an error while `failing`. The bus may deliver
// calls on its own thread, hence the atomics.
class FakeIdleService : public QDBusVirtualObject {
 public:
  enum class Kind { Compositor, ScreenSaver };

  FakeIdleService(QDBusConnection& bus, Kind kind) : bus_(bus), kind_(kind) {
    bus_.registerVirtualObject(Path(), this, QDBusConnection::SingleNode);
    registered = bus_.registerService(Service());
  }
  ~FakeIdleService() override {
    bus_.unregisterService(Service());
    bus_.unregisterObject(Path());
  }

  QString Service() const {
    return kind_ == Kind::Compositor ? QStringLiteral("org.gnome.Mutter.IdleMonitor")
                                     : QStringLiteral("org.freedesktop.ScreenSaver");
  }
  QString Path() const {
    return kind_ == Kind::Compositor ? QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core")
                                     : QStringLiteral("/org/freedesktop/ScreenSaver");
  }

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const bool ours = kind_ == Kind::Compositor ? message.member() == QLatin1String("GetIdletime")
                                                : message.member() == QLatin1String("GetSessionIdleTime");
    if (!ours) return false;
    ++calls;
    QDBusMessage reply;
    if (failing) {
      reply = message.createErrorReply(QStringLiteral("org.example.Failed"), QStringLiteral("switched off"));
    } else if (kind_ == Kind::Compositor) {
      reply = message.createReply(QVariant::fromValue<qulonglong>(idleMs.load()));
    } else {
      reply = message.createReply(QVariant::fromValue<uint>(idleMs.load()));
    }
    return connection.send(reply);
  }

  std::atomic<std::uint32_t> idleMs{0};
  std::atomic<bool> failing{false};
  std::atomic<int> calls{0};
  bool registered = false;

 private:
  QDBusConnection& bus_;
  Kind kind_;
};
