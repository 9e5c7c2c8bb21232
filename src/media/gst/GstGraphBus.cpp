/*
 * Turns the messages that threads post on a pipeline's bus into queued graph events and log lines,
 * and keeps the state that Run and Stop wait on. OnMessage routes each message by type. Error,
 * end-of-stream and new-clock handlers update shared state under `mutex_`, and the first error of
 * a run is kept in an atomic. Run calls BeginRun, then BeginStartWatch, and waits in WaitStarted
 * while FirstBuffer and OnError count down or settle the watch, then calls EndStartWatch. Stop
 * calls BeginDrain, WaitDrained and EndDrain, and end-of-stream messages empty the pending set in
 * between.
 */
#include "media/gst/GstGraphBus.h"

#include <algorithm>
#include <cstdio>

#include "media/MediaLog.h"
#include "media/framework/EventCodes.h"
#include "media/gst/GstMessageTranslator.h"
#include "platform/MessageWindow.h"

namespace media::gst {
namespace {

// A message without a source is logged as "?".
std::string PathOf(GstObject* object) { return object ? TakeString(gst_object_get_path_string(object)) : "?"; }

// 16 chars hold "0x", eight hex digits and the terminator; for example E_FAIL prints as
// 0x80004005.
std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// Takes ownership of `error` and `debug`, which are freed on return, so callers must not free them
// again.
std::string Describe(GstMessage* message, const char* kind, GError* error, gchar* debug) {
  const GErrorPtr ownedError(error);
  const GCharPtr ownedDebug(debug);
  std::string line = std::string(kind) + " from " + PathOf(GST_MESSAGE_SRC(message)) + ": " +
                     (error ? error->message : "?");
  if (debug) line += " [" + std::string(debug) + "]";
  // Every error and warning of a graph, whether or not it becomes an event:
  // the element, GStreamer's message and its debug text.
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) qCCritical(lcMedia, "GStreamer %s", line.c_str());
  else qCWarning(lcMedia, "GStreamer %s", line.c_str());
  return line;
}

}  // namespace

GstGraphBus::GstGraphBus(GstElement* pipeline, platform::HWND controlWindow)
    : pipeline_(pipeline), controlWindow_(controlWindow) {}

// Warnings and state changes only log, and EOS and forwarded messages are handled here in full.
// Clock loss breaks out so that Translate also queues EC_CLOCK_UNSET. Every other type goes to
// Translate with the current running flag.
void GstGraphBus::OnMessage(GstMessage* message) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED: return OnStateChanged(message);
    case GST_MESSAGE_ERROR: return OnError(message);
    case GST_MESSAGE_WARNING: {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_warning(message, &error, &debug);
      return log_.Write(Describe(message, "warning", error, debug));
    }
    case GST_MESSAGE_NEW_CLOCK: return OnNewClock(message);
    // Reselecting a clock changes pipeline state, so it is posted to the control window instead of
    // being done on this posting thread.
    case GST_MESSAGE_CLOCK_LOST:
      log_.Write("clock lost");
      platform::PostMessage(controlWindow_, kReselectClock, 0, 0);
      break;
    case GST_MESSAGE_LATENCY: platform::PostMessage(controlWindow_, kRecalculateLatency, 0, 0); return;
    case GST_MESSAGE_EOS: return OnEndOfStream(GST_MESSAGE_SRC(message));
    case GST_MESSAGE_ELEMENT: return OnForwarded(message);
    default: break;
  }
  if (auto event = GstMessageTranslator::Translate(message, pipeline_, running_.load())) Queue(std::move(*event));
}

void GstGraphBus::OnStateChanged(GstMessage* message) {
  // Only the pipeline's own state counts; state changes of its children are ignored.
  if (GST_MESSAGE_SRC(message) != GST_OBJECT_CAST(pipeline_)) return;
  GstState from, to, pending;
  gst_message_parse_state_changed(message, &from, &to, &pending);
  // True only while the pipeline is PLAYING; Translate uses this to tell a device lost while
  // running from one that fails to start.
  running_.store(to == GST_STATE_PLAYING);
  if (from != to) log_.Write(std::string("state ") + gst_element_state_get_name(from) + " -> " + gst_element_state_get_name(to));
}

void GstGraphBus::OnError(GstMessage* message) {
  GError* error = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &error, &debug);
  // Translated before logging so the log line can show what the error became.
  auto event = GstMessageTranslator::Translate(message, pipeline_, running_.load());
  log_.Write(Describe(message, "error", error, debug) +
             (event->code == EC_DEVICE_LOST ? " -> device lost" : " -> " + Hex(static_cast<HRESULT>(event->param1))));
  // The exchange succeeds only while the value is still S_OK, so only the run's first abort result
  // is kept until BeginRun resets it.
  if (event->code == EC_ERRORABORT) {
    HRESULT none = S_OK;
    firstError_.compare_exchange_strong(none, static_cast<HRESULT>(event->param1));
  }
  {
    std::lock_guard lock(mutex_);
    // During a start watch the first error settles it: a device loss counts as
    // device-not-connected. A successful mapping is turned into E_FAIL so that WaitStarted's
    // FAILED test sees it.
    if (watch_ != 0 && startError_ == S_OK) {
      startError_ = event->code == EC_ERRORABORT ? static_cast<HRESULT>(event->param1)
                                                 : HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
      if (SUCCEEDED(startError_)) startError_ = E_FAIL;
      started_.notify_all();
    }
  }
  // A lost device is queued only the first time in a run.
  if (event->code == EC_DEVICE_LOST && !ReportDeviceOnce(*event)) return;
  Queue(std::move(*event));
}

