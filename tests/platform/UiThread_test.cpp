/*
 * Tests that work posted from another thread runs on the user-interface thread while its context
 * object lives, and is destroyed there unrun once the context goes. It also tests that a value
 * owned for that thread and released elsewhere, by move construction or by move assignment, is
 * handed back to it to be destroyed.
 */
#include "platform/UiThread.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/UiThreadOwned.h"
#include "support/EventLoop.h"

using namespace platform;

namespace {

// Tells on which thread it was destroyed.
struct Marker {
  // Holds references to the test's flag and thread id and sets them from its destructor.
  explicit Marker(std::atomic<bool>& gone, std::thread::id& where) : gone(gone), where(where) {}
  ~Marker() {
    where = std::this_thread::get_id();
    gone = true;
  }
  std::atomic<bool>& gone;
  std::thread::id& where;
};

TEST(UiThreadTest, PostedWorkRunsOnTheUiThreadAndIsDroppedWithItsContext) {
  const auto ui = std::this_thread::get_id();
  auto kept = std::make_unique<QObject>();
  auto dropped = std::make_unique<QObject>();
  std::thread::id ranOn;
  bool droppedRan = false;
  std::atomic<bool> markerGone{false};
  std::thread::id markerWhere;
  std::thread poster([&] {
    EXPECT_FALSE(UiThread::IsCurrent());
    UiThread::Post(kept.get(), [&] { ranOn = std::this_thread::get_id(); });
    auto marker = std::make_shared<Marker>(markerGone, markerWhere);
    // The marker is captured by a shared pointer, so it lives as long as the queued call.
    UiThread::Post(dropped.get(), [&droppedRan, marker] { droppedRan = true; });
  });
  poster.join();
  EXPECT_TRUE(UiThread::IsCurrent());
  EXPECT_FALSE(markerGone) << "the queued call holds what it captured";
  // Destroying the context destroys its queued call on this thread, and the marker with it.
  dropped.reset();
  EXPECT_TRUE(markerGone);
  EXPECT_EQ(markerWhere, ui) << "a dropped call is destroyed with its context";
  EXPECT_TRUE(PumpUntil([&] { return ranOn != std::thread::id{}; }));
  EXPECT_EQ(ranOn, ui);
  // Pumping a while longer shows that the dropped call never runs.
  PumpFor(20);
  EXPECT_FALSE(droppedRan);
}

TEST(UiThreadTest, AnOwnedValueDroppedOnAnotherThreadIsReleasedOnTheUiThread) {
  const auto ui = std::this_thread::get_id();
  for (const bool moveAssigned : {false, true}) {
    std::atomic<bool> gone{false};
    std::thread::id where;
    UiThreadOwned<std::shared_ptr<Marker>> owned(std::make_shared<Marker>(gone, where));
    std::thread streaming([&] {
      UiThreadOwned<std::shared_ptr<Marker>> taken(std::move(owned));
      // Assigning an empty value releases the one taken had held.
      if (moveAssigned) taken = UiThreadOwned<std::shared_ptr<Marker>>{};
    });
    streaming.join();
    EXPECT_FALSE(owned);
    // The release was queued for the user-interface thread and only happens once that thread pumps
    // events.
    EXPECT_FALSE(gone) << "released on the streaming thread";
    EXPECT_TRUE(PumpUntil([&] { return gone.load(); }));
    EXPECT_EQ(where, ui);
  }
  // On the user-interface thread itself the release is immediate.
  std::atomic<bool> gone{false};
  std::thread::id where;
  { UiThreadOwned<std::shared_ptr<Marker>> here(std::make_shared<Marker>(gone, where)); }
  EXPECT_TRUE(gone);
}

}  // namespace
