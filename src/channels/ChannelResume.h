#pragma once
#include <array>
#include <functional>

#include "platform/WindowTimer.h"

namespace channels {

class ChannelSet;
struct Channel;
struct ChannelContext;

// Brings a channel back by itself when its camera drops off the bus for a
// while (a loose cable, a hub reset) and returns.
//
// Each channel keeps what the user last had it do: live view or recording.
// When its graph reports the device lost while running, the channel is taken
// down (a recording's file is finished there and stays complete) but keeps
// that intent; a recheck once a second (the timer runs only while a channel
// waits) starts it again as it was as soon as the device its list names (the
// same identity, not a position) is there again: live view, or recording
// into a new file named by the minute of resumption. A start that fails (the
// camera came back held by another program) is tried again at the next tick,
// silently.
//
// What the user stops is forgotten, so it never resumes by itself: "停止" on
// its window, "停止录像", a fresh "监控" (which sets the intents of what it
// starts anew), closing the program. User-interface thread only.
class ChannelResume {
 public:
  enum class Intent { None, Preview, Record };
  // Starts a channel for the intent; raises as the commands do.
  using Start = std::function<void(Channel& channel, Intent intent)>;

  ChannelResume(ChannelSet& channels, ChannelContext& context, Start start);
  ~ChannelResume();
  ChannelResume(const ChannelResume&) = delete;
  ChannelResume& operator=(const ChannelResume&) = delete;

  void SetIntent(int channel, Intent intent);
  Intent IntentOf(int channel) const { return intents_.at(channel); }
  void ForgetAll();
  // Whether the channel is down because its device went, waiting for it.
  bool Waiting(int channel) const { return waiting_.at(channel); }

  // The recheck: a WindowTimer of one second, enabled while a channel waits
  // unless held; tests hold it and step it with Tick().
  platform::WindowTimer& Timer() { return timer_; }
  void HoldTimer(bool held);
  void Recheck();

 private:
  void DeviceLost(int channel);
  void TakeDown(Channel& channel);
  void UpdateTimer();

  ChannelSet& channels_;
  ChannelContext& context_;
  Start start_;
  std::array<Intent, 5> intents_{};  // by channel number
  std::array<bool, 5> waiting_{};
  bool timerHeld_ = false;
  platform::WindowTimer timer_{1000, false};
};

}  // namespace channels