// A lost device goes on failing (its source's streaming task reports the
// stop too): one EC_DEVICE_LOST per device and run.
bool GstGraphBus::ReportDeviceOnce(const GraphEvent& event) {
  std::lock_guard lock(mutex_);
  // param1 is the lost filter's pointer value, used here only as an identity.
  if (std::find(lostDevices_.begin(), lostDevices_.end(), event.param1) != lostDevices_.end()) return false;
  lostDevices_.push_back(event.param1);
  return true;
}

void GstGraphBus::OnNewClock(GstMessage* message) {
  GstClock* clock = nullptr;
  gst_message_parse_new_clock(message, &clock);
  {
    std::lock_guard lock(mutex_);
    // A new-clock message for the clock already reported queues nothing and logs nothing.
    if (clock == lastClock_) return;
    lastClock_ = clock;
  }
  log_.Write("clock " + std::string(clock ? GST_OBJECT_NAME(clock) : "none"));
  Queue(GraphEvent{EC_CLOCK_CHANGED, 0, 0, {}});
}

// While draining, an end of stream queues no event. The pipeline's own end clears the pending set,
// a bin's end removes that bin, and an empty set wakes WaitDrained. Outside a drain, a bin's end
// is recorded for BeginDrain, and only the pipeline's end becomes EC_COMPLETE.
void GstGraphBus::OnEndOfStream(GstObject* source) {
  {
    std::lock_guard lock(mutex_);
    if (draining_) {
      if (source == GST_OBJECT_CAST(pipeline_)) pendingDrain_.clear();
      else std::erase(pendingDrain_, reinterpret_cast<GstElement*>(source));
      if (pendingDrain_.empty()) drained_.notify_all();
      return;
    }
  }
  if (source != GST_OBJECT_CAST(pipeline_)) {
    std::lock_guard lock(mutex_);
    ended_.push_back(source);
    return;
  }
  log_.Write("end of stream");
  Queue(GraphEvent{EC_COMPLETE, S_OK, 0, {}});
}

// The pipeline forwards its children's messages (message-forward), which is
// how a single filter's end of stream is seen before the whole pipeline's.
void GstGraphBus::OnForwarded(GstMessage* message) {
  const GstStructure* s = gst_message_get_structure(message);
  // Only the bin's forwarding wrapper is unpacked; other element messages are dropped.
  if (!s || !gst_structure_has_name(s, "GstBinForwarded")) return;
  GstMessage* inner = nullptr;
  if (!gst_structure_get(s, "message", GST_TYPE_MESSAGE, &inner, nullptr) || !inner) return;
  // gst_structure_get hands back a reference, which is adopted so that it is released on return.
  const MessageRef owned = MessageRef::Adopt(inner);
  // The pipeline's own end of stream arrives as a plain EOS message, so only children's ends are
  // taken from here.
  if (GST_MESSAGE_TYPE(inner) == GST_MESSAGE_EOS && GST_MESSAGE_SRC(inner) != GST_OBJECT_CAST(pipeline_))
    OnEndOfStream(GST_MESSAGE_SRC(inner));
}

void GstGraphBus::Queue(GraphEvent event) { events_.Push(std::move(event)); }

void GstGraphBus::BeginRun() {
  firstError_.store(S_OK);
  std::lock_guard lock(mutex_);
  lostDevices_.clear();
  // A pipeline resumed from a pause keeps the streams that ended: they do
  // not start again.
  if (GST_STATE(pipeline_) < GST_STATE_PAUSED) ended_.clear();
}

bool GstGraphBus::BeginDrain(std::vector<GstElement*> bins) {
  std::lock_guard lock(mutex_);
  draining_ = true;
  // Bins that already ended are not waited for. For example, with bins {A, B} where A has ended,
  // only B is awaited and the result is true; if both have ended the result is false and Stop need
  // not wait.
  std::erase_if(bins, [this](GstElement* bin) { return std::ranges::count(ended_, GST_OBJECT_CAST(bin)) > 0; });
  pendingDrain_ = std::move(bins);
  return !pendingDrain_.empty();
}

// False when the limit passed with bins still pending.
bool GstGraphBus::WaitDrained(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return drained_.wait_for(lock, limit, [this] { return pendingDrain_.empty(); });
}

std::uint64_t GstGraphBus::BeginStartWatch(std::size_t outputs) {
  // The counter is shared by every bus and starts watches at 1, so 0 stays "no watch" and a probe
  // from an earlier watch cannot count down a later one.
  static std::atomic<std::uint64_t> lastWatch{0};
  std::lock_guard lock(mutex_);
  watch_ = ++lastWatch;
  waitingOutputs_ = outputs;
  startError_ = S_OK;
  return watch_;
}

void GstGraphBus::FirstBuffer(std::uint64_t watch) {
  std::lock_guard lock(mutex_);
  // Buffers from a stale watch, or after all outputs have counted down, are ignored.
  if (watch != watch_ || waitingOutputs_ == 0) return;
  if (--waitingOutputs_ == 0) started_.notify_all();
}

HRESULT GstGraphBus::WaitStarted(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const bool settled =
      started_.wait_for(lock, limit, [this] { return waitingOutputs_ == 0 || FAILED(startError_); });
  // An error wins even when every output has also delivered.
  if (FAILED(startError_)) return startError_;
  return settled ? S_OK : S_FALSE;
}

// After this, late FirstBuffer calls and errors no longer touch the watch.
void GstGraphBus::EndStartWatch() {
  std::lock_guard lock(mutex_);
  watch_ = 0;
  waitingOutputs_ = 0;
}

// Later end-of-stream messages go back to normal handling.
void GstGraphBus::EndDrain() {
  std::lock_guard lock(mutex_);
  draining_ = false;
  pendingDrain_.clear();
}

}  // namespace media::gst
