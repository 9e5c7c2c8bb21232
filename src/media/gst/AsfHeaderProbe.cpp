/*
 * Rewrites the ASF header as it leaves a muxer's source pad, both in header buffers and in the
 * streamheader of caps events. A heap-allocated ProbeState per probe holds the AsfHeaderRewrite
 * and the position of the latest byte segment. The probe's destroy notify frees it. A BYTES
 * segment event marks where the single buffer after it lands in the file. If that buffer is not a
 * whole header, only the max bit rate is patched into it.
 */
#include "media/gst/AsfHeaderProbe.h"

#include <optional>
#include <span>
#include <utility>

#include "media/gst/AsfHeaderRewrite.h"
#include "media/gst/GstRef.h"
#include "net/AsfGuids.h"

namespace media::gst {
namespace {

// writeAt is set by OnEvent and cleared by the next OnBuffer, so a segment position applies to one
// buffer only.
struct ProbeState {
  explicit ProbeState(AsfHeaderRewrite r) : rewrite(std::move(r)) {}
  AsfHeaderRewrite rewrite;
  // Where the next buffer goes in the file: the start of the muxer's last
  // byte segment, for the one buffer after it.
  std::optional<std::uint64_t> writeAt;
};

// Runs `change` over the bytes of the buffer made writable (itself when
// nothing else holds it, a copy otherwise).
template <class Change>
GstBuffer* Changed(GstBuffer* buffer, Change change) {
  // The result can be a different buffer and the reference to the old one is dropped, so callers
  // must store the returned pointer as the probe's data.
  buffer = gst_buffer_make_writable(buffer);
  GstMapInfo map;
  // If mapping fails, the buffer passes on writable but unchanged.
  if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
    change(std::span<std::uint8_t>(map.data, map.size));
    gst_buffer_unmap(buffer, &map);
  }
  return buffer;
}

bool IsHeader(GstBuffer* buffer) {
  std::uint8_t head[16];
  // Buffers shorter than 16 bytes are never taken for a header.
  return gst_buffer_extract(buffer, 0, head, sizeof head) == sizeof head &&
         net::hasAsfGuid(std::span<const std::uint8_t>(head), net::kAsfHeaderObject);
}

void OnBuffer(GstPadProbeInfo* info, ProbeState& state) {
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  const auto at = std::exchange(state.writeAt, std::nullopt);
  // A whole header gets the full rewrite, which already sets the max bit rate, even when a segment
  // position is pending.
  if (IsHeader(buffer)) {
    GST_PAD_PROBE_INFO_DATA(info) = Changed(buffer, [&](std::span<std::uint8_t> b) { state.rewrite.Rewrite(b); });
  } else if (at) {
    GST_PAD_PROBE_INFO_DATA(info) =
        Changed(buffer, [&](std::span<std::uint8_t> b) { state.rewrite.MendLateWrite(*at, b); });
  }
}

// The caps with every header of their streamheader rewritten; nullopt when
// they carry none.
std::optional<CapsRef> WithRewrittenStreamHeader(GstCaps* caps, ProbeState& state) {
  // Only the first structure is searched for a streamheader.
  const GstStructure* s = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  const GValue* headers = s ? gst_structure_get_value(s, "streamheader") : nullptr;
  if (!headers || !GST_VALUE_HOLDS_ARRAY(headers)) return std::nullopt;
  GValue rewritten = G_VALUE_INIT;
  g_value_init(&rewritten, GST_TYPE_ARRAY);
  // Entries keep their order; an entry that holds no buffer becomes an empty buffer value.
  for (guint i = 0; i < gst_value_array_get_size(headers); ++i) {
    GValue entry = G_VALUE_INIT;
    g_value_init(&entry, GST_TYPE_BUFFER);
    const GValue* value = gst_value_array_get_value(headers, i);
    if (GST_VALUE_HOLDS_BUFFER(value)) {
      // Copying deeply keeps other holders of the caps' buffers unchanged; with one reference,
      // Changed then edits the copy in place.
      GstBuffer* copy = gst_buffer_copy_deep(gst_value_get_buffer(value));
      if (IsHeader(copy)) copy = Changed(copy, [&](std::span<std::uint8_t> b) { state.rewrite.Rewrite(b); });
      gst_value_take_buffer(&entry, copy);
    }
    gst_value_array_append_and_take_value(&rewritten, &entry);
  }
  auto result = CapsRef::Adopt(gst_caps_copy(caps));
  // The structure takes ownership of the rewritten array.
  gst_structure_take_value(gst_caps_get_structure(result.get(), 0), "streamheader", &rewritten);
  return result;
}

void OnEvent(GstPadProbeInfo* info, ProbeState& state) {
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    // A segment in any other format clears the position, so the next buffer is not mended.
    state.writeAt = segment->format == GST_FORMAT_BYTES ? std::optional<std::uint64_t>(segment->start) : std::nullopt;
  } else if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (auto rewritten = WithRewrittenStreamHeader(caps, state)) {
      // gst_event_new_caps takes its own reference to the caps, and the old event is released
      // because the probe now passes the new one.
      GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(rewritten->get());
      gst_event_unref(event);
    }
  }
}

GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& state = *static_cast<ProbeState*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) OnBuffer(info, state);
  else if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) OnEvent(info, state);
  return GST_PAD_PROBE_OK;
}

}  // namespace

std::uint32_t AsfHeaderProbe::Attach(GstPad* muxSrc, const WMProfileSettings& profile) {
  auto* state = new ProbeState(AsfHeaderRewrite::ForProfile(profile));
  // This is the byte count the Codec List and Stream Bitrate Properties for this profile take, so
  // a muxer padding object of at least this size leaves room for WriteNewObjects.
  const std::uint32_t reserve = state->rewrite.Reserve();
  gst_pad_add_probe(muxSrc, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                    OnData, state, [](gpointer data) { delete static_cast<ProbeState*>(data); });
  return reserve;
}

}  // namespace media::gst
