/*
 * Checks that a file reads to its end through a filesrc ! asfdemux pipeline, and reports its
 * duration, whether it can seek, how many video buffers it passed, and a reason when it did not
 * finish. Read first pauses the pipeline and waits for it to preroll, then queries duration and
 * seeking. After that it plays the pipeline and waits for end of stream, with both waits sharing
 * one deadline and stop token. As the demuxer adds pads on its streaming thread, OnPadAdded links
 * each one to a fakesink and counts buffers on video pads into a Counter that lives on Read's
 * stack.
 */
#include "media/gst/AsfDemuxReading.h"
#include "media/gst/ElementFactory.h"

#include <atomic>
#include <chrono>

#include "media/gst/GstRef.h"

namespace media::gst {
namespace {

struct Counter {
  GstElement* pipeline;  // owned by the caller
  std::atomic<std::uint64_t> videoFrames{0};
};

// Runs on a streaming thread for each buffer on a video pad; relaxed order is enough because the
// count is only loaded after the pipeline is set to NULL.
GstPadProbeReturn CountFrame(GstPad*, GstPadProbeInfo*, gpointer counter) {
  static_cast<Counter*>(counter)->videoFrames.fetch_add(1, std::memory_order_relaxed);
  return GST_PAD_PROBE_OK;
}

// Streaming thread: every stream the demuxer finds ends in a sink of its
// own, so that no stream holds the others back; video buffers are counted.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* counter = static_cast<Counter*>(data);
  GstElement* sink = ElementFactory::Make("fakesink");
  if (!sink) return;
  // Without clock sync the sinks consume as fast as the demuxer produces, so checking takes no
  // longer than demuxing.
  g_object_set(sink, "sync", FALSE, nullptr);
  gst_bin_add(GST_BIN(counter->pipeline), sink);
  const PadRef sinkPad = PadRef::Adopt(gst_element_get_static_pad(sink, "sink"));
  if (g_str_has_prefix(GST_PAD_NAME(pad), "video"))
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, CountFrame, counter, nullptr);
  gst_pad_link(pad, sinkPad.get());
  // Pads appear while the pipeline is already changing state; without this the new sink would stay
  // in NULL and refuse data.
  gst_element_sync_state_with_parent(sink);
}

std::string ErrorText(GstMessage* message) {
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  const GErrorPtr owned(error);
  return owned ? owned->message : "error";
}

// Waits for one of `types` (or an error); nil when stopped or out of time.
MessageRef Await(GstBus* bus, GstMessageType types, const std::stop_token& stop,
                 std::chrono::steady_clock::time_point until) {
  // Polls in 100 ms slices so a stop request or the deadline is noticed within about 100 ms;
  // errors are always let through, so callers must check the type.
  while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
    auto message = MessageRef::Adopt(gst_bus_timed_pop_filtered(
        bus, 100 * GST_MSECOND, static_cast<GstMessageType>(types | GST_MESSAGE_ERROR)));
    if (message) return message;
  }
  return nullptr;
}

}  // namespace

AsfDemuxReading AsfDemuxReading::Read(const std::string& path, std::stop_token stop, int limitSeconds) {
  AsfDemuxReading reading;
  const ElementRef pipeline = ElementRef::Adopt(gst_pipeline_new(nullptr));
  const ElementRef source = ElementRef::Adopt(ElementFactory::Make("filesrc"));
  const ElementRef demux = ElementRef::Adopt(ElementFactory::Make("asfdemux"));
  if (!source || !demux) {
    reading.problem = "the ASF demuxer (asfdemux) is not installed";
    return reading;
  }
  g_object_set(source.get(), "location", path.c_str(), nullptr);
  gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), demux.get(), nullptr);
  gst_element_link(source.get(), demux.get());
  Counter counter{pipeline.get()};
  // The handler gets a pointer to a stack object; this stays valid because the pipeline is set to
  // NULL before Read returns.
  g_signal_connect(demux.get(), "pad-added", G_CALLBACK(OnPadAdded), &counter);

  const BusRef bus = BusRef::Adopt(gst_element_get_bus(pipeline.get()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
  // ASYNC_DONE after PAUSED means every sink has prerolled, so duration and seeking can be
  // queried.
  MessageRef message = Await(bus.get(), GST_MESSAGE_ASYNC_DONE, stop, until);
  if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE) {
    gint64 duration = -1;
    if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &duration)) reading.durationNs = duration;
    const auto query = GstRef<GstQuery>::Adopt(gst_query_new_seeking(GST_FORMAT_TIME));
    gboolean seekable = FALSE;
    if (gst_element_query(pipeline.get(), query.get()))
      gst_query_parse_seeking(query.get(), nullptr, &seekable, nullptr, nullptr);
    reading.seekable = seekable;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    message = Await(bus.get(), GST_MESSAGE_EOS, stop, until);
    // Only EOS sets toTheEnd; an error, a stop or the deadline leaves it false.
    if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS) reading.toTheEnd = true;
  }
  if (!reading.toTheEnd) reading.problem = message ? ErrorText(message.get()) : "gave up reading";
  // Stopping the streaming threads before loading the counter ensures no probe touches it
  // afterwards.
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  reading.videoFrames = counter.videoFrames.load();
  return reading;
}

}  // namespace media::gst
