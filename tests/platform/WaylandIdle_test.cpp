/*
 * Checks WaylandIdle against a fake compositor that does or does not offer ext-idle-notify-v1, and
 * checks SessionIdle's choice between that compositor and a private D-Bus session bus. The
 * fixture's `now` is the only clock. Clock() hands out a lambda that reads it, so a test moves
 * time by adding to `now` and then calls LastInputTick. Compositor events arrive only through the
 * event loop, so each step pumps with PumpFor or PumpUntil before it reads the answer.
 */
#include "platform/WaylandIdle.h"

#include <gtest/gtest.h>

#include "FakeCompositor.h"
#include "platform/SessionIdle.h"
#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

namespace {

using platform::WaylandIdle;

class WaylandIdleTest : public ::testing::Test {
 protected:
  std::uint32_t now = 1'000'000;
  WaylandIdle::Tick Clock() {
    return [this] { return now; };
  }
};

TEST_F(WaylandIdleTest, LastInputFollowsTheCompositorsIdledAndResumed) {
  FakeCompositor compositor(true);
  ASSERT_TRUE(compositor.Up());
  QString why;
  auto idle = WaylandIdle::Connect(compositor.Socket(), Clock(), &why);
  ASSERT_TRUE(idle) << why.toStdString();
  // The connection asks for one notification, and the timeout it requested can only be checked
  // once that request has reached the compositor.
  ASSERT_TRUE(PumpUntil([&] { return compositor.notifications == 1; }));
  EXPECT_EQ(compositor.askedTimeout, WaylandIdle::kTimeoutMs);

  std::uint32_t tick = 0;
  ASSERT_TRUE(idle->LastInputTick(tick));
  EXPECT_EQ(tick, now) << "active: the last input is less than the timeout ago";

  compositor.Idled();  // arrives through the event loop at the time it is sent
  PumpFor(100);
  const std::uint32_t idledAt = now;
  now += 150'000;
  ASSERT_TRUE(idle->LastInputTick(tick));
  // Idled means there has been no input for kTimeoutMs, so the last input is placed that long
  // before the idled time and stays there as `now` advances.
  EXPECT_EQ(tick, idledAt - WaylandIdle::kTimeoutMs);
  // Worked: now − tick = 150000 + kTimeoutMs, so 151 whole seconds holds only while the timeout is
  // at least one second and under two.
  EXPECT_EQ((now - tick) / 1000u, 151u);

  compositor.Resumed();
  PumpFor(100);
  ASSERT_TRUE(idle->LastInputTick(tick));
  EXPECT_EQ(tick, now);
}

TEST_F(WaylandIdleTest, ACompositorWithoutTheProtocolOrNoneAtAllIsToldApart) {
  QString why;
  {
    FakeCompositor compositor(false);
    ASSERT_TRUE(compositor.Up());
    EXPECT_FALSE(WaylandIdle::Connect(compositor.Socket(), Clock(), &why));
    EXPECT_TRUE(why.contains(QLatin1String("ext-idle-notify-v1"))) << why.toStdString();
  }
  // A display name with no socket must give a different reason from a reachable compositor that
  // lacks the protocol.
  EXPECT_FALSE(WaylandIdle::Connect("quadrovia-no-such-display", Clock(), &why));
  EXPECT_TRUE(why.contains(QLatin1String("cannot be reached"))) << why.toStdString();
}

TEST_F(WaylandIdleTest, ALostCompositorEndsTheAnswers) {
  auto compositor = std::make_unique<FakeCompositor>(true);
  ASSERT_TRUE(compositor->Up());
  auto idle = WaylandIdle::Connect(compositor->Socket(), Clock(), nullptr);
  ASSERT_TRUE(idle);
  compositor.reset();
  std::uint32_t tick = 0;
  // The lost connection shows only after the event loop notices it, hence PumpUntil rather than a
  // single call.
  EXPECT_TRUE(PumpUntil([&] { return !idle->LastInputTick(tick); }));
}

// In a Wayland session the compositor's notifier comes before any D-Bus
// service; without it the bus is asked.
TEST_F(WaylandIdleTest, TheSessionPrefersTheCompositorAndFallsBackToTheBus) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.Up());
  FakeIdleService screenSaver(bus.Services(), FakeIdleService::Kind::ScreenSaver);
  for (const bool offers : {true, false}) {
    FakeCompositor compositor(offers);
    ASSERT_TRUE(compositor.Up());
    platform::SessionIdle::Sources s;
    s.waylandSession = true;
    s.waylandDisplay = compositor.Socket();
    s.bus = bus.Client();
    s.tick = Clock();
    platform::SessionIdle idle(s);
    std::uint32_t tick = 0;
    // The first query is made before waiting, and its answer is not checked.
    idle.LastInputTick(tick);
    ASSERT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
    EXPECT_EQ(idle.Source().toStdString(), offers ? "ext-idle-notify-v1" : "org.freedesktop.ScreenSaver");
  }
}

}  // namespace
