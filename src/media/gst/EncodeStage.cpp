/*
 * Builds an encode chain in a shared bin: capsfilter gate, conversion elements, capsfilter format,
 * encoder, then an identity out. BuildChain must run first, because every other method uses the
 * elements it makes. The gate's sink pad and out's src pad are the stage's ends. A probe on
 * format's src pad sees each buffer and downstream event entering the encoder. Encoders are
 * linked, and later swapped, between format_ and out_.
 */
#include "media/gst/EncodeStage.h"
#include "media/gst/ElementFactory.h"

namespace media::gst {
namespace {

// The bin takes the element's floating reference, so the returned pointer is borrowed; it is
// nullptr when the factory is missing.
GstElement* AddTo(GstBin* bin, const char* factory) {
  GstElement* element = ElementFactory::Make(factory);
  if (element) gst_bin_add(bin, element);
  return element;
}

}  // namespace

EncodeStage::~EncodeStage() {
  // Zero means BuildChain never added the probe; otherwise the probe holds `this` and must go
  // before the stage does.
  if (!inputProbe_) return;
  const PadRef input = PadRef::Adopt(gst_element_get_static_pad(format_, "src"));
  gst_pad_remove_probe(input.get(), inputProbe_);
}

// Stops at the first element that cannot be made or linked. For example, {"videoconvert",
// "videoscale"} gives gate → videoconvert → videoscale → format.
bool EncodeStage::BuildChain(std::initializer_list<const char*> conversion, GstEncodedStream::Counter counter) {
  gate_ = AddTo(bin_, "capsfilter");
  if (!gate_) return false;
  GstElement* last = gate_;
  for (const char* factory : conversion) {
    GstElement* next = AddTo(bin_, factory);
    if (!next || !gst_element_link(last, next)) return false;
    last = next;
  }
  // format_ and out_ stay unlinked here; LinkEncoder puts the encoder between them.
  format_ = AddTo(bin_, "capsfilter");
  out_ = AddTo(bin_, "identity");
  if (!format_ || !out_ || !gst_element_link(last, format_)) return false;
  sinkPad_ = PadRef::Adopt(gst_element_get_static_pad(gate_, "sink"));
  srcPad_ = PadRef::Adopt(gst_element_get_static_pad(out_, "src"));
  const PadRef output = PadRef::Adopt(gst_element_get_static_pad(out_, "sink"));
  // The stream watches out_'s sink pad, so it sees the encoder's output.
  stream_ = std::make_unique<GstEncodedStream>(output.get(), std::move(counter));
  const PadRef input = PadRef::Adopt(gst_element_get_static_pad(format_, "src"));
  inputProbe_ = gst_pad_add_probe(input.get(),
                                  GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                  &EncodeStage::OnInput, this, nullptr);
  return true;
}

GstPadProbeReturn EncodeStage::OnInput(GstPad*, GstPadProbeInfo* info, gpointer self) {
  auto* stage = static_cast<EncodeStage*>(self);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) return stage->OnInputBuffer();
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  // A relinked pad (an encoder swapped in) sends its sticky events again:
  // the same stream-start (same sequence number) is no new stream.
  if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START && gst_event_get_seqnum(event) != stage->streamSeqnum_) {
    stage->streamSeqnum_ = gst_event_get_seqnum(event);
    stage->stream_->Restart();
    stage->OnNewStream();
  }
  return GST_PAD_PROBE_OK;
}

void EncodeStage::OpenGate(const char* media, bool open) {
  // Empty caps match no format, so a closed gate passes nothing; open caps such as "audio/x-raw"
  // accept any format of that media type.
  const CapsRef gate = CapsRef::Adopt(open ? gst_caps_new_empty_simple(media) : gst_caps_new_empty());
  g_object_set(gate_, "caps", gate.get(), nullptr);
}

void EncodeStage::SetFormat(const CapsRef& caps) { g_object_set(format_, "caps", caps.get(), nullptr); }

void EncodeStage::LinkEncoder(GstElement* encoder) {
  gst_bin_add(bin_, encoder);
  gst_element_link_many(format_, encoder, out_, nullptr);
  encoder_ = encoder;
}

void EncodeStage::ReplaceEncoder(GstElement* encoder) {
  if (encoder_) {
    // Removing the old encoder from the bin unlinks its pads, which frees format_ and out_ for the
    // new one.
    gst_element_set_state(encoder_, GST_STATE_NULL);
    gst_bin_remove(bin_, encoder_);
  }
  LinkEncoder(encoder);
}

}  // namespace media::gst
