/*
 * Passes the output of a GStreamer appsink to a net::AsfStreamTarget. The constructor installs
 * static callbacks whose user data is a heap copy of the State shared_ptr, which releaseState
 * deletes when the appsink drops the callbacks. Because of that copy, State stays alive while a
 * callback is running. Every callback works under State's mutex: onNewSample takes the header from
 * new caps first, uses header-flagged buffers only when the caps carried none, and gathers other
 * buffers into packets of packetSize. The destructor clears target under the lock before removing
 * the callbacks, so any callback that gets the lock afterwards finds no target and returns.
 */
#include "media/gst/AsfAppSinkFeed.h"

#include <mutex>
#include <optional>
#include <vector>

#include "net/AsfHeader.h"
#include "net/AsfStreamTarget.h"

namespace media::gst {

// Shared by the feed and the appsink's callbacks (which hold a copy of the
// pointer until the appsink drops them). target is cleared under the lock
// when the feed goes.
struct AsfAppSinkFeed::State {
  std::mutex mutex;
  net::AsfStreamTarget* target = nullptr;
  // Kept to compare with each sample's caps; only a change of caps re-reads the streamheader.
  gst::CapsRef caps;                 // the caps whose header was taken
  // When true, header-flagged buffers are ignored, because the caps already supplied the header.
  bool headerFromCaps = false;
  // Zero until a header has been parsed and accepted; data arriving before that is dropped.
  std::uint32_t packetSize = 0;
  std::vector<std::uint8_t> pending;  // data short of a whole packet

  void takeCaps(GstCaps* newCaps);
  void takeHeader(std::span<const std::uint8_t> bytes);
  void takeData(std::span<const std::uint8_t> bytes);
};

namespace {

std::vector<std::uint8_t> bufferBytes(GstBuffer* buffer) {
  std::vector<std::uint8_t> bytes(gst_buffer_get_size(buffer));
  gst_buffer_extract(buffer, 0, bytes.data(), bytes.size());
  return bytes;
}

// The concatenated buffers of a caps' streamheader; empty without one.
std::vector<std::uint8_t> streamHeader(GstCaps* caps) {
  std::vector<std::uint8_t> bytes;
  // Only the first structure of the caps is read.
  const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  const GValue* array = s ? gst_structure_get_value(s, "streamheader") : nullptr;
  if (!array || !GST_VALUE_HOLDS_ARRAY(array)) return bytes;
  for (guint i = 0; i < gst_value_array_get_size(array); ++i) {
    const GValue* v = gst_value_array_get_value(array, i);
    // Array entries that are not buffers are skipped.
    if (!GST_VALUE_HOLDS_BUFFER(v)) continue;
    const auto part = bufferBytes(gst_value_get_buffer(v));
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

}  // namespace

GstFlowReturn AsfAppSinkFeed::onNewSample(GstAppSink* sink, gpointer data) {
  auto sample = gst::GstRef<GstSample>::Adopt(gst_app_sink_pull_sample(sink));
  if (!sample) return GST_FLOW_OK;
  // data points to the heap StatePtr, so it is dereferenced twice to reach State.
  auto& state = **static_cast<StatePtr*>(data);
  std::lock_guard lock(state.mutex);
  // Once the destructor has cleared the target, samples are dropped but GST_FLOW_OK is still
  // returned, so the pipeline keeps running.
  if (!state.target) return GST_FLOW_OK;
  // Caps are handled before the buffer, so a header from new caps is in place before that sample's
  // data is cut.
  state.takeCaps(gst_sample_get_caps(sample.get()));
  GstBuffer* buffer = gst_sample_get_buffer(sample.get());
  if (!buffer) return GST_FLOW_OK;
  const auto bytes = bufferBytes(buffer);
  if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_HEADER)) {
    if (!state.headerFromCaps) state.takeHeader(bytes);
  } else {
    state.takeData(bytes);
  }
  return GST_FLOW_OK;
}

void AsfAppSinkFeed::onEos(GstAppSink*, gpointer data) {
  auto& state = **static_cast<StatePtr*>(data);
  std::lock_guard lock(state.mutex);
  if (state.target) state.target->endOfStream();
}

// Deletes only the callbacks' pointer copy; State itself goes when its last shared_ptr does.
void AsfAppSinkFeed::releaseState(gpointer data) { delete static_cast<StatePtr*>(data); }

void AsfAppSinkFeed::State::takeCaps(GstCaps* newCaps) {
  // Null caps and unchanged caps are ignored, so the streamheader is read once per caps change.
  if (!newCaps || (caps && gst_caps_is_equal(caps.get(), newCaps))) return;
  caps = gst::CapsRef::AddRef(newCaps);
  const auto header = streamHeader(newCaps);
  // New caps without a streamheader set this to false, so the next header-flagged buffer supplies
  // the header.
  headerFromCaps = !header.empty();
  if (headerFromCaps) takeHeader(header);
}

void AsfAppSinkFeed::State::takeHeader(std::span<const std::uint8_t> bytes) {
  const auto parsed = net::AsfHeader::parse(bytes);
  // If parsing fails or the target refuses the header, packetSize and pending keep their earlier
  // values.
  if (!parsed || !target->setHeader(bytes)) return;
  packetSize = parsed->packetSize();
  // Leftover bytes belonged to the previous header's layout, so they are discarded.
  pending.clear();
}

void AsfAppSinkFeed::State::takeData(std::span<const std::uint8_t> bytes) {
  if (packetSize == 0) return;
  pending.insert(pending.end(), bytes.begin(), bytes.end());
  std::size_t at = 0;
  // Example: with packetSize 100, 30 pending bytes and 250 new ones make 280; packets at 0 and 100
  // are pushed, at ends at 200, and 80 bytes wait.
  for (; pending.size() - at >= packetSize; at += packetSize)
    target->pushPacket(std::span(pending).subspan(at, packetSize));
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
}

AsfAppSinkFeed::AsfAppSinkFeed(GstElement* appsink, net::AsfStreamTarget& target)
    : sink_(gst::ElementRef::AddRef(appsink)), state_(std::make_shared<State>()) {
  state_->target = &target;
  // sync=false makes the appsink hand over samples without waiting on the pipeline clock.
  g_object_set(appsink, "sync", FALSE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.eos = onEos;
  callbacks.new_sample = onNewSample;
  // The appsink owns this new StatePtr and passes it to releaseState when the callbacks are
  // replaced or the appsink goes.
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new StatePtr(state_), releaseState);
}

AsfAppSinkFeed::~AsfAppSinkFeed() {
  {
    std::lock_guard lock(state_->mutex);
    state_->target = nullptr;
  }
  GstAppSinkCallbacks none{};
  // Installing an empty callback set makes the appsink release its StatePtr copy through
  // releaseState.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink_.get()), &none, nullptr, nullptr);
}

}  // namespace media::gst
