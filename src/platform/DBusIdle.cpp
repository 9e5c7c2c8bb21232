#include "platform/DBusIdle.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <array>

namespace platform {
namespace {

struct IdleService {
  const char* service;
  const char* path;
  const char* interface;
  const char* method;
};

// In the order asked: the compositor's own monitor first, because it counts
// input to every client, Wayland and X alike.
constexpr std::array<IdleService, 2> kServices{{
    {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor",
     "GetIdletime"},
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     "GetSessionIdleTime"},
}};

// A service that never answers costs one question a second at most; it is
// given up after this long so the next service gets its turn.
constexpr int kReplyTimeoutMs = 1000;
// After every service failed, the question goes out again now and then: a
// desktop service may start after the program.
constexpr unsigned kCallsBeforeRetry = 60;

}  // namespace

DBusIdle::DBusIdle(QDBusConnection bus, Tick tick, GiveUp giveUp)
    : bus_(std::move(bus)), tick_(std::move(tick)), giveUp_(std::move(giveUp)), context_(std::make_unique<QObject>()) {}

DBusIdle::~DBusIdle() = default;

QString DBusIdle::Service() const {
  return lastInput_ ? QString::fromLatin1(kServices[service_].service) : QString();
}

bool DBusIdle::LastInputTick(std::uint32_t& tick) {
  if (gaveUp_ && ++callsSinceGiveUp_ >= kCallsBeforeRetry) {
    gaveUp_ = false;
    service_ = 0;
    reasons_.clear();
  }
  if (!gaveUp_ && !pending_) Ask();
  if (!lastInput_) return false;
  tick = *lastInput_;
  return true;
}

void DBusIdle::Ask() {
  const IdleService& s = kServices[service_];
  const QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(s.service), QString::fromLatin1(s.path),
                                                           QString::fromLatin1(s.interface), QString::fromLatin1(s.method));
  pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, kReplyTimeoutMs), context_.get());
  QObject::connect(pending_, &QDBusPendingCallWatcher::finished, context_.get(),
                   [this](QDBusPendingCallWatcher* w) { Answered(w); });
}

void DBusIdle::Answered(QDBusPendingCallWatcher* call) {
  call->deleteLater();
  pending_ = nullptr;
  const QDBusMessage reply = call->reply();
  bool ok = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
  qulonglong idleMs = ok ? reply.arguments().constFirst().toULongLong(&ok) : 0;
  if (!ok) {
    Failed(reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() + QStringLiteral(": ") + reply.errorMessage()
                                                      : QStringLiteral("an answer that is not a number"));
    return;
  }
  lastInput_ = tick_() - static_cast<std::uint32_t>(idleMs);
}

void DBusIdle::Failed(const QString& why) {
  // A stale answer would keep growing into a false idle time: forget it.
  lastInput_.reset();
  if (!reasons_.isEmpty()) reasons_ += QStringLiteral("; ");
  reasons_ += QString::fromLatin1(kServices[service_].service) + QStringLiteral(" (") + why + QStringLiteral(")");
  if (++service_ < kServices.size()) {
    Ask();
    return;
  }
  service_ = 0;
  gaveUp_ = true;
  callsSinceGiveUp_ = 0;
  if (giveUp_) giveUp_(reasons_);
}

}  // namespace platform
