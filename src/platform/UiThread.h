#pragma once
// The one way work reaches the user-interface thread. Streaming threads, the
// stream server's thread and deferred work on the user-interface thread itself
// all go through Post; nothing else queues calls across threads.
#include <functional>

class QObject;

namespace platform {

class UiThread {
 public:
  // Runs `work` later on the user-interface thread, in its event loop. The
  // call belongs to `context` (an object living on that thread): when the
  // context is destroyed first, the call is dropped, and `work` is destroyed
  // with it on the user-interface thread. Safe from any thread.
  static void Post(QObject* context, std::function<void()> work);
  // The same with the application as context. Without an application, `work`
  // is dropped at once.
  static void Post(std::function<void()> work);
  // True on the user-interface thread, and when there is no application (a
  // program without an event loop has no other thread to hand work to).
  static bool IsCurrent();
};

}  // namespace platform
