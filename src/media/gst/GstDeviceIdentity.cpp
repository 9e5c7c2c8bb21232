/*
 * Builds, compares and stores the identity that finds a capture device again. Of reads a device's
 * provider type, display name and properties (through ReadProperties and FirstOf), and counts the
 * same-named devices listed before it. SameDevice matches two such identities. Save and Load write
 * and read the little-endian stored form through WriteText and ReadText, which frame each text as
 * a u32 byte count followed by its bytes.
 */
#include "media/gst/GstDeviceIdentity.h"

#include <array>
#include <span>

namespace media::gst {
namespace {

// Device properties that name a device stably, in order of preference.
constexpr std::array<const char*, 4> kNamingKeys = {"device.path", "object.path", "node.name", "api.libcamera.path"};

// The provider is the device object's GObject type name, so every device made by one provider type
// shares it.
std::string ProviderOf(GstDevice* device) { return G_OBJECT_TYPE_NAME(device); }

std::string DisplayNameOf(GstDevice* device) { return TakeString(gst_device_get_display_name(device)); }

// The first of `keys` that the properties state as a non-empty text.
const char* FirstOf(const GstStructure* properties, std::span<const char* const> keys, const char** which) {
  for (const char* candidate : keys) {
    const char* text = gst_structure_has_field_typed(properties, candidate, G_TYPE_STRING)
                           ? gst_structure_get_string(properties, candidate)
                           : nullptr;
    if (text && *text) {
      if (which) *which = candidate;
      return text;
    }
  }
  return nullptr;
}

void ReadProperties(GstDevice* device, GstDeviceIdentity& identity) {
  const GstStructurePtr properties(gst_device_get_properties(device));
  // A device without properties leaves key, value, bus path and serial empty.
  if (!properties) return;
  const char* key = nullptr;
  // Key and value are set only when a naming key matches. A device without one keeps both empty,
  // and SameDevice then falls back to display name and occurrence.
  if (const char* value = FirstOf(properties.get(), kNamingKeys, &key)) {
    identity.key = key;
    identity.value = value;
  }
  // v4l2 devices state udev's bus path and serial; PipeWire's nodes spell the
  // bus path with a hyphen.
  constexpr std::array<const char*, 2> kBusKeys = {"device.bus_path", "device.bus-path"};
  constexpr std::array<const char*, 1> kSerialKeys = {"device.serial"};
  if (const char* bus = FirstOf(properties.get(), kBusKeys, nullptr)) identity.busPath = bus;
  if (const char* serial = FirstOf(properties.get(), kSerialKeys, nullptr)) identity.serial = serial;
}

// A write that stores fewer than `size` bytes is returned as STG_E_READFAULT, so callers only
// check the result.
HRESULT WriteAll(IStream& stream, const void* data, ULONG size) {
  ULONG written = 0;
  const HRESULT hr = stream.Write(data, size, &written);
  if (FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_READFAULT;
}

HRESULT WriteU32(IStream& stream, std::uint32_t value) {
  // The least significant byte goes first: 0x01020304 is written as 04 03 02 01.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return WriteAll(stream, bytes, sizeof bytes);
}

// At most kMaxText bytes, cut at a character boundary.
std::string Bounded(const std::string& text) {
  if (text.size() <= GstDeviceIdentity::kMaxText) return text;
  std::size_t end = GstDeviceIdentity::kMaxText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

HRESULT WriteText(IStream& stream, const std::string& text) {
  const HRESULT hr = WriteU32(stream, static_cast<std::uint32_t>(text.size()));
  // An empty text is written as its zero count alone.
  return FAILED(hr) || text.empty() ? hr : WriteAll(stream, text.data(), static_cast<ULONG>(text.size()));
}

HRESULT ReadAll(IStream& stream, void* data, ULONG size) {
  ULONG read = 0;
  const HRESULT hr = stream.Read(data, size, &read);
  if (FAILED(hr)) return hr;
  return read == size ? S_OK : STG_E_READFAULT;
}

HRESULT ReadU32(IStream& stream, std::uint32_t& value) {
  std::uint8_t b[4];
  const HRESULT hr = ReadAll(stream, b, sizeof b);
  value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  return hr;
}

HRESULT ReadText(IStream& stream, std::string& text) {
  std::uint32_t size = 0;
  HRESULT hr = ReadU32(stream, size);
  if (FAILED(hr)) return hr;
  // The count is checked against kMaxText before the buffer is sized, so a damaged count cannot
  // cause a large allocation.
  if (size > GstDeviceIdentity::kMaxText) return E_INVALIDARG;
  text.assign(size, '\0');
  if (size > 0 && FAILED(hr = ReadAll(stream, text.data(), size))) return hr;
  // Validation comes after the read, so a text that is not UTF-8 still consumes its bytes before
  // E_INVALIDARG is returned.
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) ? S_OK : E_INVALIDARG;
}

}  // namespace

GstDeviceIdentity GstDeviceIdentity::Of(const std::vector<DeviceRef>& devices, std::size_t index) {
  GstDevice* device = devices[index].get();
  GstDeviceIdentity identity;
  identity.provider = ProviderOf(device);
  identity.displayName = DisplayNameOf(device);
  ReadProperties(device, identity);
  // The occurrence counts earlier devices with the same provider and display name. With two "USB
  // Camera" devices of one provider at indexes 0 and 2, the one at 2 gets occurrence 1.
  for (std::size_t i = 0; i < index; ++i)
    if (ProviderOf(devices[i].get()) == identity.provider && DisplayNameOf(devices[i].get()) == identity.displayName)
      ++identity.occurrence;
  return identity;
}

bool GstDeviceIdentity::SameDevice(const GstDeviceIdentity& other) const {
  // The key names must agree as well. An identity named by device.path never matches one named by
  // node.name, and two identities with no naming key compare by display name and occurrence.
  if (provider != other.provider || key != other.key) return false;
  // A bus path or serial that only one side states does not decide the match.
  if (!busPath.empty() && !other.busPath.empty() && busPath != other.busPath) return false;
  if (!serial.empty() && !other.serial.empty() && serial != other.serial) return false;
  if (!key.empty()) return value == other.value;
  return displayName == other.displayName && occurrence == other.occurrence;
}

HRESULT GstDeviceIdentity::Save(IStream& stream) const {
  HRESULT hr = WriteU32(stream, kVersion);
  // Bounded cuts each text to kMaxText bytes, so ReadText's size limit accepts whatever Save
  // writes.
  for (const std::string* text : {&provider, &key, &value, &displayName})
    if (SUCCEEDED(hr)) hr = WriteText(stream, Bounded(*text));
  if (SUCCEEDED(hr)) hr = WriteU32(stream, occurrence);
  for (const std::string* text : {&busPath, &serial})
    if (SUCCEEDED(hr)) hr = WriteText(stream, Bounded(*text));
  return hr;
}

HRESULT GstDeviceIdentity::Load(IStream& stream, GstDeviceIdentity& identity) {
  std::uint32_t version = 0;
  HRESULT hr = ReadU32(stream, version);
  if (FAILED(hr)) return hr;
  // A version 1 record has no bus path and no serial, so both stay empty.
  if (version != 1 && version != kVersion) return E_INVALIDARG;
  // Fields are read into a local and moved out only when all of them succeed, so a failed Load
  // leaves `identity` unchanged.
  GstDeviceIdentity read;
  for (std::string* text : {&read.provider, &read.key, &read.value, &read.displayName})
    if (FAILED(hr = ReadText(stream, *text))) return hr;
  if (FAILED(hr = ReadU32(stream, read.occurrence))) return hr;
  if (version >= 2)
    for (std::string* text : {&read.busPath, &read.serial})
      if (FAILED(hr = ReadText(stream, *text))) return hr;
  identity = std::move(read);
  return S_OK;
}

std::uint64_t GstDeviceIdentity::StoredSize() const {
  // Eight u32 fields (the version, six byte counts and the occurrence) take 32 bytes; the texts'
  // bytes are added to that.
  return 4 * 8 + provider.size() + key.size() + value.size() + displayName.size() + busPath.size() + serial.size();
}

}  // namespace media::gst
