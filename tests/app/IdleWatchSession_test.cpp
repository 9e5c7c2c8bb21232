// The idle watch on the desktop's own idle time, end to end through D-Bus: a
// fake idle service on a private bus steps its answer as a real compositor's
// would while the user works in other programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/IdleWatch.h"
#include "platform/SessionIdle.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

namespace {

using Calls = std::vector<std::string>;

class IdleWatchSessionTest : public ::testing::Test {
 protected:
  app::IdleWatch::Hooks Hooks() {
    return {[this] { calls.push_back("monitor"); }, [] { return true; }, [this] { calls.push_back("restore"); },
            [this] { calls.push_back("maximize"); }, [this] { calls.push_back("normal"); }};
  }
  Calls Take() { return std::exchange(calls, {}); }

  std::uint32_t now = 5'000'000;
  Calls calls;
};

TEST_F(IdleWatchSessionTest, FollowsTheCompositorsIdleTimeNotOurOwnInput) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.Up());
  FakeIdleService compositor(bus.Services(), FakeIdleService::Kind::Compositor);
  ASSERT_TRUE(compositor.registered);
  platform::SessionIdle::Sources s;
  s.waylandSession = true;
  s.bus = bus.Client();
  s.tick = [this] { return now; };
  platform::SessionIdle idle(s);
  app::IdleWatch watch(idle, Hooks());

  // The service answers between ticks, as it does once a second in the
  // program; each tick judges by the latest answer.
  auto tickAfterAnswer = [&](std::uint32_t idleMs) {
    compositor.idleMs = idleMs;
    std::uint32_t unused = 0;
    idle.LastInputTick(unused);
    EXPECT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
    watch.Timer3Timer();
    EXPECT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
  };

  tickAfterAnswer(0);
  EXPECT_EQ(Take(), Calls{"monitor"});
  tickAfterAnswer(150'900);
  EXPECT_EQ(Take(), Calls{}) << "150.9 s is 150 whole seconds";
  tickAfterAnswer(151'000);
  EXPECT_EQ(Take(), (Calls{"maximize", "restore"}));
  tickAfterAnswer(152'000);
  EXPECT_EQ(Take(), Calls{});
  tickAfterAnswer(300);
  EXPECT_EQ(Take(), Calls{"normal"}) << "input anywhere on the desktop brings the window back to normal";
}

TEST_F(IdleWatchSessionTest, WithNoSourceNothingEverMaximizes) {
  QString why;
  platform::SessionIdle::Sources s;
  s.waylandSession = true;
  s.tick = [this] { return now; };
  s.noSource = [&](const QString& w) { why = w; };
  platform::SessionIdle idle(s);
  app::IdleWatch watch(idle, Hooks());

  for (int second = 0; second < 400; ++second) {
    watch.Timer3Timer();
    now += 1000;
  }
  EXPECT_EQ(Take(), Calls{"monitor"}) << "the first tick still starts monitoring";
  EXPECT_FALSE(why.isEmpty()) << "the reason is told";
}

}  // namespace
