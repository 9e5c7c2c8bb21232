/*
 * Checks GstEventQueue as a queue that any thread can push to and that Get drains in order. It
 * announces new events by posting a message to a notify window, unless the flags turn
 * announcements off. Get waits up to its timeout and returns E_ABORT when nothing arrives. An
 * event can hold a reference to an object, and that reference is kept until Free is called for the
 * event's parameters.
 */
#include "media/gst/GstEventQueue.h"

#include <thread>

#include "media/gst/GstTestKit.h"
#include "platform/MessageWindow.h"

namespace {

using namespace media;
using namespace media::gst;

// An empty IUnknown, watched through a weak_ptr to see how long the queue keeps an event's object
// alive.
struct Marker : IUnknown {};

// Events pushed from a streaming thread arrive on the user-interface thread,
// through the notify window, in the order they were pushed.
TEST(GstEventQueueTest, EventsFromAnotherThreadArriveInOrderOnTheUserInterfaceThread) {
  GstEventQueue queue;
  std::vector<LONG> codes;
  std::vector<bool> onUiThread;
  const auto uiThread = std::this_thread::get_id();
  // Each announcement drains everything queued, so all 50 codes are collected whether one message
  // announces them or many do; data is the instance value passed to SetNotifyWindow.
  platform::MessageWindow window([&](platform::UINT, platform::WPARAM, platform::LPARAM data) {
    EXPECT_EQ(data, 77);
    LONG code;
    LONG_PTR p1, p2;
    // A timeout of 0 returns at once, and any result other than S_OK ends the drain.
    while (queue.Get(code, p1, p2, 0) == S_OK) {
      codes.push_back(code);
      onUiThread.push_back(std::this_thread::get_id() == uiThread);
    }
    return platform::LRESULT{0};
  });
  queue.SetNotifyWindow(window.Handle(), 0x8001, 77);

  std::thread streaming([&] {
    for (LONG code = 1; code <= 50; ++code) queue.Push({code, 0, 0, {}});
  });
  // The join means all 50 pushes are queued before the wait, so the order checked below is the
  // queue's own order.
  streaming.join();
  ASSERT_TRUE(gsttest::WaitUntil([&] { return codes.size() == 50; }));
  for (LONG i = 0; i < 50; ++i) EXPECT_EQ(codes[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(std::count(onUiThread.begin(), onUiThread.end(), true), 50);
}

TEST(GstEventQueueTest, NoNotifyKeepsEventsQueuedWithoutAnnouncingThem) {
  GstEventQueue queue;
  int announced = 0;
  platform::MessageWindow window([&](platform::UINT, platform::WPARAM, platform::LPARAM) {
    ++announced;
    return platform::LRESULT{0};
  });
  queue.SetNotifyWindow(window.Handle(), 0x8001, 0);
  // Only AM_MEDIAEVENT_NONOTIFY is accepted here; 5 is rejected with E_INVALIDARG.
  EXPECT_EQ(queue.SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY), S_OK);
  EXPECT_EQ(queue.SetNotifyFlags(5), E_INVALIDARG);
  queue.Push({1, 0, 0, {}});
  // Gives any announcement the chance to be delivered before the count is checked.
  gsttest::ProcessEvents();
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(queue.Size(), 1u);
}

TEST(GstEventQueueTest, AnEventsObjectLivesUntilItsParametersAreFreed) {
  GstEventQueue queue;
  auto object = std::make_shared<Marker>();
  const std::weak_ptr<Marker> watch = object;
  // p1 carries only the raw pointer; the UiThreadOwned field holds the reference that keeps the
  // object alive.
  queue.Push({31, reinterpret_cast<LONG_PTR>(object.get()), 0, platform::UiThreadOwned<UnknownPtr>(object)});
  // From here on, the queued event holds the only reference.
  object.reset();

  LONG code;
  LONG_PTR p1, p2;
  ASSERT_EQ(queue.Get(code, p1, p2, 0), S_OK);
  // Get hands out the parameters but releases nothing; only Free lets the object go.
  EXPECT_FALSE(watch.expired()) << "handed out, not yet freed";
  EXPECT_EQ(queue.Free(code, p1, p2), S_OK);
  EXPECT_TRUE(watch.expired());
}

TEST(GstEventQueueTest, GetWaitsAtMostItsTimeout) {
  GstEventQueue queue;
  LONG code;
  LONG_PTR p1, p2;
  // An empty queue with a timeout of 0 gives E_ABORT without waiting.
  EXPECT_EQ(queue.Get(code, p1, p2, 0), E_ABORT);
  std::thread later([&] { queue.Push({9, 1, 2, {}}); });
  // Whether the push lands before the wait or during it, Get returns S_OK within the 5000 ms
  // bound.
  EXPECT_EQ(queue.Get(code, p1, p2, 5000), S_OK);
  later.join();
  EXPECT_EQ(code, 9);
  EXPECT_EQ(p2, 2);
}

}  // namespace
