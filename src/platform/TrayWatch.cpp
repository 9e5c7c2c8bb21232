/*
 * Tells whether a system tray is present and emits Appeared() when one starts. It watches two
 * routes. One is its own Xlib connection to the display Qt uses, watching MANAGER announcements
 * for the tray selection on the root window. The other is a session-bus watch for the
 * StatusNotifierWatcher service. Each route is set up only when its display or bus exists, and
 * CanAnnounce() is true if at least one is.
 */
#include "platform/TrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>
#include <string>

#include "platform/UiThread.h"

// Xlib last: its macros (None, Bool, Status ...) clash with Qt's names.
#include <X11/Xlib.h>

namespace platform {
namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// The display Qt talks to, by name; nullptr off X11.
QByteArray QtDisplayName() {
  // Only the X11 native interface has a display; under any other platform the name is empty and no
  // X route is opened.
  auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!app || !app->display()) return {};
  return DisplayString(app->display());
}

}  // namespace

TrayWatch::TrayWatch() {
  OpenDisplay();
  // The bus route needs both an address in the environment and a live connection.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected()) {
    busWatcher_ = std::make_unique<QDBusServiceWatcher>(kWatcherService, QDBusConnection::sessionBus(),
                                                        QDBusServiceWatcher::WatchForRegistration);
    connect(busWatcher_.get(), &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::Appeared);
  }
}

TrayWatch::~TrayWatch() {
  // The notifier watches the display's socket, so it is removed before the connection is closed.
  notifier_.reset();
  if (display_) XCloseDisplay(AsDisplay(display_));
}

void TrayWatch::OpenDisplay() {
  const QByteArray name = QtDisplayName();
  if (name.isEmpty()) return;
  Display* display = XOpenDisplay(name.constData());
  if (!display) return;
  display_ = display;
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  trayAtom_ = XInternAtom(display, selection.c_str(), False);
  managerAtom_ = XInternAtom(display, "MANAGER", False);
  // StructureNotifyMask on the root window is what delivers the MANAGER client messages sent when
  // a tray takes the selection.
  XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
  XFlush(display);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TrayWatch::ReadDisplayEvents);
}

void TrayWatch::ReadDisplayEvents() {
  Display* display = AsDisplay(display_);
  bool appeared = false;
  // All queued events are drained, since one socket activation can carry several events; several
  // announcements still emit only one Appeared().
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    // In a MANAGER message, data.l[1] carries the selection atom that was taken.
    if (event.type == ClientMessage && event.xclient.message_type == managerAtom_ &&
        static_cast<unsigned long>(event.xclient.data.l[1]) == trayAtom_)
      appeared = true;
  }
  if (appeared) emit Appeared();
}

bool TrayWatch::CanAnnounce() const { return display_ || busWatcher_; }

bool TrayWatch::TrayPresent() {
  if (display_) {
    const bool owned = XGetSelectionOwner(AsDisplay(display_), trayAtom_) != 0;
    // The round trip may have queued events the socket no longer signals.
    UiThread::Post(this, [this] { ReadDisplayEvents(); });
    if (owned) return true;
  }
  if (busWatcher_) {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus && bus->isServiceRegistered(kWatcherService)) return true;
  }
  return false;
}

}  // namespace platform
