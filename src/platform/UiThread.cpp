/*
 * Queues work onto the thread of a context object through Qt's queued invocation. Without an
 * application, the context-free Post drops the work and IsCurrent() is true.
 */
#include "platform/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

void UiThread::Post(QObject* context, std::function<void()> work) {
  QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void UiThread::Post(std::function<void()> work) {
  if (QCoreApplication* app = QCoreApplication::instance()) Post(app, std::move(work));
}

bool UiThread::IsCurrent() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

}  // namespace platform
