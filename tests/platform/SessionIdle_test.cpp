/*
 * Tests how an idle-time source is chosen and queried. A session's sources are an X extension
 * callback, session bus services and a tick clock, and LastInputTick reports the tick minus the
 * idle time. A lookup is asynchronous: the first call starts it, Waiting() stays true until an
 * answer arrives, and the result comes from a later call. When no source answers, noSource is told
 * once with a reason naming what was tried.
 */
#include "platform/SessionIdle.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/EventLoop.h"
#include "support/PrivateSessionBus.h"

namespace {

using platform::SessionIdle;
using Kind = FakeIdleService::Kind;

struct SourceCase {
  const char* name;
  bool wayland;
  bool xExtension;
  std::optional<Kind> service;
  const char* expected;  // Source() once settled; "" for none
};

class SessionIdleSourceTest : public ::testing::TestWithParam<SourceCase> {};

// The session type decides which source is trusted: under Xwayland the X
// extension sees only X clients' input, so a Wayland session never uses it.
TEST_P(SessionIdleSourceTest, PicksTheSessionsOwnSource) {
  const SourceCase& c = GetParam();
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.Up());
  std::optional<FakeIdleService> service;
  if (c.service) {
    service.emplace(bus.Services(), *c.service);
    ASSERT_TRUE(service->registered);
    service->idleMs = 4000;
  }
  int told = 0;
  SessionIdle::Sources s;
  s.waylandSession = c.wayland;
  // The X extension reports 7000 ms of idleness, and the bus service reports 4000 ms.
  if (c.xExtension) s.xIdle = [](std::uint32_t& ms) { return ms = 7000, true; };
  s.bus = bus.Client();
  s.tick = [] { return 100'000u; };
  s.noSource = [&](const QString&) { ++told; };
  SessionIdle idle(s);

  std::uint32_t tick = 0;
  // This first call only starts the lookup; its result is not used.
  idle.LastInputTick(tick);
  ASSERT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
  const bool known = idle.LastInputTick(tick);
  EXPECT_EQ(idle.Source().toStdString(), c.expected);
  EXPECT_EQ(known, *c.expected != '\0');
  // With the tick fixed at 100000, the X extension gives 93000 and a bus service gives 96000.
  if (known) EXPECT_EQ(tick, 100'000u - (c.xExtension && !c.wayland ? 7000u : 4000u));
  EXPECT_EQ(told, known ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SessionIdleSourceTest,
    ::testing::Values(
        SourceCase{"X11TakesTheExtensionOverAnyService", false, true, Kind::Compositor, "X screen saver"},
        SourceCase{"X11WithoutTheExtensionAsksTheBus", false, false, Kind::ScreenSaver, "org.freedesktop.ScreenSaver"},
        SourceCase{"WaylandIgnoresXwaylandsExtension", true, true, Kind::Compositor, "org.gnome.Mutter.IdleMonitor"},
        SourceCase{"WaylandFallsBackToTheScreenSaverService", true, false, Kind::ScreenSaver,
                   "org.freedesktop.ScreenSaver"},
        SourceCase{"WaylandWithNoServiceKnowsNothing", true, true, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionIdleTest, AServiceThatStopsAnsweringIsForgottenNotExtrapolated) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.Up());
  FakeIdleService mutter(bus.Services(), Kind::Compositor);
  std::uint32_t now = 50'000;
  SessionIdle::Sources s;
  s.waylandSession = true;
  s.bus = bus.Client();
  s.tick = [&] { return now; };
  QString why;
  s.noSource = [&](const QString& w) { why = w; };
  SessionIdle idle(s);

  std::uint32_t tick = 0;
  idle.LastInputTick(tick);
  ASSERT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
  // This call answers from the service and starts another query, so the pump waits for it too.
  ASSERT_TRUE(idle.LastInputTick(tick));
  ASSERT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));

  mutter.failing = true;
  now += 300'000;
  idle.LastInputTick(tick);
  ASSERT_TRUE(PumpUntil([&] { return !idle.Waiting(); }));
  // A failed query leaves no source, so the earlier answer is not stretched by the 300 s that have
  // passed.
  EXPECT_FALSE(idle.LastInputTick(tick)) << "the last answer must not turn into 300 s of idleness";
  EXPECT_TRUE(why.contains(QLatin1String("org.gnome.Mutter.IdleMonitor"))) << why.toStdString();
  EXPECT_TRUE(why.contains(QLatin1String("org.freedesktop.ScreenSaver"))) << why.toStdString();
}

// Without a bus or an X extension, the answer is false at once with nothing to wait for. The tick
// is left untouched, and noSource is told once across both calls.
TEST(SessionIdleTest, WithNoBusAndNoExtensionTellsOnceAndKnowsNothing) {
  int told = 0;
  SessionIdle::Sources s;
  s.waylandSession = true;
  s.noSource = [&](const QString&) { ++told; };
  SessionIdle idle(s);
  std::uint32_t tick = 123;
  EXPECT_FALSE(idle.LastInputTick(tick));
  EXPECT_FALSE(idle.LastInputTick(tick));
  EXPECT_EQ(tick, 123u);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(idle.Waiting());
}

}  // namespace
