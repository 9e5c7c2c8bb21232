/*
 * Sets up the audio leg of encoding: raw audio is converted and resampled, fixed to the profile's
 * rate and channel count, then encoded by a WMA v2 encoder at the profile's bitrate, with a gate
 * that passes audio only while a profile has it.
 */
#include "media/gst/WmaEncodeStage.h"
#include "media/gst/ElementFactory.h"

namespace media::gst {

WmaEncodeStage::WmaEncodeStage(GstBin* bin) : EncodeStage(bin) { complete_ = Build(); }

bool WmaEncodeStage::Build() {
  if (!BuildChain({"audioconvert", "audioresample"})) return false;
  // An encoder from the start; the gate stays shut until a profile has audio.
  Configure(WMAudioSettings{22050, 2, 32'000});
  Configure(std::nullopt);
  // Build fails when the first Configure could not make an avenc_wmav2 element.
  return encoder_ != nullptr;
}

void WmaEncodeStage::Configure(const std::optional<WMAudioSettings>& settings) {
  if (!stream_) return;
  OpenGate("audio/x-raw", settings.has_value());
  // With no settings only the gate shuts; the format and encoder already in place stay.
  if (!settings) return;
  SetFormat(CapsRef::Adopt(gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, settings->sampleRate, "channels",
                                               G_TYPE_INT, settings->channels, nullptr)));
  GstElement* fresh = ElementFactory::Make("avenc_wmav2");
  if (!fresh) return;
  g_object_set(fresh, "bitrate", settings->bitsPerSecond, nullptr);
  ReplaceEncoder(fresh);
}

}  // namespace media::gst
