/*
 * Keeps a resume intent and a waiting flag for each channel, indexed by channel number 1 to 4, and
 * hooks each graph's device-lost event. DeviceLost takes a running channel down and marks it
 * waiting. A one-second timer, enabled only while a channel waits and the timer is not held, runs
 * Recheck. Recheck restarts each waiting channel through the Start callback once its bound device
 * is present. SetIntent and ForgetAll clear the waiting flag, so a user command overrides a
 * pending resume.
 */
#include "channels/ChannelResume.h"

#include <exception>

#include "channels/ChannelContext.h"
#include "channels/ChannelSet.h"
#include "channels/DeviceBinding.h"
#include "channels/ChannelsLog.h"
#include "media/TFilterGraph.h"

namespace channels {
namespace {

const char* NameOf(ChannelResume::Intent intent) {
  return intent == ChannelResume::Intent::Record ? "recording" : "live view";
}

}  // namespace

ChannelResume::ChannelResume(ChannelSet& channels, ChannelContext& context, Start start)
    : channels_(channels), context_(context), start_(std::move(start)) {
  // Each tick runs a full recheck of all four channels.
  timer_.SetOnTimer([this] { Recheck(); });
  for (int n = 1; n <= 4; ++n)
    channels_[n].graph->OnGraphDeviceLost = [this, n](media::TFilterGraph&, media::IUnknown*, bool) { DeviceLost(n); };
}

ChannelResume::~ChannelResume() {
  // The handlers capture this; they are unhooked so that no graph keeps a callback into the
  // destroyed object.
  for (int n = 1; n <= 4; ++n) channels_[n].graph->OnGraphDeviceLost = nullptr;
}

void ChannelResume::SetIntent(int channel, Intent intent) {
  // at() throws std::out_of_range for numbers outside 0 to 4; index 0 is never used by the
  // callers.
  intents_.at(channel) = intent;
  waiting_.at(channel) = false;
  UpdateTimer();
}

void ChannelResume::ForgetAll() {
  intents_.fill(Intent::None);
  waiting_.fill(false);
  UpdateTimer();
}

void ChannelResume::HoldTimer(bool held) {
  timerHeld_ = held;
  UpdateTimer();
}

void ChannelResume::UpdateTimer() {
  bool any = false;
  // For example, if only waiting_[3] is true and the timer is not held, the timer is enabled; once
  // every flag is false, it stops.
  for (int n = 1; n <= 4; ++n) any = any || waiting_[n];
  timer_.SetEnabled(any && !timerHeld_);
}

// The event comes once per device and run, on this thread. Stopping ends the
// stream of a recording and lets its writer finish the file.
void ChannelResume::DeviceLost(int n) {
  // No intent means the user stopped the channel, so it is not resumed. Already waiting means a
  // repeated report for the same loss is ignored.
  if (intents_[n] == Intent::None || waiting_[n]) return;
  qCWarning(lcChannels, "channel %d: its camera is gone; its %s resumes when the camera is back", n,
            NameOf(intents_[n]));
  TakeDown(channels_[n]);
  waiting_[n] = true;
  UpdateTimer();
}

void ChannelResume::TakeDown(Channel& c) {
  try {
    c.graph->Stop();
  } catch (const std::exception& e) {
    qCWarning(lcChannels, "channel %d: stopping after the loss failed: %s", c.number, e.what());
  }
  try {
    c.graph->SetActive(false);
  } catch (const std::exception& e) {
    qCWarning(lcChannels, "channel %d: taking its graph down failed: %s", c.number, e.what());
  }
}

void ChannelResume::Recheck() {
  for (int n = 1; n <= 4; ++n) {
    // context_.devices stays empty until SetBinding, so until then no channel is restarted.
    if (!waiting_[n] || intents_[n] == Intent::None || !context_.devices) continue;
    if (!DeviceBinding::DevicePresent(context_.devices(), context_.deviceLists[n - 1])) continue;
    const Intent intent = intents_[n];
    try {
      start_(channels_[n], intent);
      // The flag is cleared only when start_ returns without throwing.
      waiting_[n] = false;
      qCInfo(lcChannels, "channel %d: its camera is back; %s resumed", n, NameOf(intent));
    } catch (const std::exception& e) {
      // Back but not usable yet (held by another program, still settling):
      // the next tick tries again from a clean, inactive graph.
      qCInfo(lcChannels, "channel %d: its camera is back but does not start yet: %s", n, e.what());
      // The intent and the waiting flag stay as they were, so the timer keeps running for this
      // channel.
      TakeDown(channels_[n]);
    }
  }
  UpdateTimer();
}

}  // namespace channels
